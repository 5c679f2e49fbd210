#pragma once

#include "ExchangeCommon.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class QSqlQuery;

namespace kwr {
class DataPacketReader;
}

namespace kwr::admin {

struct TableCount {
    QString table;
    qint64 inFile = 0;
    qint64 imported = 0;
    // values the table refused, passed over (the column keeps its default)
    QMap<QString, qint64> passedOver;   // column -> values
    QStringList absentColumns;          // file columns the table lacks
    // "Tabela:t Nr. Inreg:n Importate:m", and what was passed over
    QString logLine() const;
};

struct ImportResult {
    QString stamp;            // M, "yyyy-MM-dd hh:mm:ss"
    QString sourcePL;         // the exporting work point
    int exportNumber = 0;
    QList<TableCount> counts;
};

struct UndoResult {
    QList<QPair<QString, qint64>> removed;   // rows removed (or unposted) per statement's table
    QString summary() const;
};

// "Update Server": the folder's packets go into the company database in
// one transaction of its own session; any failure after the checks rolls
// it all back, so a failed import leaves no trace.
class WorkPointImport {
public:
    explicit WorkPointImport(Connection& connection, Listener* listener = nullptr);

    // The folder holds a file for every listed table and is the next
    // export of its work point; false leaves the reason in errorText().
    bool TestImportFiles(const QString& folder);
    QString errorText() const { return error_; }

    // The whole import; throws Error (the database then is as before).
    ImportResult run(const QString& folder, const QString& emitent);

    // Undoes the import logged at `stamp` in one transaction; refused
    // (Error, nothing touched) while its work point has later imports.
    UndoResult AnulareImport(const QDateTime& stamp);

    // Makes the self-reference of doc deferrable (once, in its own
    // statement): the import defers it instead of dropping it.
    static void ensureDeferrableKey(Connection& c);

private:
    struct Column;
    struct Target;
    TableCount importTable(const ExchangeTable& t, bool skipRefused, const QString& folder);
    bool readSource(const QString& folder);
    void refuseUnlessLatest(const QString& stamp);
    Target loadTarget(const ExchangeTable& t);

    Connection& c_;
    Listener* l_;
    Listener nobody_;
    QString error_;
    QString sourcePL_;
    int exportNumber_ = 0;
    QString stamp_;
    // Prepared inserts live until the transaction has ended: freeing them
    // inside an aborted transaction would only add errors.
    std::vector<std::unique_ptr<QSqlQuery>> prepared_;
};

}  // namespace kwr::admin
