#pragma once

#include "core/window/KwrWindow.h"

#include "data/Dataset.h"

#include <QDialog>

namespace kwr {
class KwrGrid;
}

namespace kwr::admin {

// The active-user picker: Ok closes with the chosen row current in dsemitent.
class TfrmAlegEmitent : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmAlegEmitent(QWidget* parent = nullptr);

    Dataset* dsemitent;
    KwrGrid* cxGrid1;

    // The chosen user (empty when none is current).
    QString chosen() const;

    void FormShow() override;
};

}  // namespace kwr::admin
