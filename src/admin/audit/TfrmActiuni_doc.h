#pragma once

#include "core/window/KwrWindow.h"

#include "platform/grid/KwrGrid.h"

#include <QWidget>

namespace kwr::admin {

// The store-keepers' lock and unlock actions, oldest first (read-only).
class TfrmActiuni_doc : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmActiuni_doc(QWidget* parent = nullptr);

    static const char* const kSql;
    KwrGrid* cxGrid1;
    // The grid's reading (read page by page), null before the first showing.
    LazyGridModel* dsActiuni_doc() const { return cxGrid1->lazyModel(); }

    void FormShow() override;
    void FormClose() override;
};

}  // namespace kwr::admin
