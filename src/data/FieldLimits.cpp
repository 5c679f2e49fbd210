#include "FieldLimits.h"

#include "Dataset.h"
#include "SqlText.h"
#include "export/ExportSource.h"

#include <QSqlField>

namespace kwr {

namespace {

// QPSQL gives a field's type as its PostgreSQL type oid
constexpr int kPgBpchar = 1042, kPgVarchar = 1043, kPgNumeric = 1700;

int typeOid(const QSqlField& f)
{
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    return f.typeID();
QT_WARNING_POP
}

bool isOdbc(const Dataset& ds)
{
    return ds.connection() && ds.connection()->kind() == Connection::Kind::Odbc;
}

}  // namespace

QHash<QString, ColumnType> columnTypes(Connection& c, const QString& table)
{
    QHash<QString, ColumnType> types;
    QSqlQuery q = c.exec(R"(select a.attname, format_type(a.atttypid, a.atttypmod),
       case when a.atttypid in ('varchar'::regtype, 'bpchar'::regtype) and a.atttypmod > 4
            then a.atttypmod - 4 end
from pg_attribute a
where a.attrelid = to_regclass(:t) and a.attnum > 0 and not a.attisdropped)",
                         {{"t", quoteQualifiedName(table)}});
    while (q.next())
        types.insert(q.value(0).toString(),
                     {q.value(1).toString(), q.value(2).isNull() ? -1 : q.value(2).toInt()});
    return types;
}

int declaredLength(const Dataset& ds, int column)
{
    if (column < 0 || column >= ds.fieldCount())
        return -1;
    const QSqlField f = ds.fieldDefs().field(column);
    if (f.metaType().id() != QMetaType::QString)
        return -1;
    if (!isOdbc(ds)) {
        const int oid = typeOid(f);
        return (oid == kPgVarchar || oid == kPgBpchar) && f.length() > 0 ? int(f.length()) : -1;
    }
    const QString table = f.tableName().isEmpty() ? ds.updateTable() : f.tableName();
    if (table.isEmpty())
        return -1;
    try {
        return columnTypes(*ds.connection(), table).value(f.name()).maxLength;
    } catch (const DbError&) {
        return -1;  // a session that cannot ask now (a failed transaction)
    }
}

bool isWholeNumberField(const Dataset& ds, int column)
{
    if (column < 0 || column >= ds.fieldCount())
        return false;
    const QSqlField f = ds.fieldDefs().field(column);
    if (cellKindFor(f.metaType()) == CellKind::Integer)
        return true;
    return !isOdbc(ds) && typeOid(f) == kPgNumeric && f.precision() == 0;
}

}  // namespace kwr
