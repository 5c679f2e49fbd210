#pragma once

#include "core/window/KwrWindow.h"

#include "data/Dataset.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace kwr {

class KwrGrid;

// The named layouts of one grid (table grid_style): saves the current
// layout of v_grid into the selected entry and restores an entry onto it.
// Only the user who created an entry may change or delete it. Entries of
// the earlier console (a layout text in grid_style_string, or its INI
// bytes in grid_style_bytea) are read too; restoring a text entry converts
// it to this console's binary form.
//
//   TfrmGridStyle::install();                              // "Layout..." of every grid
//   cxGrid1->setLayoutKey("AnalizaModificari");            // a key of its own (optional)
//   TfrmGridStyle::showFor(cxGrid1, "AnalizaModificari");  // a button of the window
class TfrmGridStyle : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmGridStyle(QWidget* parent = nullptr);
    ~TfrmGridStyle() override;

    // The one window of the run (created on first use), set to the grid and
    // key and shown; the list is read again at every call, also when the
    // window is already open for another grid.
    static TfrmGridStyle* showFor(KwrGrid* grid, const QString& gridName);
    static TfrmGridStyle* instance();
    // Makes "Layout..." of every grid open this window for that grid, under
    // the grid's layout key.
    static void install();

    // Set by the caller before the window is shown.
    QPointer<KwrGrid> v_grid;
    QString v_grid_name;

    Dataset* ds_style;
    KwrGrid* cxGrid1;
    QLabel* lblGridName;
    QButtonGroup* cxRadioGroup1;  // 0 "active", 1 "inactive", 2 "toate"
    QPushButton* btnSalveaza;
    QPushButton* btnRestaureaza;

    // Reads the list of v_grid_name (what showing the window does).
    void FormShow() override;
    void FormClose() override;
    // " Filtru ": 0 active, 1 inactive, 2 all rows.
    void setFilterKind(int kind);
    // "Salveaza" and "Restaureaza"; they throw kwr::Error (the buttons show it).
    void Salveaza();
    void Restaureaza();

protected:
    // already showing the list of this grid
    bool keepsShownState() const override;

private:
    int filterId_ = 0;
};

}  // namespace kwr
