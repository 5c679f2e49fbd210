#include "Connection.h"

#include <QSqlResult>

#include "FieldLimits.h"
#include "Odbc.h"
#include "SqlText.h"

#include <QAtomicInteger>
#include <libpq-fe.h>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QThread>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>

namespace kwr {

namespace {

QAtomicInteger<int> g_counter;

QVariant lookupParam(const QVariantMap& params, const QString& name, bool* found)
{
    auto it = params.constFind(name);
    if (it != params.constEnd()) {
        *found = true;
        return it.value();
    }
    for (auto i = params.constBegin(); i != params.constEnd(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return i.value();
        }
    *found = false;
    return {};
}

// The driver would send a date-time as a UTC instant, which a column without
// time zone stores shifted. Send the value's own wall time instead, with its
// offset unless it is local time (the session runs in the local zone): a
// timestamp column keeps the wall time, a timestamptz column gets the instant.
QVariant wireValue(const QVariant& v)
{
    if (v.metaType().id() != QMetaType::QDateTime || v.isNull())
        return v;
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        return v;
    QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (dt.timeSpec() != Qt::LocalTime) {
        const int off = dt.offsetFromUtc();
        const int a = qAbs(off);
        text += QStringLiteral("%1%2:%3")
                    .arg(off < 0 ? '-' : '+')
                    .arg(a / 3600, 2, 10, QLatin1Char('0'))
                    .arg((a % 3600) / 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

// One value's text for libpq.
QByteArray pgText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDateTime:
        return wireValue(v).toString().toUtf8();
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();  // bytea's input form
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Float:
        return QByteArray::number(v.toFloat(), 'g', 9);
    default:
        return v.toString().toUtf8();
    }
}

}  // namespace

PgParams pgParams(const QString& sql, const QVariantMap& params)
{
    const ParsedSql parsed = parseNamedParameters(sql, Placeholder::Dollar);
    PgParams out;
    out.text = parsed.text;
    out.texts.reserve(size_t(parsed.names.size()));
    std::vector<bool> nulls;
    for (const QString& name : parsed.names) {
        bool found = false;
        const QVariant v = lookupParam(params, name, &found);
        if (!found)
            throw DbError(QStringLiteral("Parametrul :%1 nu are valoare.").arg(name));
        nulls.push_back(v.isNull());
        out.texts.push_back(v.isNull() ? QByteArray() : pgText(v));
    }
    // the pointers are taken once the texts no longer move; an empty text is
    // not NULL
    for (size_t i = 0; i < out.texts.size(); ++i)
        out.values.push_back(nulls[i] ? nullptr : out.texts[i].constData());
    return out;
}

QString serverMessageText(const QString& raw)
{
    // libpq writes "SEVERITY:  message" and then one "LABEL:  text" line per
    // field; a field's text may run over several lines.
    static const QRegularExpression stateSuffix(QStringLiteral(R"(\(([0-9A-Z]{5})\)\s*$)"));
    static const QRegularExpression severity(QStringLiteral(R"(^\p{Lu}+:\s+)"));
    static const QRegularExpression label(QStringLiteral(R"(^(\p{Lu}[\p{Lu} ]*\p{Lu}|LINE \d+):\s+(.*)$)"));
    static const QRegularExpression caret(QStringLiteral(R"(^\s*\^\s*$)"));
    static const QRegularExpression stmtName(QStringLiteral(R"( ?"?qpsqlpstmt_[0-9A-Za-z_]+"?)"));
    static const QRegularExpression odbcTail(QStringLiteral(R"(;?\s*Error while (executing|preparing) the query\s*$)"));

    QString t = raw.trimmed();
    t.remove(stateSuffix);
    t.remove(odbcTail);
    const QStringList lines = t.split('\n');
    QStringList out;
    bool keep = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (i == 0) {
            line.remove(severity);
            out << line.trimmed();
            continue;
        }
        const QRegularExpressionMatch m = label.match(line);
        if (m.hasMatch()) {
            const QString name = m.captured(1);
            const QString text = m.captured(2).trimmed();
            // a bulk load's context names the line and the column; a
            // function's call stack is for its developer, not for people
            keep = name == QLatin1String("DETAIL") || name == QLatin1String("HINT")
                || (name == QLatin1String("CONTEXT") && text.startsWith(QLatin1String("COPY ")));
            // a DETAIL that lists the refused row's values tells nothing more
            if (name == QLatin1String("DETAIL") && text.startsWith(QLatin1String("Failing row contains")))
                keep = false;
            if (keep)
                out << name + ": " + text;
            continue;
        }
        if (caret.match(line).hasMatch())
            continue;
        if (keep && !line.trimmed().isEmpty())
            out << line.trimmed();
    }
    QString r = out.join('\n').trimmed();
    r.remove(stmtName);
    return r;
}

QString sqlErrorText(const QSqlError& e)
{
    QString t = serverMessageText(e.databaseText());
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

DbError withColumn(const DbError& e, const QString& column)
{
    if (column.isEmpty())
        return e;
    QString text = e.message();
    const int nl = text.indexOf('\n');
    const QString note = QStringLiteral(" (coloana %1)").arg(column);
    if (nl < 0)
        text += note;
    else
        text.insert(nl, note);
    return DbError(text, e.sqlState());
}

QString refusedColumn(Connection& c, const QString& table, const QList<std::pair<QString, QVariant>>& values)
{
    if (c.inTransaction())
        return {};  // a failed transaction answers nothing until it ends
    try {
        const QHash<QString, ColumnType> types = columnTypes(c, table);
        for (const auto& [column, value] : values) {
            if (value.isNull() || !types.contains(column))
                continue;
            const auto [type, limit] = types.value(column);
            const QString text = value.toString();
            if (limit >= 0 && text.toUcs4().size() > limit)
                return column;
            try {
                // the type name comes from the catalogue, not from outside
                c.exec(QStringLiteral("select cast(cast(:v as text) as %1)").arg(type), {{"v", value}});
            } catch (const DbError& e) {
                if (e.sqlState().startsWith(QLatin1String("22")))
                    return column;
            }
        }
    } catch (const DbError&) {
    }
    return {};
}

Connection::Connection(Kind kind, const QString& label, QObject* parent)
    : QObject(parent), kind_(kind), label_(label)
{
    qtName_ = QStringLiteral("kwr-%1-%2").arg(label).arg(g_counter.fetchAndAddRelaxed(1));
}

Connection::~Connection()
{
    if (QSqlDatabase::contains(qtName_)) {
        {
            QSqlDatabase d = QSqlDatabase::database(qtName_, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(qtName_);
    }
}

bool Connection::isConnected() const
{
    if (!QSqlDatabase::contains(qtName_))
        return false;
    return QSqlDatabase::database(qtName_, false).isOpen();
}

QString Connection::mask(const QString& text) const
{
    QString t = text;
    if (password_.size() >= 3)
        t.replace(password_, "***");
    return t;
}

DbError Connection::error(const QSqlError& e, const QString& context) const
{
    QString text = mask(sqlErrorText(e));
    // the ODBC driver passes on the server's text but not its SQLSTATE: the
    // time-out is known by the server's text
    if (commandTimeout_ > 0 && text.contains(QLatin1String("canceling statement due to statement timeout")))
        text = QStringLiteral("Comanda a fost oprita: a depasit timpul limita de %1 s.").arg(commandTimeout_);
    if (!context.isEmpty())
        text = context + "\n" + text;
    return DbError(text, e.nativeErrorCode());
}

void Connection::connect()
{
    if (isConnected())
        return;
    QSqlDatabase d;
    if (QSqlDatabase::contains(qtName_)) {
        d = QSqlDatabase::database(qtName_, false);
    } else {
        if (kind_ == Kind::Odbc)
            ensureOdbcConfig();
        d = QSqlDatabase::addDatabase(kind_ == Kind::Postgres ? "QPSQL" : "QODBC", qtName_);
    }
    if (!d.isValid())
        throw DbError(QStringLiteral("Driverul de baza de date pentru %1 lipseste.").arg(label_));
    d.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (kind_ == Kind::Postgres) {
        d.setHostName(host_);
        d.setPort(port_);
        d.setDatabaseName(database_);
        d.setUserName(user_);
        d.setPassword(password_);
        QStringList opts;
        if (!sslMode_.isEmpty())
            opts << "sslmode=" + sslMode_;
        if (connectTimeout_ > 0)
            opts << "connect_timeout=" + QString::number(connectTimeout_);
        opts << "application_name='KWR System'";
        d.setConnectOptions(opts.join(';'));
    } else {
        d.setDatabaseName(odbcString_);
        d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                .arg(connectTimeout_));
    }
    if (!d.open()) {
        const QString where = kind_ == Kind::Postgres
            ? QStringLiteral("Conectarea la %1:%2/%3 a esuat:").arg(host_).arg(port_).arg(database_)
            : QStringLiteral("Conectarea ODBC (%1) a esuat:").arg(label_);
        throw error(d.lastError(), where);
    }
    inTransaction_ = false;
    if (commandTimeout_ > 0) {
        QSqlQuery st(d);
        if (!st.exec(QStringLiteral("set statement_timeout = %1").arg(qint64(commandTimeout_) * 1000)))
            throw error(st.lastError(), QStringLiteral("Limita de timp a comenzilor nu a putut fi pusa:"));
    }
    if (kind_ == Kind::Postgres) {
        // timestamptz values are read and written in the local zone
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty()) {
            QSqlQuery tz(d);
            tz.exec(QStringLiteral("set time zone '%1'").arg(QString::fromLatin1(zone).remove('\'')));
        }
    }
    if (afterConnect)
        afterConnect();
    emit connected();
}

std::future<void> Connection::connectInBackground(std::function<void(Connection&)> then)
{
    // The ODBC set-up changes the environment: never while a worker (libpq,
    // unixODBC) may be reading it.
    ensureOdbcConfig();
    QThread* owner = QThread::currentThread();
    return std::async(std::launch::async, [this, owner, then = std::move(then)] {
        // the driver belongs to the thread that made it: it goes to the user
        // whether or not the connection was made, so the user's thread may
        // close it or try again
        struct HandOver {
            const QString& name;
            QThread* owner;
            ~HandOver()
            {
                if (!QSqlDatabase::contains(name))
                    return;
                QSqlDatabase d = QSqlDatabase::database(name, false);
                if (d.driver() && d.driver()->thread() == QThread::currentThread())
                    d.driver()->moveToThread(owner);
            }
        } handOver{qtName_, owner};
        connect();
        if (then) {
            try {
                then(*this);
            } catch (...) {
                // its own business: the session is handed over all the same
            }
        }
    });
}

void Connection::close()
{
    if (QSqlDatabase::contains(qtName_))
        QSqlDatabase::database(qtName_, false).close();
    inTransaction_ = false;
}

QSqlDatabase Connection::db()
{
    connect();
    return QSqlDatabase::database(qtName_, false);
}

pg_conn* Connection::pgConn()
{
    if (kind_ != Kind::Postgres)
        return nullptr;
    const QVariant h = db().driver()->handle();
    // the driver's type name is the struct's ("pg_conn*") or the typedef's
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

bool Connection::prepare(QSqlQuery& q, const QString& sql, const QVariantMap& params)
{
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const ParsedSql p = parseNamedParameters(
        sql, kind_ == Kind::Postgres ? Placeholder::Dollar : Placeholder::Question);
    if (p.names.isEmpty()) {
        // nothing to bind: the statement runs as it is (DDL, scripts)
        return false;
    }
    if (!q.prepare(p.text))
        throw error(q.lastError());
    for (const QString& name : p.names) {
        bool found = false;
        QVariant v = lookupParam(params, name, &found);
        if (!found)
            throw DbError(QStringLiteral("Parametrul :%1 nu are valoare.").arg(name));
        q.addBindValue(kind_ == Kind::Postgres ? wireValue(v) : v);
    }
    return true;
}

QSqlQuery Connection::exec(const QString& sql, const QVariantMap& params)
{
    // QPSQL reports success for a script whose later statement failed (and
    // was rolled back): scripts go through libpq, which stops at the error.
    if (kind_ == Kind::Postgres && params.isEmpty() && statementCount(sql) > 1) {
        execScript(sql);
        return QSqlQuery(db());
    }
    QSqlQuery q(db());
    const bool ok = prepare(q, sql, params) ? q.exec() : q.exec(sql);
    if (!ok)
        throw error(q.lastError());
    return q;
}

const pg_result* pgRowResult(const QSqlQuery& q, int* row)
{
    const QVariant h = q.result()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return nullptr;
    // a forward-only query holds one row at a time
    *row = q.isForwardOnly() ? 0 : q.at();
    return *static_cast<PGresult* const*>(h.constData());
}

namespace {

constexpr Oid kTimestampOid = 1114;

}  // namespace

QDateTime wallClockText(const char* v, int n)
{
    if (n < 19 || v[10] != ' ' || (n > 19 && v[19] != '.'))
        return {};
    const QString text = QString::fromLatin1(v, n);
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime t = QTime::fromString(text.mid(11, 8), QStringLiteral("hh:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return {};
    if (n > 20) {
        bool ok = false;
        const int ms = text.mid(20, 3).leftJustified(3, u'0').toInt(&ok);
        if (!ok)
            return {};
        t = t.addMSecs(ms);
    }
    return QDateTime(d, t, Qt::UTC);
}

bool isWallClockColumn(const QSqlQuery& q, int column)
{
    int row = 0;
    const PGresult* r = pgRowResult(q, &row);
    return r && column >= 0 && column < PQnfields(r) && PQftype(r, column) == kTimestampOid;
}

QVariant columnValue(const QSqlQuery& q, int column)
{
    int row = 0;
    const PGresult* r = pgRowResult(q, &row);
    if (r && column >= 0 && column < PQnfields(r) && PQftype(r, column) == kTimestampOid && row >= 0
        && row < PQntuples(r)) {
        if (PQgetisnull(r, row, column))
            return QVariant(QMetaType::fromType<QDateTime>());
        const QDateTime dt = wallClockText(PQgetvalue(r, row, column), PQgetlength(r, row, column));
        if (dt.isValid())
            return dt;
    }
    return q.value(column);
}

QDateTime wallClock(const QDateTime& dt)
{
    if (dt.timeSpec() == Qt::UTC || !dt.date().isValid() || !dt.time().isValid())
        return dt;
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

void Connection::execScript(const QString& sql)
{
    PGconn* conn = pgConn();
    if (!conn)
        throw DbError(QStringLiteral("Conexiunea %1 nu poate rula un script.").arg(label_));
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
        const QString text = mask(serverMessageText(QString::fromUtf8(PQresultErrorMessage(r))));
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const QString code = state ? QString::fromLatin1(state) : QString();
        PQclear(r);
        throw DbError(text, code);
    }
    PQclear(r);
}

QVariant Connection::scalar(const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return columnValue(q, 0);
    return {};
}

int Connection::execAffected(const QString& sql, const QVariantMap& params)
{
    return exec(sql, params).numRowsAffected();
}

void Connection::begin()
{
    QSqlDatabase d = db();
    if (!d.transaction())
        throw error(d.lastError(), QStringLiteral("Tranzactia nu a putut incepe:"));
    inTransaction_ = true;
}

void Connection::commit()
{
    QSqlDatabase d = db();
    inTransaction_ = false;
    if (!d.commit())
        throw error(d.lastError(), QStringLiteral("Tranzactia nu a putut fi confirmata:"));
}

void Connection::rollback()
{
    if (!QSqlDatabase::contains(qtName_))
        return;
    QSqlDatabase d = QSqlDatabase::database(qtName_, false);
    inTransaction_ = false;
    if (d.isOpen() && !d.rollback())
        throw error(d.lastError());
}

std::unique_ptr<Connection> Connection::clone(const QString& label) const
{
    auto c = std::make_unique<Connection>(kind_, label);
    c->host_ = host_;
    c->port_ = port_;
    c->database_ = database_;
    c->user_ = user_;
    c->password_ = password_;
    c->sslMode_ = sslMode_;
    c->odbcString_ = odbcString_;
    c->connectTimeout_ = connectTimeout_;
    c->commandTimeout_ = commandTimeout_;
    return c;
}

}  // namespace kwr
