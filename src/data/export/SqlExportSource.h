#pragma once

#include "ExportSource.h"

#include <QVariantMap>
#include <atomic>
#include <memory>

namespace kwr {

class Connection;
class LazyGridQuery;
class PageQueue;

// A statement streamed from the database for an export, on a connection of
// its own (a clone of the given one, connected in the thread that reads),
// so nothing is held whole in memory. Two ways to stream:
//   SingleRow (default): the statement runs once and the server streams its
//     rows; libpq hands them over one at a time (single-row mode), the
//     client holds a few pages. Stopping early cancels the statement.
//   Cursor: DECLARE ... NO SCROLL CURSOR in a read-only transaction, FETCH
//     a page at a time (the next page asked for while this one is read).
//     The server copies each FETCH's page into a tuple store before sending
//     it, which makes this three to five times slower on big results.
//
// columns: the statement's fields to export, in export order, with their
// captions; a column's name is the result field's name. Empty: every field
// of the statement, captions = names, kinds from the field types.
// Values: integers as qlonglong, numeric/real as their text (QString),
// dates, times and timestamps as QDate/QTime/QDateTime (a timestamp without
// time zone as the wall-clock value it reads, in a UTC QDateTime to spare a
// zone lookup per value; a timestamp with time zone in the local zone), booleans as bool, the rest as text.
// The rows are read and converted on a thread of the source's own, a few
// pages ahead of the caller's thread, which runs the callback.
class SqlExportSource : public ExportSource {
public:
    SqlExportSource(const Connection& connection, const QString& sql, const QVariantMap& params = {},
                    const QList<ExportColumn>& columns = {});
    // The rows a lazy grid shows, in its order: the given columns (every
    // field of its statement when empty), its filter, sort and groups.
    SqlExportSource(const Connection& connection, const LazyGridQuery& query, const QList<ExportColumn>& columns);
    ~SqlExportSource() override;

    QList<ExportColumn> columns() const override;
    bool forEachRow(const std::function<bool(const ExportRow&)>& callback) override;

    enum class Streaming { SingleRow, Cursor };
    void setStreaming(Streaming s) { streaming_ = s; }
    Streaming streaming() const { return streaming_; }

    // Rows per page: per FETCH, and per hand-over between the threads.
    void setFetchSize(int rows) { fetchSize_ = qMax(1, rows); }
    int fetchSize() const { return fetchSize_; }
    // Pages read by the last forEachRow (FETCH statements with a cursor).
    int pagesFetched() const { return pages_.load(); }

private:
    void read(PageQueue& queue, const QList<ExportColumn>& cols);

    std::unique_ptr<Connection> proto_;
    QString sql_;
    QVariantMap params_;
    mutable QList<ExportColumn> columns_;
    mutable bool described_ = false;
    Streaming streaming_ = Streaming::SingleRow;
    int fetchSize_ = 5000;
    std::atomic<int> pages_{0};
};

}  // namespace kwr
