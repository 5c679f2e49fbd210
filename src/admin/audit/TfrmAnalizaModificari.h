#pragma once

#include "platform/Dataset.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace kwr {

class DatasetModel;
namespace audit { class GridButtons; }

// Document lines and bank or cash documents modified in a period (read-only).
class TfrmAnalizaModificari : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAnalizaModificari(QWidget* parent = nullptr);

    static const char* const kSql;

    Dataset* dsdoc_poz;
    QDateEdit* DataIncep;   // "Data de inceput"
    QDateEdit* DataSf;      // "Data de sfirsit"
    QLabel* Image1;         // search image, hint "cauta"
    QPushButton* btnGridStyle;   // "Salvare / Restaurare mod prezentare grid"
    QTableView* cxGrid1;
    audit::GridButtons* buttons;

    // The layout key of this grid in the layout store.
    static QString gridName() { return QStringLiteral("AnalizaModificari"); }

    void FormShow();
    void FormClose();
    void Image1Click();
    virtual void GridStyleClick();

signals:
    // The grid layout window is connected here at integration.
    void gridStyleRequested(QTableView* grid, const QString& gridName);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DatasetModel* model_;
};

}  // namespace kwr
