#pragma once

#include "data/Error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace kwr {

// One row of a sheet: a typed value per cell (double, qint64, QDate,
// QDateTime, QTime, bool or QString); an empty cell is a null QVariant.
using SheetRow = QVector<QVariant>;

// Streams the rows of one sheet from the top; rows that the file skips come
// back empty, so row numbers stay those of the sheet.
class SheetReader {
public:
    virtual ~SheetReader() = default;
    // The next row into row (trailing empty cells may be missing); false at
    // the end of the sheet. Throws Error on a damaged file.
    virtual bool next(SheetRow& row) = 0;
    // Rows the sheet says it has (header included), or -1 when unknown.
    virtual qint64 rowCountHint() const { return -1; }
};

// A workbook file: .xls (BIFF), .xlsx (Office Open XML) or .csv, told apart
// by content, not by name.
class Workbook {
public:
    enum class Format { Xls, Xlsx, Csv };

    virtual ~Workbook() = default;

    // Throws Error with a readable text for a file that is missing, not a
    // workbook, damaged or protected by a password.
    static std::unique_ptr<Workbook> open(const QString& path);

    Format format() const { return format_; }
    const QString& path() const { return path_; }
    virtual QStringList sheetNames() const = 0;
    // The sheet shown when the file was last saved (.xls files do not say
    // through our reader: the first one).
    virtual int activeSheet() const { return 0; }
    virtual std::unique_ptr<SheetReader> sheet(int index) = 0;

    // By name, compared without regard to case; a .csv file has one sheet,
    // which answers to any name. Throws Error when there is no such sheet.
    std::unique_ptr<SheetReader> sheet(const QString& name);

protected:
    Format format_ = Format::Csv;
    QString path_;
};

// A sheet read as a table: the first row gives the column names, the other
// rows are the records, each padded or cut to the header's width.
class SheetTable {
public:
    explicit SheetTable(std::unique_ptr<SheetReader> reader);

    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& name) const;  // case-insensitive; -1 when absent
    bool next(SheetRow& row);
    qint64 rowsRead() const { return rows_; }   // data rows so far
    qint64 rowCountHint() const;                // data rows, or -1

private:
    std::unique_ptr<SheetReader> reader_;
    QStringList columns_;
    qint64 rows_ = 0;
};

// A cell as text for an all-text table: numbers with "." and no grouping in
// their shortest exact form, dates yyyy-MM-dd, date-times yyyy-MM-dd
// hh:mm:ss, times hh:mm:ss, booleans true/false; an empty cell gives a null
// QString.
QString cellText(const QVariant& v);

// Appends cellText(v) in UTF-8 without building a QString (bulk loads).
void appendCellText(QByteArray& out, const QVariant& v);

// Same as cellText for a number (shared with the .csv writer of tests).
QString numberText(double d);

}  // namespace kwr
