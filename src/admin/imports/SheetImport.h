#pragma once

#include "data/Connection.h"
#include "data/workbook/Workbook.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVector>

namespace kwr::admin {

// How one column of the target table gets its value from the sheet.
struct SheetImportColumn {
    enum class Kind { AsIs, Trimmed, FlagFalseWhenEmpty };
    QString column;       // column of the table; the parameter is "p_" + column
    QString sheetColumn;  // column of the sheet
    Kind kind = Kind::AsIs;
};

// The twin imports of articles and partners differ only in this.
struct SheetImportDef {
    QString table;
    QVector<SheetImportColumn> columns;
    bool withEmitent = false;    // adds emitent = the current user
    bool nameLengthRule = false; // articol longer than 200 characters is refused
    bool gataLine = false;       // "Gata" at the end
    QStringList gridColumns;
};

SheetImportDef articoleImportDef();
SheetImportDef parteneriImportDef();

// The sheet "Sheet1" of a workbook held whole (as the window's static
// cursor does) and inserted row by row, one commit per row.
class SheetImport {
public:
    static constexpr const char* kSheet = "Sheet1";

    explicit SheetImport(SheetImportDef def);

    const SheetImportDef& def() const { return def_; }

    // Reads the sheet; on any failure nothing stays open and Error is thrown.
    void open(const QString& path);
    void close();
    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }

    const QStringList& sheetColumns() const { return columns_; }
    int rowCount() const { return int(rows_.size()); }
    // The cell of data row `row` (0-based) in the sheet column `name`; null
    // when empty or when the sheet has no such column.
    QVariant value(int row, const QString& name) const;

    // The insert statement with its :p_ parameters, without the columns
    // `leftOut` (they take the table's default).
    QString insertSql(const QSet<QString>& leftOut = {}) const;

    // Inserts every row on `conn` (each insert commits by itself) and
    // returns the log lines: one per refused row, "Gata" at the end for
    // articles. A sheet without every column the insert reads is refused
    // before the first row (Error), so nothing is written.
    QStringList importRows(Connection& conn, const QString& emitent);

private:
    SheetImportDef def_;
    bool open_ = false;
    QString path_;
    QStringList columns_;
    QVector<SheetRow> rows_;
};

// The read-only grid over the sheet: the definition's grid columns.
class SheetImportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetImportModel(const SheetImport* import, QObject* parent = nullptr);
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    const SheetImport* import_;
};

}  // namespace kwr::admin
