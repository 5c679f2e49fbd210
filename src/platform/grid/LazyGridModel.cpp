#include "LazyGridModel.h"

#include "DatasetModel.h"
#include "data/Messages.h"
#include "data/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QRegularExpression>
#include <libpq-fe.h>

#include <mutex>
#include <thread>

namespace kwr {

namespace {

QString stripStatement(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

PGconn* pgHandle(Connection& c)
{
    if (c.kind() != Connection::Kind::Postgres)
        throw DbError(QStringLiteral("Grila citeste pe pagini numai de pe o conexiune PostgreSQL."));
    PGconn* pg = c.pgConn();
    if (!pg)
        throw DbError(QStringLiteral("Conexiunea grilei nu este deschisa."));
    return pg;
}

}  // namespace

// One reading of the count and footer values on a session of its own.
struct LazyGridModel::TotalsJob {
    std::thread thread;
    std::mutex mutex;
    PGcancel* cancel = nullptr;  // while its session is connected
    bool stop = false;
    QString key;
    // the outcome, read after the thread is joined
    bool ok = false;
    QString error;
    qint64 count = 0;
    QVariantList values;
};

LazyGridModel::LazyGridModel(QObject* parent) : GridModel(parent) {}

LazyGridModel::~LazyGridModel()
{
    cancelTotals();
    if (conn_) {
        try {
            if (conn_->inTransaction())
                conn_->rollback();
        } catch (...) {
        }
        conn_->close();
    }
}

void LazyGridModel::setQuery(const Connection& connection, const QString& sql, const QVariantMap& params)
{
    close();
    conn_ = connection.clone(connection.label() + QStringLiteral(" grid"));
    sql_ = stripStatement(sql);
    params_ = params;
    open();
}

void LazyGridModel::startTransaction()
{
    cancelTotals();  // its snapshot is this transaction's
    openCursors_ = 0;
    flatCursorOpen_ = false;
    if (conn_->inTransaction())
        conn_->rollback();  // ends every cursor of the previous reading
    conn_->begin();
    conn_->exec(QStringLiteral("set transaction isolation level repeatable read, read only"));
}

void LazyGridModel::open()
{
    if (!conn_)
        throw Error(QStringLiteral("Grila nu are o fraza SQL."));
    summaryKey_.clear();  // read the totals again
    startTransaction();
    QSqlQuery q = conn_->exec(QStringLiteral("select * from (%1\n) as q limit 0").arg(sql_), params_);
    fields_ = q.record();
    open_ = true;
    normalize();
    rebuild();
}

void LazyGridModel::close()
{
    cancelTotals();
    beginResetModel();
    root_.kids.clear();
    root_.started = false;
    root_.more = false;
    pages_.clear();
    rowsKnown_ = 0;
    atEnd_ = true;
    flatCursorOpen_ = false;
    footerValues_.clear();
    total_ = 0;
    totalKnown_ = false;
    summaryKey_.clear();
    open_ = false;
    if (conn_ && conn_->inTransaction()) {
        try {
            conn_->rollback();
        } catch (const Error&) {
        }
    }
    endResetModel();
}

QStringList LazyGridModel::fieldNames() const
{
    QStringList out;
    for (int i = 0; i < fields_.count(); ++i)
        out << fields_.fieldName(i);
    return out;
}

QMetaType LazyGridModel::fieldType(int column) const
{
    return fields_.field(column).metaType();
}

LazyGridQuery LazyGridModel::query() const
{
    LazyGridQuery q;
    q.sql = sql_;
    q.params = params_;
    for (int i = 0; i < fields_.count(); ++i) {
        const QString name = fields_.fieldName(i);
        q.fields.append({name, fields_.field(i).metaType(), !displayFormat(name).isEmpty()});
    }
    q.filter = conditions_;
    q.sort = sort_;
    q.groups = grouping_;
    return q;
}

QString LazyGridModel::currentSql(const QStringList& columns) const
{
    return query().select(columns).text;
}

QVariantMap LazyGridModel::currentParams() const
{
    return query().select().values;
}

void LazyGridModel::declare(const QString& name, const QString& sql, const QVariantMap& params, bool scroll)
{
    // DECLARE cannot be prepared by the Qt driver; libpq's extended protocol
    // binds its parameters on the same session.
    const PgParams bound = pgParams(sql, params);
    PGconn* pg = pgHandle(*conn_);
    const QByteArray text = QStringLiteral("declare %1 %2 cursor without hold for\n%3")
                                .arg(quoteIdentifier(name), scroll ? QStringLiteral("scroll") : QStringLiteral("no scroll"),
                                     bound.text)
                                .toUtf8();
    PGresult* r = PQexecParams(pg, text.constData(), bound.count(), nullptr, bound.values.data(),
                               nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString message = ok ? QString() : serverMessageText(QString::fromUtf8(PQresultErrorMessage(r)));
    const QString state = ok ? QString() : QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    PQclear(r);
    if (!ok)
        throw DbError(message, state);
}

void LazyGridModel::rebuild()
{
    if (!open_ || !conn_)
        return;
    beginResetModel();
    root_.kids.clear();
    root_.started = false;
    root_.more = true;
    root_.cursor.clear();
    pages_.clear();
    rowsKnown_ = 0;
    atEnd_ = false;
    pageError_ = false;
    cursorPos_ = 0;
    flat_ = grouping_.isEmpty();
    QString error;
    try {
        startTransaction();
        const LazyGridQuery query = this->query();
        const LazyGridQuery::Statement totals = query.totals(footer_);
        const QString& sql = totals.text;
        const QVariantMap& p = totals.values;
        // a new sort or grouping does not change the totals: no second scan
        QString key = sql;
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            key += QLatin1Char('\n') + it.key() + QLatin1Char('=') + it.value().toString() +
                   QLatin1Char('/') + QString::number(it.value().isNull());
        const bool readTotals = key != summaryKey_;
        if (readTotals) {
            footerValues_.clear();
            total_ = 0;
            totalKnown_ = false;
            summaryKey_.clear();
        }
        auto totalsHere = [&] {
            QSqlQuery q = conn_->exec(sql, p);
            if (q.next()) {
                total_ = q.value(0).toLongLong();
                for (int i = 0; i < footer_.size(); ++i)
                    footerValues_ << columnValue(q, i + 1);
            }
            totalKnown_ = true;
            summaryKey_ = key;
        };
        if (!flat_) {
            if (readTotals)
                totalsHere();
        } else {
            flatCursor_ = QStringLiteral("kwr_grid_%1").arg(++cursorSeq_);
            const LazyGridQuery::Statement rows = query.rows();
            declare(flatCursor_, rows.text, rows.values, true);
            flatCursorOpen_ = true;
            ++openCursors_;
            rowsKnown_ = loadPage(0);
            if (readTotals) {
                if (atEnd_ && footer_.isEmpty()) {
                    // the first page was all of it
                    total_ = rowsKnown_;
                    totalKnown_ = true;
                    summaryKey_ = key;
                } else if (atEnd_) {
                    totalsHere();  // the scan is done already: a short one
                } else {
                    startTotals(sql, p, key);
                }
            }
        }
    } catch (const Error& e) {
        summaryKey_.clear();
        footerValues_.clear();
        total_ = 0;
        totalKnown_ = false;
        root_.more = false;
        pages_.clear();
        rowsKnown_ = 0;
        atEnd_ = true;
        error = e.message();
    }
    endResetModel();
    emit summariesChanged();
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    if (flat_)
        endReadingIfComplete();
    else
        fetchMore({});
}

int LazyGridModel::loadPage(int page)
{
    const qint64 first = qint64(page) * pageSize_;
    const QString cursor = quoteIdentifier(flatCursor_);
    if (cursorPos_ != first)
        conn_->exec(QStringLiteral("move absolute %1 in %2").arg(first).arg(cursor));
    QSqlQuery q = conn_->exec(QStringLiteral("fetch forward %1 from %2").arg(pageSize_).arg(cursor));
    Page pg;
    const int cols = q.record().count();
    while (q.next()) {
        QVector<QVariant> r;
        r.reserve(cols);
        for (int i = 0; i < cols; ++i)
            r << columnValue(q, i);
        pg.rows << r;
    }
    const int n = int(pg.rows.size());
    cursorPos_ = first + n;
    if (n < pageSize_)
        atEnd_ = true;
    pg.used = ++useClock_;
    pages_[page] = std::move(pg);
    // drop the pages used longest ago; they are read again when wanted
    while (int(pages_.size()) > maxPages_) {
        auto oldest = pages_.end();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (it->first != page && (oldest == pages_.end() || it->second.used < oldest->second.used))
                oldest = it;
        pages_.erase(oldest);
    }
    return n;
}

const QVector<QVariant>* LazyGridModel::flatValues(int row) const
{
    if (row < 0 || row >= rowsKnown_)
        return nullptr;
    const int page = row / pageSize_;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // scrolled back (or jumped) to rows no longer held: read their page
        auto* self = const_cast<LazyGridModel*>(this);
        if (pageError_ || !flatCursorOpen_)
            return nullptr;
        try {
            self->loadPage(page);
        } catch (const Error& e) {
            self->pageError_ = true;  // once: data() runs while painting
            showError(e.message());
            return nullptr;
        }
        it = self->pages_.find(page);
        if (it == pages_.end())
            return nullptr;
    } else {
        const_cast<Page&>(it->second).used = ++const_cast<LazyGridModel*>(this)->useClock_;
    }
    const int i = row - page * pageSize_;
    return i < it->second.rows.size() ? &it->second.rows[i] : nullptr;
}

int LazyGridModel::heldRows() const
{
    if (!flat_) {
        int n = 0;
        std::vector<const Node*> todo{&root_};
        while (!todo.empty()) {
            const Node* x = todo.back();
            todo.pop_back();
            for (const auto& k : x->kids) {
                ++n;
                todo.push_back(k.get());
            }
        }
        return n;
    }
    int n = 0;
    for (const auto& [page, pg] : pages_)
        n += int(pg.rows.size());
    return n;
}

void LazyGridModel::endReadingIfComplete()
{
    // every row read and still held, the totals in: the cursor is of no more
    // use, and the snapshot and read locks go with the transaction
    if (!flat_ || !flatCursorOpen_ || !atEnd_ || job_ || heldRows() != rowsKnown_)
        return;
    try {
        conn_->exec(QStringLiteral("close %1").arg(quoteIdentifier(flatCursor_)));
        flatCursorOpen_ = false;
        if (--openCursors_ == 0)
            conn_->rollback();
    } catch (const Error& e) {
        showError(e.message());
    }
}

void LazyGridModel::fetchLast()
{
    if (!flat_ || !flatCursorOpen_ || atEnd_)
        return;
    try {
        qint64 total = 0;
        if (totalKnown_) {
            total = total_;
        } else {
            // counted on the server: no row travels
            QSqlQuery q = conn_->exec(QStringLiteral("move forward all in %1").arg(quoteIdentifier(flatCursor_)));
            cursorPos_ += qMax(0, q.numRowsAffected());
            total = cursorPos_;
        }
        if (total <= rowsKnown_) {
            atEnd_ = true;
            endReadingIfComplete();
            return;
        }
        const int last = int((total - 1) / pageSize_);
        loadPage(last);
        atEnd_ = true;
        beginInsertRows({}, rowsKnown_, int(total) - 1);
        rowsKnown_ = int(total);
        endInsertRows();
    } catch (const Error& e) {
        showError(e.message());
    }
}

void LazyGridModel::startTotals(const QString& sql, const QVariantMap& params, const QString& key)
{
    // the worker reads what the grid's transaction sees
    const QString snapshot = conn_->scalar(QStringLiteral("select pg_export_snapshot()")).toString();
    static const QRegularExpression id(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (!id.match(snapshot).hasMatch())
        throw DbError(QStringLiteral("Instantaneul tranzactiei nu poate fi citit."));
    auto job = std::make_shared<TotalsJob>();
    job->key = key;
    const quint64 seq = ++jobSeq_;
    std::shared_ptr<Connection> session(conn_->clone(conn_->label() + QStringLiteral(" totals")));
    job_ = job;
    TotalsJob* j = job.get();
    job->thread = std::thread([this, j, session, snapshot, sql, params, seq]() mutable {
        try {
            session->connect();
            {
                std::lock_guard<std::mutex> lock(j->mutex);
                if (j->stop)
                    throw Error(QString());
                j->cancel = PQgetCancel(pgHandle(*session));
            }
            session->begin();
            session->exec(QStringLiteral("set transaction isolation level repeatable read, read only"));
            session->exec(QStringLiteral("set transaction snapshot '%1'").arg(snapshot));
            QSqlQuery q = session->exec(sql, params);
            if (q.next()) {
                j->count = q.value(0).toLongLong();
                for (int i = 1; i < q.record().count(); ++i)
                    j->values << columnValue(q, i);
            }
            q.finish();
            session->rollback();
            j->ok = true;
        } catch (const Error& e) {
            j->error = e.message();
        }
        {
            std::lock_guard<std::mutex> lock(j->mutex);
            if (j->cancel)
                PQfreeCancel(j->cancel);
            j->cancel = nullptr;
        }
        session->close();
        session.reset();  // the session goes in the thread it was used in
        QMetaObject::invokeMethod(this, [this, seq] { totalsArrived(seq); }, Qt::QueuedConnection);
    });
}

void LazyGridModel::cancelTotals()
{
    if (!job_)
        return;
    std::shared_ptr<TotalsJob> job = std::move(job_);
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->stop = true;
        if (job->cancel) {
            char buf[256];
            PQcancel(job->cancel, buf, sizeof buf);
        }
    }
    if (job->thread.joinable())
        job->thread.join();
}

void LazyGridModel::totalsArrived(quint64 seq)
{
    // it comes late, maybe with another window active: the grid's reports it
    const MessagesFrom reporting(this);
    if (!job_ || seq != jobSeq_)
        return;  // a reading since replaced, or already waited for
    std::shared_ptr<TotalsJob> job = std::move(job_);
    if (job->thread.joinable())
        job->thread.join();
    if (job->ok) {
        total_ = job->count;
        footerValues_ = job->values;
        totalKnown_ = true;
        summaryKey_ = job->key;
    }
    emit summariesChanged();
    if (!job->ok)
        showError(job->error);
    endReadingIfComplete();
}

void LazyGridModel::waitForTotals()
{
    if (job_) {
        if (job_->thread.joinable())
            job_->thread.join();
        totalsArrived(jobSeq_);
    }
}

LazyGridModel::Node* LazyGridModel::nodeOf(const QModelIndex& index) const
{
    return treeNode(index, &root_);
}

QModelIndex LazyGridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (flat_ && !parent.isValid())
        return row >= 0 && row < rowsKnown_ && column >= 0 && column < columnCount()
                   ? createIndex(row, column, &root_)
                   : QModelIndex();
    return treeIndex(row, column, parent, &root_);
}

QModelIndex LazyGridModel::parent(const QModelIndex& child) const
{
    return treeParent(child, &root_);
}

int LazyGridModel::rowCount(const QModelIndex& parent) const
{
    if (flat_)
        return parent.isValid() ? 0 : rowsKnown_;
    return treeRowCount(parent, &root_);
}

int LazyGridModel::columnCount(const QModelIndex&) const
{
    return fields_.count();
}

bool LazyGridModel::hasChildren(const QModelIndex& parent) const
{
    if (flat_)
        return !parent.isValid() && rowsKnown_ > 0;
    const Node* n = nodeOf(parent);
    if (!n)
        return false;
    if (!parent.isValid())
        return !n->kids.empty();
    return n->group && parent.column() == 0;
}

bool LazyGridModel::canFetchMore(const QModelIndex& parent) const
{
    if (flat_)
        return open_ && !parent.isValid() && flatCursorOpen_ && !atEnd_;
    const Node* n = nodeOf(parent);
    if (!n || !open_ || (parent.isValid() && (!n->group || parent.column() != 0)))
        return false;
    return !n->started || n->more;
}

void LazyGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    if (flat_) {
        // the next page after the rows known; pages come whole until the end
        int got = 0;
        try {
            got = loadPage(rowsKnown_ / pageSize_);
        } catch (const Error& e) {
            atEnd_ = true;
            showError(e.message());
            return;
        }
        if (got > 0) {
            beginInsertRows({}, rowsKnown_, rowsKnown_ + got - 1);
            rowsKnown_ += got;
            endInsertRows();
        }
        endReadingIfComplete();
        return;
    }
    Node* n = nodeOf(parent);
    const int level = parent.isValid() ? n->level + 1 : 0;  // grouping level of the children
    const bool groups = level < grouping_.size();
    QList<QVector<QVariant>> rows;
    try {
        if (!n->started) {
            if (!conn_->inTransaction())
                startTransaction();
            n->cursor = QStringLiteral("kwr_grid_%1").arg(++cursorSeq_);
            // the keys of the enclosing groups, outermost first
            QVariantList keys;
            for (const Node* a = parent.isValid() ? n : nullptr; a && a->group; a = a->parent)
                keys.prepend(a->key);
            const LazyGridQuery query = this->query();
            const LazyGridQuery::Statement st =
                groups ? query.groupLevel(keys, groupItems_) : query.rows(keys);
            declare(n->cursor, st.text, st.values);
            n->started = true;
            ++openCursors_;
        }
        QSqlQuery q = conn_->exec(
            QStringLiteral("fetch forward %1 from %2").arg(pageSize_).arg(quoteIdentifier(n->cursor)));
        while (q.next()) {
            QVector<QVariant> r;
            const int cols = q.record().count();
            r.reserve(cols);
            for (int i = 0; i < cols; ++i)
                r << columnValue(q, i);
            rows << r;
        }
        if (rows.size() < pageSize_) {
            n->more = false;
            conn_->exec(QStringLiteral("close %1").arg(quoteIdentifier(n->cursor)));
            // nothing left to read: do not keep a snapshot (and the tables'
            // locks) open while the window stays on screen
            if (--openCursors_ == 0)
                conn_->rollback();
        }
    } catch (const Error& e) {
        n->more = false;
        n->started = true;
        showError(e.message());
        return;
    }
    if (rows.isEmpty())
        return;
    const int first = int(n->kids.size());
    beginInsertRows(parent, first, first + int(rows.size()) - 1);
    for (auto& r : rows) {
        auto k = std::make_unique<Node>();
        k->parent = n;
        k->row = int(n->kids.size());
        if (groups) {
            k->group = true;
            k->level = level;
            k->key = r.value(0);
            k->count = r.value(1).toLongLong();
            for (int i = 0; i < groupItems_.size(); ++i)
                k->sums << r.value(i + 2);
        } else {
            k->values = std::move(r);
        }
        n->kids.push_back(std::move(k));
    }
    endInsertRows();
}

int LazyGridModel::groupLevel(const QModelIndex& index) const
{
    if (flatRow(index))
        return -1;
    const Node* n = index.isValid() ? nodeOf(index) : nullptr;
    return n && n->group ? n->level : -1;
}

QVariant LazyGridModel::groupSummaryValue(const QModelIndex& groupRow, int i) const
{
    const Node* n = groupRow.isValid() ? nodeOf(groupRow) : nullptr;
    return n && n->group ? n->sums.value(i) : QVariant();
}

QVariant LazyGridModel::groupKey(const QModelIndex& groupRow) const
{
    const Node* n = groupRow.isValid() ? nodeOf(groupRow) : nullptr;
    return n && n->group ? n->key : QVariant();
}

qint64 LazyGridModel::groupCount(const QModelIndex& groupRow) const
{
    const Node* n = groupRow.isValid() ? nodeOf(groupRow) : nullptr;
    return n && n->group ? n->count : 0;
}

QVariantList LazyGridModel::rowValues(const QModelIndex& index) const
{
    if (flatRow(index)) {
        const QVector<QVariant>* v = flatValues(index.row());
        return v ? QVariantList(v->begin(), v->end()) : QVariantList();
    }
    const Node* n = index.isValid() ? nodeOf(index) : nullptr;
    if (!n || n->group)
        return {};
    return QVariantList(n->values.begin(), n->values.end());
}

QVariant LazyGridModel::footerValue(int i) const
{
    return footerValues_.value(i);
}

QVariant LazyGridModel::data(const QModelIndex& index, int role) const
{
    const bool flat = flatRow(index);
    const Node* n = index.isValid() && !flat ? nodeOf(index) : nullptr;
    if (!n && !flat)
        return {};
    if (n && n->group)
        return groupRowData(index, role);
    const int col = index.column();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole &&
        role != Qt::TextAlignmentRole)
        return {};
    QVariant v;
    if (!flat) {
        v = n->values.value(col);
    } else if (role != Qt::TextAlignmentRole) {
        const QVector<QVariant>* values = flatValues(index.row());
        if (!values)
            return {};
        v = values->value(col);
    }
    const bool isBool = fieldType(col).id() == QMetaType::Bool;
    switch (role) {
    case Qt::DisplayRole:
        if (isBool)
            return {};
        if (isMasked(col))
            return v.isNull() ? QString() : QString(8, QChar(0x2022));
        return cellText(v, col);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        return isBool ? DatasetModel::checkState(v) : QVariant();
    case Qt::TextAlignmentRole:
        return isNumericType(fieldType(col)) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags LazyGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (flatRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Node* n = nodeOf(index);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (n && !n->group ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
}

QVariant LazyGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return caption(fields_.fieldName(section));
    return QAbstractItemModel::headerData(section, o, role);
}

}  // namespace kwr
