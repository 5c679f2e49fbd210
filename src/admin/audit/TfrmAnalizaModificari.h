#pragma once

#include "core/window/KwrWindow.h"

#include "platform/grid/KwrGrid.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace kwr::report {
class GridButtons;
}

namespace kwr::admin {

// Document lines and bank or cash documents modified in a period (read-only).
class TfrmAnalizaModificari : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmAnalizaModificari(QWidget* parent = nullptr);

    static const char* const kSql;

    QDateEdit* DataIncep;   // "Data de inceput"
    QDateEdit* DataSf;      // "Data de sfirsit"
    QLabel* Image1;         // search image, hint "cauta"
    QPushButton* btnGridStyle;   // "Salvare / Restaurare mod prezentare grid"
    KwrGrid* cxGrid1;
    report::GridButtons* buttons;

    // The layout key of this grid in the layout store.
    static QString gridName() { return QStringLiteral("AnalizaModificari"); }

    void FormShow() override;
    void FormClose() override;
    void Image1Click();
    // The grid layout window for this grid, modeless.
    void GridStyleClick();
    // The grid's reading (page by page), null before the first search.
    LazyGridModel* dsdoc_poz() const { return cxGrid1->lazyModel(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace kwr::admin
