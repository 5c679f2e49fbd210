#pragma once

#include "RowsetWriter.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class QIODevice;
class QXmlStreamReader;

namespace kwr {

// Reads a rowset, streaming: the schema on open, then one row at a time.
// Columns are known by rs:name when present, else by name. Values arrive
// typed: integers as qlonglong, numbers (numeric) as text with ".", r8 as
// double, booleans, QDate, QDateTime, QTime, QByteArray, else text; an
// absent attribute is NULL. Unknown types are read as text. A file that is
// not a rowset, or a value its type refuses, raises an Error naming the
// source.
class RowsetReader {
public:
    // source: a name for messages (the file name).
    RowsetReader(QIODevice* device, const QString& source = {});
    ~RowsetReader();

    // Reads up to the first row; raises when the device does not hold a rowset.
    void open();
    const QVector<RowsetColumn>& columns() const { return columns_; }
    QStringList columnNames() const;

    // Next row's values in column order; false at the end of the data.
    bool next(QVariantList& values);

    static QVariant parseValue(const RowsetColumn& column, const QString& text, bool* ok);

private:
    [[noreturn]] void fail(const QString& why) const;

    QIODevice* device_;
    QString source_;
    std::unique_ptr<QXmlStreamReader> xml_;
    QVector<RowsetColumn> columns_;
    QHash<QString, int> byAttribute_;
    bool inData_ = false;
    bool done_ = false;
    int skipDepth_ = 0;  // inside rs:delete / rs:original
    qint64 rowNumber_ = 0;
};

}  // namespace kwr
