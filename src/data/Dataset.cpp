#include "Dataset.h"

#include "SqlText.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <libpq-fe.h>

namespace kwr {

namespace {

constexpr int kOdbcBit = -7;  // SQL_BIT: psqlODBC's boolean

QString bareName(const QString& table)
{
    const int dot = table.lastIndexOf('.');
    return dot < 0 ? table : table.mid(dot + 1);
}

// A row holds, past its fields, the server's text of each timestamp (all six
// decimals, where a QDateTime holds milliseconds): what its key is matched by.
int stampSlot(const QVector<bool>& wallClock, int column)
{
    if (column < 0 || column >= wallClock.size() || !wallClock[column])
        return -1;
    return int(wallClock.size() + std::count(wallClock.begin(), wallClock.begin() + column, true));
}

QString stampText(const QVector<QVariant>& row, const QVector<bool>& wallClock, int column)
{
    const int slot = stampSlot(wallClock, column);
    return slot < 0 ? QString() : row.value(slot).toString();
}

// The server's own text of a value of the row a PostgreSQL query is on.
QString serverText(const QSqlQuery& q, int column)
{
    int row = 0;
    const PGresult* r = pgRowResult(q, &row);
    if (!r || column < 0 || column >= PQnfields(r) || row < 0 || row >= PQntuples(r)
        || PQgetisnull(r, row, column))
        return {};
    return QString::fromUtf8(PQgetvalue(r, row, column), PQgetlength(r, row, column));
}

// Runs a write by key (an update, a delete) in a transaction of its own, or
// under a savepoint of the one open, and keeps it only when it touched
// exactly one row: none or several are rolled back, nothing written. Where
// the key names a choice, several rows of it are one write.
void touchOneRow(Connection& conn, const QString& table, const std::function<int()>& write, bool many = false)
{
    const bool nested = conn.inTransaction();
    if (nested)
        conn.exec(QStringLiteral("savepoint kwr_rand"));
    else
        conn.begin();
    const auto undo = [&] {
        try {
            if (nested) {
                conn.exec(QStringLiteral("rollback to savepoint kwr_rand"));
                conn.exec(QStringLiteral("release savepoint kwr_rand"));
            } else {
                conn.rollback();
            }
        } catch (...) {
        }
    };
    int n = 0;
    try {
        n = write();
    } catch (...) {
        undo();
        throw;
    }
    if (n == 0 || (n > 1 && !many)) {
        undo();
        if (n == 0)
            throw DbError(QStringLiteral("Randul nu a fost gasit in %1: a fost modificat sau sters "
                                         "de alt utilizator.").arg(table));
        throw DbError(QStringLiteral("Cheia randului nu este unica in %1: ar fi atins %2 randuri, "
                                     "nu s-a modificat nimic.").arg(table).arg(n));
    }
    if (nested)
        conn.exec(QStringLiteral("release savepoint kwr_rand"));
    else
        conn.commit();
}

}  // namespace

Dataset::Dataset(Connection* connection, const QString& sql, QObject* parent)
    : QObject(parent), conn_(connection), sql_(sql)
{
}

void Dataset::setSql(const QString& sql)
{
    if (isOpen())
        close();
    sql_ = sql;
}

void Dataset::load()
{
    if (!conn_)
        throw Error(QStringLiteral("Setul de date %1 nu are conexiune.").arg(objectName()));
    // Not forward-only: QPSQL looks up each column's table on the same
    // session, which a single-row fetch would keep busy.
    QSqlQuery q(conn_->db());
    const bool ok = conn_->prepare(q, sql_, params_) ? q.exec() : q.exec(sql_);
    if (!ok)
        throw conn_->error(q.lastError());

    fields_ = q.record();
    const int n = fields_.count();
    QVector<bool> odbcBool(n, false);
    if (conn_->kind() == Connection::Kind::Odbc) {
        for (int i = 0; i < n; ++i) {
            QSqlField f = fields_.field(i);
            // the ODBC driver hands the base table's name with NULs after it
            const QString table = f.tableName();
            if (const qsizetype nul = table.indexOf(QChar(0)); nul >= 0) {
                f.setTableName(table.left(nul));
                fields_.replace(i, f);
            }
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
            if (f.typeID() == kOdbcBit) {
QT_WARNING_POP
                odbcBool[i] = true;
                f.setMetaType(QMetaType::fromType<bool>());
                fields_.replace(i, f);
            }
        }
    }
    wallClock_ = QVector<bool>(n, false);
    for (int i = 0; i < n; ++i)
        wallClock_[i] = isWallClockColumn(q, i);
    const int width = n + int(wallClock_.count(true));
    rows_.clear();
    if (q.size() > 0)
        rows_.reserve(q.size());
    while (q.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < n; ++i) {
            QVariant v = wallClock_[i] ? columnValue(q, i) : q.value(i);
            if (odbcBool[i])
                v = v.isNull() ? QVariant(QMetaType::fromType<bool>()) : QVariant(v.toInt() != 0);
            row[i] = std::move(v);
            if (wallClock_[i])
                row[stampSlot(wallClock_, i)] = serverText(q, i);
        }
        rows_.append(std::move(row));
    }

    // Which fields belong to the table that posting writes to.
    if (table_.isEmpty()) {
        QString only;
        bool single = true;
        for (int i = 0; i < n; ++i) {
            const QString t = fields_.field(i).tableName();
            if (t.isEmpty())
                continue;
            if (only.isEmpty())
                only = t;
            else if (only != t)
                single = false;
        }
        if (single)
            table_ = only;
    }
    bool anyNamed = false;
    for (int i = 0; i < n; ++i)
        anyNamed = anyNamed || !fields_.field(i).tableName().isEmpty();
    tableColumn_ = QVector<bool>(n, true);
    if (anyNamed)
        for (int i = 0; i < n; ++i)
            tableColumn_[i] = fields_.field(i).tableName() == bareName(table_);
}

void Dataset::open()
{
    if (isOpen())
        return;
    load();
    cur_ = rows_.isEmpty() ? -1 : 0;
    eof_ = bof_ = rows_.isEmpty();
    setState(State::Browse);
    emit rowsReset();
    emit opened();
    if (afterOpen)
        afterOpen(*this);
    emit currentChanged(cur_);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    rows_.clear();
    buffer_.clear();
    assigned_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    setState(State::Inactive);
    emit rowsReset();
    emit closed();
}

void Dataset::refresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    if (state_ == State::Edit || state_ == State::Insert)
        cancel();
    // Remember the current row by key (or position when there is no key).
    QVariantList keyValues;
    QStringList keys = keys_;
    if (keys.isEmpty() && !table_.isEmpty() && conn_ && conn_->kind() == Connection::Kind::Postgres) {
        try {
            resolveKeys();
            keys = keys_;
        } catch (const Error&) {
        }
    }
    // a key the statement does not select cannot find the row again
    for (const QString& k : keys)
        if (fieldIndex(k) < 0)
            keys.clear();
    const int oldRow = cur_;
    QStringList keyStamps;
    if (cur_ >= 0)
        for (const QString& k : keys) {
            keyValues << value(k);
            keyStamps << stampText(rows_[cur_], wallClock_, fieldIndex(k));
        }
    load();
    int row = rows_.isEmpty() ? -1 : qBound(0, oldRow, int(rows_.size()) - 1);
    if (!keyValues.isEmpty()) {
        for (int r = 0; r < rows_.size(); ++r) {
            bool same = true;
            for (int k = 0; k < keys.size() && same; ++k) {
                const int c = fieldIndex(keys[k]);
                // two timestamps of one millisecond are told apart by their text
                same = c >= 0 && rows_[r][c] == keyValues[k]
                    && (keyStamps[k].isNull() || stampText(rows_[r], wallClock_, c) == keyStamps[k]);
            }
            if (same) {
                row = r;
                break;
            }
        }
    }
    // the current row is set before anyone reads the new rows
    cur_ = row;
    eof_ = bof_ = rows_.isEmpty();
    emit rowsReset();
    emit currentChanged(cur_);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::requery()
{
    if (isOpen())
        refresh();
    else
        open();
}

void Dataset::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

void Dataset::moveTo(int row)
{
    // a new row stored on the way is followed once, by the move's own scroll
    const bool inserted = storePending();
    if (row == cur_) {
        if (inserted && afterScroll)
            afterScroll(*this);
        return;
    }
    if (beforeScroll)
        beforeScroll(*this);
    cur_ = row;
    emit currentChanged(cur_);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::setRecNo(int row)
{
    if (rows_.isEmpty())
        return;
    eof_ = bof_ = false;
    moveTo(qBound(0, row, int(rows_.size()) - 1));
}

void Dataset::first()
{
    eof_ = rows_.isEmpty();
    bof_ = true;
    if (!rows_.isEmpty())
        moveTo(0);
}

void Dataset::last()
{
    eof_ = true;
    bof_ = rows_.isEmpty();
    if (!rows_.isEmpty())
        moveTo(int(rows_.size()) - 1);
}

void Dataset::next()
{
    bof_ = false;
    if (cur_ + 1 < rows_.size())
        moveTo(cur_ + 1);
    else
        eof_ = true;
}

void Dataset::prior()
{
    eof_ = false;
    if (cur_ > 0)
        moveTo(cur_ - 1);
    else
        bof_ = true;
}

bool Dataset::locate(const QString& field, const QVariant& v)
{
    const int c = fieldIndex(field);
    checkField(c, field);
    const QVariant want = held(c, v);
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r][c] == want) {
            eof_ = bof_ = false;
            moveTo(r);
            return true;
        }
    return false;
}

int Dataset::fieldIndex(const QString& name) const
{
    int i = fields_.indexOf(name);
    if (i >= 0)
        return i;
    for (int k = 0; k < fields_.count(); ++k)
        if (fields_.fieldName(k).compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < fields_.count(); ++i)
        names << fields_.fieldName(i);
    return names;
}

void Dataset::checkField(int i, const QString& name) const
{
    if (i < 0)
        throw Error(QStringLiteral("Campul '%1' nu exista in %2.").arg(name, objectName()));
}

QVariant Dataset::value(const QString& name) const
{
    const int i = fieldIndex(name);
    checkField(i, name);
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_[i];
    if (cur_ < 0)
        return QVariant(fields_.field(i).metaType());
    return rows_[cur_][i];
}

QVariant Dataset::value(int row, int column) const
{
    // the edit buffer stands in for the row being edited, or for the row
    // being inserted just past the last one
    if ((state_ == State::Edit && row == cur_) || (state_ == State::Insert && row == rows_.size()))
        return buffer_.value(column);
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.count())
        return {};
    return rows_[row][column];
}

QVariant Dataset::oldValue(const QString& name) const
{
    const int i = fieldIndex(name);
    checkField(i, name);
    if (state_ == State::Insert || cur_ < 0)
        return QVariant(fields_.field(i).metaType());
    return rows_[cur_][i];
}

void Dataset::setValue(const QString& name, const QVariant& v)
{
    const int i = fieldIndex(name);
    checkField(i, name);
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("Setul de date %1 nu este in editare.").arg(objectName()));
    if (onFieldChange)
        onFieldChange(*this, fields_.fieldName(i), v);
    buffer_[i] = v.isNull() && !v.isValid() ? QVariant(fields_.field(i).metaType()) : held(i, v);
    assigned_[i] = true;
    emit rowChanged(cur_);
}

QSqlRecord Dataset::record() const
{
    QSqlRecord r = fields_;
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, value(fields_.fieldName(i)));
    return r;
}

void Dataset::edit()
{
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (!isOpen())
        throw Error(QStringLiteral("Setul de date %1 nu este deschis.").arg(objectName()));
    if (readOnly_)
        refuseReadOnly();
    if (cur_ < 0) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    buffer_ = rows_[cur_];
    assigned_ = QVector<bool>(fields_.count(), false);
    setState(State::Edit);
}

void Dataset::append()
{
    if (!isOpen())
        throw Error(QStringLiteral("Setul de date %1 nu este deschis.").arg(objectName()));
    if (readOnly_)
        refuseReadOnly();
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    if (beforeScroll)
        beforeScroll(*this);
    buffer_.resize(fields_.count());
    for (int i = 0; i < fields_.count(); ++i)
        buffer_[i] = QVariant(fields_.field(i).metaType());
    assigned_ = QVector<bool>(fields_.count(), false);
    setState(State::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    newRowDefaults_ = buffer_;
}

void Dataset::refuseReadOnly() const
{
    if (!readOnlyMessage_.isEmpty())
        throw Error(readOnlyMessage_);
    throw Error(QStringLiteral("Setul de date %1 nu poate fi modificat.").arg(objectName()));
}

void Dataset::requireTable()
{
    if (table_.isEmpty())
        throw Error(QStringLiteral("Setul de date %1 nu are un tabel de actualizat.").arg(objectName()));
}

void Dataset::resolveKeys()
{
    if (!keys_.isEmpty())
        return;
    requireTable();
    QSqlQuery q = conn_->exec(R"(select a.attname
from pg_index i
join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey)
where i.indrelid = to_regclass(:t) and i.indisprimary
order by array_position(i.indkey::int2[], a.attnum))",
                              {{"t", quoteQualifiedName(table_)}});
    while (q.next())
        keys_ << q.value(0).toString();
    if (keys_.isEmpty())
        throw Error(QStringLiteral("Tabelul %1 nu are cheie primara.").arg(table_));
}

QVector<QVariant> Dataset::rowFrom(const QSqlQuery& q, const QVector<QVariant>& base) const
{
    QVector<QVariant> row = base;
    row.resize(fields_.count() + wallClock_.count(true));
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const int c = fieldIndex(rec.fieldName(i));
        if (c < 0 || !tableColumn_[c])
            continue;
        row[c] = columnValue(q, i);
        if (const int slot = stampSlot(wallClock_, c); slot >= 0)
            row[slot] = serverText(q, i);
    }
    return row;
}

// A value as a column holds it: a timestamp without time zone by its wall
// time, so values given in any zone compare with the ones read.
QVariant Dataset::held(int column, const QVariant& v) const
{
    if (column < 0 || column >= wallClock_.size() || !wallClock_[column] || v.isNull()
        || v.metaType().id() != QMetaType::QDateTime)
        return v;
    return wallClock(v.toDateTime());
}

// Runs a write and its after-hook in one transaction when asked to: a
// failure anywhere rolls both back and puts the rows as they were.
void Dataset::inTransaction(const std::function<void()>& work)
{
    if (!postInTransaction_ || !conn_ || conn_->inTransaction()) {
        work();
        return;
    }
    const auto rows = rows_;
    const auto buffer = buffer_;
    const auto assigned = assigned_;
    const int cur = cur_;
    const State state = state_;
    const bool eof = eof_, bof = bof_;
    conn_->begin();
    try {
        work();
        conn_->commit();
    } catch (...) {
        try {
            conn_->rollback();
        } catch (...) {
        }
        const bool reset = rows_.size() != rows.size();
        rows_ = rows;
        buffer_ = buffer;
        assigned_ = assigned;
        cur_ = cur;
        eof_ = eof;
        bof_ = bof;
        setState(state);
        if (reset)
            emit rowsReset();
        else if (cur_ >= 0)
            emit rowChanged(cur_);
        emit currentChanged(cur_);
        throw;
    }
}

// "k1 = :k0 and ..." over the current row's stored key values; a
// timestamp by the server's own text of it, to the microsecond.
QString Dataset::keyCondition(QVariantMap& params) const
{
    QStringList where;
    for (int k = 0; k < keys_.size(); ++k) {
        const int c = fieldIndex(keys_[k]);
        checkField(c, keys_[k]);
        const QString p = QStringLiteral("k%1").arg(k);
        const QString column = quoteIdentifier(fields_.fieldName(c));
        const QString stamp = stampText(rows_[cur_], wallClock_, c);
        if (stamp.isNull()) {
            params[p] = rows_[cur_][c];
            where << column + " = :" + p;
        } else {
            params[p] = stamp;
            where << QStringLiteral("%1 = cast(:%2 as timestamp)").arg(column, p);
        }
    }
    return where.join(" and ");
}

void Dataset::post()
{
    // the stored new row is the current one now: what follows the current
    // row follows it
    if (storePending() && afterScroll)
        afterScroll(*this);
}

bool Dataset::storePending()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return false;
    if (beforePost)
        beforePost(*this);
    const bool inserted = state_ == State::Insert;
    try {
        inTransaction([this] { postRow(); });
    } catch (const DbError& e) {
        // a value the server would not take: its message names no column
        if (e.sqlState().startsWith(QLatin1String("22")) && conn_ && !conn_->inTransaction()
            && !postValues_.isEmpty())
            throw withColumn(e, refusedColumn(*conn_, table_, postValues_));
        throw;
    }
    return inserted;
}

void Dataset::postRow()
{
    requireTable();
    const QString table = quoteQualifiedName(table_);
    QVariantMap params;
    QSqlQuery q(conn_->db());
    bool changed = false;
    postValues_.clear();

    if (state_ == State::Insert) {
        QStringList cols, vals;
        for (int i = 0; i < fields_.count(); ++i) {
            if (!assigned_[i] || !tableColumn_[i])
                continue;
            // an empty yes/no takes the table's default, shown once stored
            if (buffer_[i].isNull() && fields_.field(i).metaType().id() == QMetaType::Bool)
                continue;
            const QString p = QStringLiteral("p%1").arg(i);
            cols << quoteIdentifier(fields_.fieldName(i));
            vals << ':' + p;
            params[p] = buffer_[i];
            postValues_.append({fields_.fieldName(i), buffer_[i]});
        }
        const QString sql = cols.isEmpty()
            ? QStringLiteral("insert into %1 default values returning *").arg(table)
            : QStringLiteral("insert into %1 (%2) values (%3) returning *")
                  .arg(table, cols.join(", "), vals.join(", "));
        const bool ok = conn_->prepare(q, sql, params) ? q.exec() : q.exec(sql);
        if (!ok)
            throw conn_->error(q.lastError());
        changed = true;
    } else {
        resolveKeys();
        QStringList sets;
        for (int i = 0; i < fields_.count(); ++i) {
            if (!tableColumn_[i] || !assigned_[i])
                continue;
            const QVariant& before = rows_[cur_][i];
            if (before == buffer_[i] && before.isNull() == buffer_[i].isNull())
                continue;
            const QString p = QStringLiteral("p%1").arg(i);
            sets << quoteIdentifier(fields_.fieldName(i)) + " = :" + p;
            params[p] = buffer_[i];
            postValues_.append({fields_.fieldName(i), buffer_[i]});
        }
        if (!sets.isEmpty()) {
            const QString sql = QStringLiteral("update %1 set %2 where %3 returning *")
                                    .arg(table, sets.join(", "), keyCondition(params));
            touchOneRow(*conn_, table_, [&] {
                conn_->prepare(q, sql, params);
                if (!q.exec())
                    throw conn_->error(q.lastError());
                return q.numRowsAffected();
            }, keyNamesChoice_);
            changed = true;
        }
    }

    if (changed && !q.next()) {
        throw DbError(QStringLiteral("Randul nu a fost gasit in %1: a fost modificat sau sters "
                                     "de alt utilizator.").arg(table_));
    }
    if (state_ == State::Insert) {
        rows_.append(changed ? rowFrom(q, buffer_) : buffer_);
        cur_ = int(rows_.size()) - 1;
        emit rowInserted(cur_);
    } else {
        rows_[cur_] = changed ? rowFrom(q, buffer_) : rows_[cur_];
        emit rowChanged(cur_);
    }
    buffer_.clear();
    assigned_.clear();
    eof_ = bof_ = false;
    setState(State::Browse);
    emit currentChanged(cur_);
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    buffer_.clear();
    assigned_.clear();
    setState(State::Browse);
    emit rowChanged(cur_);
}

void Dataset::remove()
{
    const qsizetype before = rows_.size();
    inTransaction([this] { removeRow(); });
    // another row is current once one is deleted
    if (rows_.size() < before && afterScroll)
        afterScroll(*this);
}

void Dataset::checkRemove()
{
    if (state_ == State::Insert || cur_ < 0 || !checkDelete)
        return;
    checkDelete(*this);
}

void Dataset::removeRow()
{
    if (readOnly_ && isOpen())
        refuseReadOnly();
    if (!isOpen())
        throw Error(QStringLiteral("Setul de date %1 nu poate fi modificat.").arg(objectName()));
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    if (cur_ < 0)
        return;
    if (checkDelete)
        checkDelete(*this);
    if (beforeDelete)
        beforeDelete(*this);
    resolveKeys();
    QVariantMap params;
    const QString sql = QStringLiteral("delete from %1 where %2").arg(quoteQualifiedName(table_), keyCondition(params));
    touchOneRow(*conn_, table_, [&] { return conn_->execAffected(sql, params); }, keyNamesChoice_);
    const int removed = cur_;
    rows_.removeAt(removed);
    emit rowRemoved(removed);
    cur_ = rows_.isEmpty() ? -1 : qMin(removed, int(rows_.size()) - 1);
    eof_ = bof_ = rows_.isEmpty();
    emit currentChanged(cur_);
    if (afterDelete)
        afterDelete(*this);
}

int SqlCommand::execute()
{
    if (!conn_)
        throw Error(QStringLiteral("Comanda nu are conexiune."));
    return conn_->execAffected(sql_, params_);
}

}  // namespace kwr
