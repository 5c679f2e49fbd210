#pragma once

#include "GridModel.h"
#include "data/grid/LazyGridQuery.h"
#include "data/Connection.h"

#include <QSqlRecord>
#include <map>
#include <memory>
#include <vector>

namespace kwr {

// A read-only grid over a statement of any size (audit logs, the table
// viewer, statistics). It reads on a session of its own, inside one
// read-only REPEATABLE READ transaction, through server-side cursors: the
// top level and each expanded group fetch a page at a time as the view
// scrolls (canFetchMore/fetchMore), so a million rows open at once. The
// filter becomes a WHERE with bound parameters, sorting an ORDER BY of
// checked and quoted columns, grouping a GROUP BY per level and the
// summaries aggregates over the same WHERE. Any change of these re-opens
// the cursors. Rows never change under the view. The transaction (and the
// read locks it holds) ends as soon as every cursor is read to its end; a
// grid left on a half-read result keeps it until close() or another reading,
// so windows close the grid when they close.
//
// An ungrouped result is read through a scrollable cursor and only a few
// pages near the view are held: a page scrolled away from is dropped and
// read again (MOVE ABSOLUTE) when the view comes back, so memory stays flat
// however long the result. Its first page shows before any count: the
// record count and the footer summaries come from one scan in a worker, on
// a second session sharing the grid's snapshot, and arrive with
// summariesChanged().
class LazyGridModel : public GridModel {
    Q_OBJECT
public:
    explicit LazyGridModel(QObject* parent = nullptr);
    ~LazyGridModel() override;

    // The statement (":name" parameters, a trailing ";" is allowed) and its
    // values; the model reads on a clone of connection. Opens at once.
    void setQuery(const Connection& connection, const QString& sql, const QVariantMap& params = {});
    void setParam(const QString& name, const QVariant& value) { params_[name] = value; }
    QVariantMap params() const { return params_; }
    void open();   // (re)opens with the current parameters
    void close();  // ends the transaction; the grid empties
    bool isOpen() const { return open_; }

    void setPageSize(int rows) { pageSize_ = qMax(1, rows); }
    int pageSize() const { return pageSize_; }
    // Pages of an ungrouped result held at most (at least two).
    void setMaxPages(int pages) { maxPages_ = qMax(2, pages); }
    int maxPages() const { return maxPages_; }
    // Rows held in memory now (an ungrouped result: its pages held).
    int heldRows() const;

    // Ungrouped: makes the last row known by reading its page only (the
    // rows before it are counted on the server, not fetched).
    void fetchLast();
    // True while the record count and footer values are being read.
    bool totalsPending() const { return job_ != nullptr; }
    // Waits for them (a printout or an export that shows the totals).
    void waitForTotals();

    // The statement an export re-runs on its own connection: the given
    // columns (all when empty), the current filter and the sort (group
    // columns first when grouped); its parameters.
    QString currentSql(const QStringList& columns = {}) const;
    QVariantMap currentParams() const;
    // The base statement with the grid's filter, sort and groups.
    LazyGridQuery query() const;
    QSqlRecord record() const { return fields_; }

    QStringList fieldNames() const override;
    QMetaType fieldType(int column) const override;
    QVariant footerValue(int i) const override;
    int groupLevel(const QModelIndex& index) const override;
    QVariant groupKey(const QModelIndex& groupRow) const override;
    qint64 groupCount(const QModelIndex& groupRow) const override;
    // -1 while the count is being read
    qint64 totalRecords() const override { return totalKnown_ ? total_ : -1; }
    QVariantList rowValues(const QModelIndex& index) const override;
    void reload() override { open(); }
    bool isLazy() const override { return true; }
    QVariant groupSummaryValue(const QModelIndex& groupRow, int i) const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

protected:
    void rebuild() override;

private:
    struct Node {
        Node* parent = nullptr;
        int row = 0;
        bool group = false;
        int level = -1;
        QVariant key;
        qint64 count = 0;
        QVariantList sums;
        QVector<QVariant> values;
        QString cursor;
        bool started = false;
        bool more = true;
        std::vector<std::unique_ptr<Node>> kids;
    };
    Node* nodeOf(const QModelIndex& index) const;
    void declare(const QString& name, const QString& sql, const QVariantMap& params, bool scroll = false);
    void startTransaction();

    // the ungrouped result's window of pages
    struct Page {
        QList<QVector<QVariant>> rows;
        quint64 used = 0;
    };
    bool flatRow(const QModelIndex& index) const
    {
        return flat_ && index.isValid() && index.internalPointer() == &root_;
    }
    const QVector<QVariant>* flatValues(int row) const;
    int loadPage(int page);  // returns the rows read
    void endReadingIfComplete();

    // the count and footer values read in a worker
    struct TotalsJob;
    void startTotals(const QString& sql, const QVariantMap& params, const QString& key);
    void totalsArrived(quint64 seq);
    void cancelTotals();

    std::unique_ptr<Connection> conn_;

public:
    // The session settings an export clones to re-run the statement.
    const Connection* connection() const { return conn_.get(); }

private:
    QString sql_;
    QVariantMap params_;
    QSqlRecord fields_;
    Node root_;
    QVariantList footerValues_;
    qint64 total_ = 0;
    int pageSize_ = 200;
    int cursorSeq_ = 0;
    int openCursors_ = 0;
    QString summaryKey_;  // the totals' statement and values last read
    bool open_ = false;
    bool totalKnown_ = false;

    bool flat_ = false;  // an ungrouped reading: pages_ instead of root_.kids
    QString flatCursor_;
    bool flatCursorOpen_ = false;
    std::map<int, Page> pages_;
    quint64 useClock_ = 0;
    qint64 cursorPos_ = 0;  // rows before the flat cursor's next FETCH
    int rowsKnown_ = 0;     // the flat top level's row count
    bool atEnd_ = false;
    bool pageError_ = false;
    int maxPages_ = 8;

    std::shared_ptr<TotalsJob> job_;
    quint64 jobSeq_ = 0;
};

}  // namespace kwr
