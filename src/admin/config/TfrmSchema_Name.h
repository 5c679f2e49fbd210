#pragma once

#include "core/window/KwrWindow.h"

#include "ConfigRows.h"
#include "platform/grid/KwrGrid.h"

#include <QWidget>

class QPushButton;

namespace kwr::admin {

// The company schemas of the management database over `SchemaNames`.
class TfrmSchema_Name : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmSchema_Name(QWidget* parent = nullptr);

    SchemaNames* schemas;
    Dataset* dsFirme;      // of `schemas`
    KwrGrid* cxGrid1;      // read-only, with a filter row

    void FormShow() override;
};

}  // namespace kwr::admin
