#pragma once

#include "Connection.h"

#include <QObject>
#include <QSqlRecord>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace kwr {

// A query result held in memory with a current row and an edit buffer: the
// dataset the windows bind to. Statements take :name parameters; posting
// writes the row back to its table by key and re-reads it (RETURNING *).
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Hook = std::function<void(Dataset&)>;

    explicit Dataset(Connection* connection = nullptr, const QString& sql = {},
                     QObject* parent = nullptr);

    void setConnection(Connection* c) { conn_ = c; }
    Connection* connection() const { return conn_; }
    void setSql(const QString& sql);
    QString sql() const { return sql_; }

    void setParam(const QString& name, const QVariant& value) { params_[name] = value; }
    QVariant param(const QString& name) const { return params_.value(name); }
    const QVariantMap& params() const { return params_; }

    void open();
    void close();
    // Re-runs the statement and keeps the current row (by key) when it is still there.
    void refresh();
    // Refresh when open, else open.
    void requery();
    bool isOpen() const { return state_ != State::Inactive; }

    // Navigation; eof() turns true when next() is called on the last row.
    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int recNo() const { return cur_; }
    void setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Moves to the first row whose field equals value; false when none.
    bool locate(const QString& field, const QVariant& value);

    // Fields.
    const QSqlRecord& fieldDefs() const { return fields_; }
    int fieldCount() const { return fields_.count(); }
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    QVariant value(const QString& name) const;
    // A stored row's value; while inserting, row recordCount() is the new row.
    QVariant value(int row, int column) const;
    QString text(const QString& name) const { return value(name).toString(); }
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // The value before the current edit began (the row's value in browse state).
    QVariant oldValue(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    QSqlRecord record() const;

    // Editing.
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // An edited or new row with a value set since the edit began.
    bool isModified() const { return isEditing() && assigned_.contains(true); }
    // A new row holding only what its new-record defaults put there.
    bool isUntouchedNewRow() const { return state_ == State::Insert && buffer_ == newRowDefaults_; }
    void edit();
    void append();
    void post();
    void cancel();
    void remove();
    // Runs checkDelete for the row a remove() would delete (none for a row
    // being added: removing it only drops it); throws its refusal.
    void checkRemove();

    void setUpdateTable(const QString& table) { table_ = table; }
    QString updateTable() const { return table_; }
    void setKeyFields(const QStringList& keys) { keys_ = keys; }
    QStringList keyFields() const { return keys_; }
    // A key that names a choice rather than a row (a scratch list whose
    // source may repeat it): a write by it reaches every row of that choice.
    void setKeyNamesAChoice(bool on) { keyNamesChoice_ = on; }
    // A read-only dataset refuses edit, append and delete; with its message
    // when one is given, else a general one.
    void setReadOnly(bool ro, const QString& message = {})
    {
        readOnly_ = ro;
        readOnlyMessage_ = message;
    }
    // Post and delete run with their after-hooks (audit rows, say) in one
    // transaction: all of it or nothing.
    void setPostInTransaction(bool on) { postInTransaction_ = on; }
    bool isReadOnly() const { return readOnly_; }

    // Called with each value about to be assigned to a field; an exception
    // leaves the field as it was.
    std::function<void(Dataset&, const QString& field, const QVariant& value)> onFieldChange;

    Hook onNewRecord, beforeEdit, beforePost, afterPost, beforeDelete, afterDelete, afterOpen;
    // Refuses a delete by throwing, changing nothing: run before the user is
    // asked to confirm it, and again by remove() before beforeDelete.
    Hook checkDelete;
    // Called once another row is current: a move, an open or refresh, a new
    // row stored, a row deleted.
    Hook afterScroll;
    // Called when another row, or a new one, is about to become current,
    // after the pending edit is posted; an exception keeps the current row.
    Hook beforeScroll;

signals:
    void opened();
    void closed();
    void rowsReset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged(kwr::Dataset::State state);

private:
    void load();
    void setState(State s);
    void moveTo(int row);
    void requireTable();
    void resolveKeys();
    QVector<QVariant> rowFrom(const QSqlQuery& q, const QVector<QVariant>& base) const;
    QVariant held(int column, const QVariant& v) const;
    void checkField(int i, const QString& name) const;
    void inTransaction(const std::function<void()>& work);
    void postRow();
    // Posts a row in edit or insert, without the scroll; true when it was a
    // new row.
    bool storePending();
    QString keyCondition(QVariantMap& params) const;
    void removeRow();
    [[noreturn]] void refuseReadOnly() const;

    Connection* conn_ = nullptr;
    QString sql_;
    QVariantMap params_;
    QSqlRecord fields_;
    QVector<QVector<QVariant>> rows_;
    QVector<bool> tableColumn_;
    QVector<bool> wallClock_;  // timestamp columns without time zone
    QVector<QVariant> buffer_;
    QVector<bool> assigned_;
    QVector<QVariant> newRowDefaults_;  // the new row as its defaults left it
    int cur_ = -1;
    bool eof_ = true, bof_ = true;
    State state_ = State::Inactive;
    QString table_;
    QStringList keys_;
    bool keyNamesChoice_ = false;
    bool readOnly_ = false;
    QString readOnlyMessage_;
    bool postInTransaction_ = false;
    QList<std::pair<QString, QVariant>> postValues_;  // the last post's columns and values
};

// A statement that is executed, not browsed (inserts, updates, function calls).
class SqlCommand {
public:
    SqlCommand(Connection* connection = nullptr, const QString& sql = {})
        : conn_(connection), sql_(sql) {}
    void setConnection(Connection* c) { conn_ = c; }
    Connection* connection() const { return conn_; }
    void setSql(const QString& sql) { sql_ = sql; }
    QString sql() const { return sql_; }
    void setParam(const QString& name, const QVariant& value) { params_[name] = value; }
    QVariant param(const QString& name) const { return params_.value(name); }
    void clearParams() { params_.clear(); }
    // Runs the statement; returns the rows affected. Throws DbError.
    int execute();

private:
    Connection* conn_;
    QString sql_;
    QVariantMap params_;
};

}  // namespace kwr
