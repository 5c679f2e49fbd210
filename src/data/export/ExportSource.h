#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace kwr {

// How a value is written into a typed file (xlsx cells, data types).
enum class CellKind { Text, Integer, Number, Date, DateTime, Time, Boolean };

struct ExportColumn {
    QString name;     // field name
    QString caption;  // header text
    CellKind kind = CellKind::Text;
    int width = 0;    // characters, 0 when unknown
};

// One row handed to an exporter: a data row, or a group heading when the
// grid is grouped and the export is expanded.
struct ExportRow {
    bool groupHeading = false;
    int level = 0;          // grouping depth of a heading
    QString headingText;    // "column: value (count)"
    QVariantList values;    // one per column, in column order
};

// Where an export reads its rows: a grid as it shows them, or a statement
// streamed from the database. forEachRow stops when the callback returns
// false (cancelled) and then returns false itself.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual QList<ExportColumn> columns() const = 0;
    virtual qint64 rowCountHint() const { return -1; }
    virtual bool forEachRow(const std::function<bool(const ExportRow&)>& callback) = 0;
};

CellKind cellKindFor(QMetaType type);

}  // namespace kwr

namespace kwr {

// What the grid export dialog exports: a grid gives a fresh source for each
// export (expandGroups: write group headings and every row of each group).
class ExportProvider {
public:
    virtual ~ExportProvider() = default;
    virtual std::unique_ptr<ExportSource> exportSource(bool expandGroups) = 0;
    virtual bool isGrouped() const { return false; }
};

}  // namespace kwr
