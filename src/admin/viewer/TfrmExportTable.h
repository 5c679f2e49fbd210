#pragma once

#include "platform/grid/KwrGrid.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace kwr {

// A whole table of the company database in a grid (read page by page, the
// grid's filter and sort run as SQL), for viewing and export. The typed name
// is resolved by the server as a table name; nothing else is run.
class TfrmExportTable : public QWidget {
    Q_OBJECT
public:
    explicit TfrmExportTable(QWidget* parent = nullptr);

    QComboBox* cbTables;     // "Alege Tabela", editable
    QPushButton* Button1;    // "Deschide"
    QPushButton* Button2;    // "Export"
    KwrGrid* cxGrid1;        // a new grid for every table opened

    // The quoted "schema"."table" of a typed name; throws Error when the
    // name is not that of a table.
    static QString resolveTable(Connection& connection, const QString& typed);

    void FormShow();
    void Button1Click();
    void Button2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void newGrid();
    QVBoxLayout* layout_;
};

}  // namespace kwr
