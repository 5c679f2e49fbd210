#pragma once

#include "core/window/KwrWindow.h"

#include "platform/grid/KwrGrid.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace kwr::admin {

// A whole table, view or materialised view of the company database in a
// read-only grid (read page by page, the grid's filter and sort run as SQL),
// for viewing and export. The typed name is resolved by the server as a
// relation name; nothing else is run. Password columns are masked by the
// server (their values never reach the grid) and left out of exports.
class TfrmExportTable : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmExportTable(QWidget* parent = nullptr);

    QComboBox* cbTables;     // "Alege Tabela", editable
    QPushButton* Button1;    // "Deschide"
    QPushButton* Button2;    // "Export"
    KwrGrid* cxGrid1;        // a new grid for every table opened

    // The relation a typed name names: its quoted "schema"."name" and its
    // columns in order, with their types as a grid reads them. Throws Error
    // when the name is not that of a table, a view or a materialised view.
    struct Relation {
        QString quoted;
        QStringList columns;
        QList<QMetaType> types;
    };
    static Relation resolveTable(Connection& connection, const QString& typed);
    // The statement that reads it: every column, password columns masked.
    static QString readStatement(const Relation& relation);

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void FormClose() override;

private:
    void newGrid();
    QVBoxLayout* layout_;
};

}  // namespace kwr::admin
