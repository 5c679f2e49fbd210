#include "SqlExportSource.h"

#include "data/Connection.h"
#include "data/SqlText.h"
#include "data/grid/LazyGridQuery.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <libpq-fe.h>

namespace kwr {

namespace {

// Type oids of the built-in types we tell apart.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266, kNumeric = 1700
};

CellKind kindForOid(Oid t)
{
    switch (t) {
    case kBool: return CellKind::Boolean;
    case kInt8: case kInt2: case kInt4: case kOid: return CellKind::Integer;
    case kFloat4: case kFloat8: case kNumeric: return CellKind::Number;
    case kDate: return CellKind::Date;
    case kTimestamp: case kTimestampTz: return CellKind::DateTime;
    case kTime: case kTimeTz: return CellKind::Time;
    default: return CellKind::Text;
    }
}

inline bool num(const char*& p, const char* end, int n, int* out)
{
    int v = 0;
    for (int i = 0; i < n; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
    }
    *out = v;
    return true;
}

// "YYYY-MM-DD" (ISO DateStyle); false for BC dates, infinity and the like.
bool parseDate(const char*& p, const char* end, QDate* d)
{
    int y, m, day;
    if (!num(p, end, 4, &y) || p >= end || *p++ != '-' || !num(p, end, 2, &m) || p >= end || *p++ != '-'
        || !num(p, end, 2, &day))
        return false;
    *d = QDate(y, m, day);
    return d->isValid();
}

// "HH:MM:SS[.ffffff]"
bool parseTime(const char*& p, const char* end, QTime* t)
{
    int h, mi, s, ms = 0;
    if (!num(p, end, 2, &h) || p >= end || *p++ != ':' || !num(p, end, 2, &mi) || p >= end || *p++ != ':'
        || !num(p, end, 2, &s))
        return false;
    if (p < end && *p == '.') {
        ++p;
        int scale = 100;
        while (p < end && *p >= '0' && *p <= '9') {
            ms += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    *t = QTime(h, mi, s, ms);
    return t->isValid();
}

// "+HH", "+HH:MM", "+HH:MM:SS" in seconds east of UTC
bool parseOffset(const char*& p, const char* end, int* secs)
{
    if (p >= end || (*p != '+' && *p != '-'))
        return false;
    const int sign = *p++ == '-' ? -1 : 1;
    int h, m = 0, s = 0;
    if (!num(p, end, 2, &h))
        return false;
    if (p < end && *p == ':') {
        ++p;
        if (!num(p, end, 2, &m))
            return false;
        if (p < end && *p == ':') {
            ++p;
            if (!num(p, end, 2, &s))
                return false;
        }
    }
    *secs = sign * (h * 3600 + m * 60 + s);
    return true;
}

// A value's text into slot; the QString a slot holds already is filled
// again in place (no allocation per value when the row's values are not
// kept by the callback).
void setText(QVariant& slot, const char* v, int len, QStringDecoder& utf8)
{
    if (slot.metaType().id() == QMetaType::QString) {
        QString* s = static_cast<QString*>(slot.data());
        s->resize(len);  // never more UTF-16 units than UTF-8 bytes
        unsigned char high = 0;
        for (int i = 0; i < len; ++i)
            high |= static_cast<unsigned char>(v[i]);
        if (high < 0x80) {
            // ASCII (numbers, codes, most names): widened as it is
            char16_t* d = reinterpret_cast<char16_t*>(s->data());
            for (int i = 0; i < len; ++i)
                d[i] = char16_t(static_cast<unsigned char>(v[i]));
            return;
        }
        const QChar* end = utf8.appendToBuffer(s->data(), QByteArrayView(v, len));
        s->resize(end - s->constData());
        return;
    }
    slot = QVariant(QString::fromUtf8(v, len));
}

QVariant convert(Oid type, const char* v, int len)
{
    const char* p = v;
    const char* end = v + len;
    switch (type) {
    case kBool:
        return QVariant(len > 0 && v[0] == 't');
    case kInt2: case kInt4: case kInt8: case kOid: {
        qlonglong n = 0;
        const auto r = std::from_chars(v, end, n);
        if (r.ec == std::errc() && r.ptr == end)
            return QVariant(n);
        break;
    }
    case kDate: {
        QDate d;
        if (parseDate(p, end, &d) && p == end)
            return QVariant(d);
        break;
    }
    case kTime: {
        QTime t;
        if (parseTime(p, end, &t) && p == end)
            return QVariant(t);
        break;
    }
    case kTimestamp: {
        // a wall-clock value: kept as it reads, without a zone lookup
        QDate d;
        QTime t;
        if (parseDate(p, end, &d) && p < end && *p++ == ' ' && parseTime(p, end, &t) && p == end)
            return QVariant(QDateTime(d, t, Qt::UTC));
        break;
    }
    case kTimestampTz: {
        QDate d;
        QTime t;
        int off = 0;
        if (parseDate(p, end, &d) && p < end && *p++ == ' ' && parseTime(p, end, &t)
            && parseOffset(p, end, &off) && p == end)
            return QVariant(QDateTime(d, t, Qt::OffsetFromUTC, off).toLocalTime());
        break;
    }
    default:
        break;
    }
    return QVariant(QString::fromUtf8(v, len));
}

DbError pgError(PGconn* c, PGresult* r, const Connection& conn)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString text = serverMessageText(QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)));
    if (text.isEmpty())
        text = serverMessageText(QString::fromUtf8(PQerrorMessage(c)));
    return DbError(conn.mask(text), QString::fromLatin1(state ? state : ""));
}

// One statement run to its end; throws unless it gives `want`.
void run(PGconn* c, const Connection& conn, const char* sql, ExecStatusType want = PGRES_COMMAND_OK)
{
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != want) {
        DbError e = pgError(c, r, conn);
        PQclear(r);
        throw e;
    }
    PQclear(r);
}

// The one result of a query sent with PQsendQuery, with the stream drained.
PGresult* takeResult(PGconn* c, const Connection& conn)
{
    PGresult* r = PQgetResult(c);
    while (PGresult* extra = PQgetResult(c))
        PQclear(extra);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        DbError e = pgError(c, r, conn);
        PQclear(r);
        throw e;
    }
    return r;
}


// Where each export column is in a result: by exact name, else ignoring case.
void mapColumns(const PGresult* r, const QList<ExportColumn>& cols, QVector<int>& map, QVector<Oid>& types)
{
    map.resize(cols.size());
    types.resize(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        const QByteArray want = cols[i].name.toUtf8();
        int idx = -1;
        for (int f = 0; f < PQnfields(r) && idx < 0; ++f)
            if (want == PQfname(r, f))
                idx = f;
        for (int f = 0; f < PQnfields(r) && idx < 0; ++f)
            if (QString::fromUtf8(PQfname(r, f)).compare(cols[i].name, Qt::CaseInsensitive) == 0)
                idx = f;
        if (idx < 0)
            throw Error(QStringLiteral("Coloana %1 nu exista in rezultat.").arg(cols[i].name));
        map[i] = idx;
        types[i] = PQftype(r, idx);
    }
}

template <typename P>
void copyRow(const PGresult* r, int t, const QVector<int>& map, P& page)
{
    for (int f : map) {
        if (PQgetisnull(r, t, f)) {
            page.raw.emplace_back(0, -1);
        } else {
            const int len = PQgetlength(r, t, f);
            page.raw.emplace_back(qint64(page.bytes.size()), len);
            page.bytes.append(PQgetvalue(r, t, f), size_t(len));
        }
    }
}

}  // namespace

SqlExportSource::SqlExportSource(const Connection& connection, const QString& sql, const QVariantMap& params,
                                 const QList<ExportColumn>& columns)
    : proto_(connection.clone(QStringLiteral("export-proto"))), sql_(sql), params_(params), columns_(columns),
      described_(!columns.isEmpty())
{
}

SqlExportSource::SqlExportSource(const Connection& connection, const LazyGridQuery& query,
                                 const QList<ExportColumn>& columns)
    : SqlExportSource(connection, QString(), {}, columns)
{
    QStringList names;
    for (const ExportColumn& c : columns)
        names << c.name;
    LazyGridQuery::Statement st = query.select(names);
    sql_ = std::move(st.text);
    params_ = std::move(st.values);
}

SqlExportSource::~SqlExportSource() = default;

QList<ExportColumn> SqlExportSource::columns() const
{
    if (described_)
        return columns_;
    // the statement's fields, described without running it
    auto conn = proto_->clone(QStringLiteral("export-describe"));
    PGconn* c = conn->pgConn();
    const ParsedSql p = parseNamedParameters(sql_, Placeholder::Dollar);
    if (c) {
        const QByteArray text = p.text.toUtf8();
        PGresult* r = PQprepare(c, "", text.constData(), int(p.names.size()), nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            DbError e = pgError(c, r, *conn);
            PQclear(r);
            throw e;
        }
        PQclear(r);
        r = PQdescribePrepared(c, "");
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            DbError e = pgError(c, r, *conn);
            PQclear(r);
            throw e;
        }
        for (int i = 0; i < PQnfields(r); ++i) {
            const QString name = QString::fromUtf8(PQfname(r, i));
            columns_.append({name, name, kindForOid(PQftype(r, i)), 0});
        }
        PQclear(r);
    } else {
        QSqlQuery q(conn->db());
        if (!conn->prepare(q, sql_, params_) ? !q.exec(sql_) : !q.exec())
            throw conn->error(q.lastError());
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            columns_.append({rec.fieldName(i), rec.fieldName(i), cellKindFor(rec.field(i).metaType()), 0});
    }
    described_ = true;
    return columns_;
}

// Rows converted by the reading thread, handed to the writing one a page at
// a time; at most kPagesAhead pages wait, so memory stays bounded.
// The values travel as the server's text, copied into one buffer per page,
// and are converted by the thread that writes: memory is allocated and freed
// by one thread (freeing across threads makes malloc contend).
struct Page {
    std::vector<QVariant> cells;  // rows x columns (other drivers)
    std::string bytes;            // the texts of the values, back to back
    std::vector<std::pair<qint64, int>> raw;  // offset and length per value; length -1: NULL
    QVector<Oid> types;           // per column
    int rows = 0;
};

class PageQueue {
public:
    static constexpr size_t kPagesAhead = 3;

    // false when the consumer stopped: the reader ends.
    bool push(Page&& p)
    {
        std::unique_lock lock(m_);
        notFull_.wait(lock, [&] { return q_.size() < kPagesAhead || stop_; });
        if (stop_)
            return false;
        q_.push_back(std::move(p));
        notEmpty_.notify_one();
        return true;
    }
    // false at the end (or on the reader's error, rethrown by the caller).
    // The page given is taken back for the reader to fill again.
    bool pop(Page& p)
    {
        std::unique_lock lock(m_);
        notEmpty_.wait(lock, [&] { return !q_.empty() || done_; });
        if (q_.empty())
            return false;
        if (p.rows > 0 || p.bytes.capacity() > 0) {
            p.rows = 0;
            p.bytes.clear();
            p.raw.clear();
            p.cells.clear();
            spare_.push_back(std::move(p));
        }
        p = std::move(q_.front());
        q_.pop_front();
        notFull_.notify_one();
        return true;
    }
    // An empty page, its buffers used before when there is one: pages are
    // filled over and over, so memory is touched once and stays flat.
    Page blank()
    {
        std::lock_guard lock(m_);
        if (spare_.empty())
            return Page();
        Page p = std::move(spare_.back());
        spare_.pop_back();
        return p;
    }
    bool stopped()
    {
        std::lock_guard lock(m_);
        return stop_;
    }
    void stop()
    {
        std::lock_guard lock(m_);
        stop_ = true;
        notFull_.notify_all();
    }
    void finish(std::exception_ptr error = nullptr)
    {
        std::lock_guard lock(m_);
        done_ = true;
        error_ = error;
        notEmpty_.notify_all();
    }
    std::exception_ptr error()
    {
        std::lock_guard lock(m_);
        return error_;
    }

private:
    std::mutex m_;
    std::condition_variable notFull_, notEmpty_;
    std::deque<Page> q_;
    std::vector<Page> spare_;
    bool stop_ = false, done_ = false;
    std::exception_ptr error_;
};

void SqlExportSource::read(PageQueue& queue, const QList<ExportColumn>& cols)
{
    auto conn = proto_->clone(QStringLiteral("export"));
    PGconn* c = conn->pgConn();  // connects here, in the reading thread
    const int ncols = int(cols.size());

    if (!c) {
        // another driver: a forward-only query
        QSqlQuery q(conn->db());
        q.setForwardOnly(true);
        if (!conn->prepare(q, sql_, params_) ? !q.exec(sql_) : !q.exec())
            throw conn->error(q.lastError());
        const QSqlRecord rec = q.record();
        QVector<int> map(ncols);
        for (int i = 0; i < ncols; ++i)
            if ((map[i] = rec.indexOf(cols[i].name)) < 0)
                throw Error(QStringLiteral("Coloana %1 nu exista in rezultat.").arg(cols[i].name));
        Page page;
        bool more = true;
        while (more) {
            page.cells.clear();
            page.rows = 0;
            while (page.rows < fetchSize_ && (more = q.next())) {
                for (int i = 0; i < ncols; ++i)
                    page.cells.push_back(q.value(map[i]));
                ++page.rows;
            }
            ++pages_;
            if (page.rows && !queue.push(std::move(page)))
                return;
        }
        return;
    }

    const PgParams bound = pgParams(sql_, params_);
    const int nvalues = bound.count();
    const char* const* values = bound.values.data();

    QVector<int> map;
    QVector<Oid> types;
    const QByteArray text = bound.text.toUtf8();

    if (streaming_ == Streaming::SingleRow) {
        run(c, *conn, "SET DateStyle TO ISO");
        if (!PQsendQueryParams(c, text.constData(), nvalues, nullptr, values, nullptr,
                               nullptr, 0)
            || !PQsetSingleRowMode(c))
            throw pgError(c, nullptr, *conn);
        Page out;
        auto stop = [&] {
            // the server stops sending; what is on the way is dropped
            if (PGcancel* cancel = PQgetCancel(c)) {
                char err[256];
                PQcancel(cancel, err, sizeof err);
                PQfreeCancel(cancel);
            }
            while (PGresult* rest = PQgetResult(c))
                PQclear(rest);
        };
        while (PGresult* raw = PQgetResult(c)) {
            std::unique_ptr<PGresult, void (*)(PGresult*)> r(raw, PQclear);
            const ExecStatusType st = PQresultStatus(r.get());
            if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK) {
                DbError e = pgError(c, r.get(), *conn);
                r.reset();
                while (PGresult* rest = PQgetResult(c))
                    PQclear(rest);
                throw e;
            }
            if (map.isEmpty() && ncols > 0)
                mapColumns(r.get(), cols, map, types);
            if (st == PGRES_TUPLES_OK)
                continue;  // the end of the rows
            if (out.rows == 0) {
                out.types = types;
                out.raw.reserve(size_t(fetchSize_) * size_t(ncols));
                out.bytes.reserve(size_t(fetchSize_) * 128);
            }
            copyRow(r.get(), 0, map, out);
            if (++out.rows == fetchSize_) {
                ++pages_;
                r.reset();
                if (!queue.push(std::move(out))) {
                    stop();
                    return;
                }
                out = queue.blank();
            }
        }
        if (out.rows > 0) {
            ++pages_;
            queue.push(std::move(out));
        }
        return;
    }

    // a cursor in a read-only transaction, which ends with the connection
    // when anything below throws
    run(c, *conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    run(c, *conn, "SET LOCAL DateStyle TO ISO");
    const QByteArray declare = "DECLARE kwr_export NO SCROLL CURSOR FOR " + text;
    PGresult* r = PQexecParams(c, declare.constData(), nvalues, nullptr, values, nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        DbError e = pgError(c, r, *conn);
        PQclear(r);
        throw e;
    }
    PQclear(r);

    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(fetchSize_) + " FROM kwr_export";
    auto send = [&] {
        if (!PQsendQuery(c, fetch.constData()))
            throw pgError(c, nullptr, *conn);
        ++pages_;
    };
    send();
    for (;;) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> page(takeResult(c, *conn), PQclear);
        if (map.isEmpty() && ncols > 0)
            mapColumns(page.get(), cols, map, types);
        const int n = PQntuples(page.get());
        const bool more = n == fetchSize_;
        if (more && !queue.stopped())
            send();  // the server prepares the next page while this one is converted
        Page out = queue.blank();
        out.rows = n;
        out.types = types;
        out.raw.reserve(size_t(n) * size_t(ncols));
        for (int t = 0; t < n; ++t)
            copyRow(page.get(), t, map, out);
        page.reset();
        if ((n > 0 && !queue.push(std::move(out))) || (more && queue.stopped())) {
            while (PGresult* rest = PQgetResult(c))
                PQclear(rest);
            run(c, *conn, "ROLLBACK");
            return;
        }
        if (!more)
            break;
    }
    run(c, *conn, "CLOSE kwr_export");
    run(c, *conn, "COMMIT");
}

bool SqlExportSource::forEachRow(const std::function<bool(const ExportRow&)>& callback)
{
    const QList<ExportColumn> cols = columns();
    pages_ = 0;
    PageQueue queue;
    std::thread reader([&] {
        try {
            read(queue, cols);
            queue.finish();
        } catch (...) {
            queue.finish(std::current_exception());
        }
    });
    struct Join {
        PageQueue& q;
        std::thread& t;
        ~Join()
        {
            q.stop();
            t.join();
        }
    } join{queue, reader};

    const int ncols = int(cols.size());
    ExportRow row;
    row.values.resize(ncols);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    Page page;
    while (queue.pop(page)) {
        size_t k = 0;
        const bool raw = !page.raw.empty() || page.cells.empty();
        const char* bytes = page.bytes.data();
        for (int t = 0; t < page.rows; ++t) {
            if (raw) {
                for (int i = 0; i < ncols; ++i, ++k) {
                    const auto [off, len] = page.raw[k];
                    if (len < 0) {
                        row.values[i] = QVariant();
                    } else {
                        const Oid type = page.types[i];
                        if (type == kNumeric || kindForOid(type) == CellKind::Text)
                            setText(row.values[i], bytes + off, len, utf8);
                        else
                            row.values[i] = convert(type, bytes + off, len);
                    }
                }
            } else {
                for (int i = 0; i < ncols; ++i)
                    row.values[i] = std::move(page.cells[k++]);
            }
            if (!callback(row))
                return false;
        }
    }
    if (std::exception_ptr e = queue.error())
        std::rethrow_exception(e);
    return true;
}

}  // namespace kwr
