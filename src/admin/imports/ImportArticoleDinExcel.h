#pragma once

#include "data/AdvisoryLock.h"
#include "data/Connection.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kwr::admin {

// A load stopped by the user: nothing was written.
class LoadCancelled : public Error {
public:
    LoadCancelled() : Error(QStringLiteral("Incarcarea a fost oprita; tabela de lucru a ramas neschimbata.")) {}
};

// The bulk article import: the active sheet of a workbook goes whole into
// the work table temp_import_articole_excel (every column text, named after
// its normalised header), then the server function creates the articles.
//
// The work table has a fixed name that the server function reads, so a
// session-level advisory lock keyed by that name is held on this import's own
// connection from the load until the articles are created or the import is
// closed; another console meanwhile gets a clear "in use" error.
class ImportArticoleDinExcel {
public:
    static constexpr const char* kWorkTable = "temp_import_articole_excel";

    // Works on a session of its own, with base's settings.
    explicit ImportArticoleDinExcel(const Connection& base);
    ~ImportArticoleDinExcel();

    // The header text as a column name: blanks and commas become "_", the
    // characters - ( ) % go, and the rest is lower case.
    static QString normalizeHeader(const QString& header);
    // All headers; throws Error for an empty name, one that normalises to
    // nothing or repeats, or one too long for PostgreSQL.
    static QStringList columnNames(const QStringList& headers);

    // progress(rowsDone, rowsTotalOrMinus1) is called every 1000 rows and at
    // the end; returning false stops the load (LoadCancelled). Returns the
    // rows loaded. On any failure the work table stays as it was.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    qint64 load(const QString& path, const Progress& progress = {});

    // The column names of the last load (nrCol is their number).
    const QStringList& columns() const { return columns_; }
    int nrCol() const { return int(columns_.size()); }
    // The first rows of the last load, as loaded (null = empty cell).
    const QVector<QVector<QString>>& preview() const { return preview_; }
    static constexpr int kPreviewRows = 1000;

    // SELECT o_import_articole_excel(:pemitent); releases the lock when it
    // succeeds. Throws on failure (the work table stays as loaded).
    void importArticole(const QString& emitent);

    // Ends the operation: releases the lock and the session.
    void close();
    bool holdsLock() const { return lock_.has_value(); }
    Connection& connection() { return *conn_; }

private:
    void lock();
    void unlock();

    std::unique_ptr<Connection> conn_;
    std::optional<AdvisoryLock> lock_;  // after conn_: released before the session goes
    QStringList columns_;
    QVector<QVector<QString>> preview_;
};

}  // namespace kwr::admin
