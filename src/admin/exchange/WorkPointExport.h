#pragma once

#include "ExchangeCommon.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QVariant>

namespace kwr::admin {

struct ExportOptions {
    // Set: repeat the export logged at that time (its rows, its log row;
    // nothing new is logged or stamped).
    QDateTime repeatOf;
    QString targetRoot;       // the export folder goes under it
    QString emitent;          // the user (log row)
    QVariant euPunctLucru;    // the user's work point, or null
};

struct ExportResult {
    QString folder;           // the final export folder
    QString stamp;            // S, "yyyy-MM-dd hh:mm:ss"
    QString obs;              // the sequence number (empty for a repeat)
    QList<QPair<QString, qint64>> counts;   // rows written per table
};

// "Exporta": selection, files, log row and stamps in one repeatable-read
// transaction of its own session; the files appear under their final
// folder name only after the commit. Throws Error; nothing is logged or
// stamped then and no folder is left.
class WorkPointExport {
public:
    explicit WorkPointExport(Connection& connection, Listener* listener = nullptr);

    ExportResult run(const ExportOptions& options);

    // The selection of one table (a FROM ... WHERE fragment and an order)
    // for the condition set in the session; public for the tests.
    // The rows of a table a run writes: the table, optionally joined to one
    // other, and a condition. The same rows are then stamped.
    struct Selection {
        QString join;     // "" or "doc e" (joined on `on`)
        QString on;
        QString where;
        QString order;    // "" or " order by ..."
        QString select(const QString& table) const;
        QString stamp(const QString& table, const QString& value) const;
    };
    static Selection selectionFor(const ExchangeTable& t);

private:
    static qint64 writeTable(Connection& c, const QString& select, const QString& path);
    Connection& c_;
    Listener* l_;
    Listener nobody_;
};

}  // namespace kwr::admin
