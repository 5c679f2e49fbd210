#include "TfrmProcedures.h"

#include "TfrmProc.h"
#include "core/TdmKWR.h"
#include "core/RunTime.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "data/SqlText.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace kwr {

TfrmProcedures::TfrmProcedures(QObject* parent) : QObject(parent)
{
    setObjectName("frmProcedures");
}

bool TfrmProcedures::VerificareDs(Dataset* dsD)
{
    if (dsD && (dsD->state() == Dataset::State::Edit || dsD->state() == Dataset::State::Insert)) {
        showMessage(QStringLiteral("Tastati Commit sau RollBack.."));
        return false;
    }
    return true;
}

QString TfrmProcedures::fncGetTempDirectory()
{
    return tempDirectoryWithSeparator();
}

QString TfrmProcedures::checkedWorkTableName(Connection& connection, const QString& name)
{
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QStringList parts = name.trimmed().split('.');
    if (name.trimmed().isEmpty() || parts.size() > 2 || parts.contains(QString()))
        throw Error(QStringLiteral("Numele de tabel '%1' nu este valid.").arg(name));
    // a bare name means what it meant when the statement was text: folded to lower case
    for (QString& p : parts)
        if (bare.match(p).hasMatch())
            p = p.toLower();
    const QString schema = parts.size() == 2 ? parts[0] : QString();
    const QString table = parts.last();
    if (schema.startsWith(QLatin1String("pg_")) || schema == QLatin1String("information_schema"))
        throw Error(QStringLiteral("Tabelul '%1' nu poate fi folosit ca tabel de lucru.").arg(name));
    const QString quoted = schema.isEmpty() ? quoteIdentifier(table) : quoteIdentifier(schema) + '.' + quoteIdentifier(table);
    QSqlQuery q = connection.exec(
        "select c.relkind::text, n.nspname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.oid = to_regclass(:n)",
        {{"n", quoted}});
    if (q.next()) {
        const QString kind = q.value(0).toString();
        const QString nsp = q.value(1).toString();
        if (kind != QLatin1String("r") || nsp.startsWith(QLatin1String("pg_")) || nsp == QLatin1String("information_schema"))
            throw Error(QStringLiteral("'%1' nu este un tabel de lucru.").arg(name));
    } else if (!schema.isEmpty()
               && !connection.scalar("select exists(select 1 from pg_namespace where nspname = :s)", {{"s", schema}}).toBool()) {
        throw Error(QStringLiteral("Schema '%1' nu exista.").arg(schema));
    }
    return quoted;
}

bool TfrmProcedures::preluareFisierTabDelimited(Connection& connection, const QString& fileName,
                                                const QString& tableName)
{
    const QString table = checkedWorkTableName(connection, tableName);
    // opened before the table is touched: a missing file changes nothing
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(fileName, f.errorString()));
    connection.exec("drop table if exists " + table + ";");
    connection.exec("CREATE  TABLE " + table + "(rand text)");

    QTextStream in(&f);
    in.setAutoDetectUnicode(true);  // a byte-order mark decides; else the system's encoding
    QSqlQuery ins(connection.db());
    connection.prepare(ins, "insert into " + table + " values(:pRand)", {{"pRand", QString()}});
    bool header = true;
    qint64 inserted = 0;
    QString line;
    while (in.readLineInto(&line)) {
        if (header) {
            header = false;
            continue;
        }
        // each row stands on its own (it commits by itself outside a transaction)
        ins.bindValue(0, line);
        if (!ins.exec())
            throw connection.error(ins.lastError());
        ++inserted;
    }
    if (in.status() != QTextStream::Ok)
        throw Error(QStringLiteral("Fisierul %1 nu poate fi citit.").arg(fileName));
    if (inserted == 0) {
        showMessage(QStringLiteral("Fisierul nu contine date sau este intr-un format eronat."));
        return false;
    }
    return true;
}

bool TfrmProcedures::fncPreluareFisierTabDelimited(QString pNumeFisier, bool pDaNuDialog,
                                                   const QString& pNumeTabelaTmp)
{
    if (pDaNuDialog) {
        const QString chosen = fileDialogs().openFile(nullptr, QString(), QString(), QString());
        if (chosen.isEmpty())
            return false;
        pNumeFisier = chosen;
    }
    if (!dmKWR)
        throw Error(QStringLiteral("Conexiunea principala nu este pornita."));
    return preluareFisierTabDelimited(*dmKWR->pgConn, pNumeFisier, pNumeTabelaTmp);
}

TfrmProcedures* frmProcedures()
{
    static QPointer<TfrmProcedures> instance;
    if (!instance)
        instance = new TfrmProcedures(QCoreApplication::instance());
    return instance;
}

}  // namespace kwr
