#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the work-point export and import share: the table list, the
// session they run in, and the way they talk to their window.
namespace kwr::admin {

// The window side of a long run: memo lines, the stage label, progress.
class Listener {
public:
    virtual ~Listener() = default;
    virtual void logLine(const QString& line) {}       // the log memo
    virtual void statement(const QString& sql) {}      // the statement memo (export)
    virtual void stage(const QString& text) {}         // the "Tabela:" / "Curent:" label
    virtual void progress(qint64 value, qint64 maximum) {}
    virtual void message(const QString& text) {}       // shown to the user in a message box while the run goes on
};

// A table of import_ordine_tabele, resolved in the catalogue.
struct ExchangeTable {
    QString listed;               // nume_tabela as stored
    QString name;                 // the table's own name (relname)
    QString quoted;               // schema-qualified, quoted: safe inside SQL
    bool errorOnInsert = false;   // da_nu_eroare_insert
    int scv = 0;
};

// The rows of import_ordine_tabele chosen by `where` (a fixed clause of
// ours), each checked to be an existing table; a listed name that is no
// table is an error that names it.
QList<ExchangeTable> exchangeTables(Connection& c, const QString& whereAndOrder);
ExchangeTable resolveTable(Connection& c, const QString& listed);

// The session: wall-clock timestamps travel unchanged whatever the
// client's and the server's time zones; returns the server's own zone,
// whose wall clock is the site's time.
QString prepareSession(Connection& c);

// Inside the run's transaction: a lost connection must not be silently
// replaced by a new session in auto-commit (the server has already thrown
// the transaction away). Throws when the session is gone.
void requireSession(Connection& c);
QSqlQuery execInTx(Connection& c, const QString& sql, const QVariantMap& params = {});

// Text form of a stamp ("yyyy-MM-dd hh:mm:ss") and back.
QString stampText(const QDateTime& t);
QDateTime stampFromText(const QString& text);

// A file of the folder by name, whatever its case; empty when none.
QString findFileNoCase(const QString& folder, const QString& fileName);

// Advisory lock keys: two exports (or two imports) of one database never
// overlap.
constexpr int kLockClass = 7122;
constexpr int kExportLock = 1;
constexpr int kImportLock = 2;

// The sentinel of a row no export has taken.
inline const char* kSentinel = "1999-01-01 01:01:01";

}  // namespace kwr::admin
