#pragma once

#include "core/window/KwrWindow.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kwr {
class KwrGrid;
}

namespace kwr::masterdata {

class MultiSelectList;

// The window of a multi-select list (TfrmPartener_select, TfrmLoc_select
// ...): the rows with their tick, a search box where the list has one,
// "Selectie multipla" in the partner list, and "Accepta".
class TfrmMultiSelect : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmMultiSelect(MultiSelectList* list, QWidget* parent = nullptr);

    MultiSelectList* list() const { return list_; }

    KwrGrid* cxGrid1;
    QComboBox* cxComboBox1 = nullptr;  // the search column
    QLineEdit* cxTextEdit1 = nullptr;  // the search text
    QPushButton* btnSelectieMultipla = nullptr;
    QPushButton* btnAccepta;

    void FormShow() override;
    // The search text changed: the grid shows the rows starting with it.
    void cxTextEdit1PropertiesChange();
    void btnSelectieMultiplaClick();
    void btnAcceptaClick();

protected:
    void FormClose() override;

private:
    MultiSelectList* list_;
    int filterId_ = 0;
};

}  // namespace kwr::masterdata
