#pragma once

#include <QHash>
#include <QString>

namespace kwr {

class Connection;
class Dataset;

// A column of a table as the catalogue declares it: its type and, for
// varchar(n) and char(n), n (-1: no declared length).
struct ColumnType {
    QString type;
    int maxLength = -1;
};
// The columns of `table` by name; throws DbError.
QHash<QString, ColumnType> columnTypes(Connection& c, const QString& table);

// What the database declares of a dataset's field, which its editors keep
// to. The length of a varchar(n) or char(n) column, -1 when none is
// declared: from the driver's field for PostgreSQL sessions, from the
// catalogue for ODBC ones (the ODBC driver gives unbounded columns a length
// too, 255 or 8190).
int declaredLength(const Dataset& ds, int column);
// A number field that holds whole numbers only (integers, numeric(p, 0)).
bool isWholeNumberField(const Dataset& ds, int column);

}  // namespace kwr
