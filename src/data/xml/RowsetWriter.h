#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QIODevice;
class QSqlRecord;
class QXmlStreamWriter;

namespace kwr {

class Connection;

// One column of a rowset (the XML persistence form of an ADO recordset that
// the transfer-document files use).
struct RowsetColumn {
    QString name;            // the real column name
    QString type = "string"; // dt:type: string, i2, int, i8, r4, r8, number, boolean, dateTime, date, time, bin.hex
    QString dbType;          // rs:dbtype when the type word alone is not enough (numeric, timestamp)
    int maxLength = -1;      // dt:maxLength; -1 for "unlimited" (written as 2147483647 with rs:long)
    int precision = -1;
    int scale = -1;
    bool fixedLength = false;
    bool nullable = true;
    bool isLong = false;     // rs:long: text or binary without a length

    // The attribute name the rows use: the column name, or c<position> when
    // the name is not a valid XML name or repeats an earlier one.
    QString attributeName;
};

// Column descriptions from a PostgreSQL result's record (type oid, length,
// precision as the QPSQL driver reports them).
QVector<RowsetColumn> rowsetColumnsFrom(const QSqlRecord& record);

// True for names usable as an XML attribute name in a row (no prefix).
bool isValidXmlName(const QString& name);

// Fills attributeName: the column name when usable, else c<zero-based position>.
void assignRowsetAttributeNames(QVector<RowsetColumn>& columns);

// The text of a value as a rowset stores it; a null QString for NULL.
QString rowsetValueText(const RowsetColumn& column, const QVariant& value);

// Writes a rowset to a device, streaming: schema first, then one row at a time.
class RowsetWriter {
public:
    explicit RowsetWriter(QIODevice* device);
    ~RowsetWriter();

    void writeSchema(QVector<RowsetColumn> columns);
    void writeRow(const QVariantList& values);
    void finish();

    const QVector<RowsetColumn>& columns() const { return columns_; }

private:
    QIODevice* device_;
    std::unique_ptr<QXmlStreamWriter> xml_;
    QVector<RowsetColumn> columns_;
    bool started_ = false;
    bool finished_ = false;
    qint64 rows_ = 0;
};

// Runs a statement (no parameters) on a PostgreSQL connection through a
// server-side cursor and streams its rows into a rowset on the device.
// Returns the number of rows written. When the connection is not inside a
// transaction, one is opened for the cursor and ended afterwards.
// What a refused value's message names besides its row and column.
struct RowsetSource {
    QString table;
    QStringList keyColumns;   // columns of the result that identify a row
};

qint64 writeQueryAsRowset(Connection& connection, const QString& sql, QIODevice* device,
                          const std::function<bool(qint64)>& progress = {}, const RowsetSource& source = {});

}  // namespace kwr
