#pragma once

#include "ExportSource.h"

#include <QVariantMap>
#include <atomic>
#include <memory>

namespace kwr {

class Connection;
class PageQueue;

// A statement streamed from the database for an export: a connection of its
// own (a clone of the given one, connected in the thread that reads), a
// server-side cursor in a read-only transaction, rows fetched a page at a
// time (the next page is requested while the current one is written), so
// nothing is held whole in memory.
//
// columns: the statement's fields to export, in export order, with their
// captions; a column's name is the result field's name. Empty: every field
// of the statement, captions = names, kinds from the field types.
// Values: integers as qlonglong, numeric/real as their text (QString),
// dates, times and timestamps as QDate/QTime/QDateTime (a timestamp with
// time zone in the local zone), booleans as bool, the rest as text.
// The rows are read and converted on a thread of the source's own, a few
// pages ahead of the caller's thread, which runs the callback.
class SqlExportSource : public ExportSource {
public:
    SqlExportSource(const Connection& connection, const QString& sql, const QVariantMap& params = {},
                    const QList<ExportColumn>& columns = {});
    ~SqlExportSource() override;

    QList<ExportColumn> columns() const override;
    bool forEachRow(const std::function<bool(const ExportRow&)>& callback) override;

    void setFetchSize(int rows) { fetchSize_ = qMax(1, rows); }
    int fetchSize() const { return fetchSize_; }
    // FETCH statements run by the last forEachRow.
    int pagesFetched() const { return pages_.load(); }

private:
    void read(PageQueue& queue, const QList<ExportColumn>& cols);

    std::unique_ptr<Connection> proto_;
    QString sql_;
    QVariantMap params_;
    mutable QList<ExportColumn> columns_;
    mutable bool described_ = false;
    int fetchSize_ = 5000;
    std::atomic<int> pages_{0};
};

}  // namespace kwr
