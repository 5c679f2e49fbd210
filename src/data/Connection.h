#pragma once

#include "Error.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>
#include <functional>
#include <future>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

class QSqlError;

namespace kwr {

// One database session: PostgreSQL through QPSQL or an ODBC data source
// through QODBC. It connects on first use and reports failures as DbError.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class Kind { Postgres, Odbc };

    Connection(Kind kind, const QString& label, QObject* parent = nullptr);
    ~Connection() override;

    Kind kind() const { return kind_; }
    QString label() const { return label_; }

    // PostgreSQL settings.
    void setHost(const QString& host) { host_ = host; }
    void setPort(int port) { port_ = port; }
    void setDatabase(const QString& database) { database_ = database; }
    void setUser(const QString& user) { user_ = user; }
    void setPassword(const QString& password) { password_ = password; }
    void setSslMode(const QString& mode) { sslMode_ = mode; }
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    // How long one statement may run (the server's statement_timeout, set
    // on every connect); 0: no limit. A statement past it fails with a
    // message that says so.
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    int commandTimeout() const { return commandTimeout_; }
    QString host() const { return host_; }
    int port() const { return port_; }
    QString database() const { return database_; }
    QString user() const { return user_; }
    QString password() const { return password_; }
    QString sslMode() const { return sslMode_; }

    // ODBC: the driver's connection string (DRIVER=...;DATABASE=...;...).
    void setOdbcString(const QString& s) { odbcString_ = s; }
    QString odbcString() const { return odbcString_; }

    bool isConnected() const;
    void connect();      // throws DbError
    // Connects in a worker thread and hands the session to the calling
    // thread, which may do other work meanwhile; get() waits and rethrows a
    // failure. The calling thread must not use the connection before that.
    // `then` runs in the worker once connected (a read that needs nothing
    // else); its failures are its own business.
    std::future<void> connectInBackground(std::function<void(Connection&)> then = {});
    void close();
    QSqlDatabase db();   // connects on first use
    // The libpq session under a PostgreSQL connection (connects on first
    // use), for what the driver cannot do (COPY, single-row reads, cancel);
    // null for other drivers.
    pg_conn* pgConn();

    // Runs a statement with :name parameters bound from params. Throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantMap& params = {});
    // Several statements in one text (no parameters), stopping at the first error.
    void execScript(const QString& sql);
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    int execAffected(const QString& sql, const QVariantMap& params = {});

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // Same settings, another session (a window of its own, a worker thread:
    // the copy connects in the thread that first uses it).
    std::unique_ptr<Connection> clone(const QString& label) const;

    // Called each time the connection is made.
    std::function<void()> afterConnect;

    // Hides this connection's password inside a text meant for people.
    QString mask(const QString& text) const;

    // Prepares and binds a query on this connection; false when the statement
    // has no parameters and must be run with exec(sql) as it is.
    bool prepare(QSqlQuery& query, const QString& sql, const QVariantMap& params);
    DbError error(const QSqlError& e, const QString& context = {}) const;

signals:
    void connected();

private:
    Kind kind_;
    QString label_;
    QString qtName_;
    QString host_, database_, user_, password_, sslMode_ = "prefer", odbcString_;
    int port_ = 5432;
    int connectTimeout_ = 30;
    int commandTimeout_ = 0;
    bool inTransaction_ = false;
};

// Begins a transaction; rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.begin(); }
    ~Transaction()
    {
        if (!done_) {
            try {
                c_.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        c_.commit();
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

// The text of a driver error: the server's message when there is one.
QString sqlErrorText(const QSqlError& e);

// A server error as people read it: the message with its DETAIL and HINT
// lines (and a bulk load's CONTEXT, which names the line and column). What
// libpq and the driver add around it (the excerpt of the statement with the
// driver's statement name and a caret, QUERY, a function's call stack,
// LOCATION, the SQLSTATE suffix) and a DETAIL that only dumps the refused
// row are left out.
QString serverMessageText(const QString& raw);

// The first of these columns of `table` (column name, value) whose value the
// column cannot take (type or length): data errors name no column, so the
// caller names it from this. Empty when none is found or the session cannot
// ask (a failed transaction).
QString refusedColumn(Connection& c, const QString& table,
                      const QList<std::pair<QString, QVariant>>& values);

// The error with the column named after its message.
DbError withColumn(const DbError& e, const QString& column);

// A statement's :name parameters bound for libpq's extended protocol: the
// text with $1..$n and each value's text as the server reads it (a null
// pointer for NULL; date-times as Connection::exec sends them). Throws
// DbError for a parameter without a value.
struct PgParams {
    QString text;
    std::vector<QByteArray> texts;
    std::vector<const char*> values;  // into texts
    int count() const { return int(values.size()); }
};
PgParams pgParams(const QString& sql, const QVariantMap& params);

// libpq's result behind a PostgreSQL query positioned on a row, and that
// row's number in it (the server's own text of each value is there); null
// for other drivers.
const pg_result* pgRowResult(const QSqlQuery& q, int* row);

// The server's text of a timestamp ("yyyy-MM-dd hh:mm:ss[.ffffff]", the ISO
// style the driver sets) as its wall-clock value, to the millisecond a
// QDateTime holds, in UTC; an invalid QDateTime for other texts (BC,
// infinity).
QDateTime wallClockText(const char* v, int n);

// Whether a column of a PostgreSQL query's result is a timestamp without
// time zone.
bool isWallClockColumn(const QSqlQuery& q, int column);

// One value of the row a query is on. A timestamp without time zone is the
// wall-clock reading stored, held in a UTC QDateTime: the driver reads it as
// local time, which has no value for an hour the zone skips and two for one
// it repeats. Other values as the driver reads them.
QVariant columnValue(const QSqlQuery& q, int column);

// A date-time as a timestamp without time zone holds it: its own date and
// time, in UTC, whatever zone it was given in.
QDateTime wallClock(const QDateTime& dt);

}  // namespace kwr
