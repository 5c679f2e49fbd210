#pragma once

#include "data/Connection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

struct pg_conn;

namespace kwr {

// COPY ... FROM STDIN in text format on a PostgreSQL Connection's own
// session (libpq under QPSQL): rows are buffered and sent in large blocks.
// Destroying it before finish() aborts the copy, so nothing is written.
class CopyIn {
public:
    // statement: "COPY table (cols) FROM STDIN" (identifiers already quoted).
    CopyIn(Connection& c, const QString& statement);
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // One row; a null QString is written as SQL NULL.
    void addRow(const QVector<QString>& values);
    // One row of typed cells (n of them) written as cellText gives them.
    void addCells(const QVariant* cells, int n);
    // One row of values as the server reads their text (toString), bytes
    // in bytea's hex form.
    void addValues(const QVariant* values, int n);
    // Ends the copy; returns the rows the server took. Throws DbError.
    qint64 finish();
    // Ends the copy with an error, so the server keeps none of it.
    void abort(const QString& why);

private:
    void flush();
    void finishWith(const char* errorOrNull);

    Connection& c_;
    pg_conn* conn_ = nullptr;
    QByteArray buf_;
    bool open_ = false;
};

}  // namespace kwr
