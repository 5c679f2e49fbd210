#include "ExchangeCommon.h"

#include "data/SqlText.h"

#include <QDir>
#include <QSqlQuery>

namespace kwr::admin {

ExchangeTable resolveTable(Connection& c, const QString& listed)
{
    QSqlQuery q = c.exec(
        "select c.relname, n.nspname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.oid = to_regclass(:t) and c.relkind in ('r', 'p')",
        {{"t", listed.trimmed()}});
    if (!q.next())
        throw Error(QStringLiteral("Tabela \"%1\" din import_ordine_tabele nu exista in baza de date.").arg(listed));
    ExchangeTable t;
    t.listed = listed;
    t.name = q.value(0).toString();
    t.quoted = quoteIdentifier(q.value(1).toString()) + "." + quoteIdentifier(t.name);
    if (t.name.contains('/') || t.name.contains('\\') || t.name.startsWith('.'))
        throw Error(QStringLiteral("Numele tabelei \"%1\" nu poate fi nume de fisier.").arg(t.name));
    return t;
}

QList<ExchangeTable> exchangeTables(Connection& c, const QString& whereAndOrder)
{
    QList<ExchangeTable> out;
    QList<std::tuple<QString, bool, int>> rows;
    {
        QSqlQuery q = c.exec("select nume_tabela, coalesce(da_nu_eroare_insert, false), scv from import_ordine_tabele "
                             + whereAndOrder);
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toBool(), q.value(2).toInt()});
    }
    for (const auto& [name, err, scv] : rows) {
        ExchangeTable t = resolveTable(c, name);
        t.errorOnInsert = err;
        t.scv = scv;
        out << t;
    }
    return out;
}

QString prepareSession(Connection& c)
{
    const QString serverZone = c.scalar("select current_setting('TimeZone')").toString();
    // The driver sends date-times as UTC instants: with the session in UTC a
    // wall-clock value goes in and comes out as it is.
    c.exec("select set_config('TimeZone', 'UTC', false)");
    return serverZone;
}

void requireSession(Connection& c)
{
    if (!c.isConnected() || !c.inTransaction())
        throw DbError(QStringLiteral("Legatura cu serverul s-a intrerupt; tranzactia a fost anulata, nimic nu s-a "
                                     "salvat."));
}

QSqlQuery execInTx(Connection& c, const QString& sql, const QVariantMap& params)
{
    requireSession(c);
    return c.exec(sql, params);
}

QString stampText(const QDateTime& t)
{
    return t.date().toString(QStringLiteral("yyyy-MM-dd")) + ' ' + t.time().toString(QStringLiteral("hh:mm:ss"));
}

QDateTime stampFromText(const QString& text)
{
    const QDateTime t = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

QString findFileNoCase(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e == fileName)
            return dir.filePath(e);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

}  // namespace kwr::admin
