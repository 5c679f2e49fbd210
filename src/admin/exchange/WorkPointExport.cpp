#include "WorkPointExport.h"

#include "data/AdvisoryLock.h"

#include "core/proc/TfrmProc.h"
#include "platform/Seams.h"
#include "data/xml/DataPacket.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlResult>
#include <QDate>
#include <algorithm>
#include <libpq-fe.h>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <exception>
#include <functional>
#include <thread>

namespace kwr::admin {

namespace {

// Every selection compares the row's stamp with the run's condition: the
// sentinel for a normal export, the earlier stamp for a repeat.
QString cond(const QString& alias)
{
    return QStringLiteral("coalesce(%1.data_export, timestamp '%2') = current_setting('kwr.export_c')::timestamp")
        .arg(alias, kSentinel);
}

const char* kStampExpr = "current_setting('kwr.export_s')::timestamp";

// The document set D: stock documents, receipts and payments linked to a
// stock-posted commercial document, and every other document.
QString documentSetSql()
{
    const QString stockLine =
        "exists (select 1 from doc_poz p left join articol a on a.articol = p.articol "
        "where p.data_doc = doc.data_doc and p.tip_doc = doc.tip_doc and p.nr_doc = doc.nr_doc "
        "and a.da_nu_stocabil)";
    return QStringLiteral(
               "select doc.data_doc, doc.tip_doc, doc.nr_doc from doc left join tip_doc on doc.tip_doc = tip_doc.tip_doc "
               "where %1 and (tip_doc.stoc_iesire or tip_doc.stoc_intrare) "
               "and ((doc.data_stoc is not null and doc.da_nu_scazut_total_stoc and %2) "
               "or (doc.data_stoc is null and not %2)) "
               "union all "
               "select doc.data_doc, doc.tip_doc, doc.nr_doc from doc left join tip_doc on doc.tip_doc = tip_doc.tip_doc "
               "join doc_fin on doc_fin.data_doc_fin = doc.data_doc and doc_fin.tip_doc_fin = doc.tip_doc "
               "and doc_fin.nr_doc_fin = doc.nr_doc "
               "join doc com on com.data_doc = doc_fin.data_doc_com and com.tip_doc = doc_fin.tip_doc_com "
               "and com.nr_doc = doc_fin.nr_doc_com "
               "where %1 and (tip_doc.incasare_b or tip_doc.incasare_c or tip_doc.plata_b or tip_doc.plata_c) "
               "and com.data_stoc is not null "
               "union all "
               "select doc.data_doc, doc.tip_doc, doc.nr_doc from doc left join tip_doc on doc.tip_doc = tip_doc.tip_doc "
               "where %1 and not (coalesce(tip_doc.stoc_intrare, false) or coalesce(tip_doc.stoc_iesire, false) "
               "or coalesce(tip_doc.incasare_b, false) or coalesce(tip_doc.incasare_c, false) "
               "or coalesce(tip_doc.plata_b, false) or coalesce(tip_doc.plata_c, false))")
        .arg(cond("doc"), stockLine);
}

// "yyyy-MM-dd" of a real date.
bool isoDate(const char* v)
{
    int part[3] = {0, 0, 0};
    for (int i = 0, k = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            if (v[i] != '-')
                return false;
            ++k;
        } else if (v[i] >= '0' && v[i] <= '9') {
            part[k] = part[k] * 10 + (v[i] - '0');
        } else {
            return false;
        }
    }
    return QDate::isValid(part[0], part[1], part[2]);
}

const char* kInD = "in (select data_doc, tip_doc, nr_doc from kwr_export_d)";

}  // namespace

WorkPointExport::WorkPointExport(Connection& connection, Listener* listener)
    : c_(connection), l_(listener ? listener : &nobody_)
{
}

QString WorkPointExport::Selection::select(const QString& table) const
{
    const QString from = join.isEmpty() ? table : QStringLiteral("%1 join %2 on %3").arg(table, join, on);
    return QStringLiteral("select %1.* from %2 where %3%4").arg(table, from, where, order);
}

// Straight on the table (no self-join by row address): every index the
// update touches is written anyway, the scan is not done twice.
QString WorkPointExport::Selection::stamp(const QString& table, const QString& value) const
{
    if (join.isEmpty())
        return QStringLiteral("update %1 set data_export = %2 where %3").arg(table, value, where);
    return QStringLiteral("update %1 set data_export = %2 from %3 where %4 and %5").arg(table, value, join, on, where);
}

WorkPointExport::Selection WorkPointExport::selectionFor(const ExchangeTable& t)
{
    const QString q = t.quoted;
    const QString n = t.name.toLower();
    const QString inD = QStringLiteral("(%1.data_doc, %1.tip_doc, %1.nr_doc) %2").arg(q, kInD);
    if (n == "doc" || n == "doc_poz")
        return {{}, {}, inD, {}};
    if (n == "doc_fin")
        return {"doc com",
                QStringLiteral("com.data_doc = %1.data_doc_com and com.tip_doc = %1.tip_doc_com "
                               "and com.nr_doc = %1.nr_doc_com").arg(q),
                cond(q) + " and com.data_stoc is not null",
                {}};
    if (n == "doc_poz_stoc")
        return {"doc e",
                QStringLiteral("e.data_doc = %1.data_doc_e and e.tip_doc = %1.tip_doc_e "
                               "and e.nr_doc = %1.nr_doc_e").arg(q),
                cond(q) + " and e.data_stoc is not null",
                QStringLiteral(" order by e.data_stoc, %1.scv_e").arg(q)};
    if (n == "nir_poz_doc_sursa_poz")
        return {"doc d",
                QStringLiteral("d.data_doc = %1.data_doc and d.tip_doc = %1.tip_doc and d.nr_doc = %1.nr_doc").arg(q),
                cond(q) + " and d.data_stoc is not null",
                QStringLiteral(" order by d.data_stoc")};
    if (n == "doc_creare")
        return {{}, {}, cond(q) + " and " + inD, {}};
    return {{}, {}, cond(q), {}};
}

qint64 WorkPointExport::writeTable(Connection& c_, const QString& select, const QString& path)
{
    // A cursor keeps memory flat whatever the table's size.
    execInTx(c_, "declare kwr_export_cur no scroll cursor for " + select);
    DataPacketWriter w;
    bool opened = false;
    // How each column goes into the file: the usual types straight from the
    // server's text (which the driver would only parse and print back the
    // same), the others through the driver's value.
    enum class Raw { Value, Text, Bool, Date };
    QVector<Raw> raw;
    for (;;) {
        QSqlQuery q = execInTx(c_, "fetch forward 2000 from kwr_export_cur");
        if (!opened) {
            const QSqlRecord rec = q.record();
            QList<PacketField> fields;
            for (int i = 0; i < rec.count(); ++i) {
                const QSqlField f = rec.field(i);
                fields << packetFieldForSql(f);
                switch (f.typeID()) {
                case 20: case 21: case 23:     // int8, int2, int4
                case 25: case 1042: case 1043:   // text, bpchar, varchar
                    raw << Raw::Text;
                    break;
                case 1700:   // numeric: the driver gives its text as it is
                    raw << (q.numericalPrecisionPolicy() == QSql::HighPrecision ? Raw::Text : Raw::Value);
                    break;
                case 16: raw << Raw::Bool; break;
                case 1082: raw << Raw::Date; break;
                default: raw << Raw::Value;
                }
            }
            w.open(path, fields);
            opened = true;
        }
        int got = 0;
        while (q.next()) {
            int at = 0;
            const PGresult* res = pgRowResult(q, &at);
            w.beginRow();
            for (int i = 0; i < raw.size(); ++i) {
                if (!res) {
                    w.writeValue(i, q.value(i));
                    continue;
                }
                if (PQgetisnull(res, at, i))
                    continue;
                const char* v = PQgetvalue(res, at, i);
                const int n = PQgetlength(res, at, i);
                switch (raw[i]) {
                case Raw::Text: w.writeText(i, v, n); break;
                case Raw::Bool: n > 0 && v[0] == 't' ? w.writeText(i, "TRUE", 4) : w.writeText(i, "FALSE", 5); break;
                case Raw::Date:
                    // yyyy-MM-dd, written yyyyMMdd; anything else (BC, infinity) the long way
                    if (n == 10 && isoDate(v)) {
                        const char d[8] = {v[0], v[1], v[2], v[3], v[5], v[6], v[8], v[9]};
                        w.writeText(i, d, 8);
                    } else {
                        w.writeValue(i, q.value(i));
                    }
                    break;
                case Raw::Value: w.writeValue(i, q.value(i)); break;
                }
            }
            w.endRow();
            ++got;
        }
        if (got == 0)
            break;
    }
    execInTx(c_, "close kwr_export_cur");
    w.finish();
    return w.rowCount();
}

ExportResult WorkPointExport::run(const ExportOptions& o)
{
    const bool repeat = o.repeatOf.isValid();
    const QString siteZone = prepareSession(c_);

    const AdvisoryLock exporting(c_, AdvisoryKey::pair(kLockClass, kExportLock));

    Transaction tx(c_);
    // The selection, the log row and the stamps see one snapshot; a row
    // changed meanwhile by someone else fails the export instead of being
    // stamped unseen.
    c_.exec("set transaction isolation level repeatable read");
    // The document set's correlated checks look dear to the planner, which
    // then spends longer compiling them than running them.
    c_.exec("set local jit = off");

    ExportResult r;
    if (repeat) {
        r.stamp = stampText(o.repeatOf);
    } else {
        // S: the site's time to the second, after the last export's stamp
        // (two exports never share one).
        r.stamp = c_.scalar("select to_char(greatest(date_trunc('second', now() at time zone :z), "
                            "coalesce((select date_trunc('second', max(data_actiune)) + interval '1 second' "
                            "from actiuni_baza_date where actiune = 'Export'), '-infinity'::timestamp)), "
                            "'YYYY-MM-DD HH24:MI:SS')",
                            {{"z", siteZone}})
                      .toString();
    }
    c_.exec("select set_config('kwr.export_c', :c, true), set_config('kwr.export_s', :s, true)",
            {{"c", repeat ? r.stamp : QString(kSentinel)}, {"s", r.stamp}});

    const QList<ExchangeTable> tables =
        exchangeTables(c_, "where nume_tabela <> 'actiuni_baza_date' order by scv desc");

    const QString dSql = "create temp table kwr_export_d on commit drop as select distinct * from (" +
                         documentSetSql() + ") d";
    l_->statement(dSql);
    execInTx(c_, dSql);
    execInTx(c_, "analyze kwr_export_d");

    const QString root = o.targetRoot.isEmpty() ? QDir::currentPath() : o.targetRoot;
    if (!QDir().mkpath(root))
        throw Error(QStringLiteral("Directorul %1 nu poate fi creat.").arg(root));
    QTemporaryDir tmp(QDir(root).filePath(".export-XXXXXX"));
    if (!tmp.isValid())
        throw Error(QStringLiteral("Directorul de export nu poate fi creat in %1: %2").arg(root, tmp.errorString()));
    const QString folderName = clock().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));

    l_->progress(0, tables.size());
    int step = 0;
    auto fileOf = [&](const ExchangeTable& t) { return QDir(tmp.path()).filePath(t.name + ".XML"); };
    auto written = [&](const ExchangeTable& t, qint64 n) {
        r.counts.append({t.name, n});
        l_->logLine(t.name + ": " + QString::number(n));
        l_->progress(++step, tables.size());
    };

    // A normal export stamps what it writes. The files are written on a
    // second session that shares this transaction's snapshot, so the server
    // stamps while the files are written; the commit waits for both.
    std::thread writer;
    std::exception_ptr writerFailure;
    QList<qint64> writerCounts;
    auto joinWriter = [&] {
        if (writer.joinable())
            writer.join();
    };
    struct Join {
        std::function<void()> f;
        ~Join() { f(); }
    } joinOnLeave{joinWriter};
    if (!repeat) {
        requireSession(c_);
        const QString snapshot = c_.scalar("select pg_export_snapshot()").toString();
        std::shared_ptr<Connection> w(c_.clone(c_.label() + " export files"));
        QStringList selects, paths;
        for (const ExchangeTable& t : tables) {
            selects << selectionFor(t).select(t.quoted);
            paths << fileOf(t);
        }
        const QString stamp = r.stamp, d = dSql;
        writer = std::thread([w, snapshot, stamp, d, selects, paths, &writerFailure, &writerCounts]() mutable {
            try {
                static const QRegularExpression id(QStringLiteral("^[0-9A-Fa-f-]+$"));
                if (!id.match(snapshot).hasMatch())
                    throw DbError(QStringLiteral("Instantaneul tranzactiei de export nu poate fi citit."));
                prepareSession(*w);
                w->begin();
                w->exec("set transaction isolation level repeatable read");
                w->exec("set transaction snapshot '" + snapshot + "'");
                w->exec("set local jit = off");
                w->exec("select set_config('kwr.export_c', :c, true), set_config('kwr.export_s', :s, true)",
                        {{"c", QString(kSentinel)}, {"s", stamp}});
                w->exec(d);  // the same document set, from the same snapshot
                w->exec("analyze kwr_export_d");
                for (int i = 0; i < selects.size(); ++i)
                    writerCounts << writeTable(*w, selects[i], paths[i]);
                w->rollback();
            } catch (...) {
                writerFailure = std::current_exception();
            }
            w->close();
            w.reset();
        });
    } else {
        for (const ExchangeTable& t : tables) {
            l_->stage(t.name);
            const QString select = selectionFor(t).select(t.quoted);
            l_->statement(select);
            written(t, writeTable(c_, select, fileOf(t)));
        }
    }

    if (!repeat) {
        const qint64 earlier =
            c_.scalar("select count(*) from actiuni_baza_date where actiune = 'Export'").toLongLong();
        r.obs = QString::number(earlier + 1);
        ActiuneBD row;
        row.actiune = "Export";
        row.emitent = o.emitent;
        row.euPunctLucru = o.euPunctLucru.isNull() ? QString() : o.euPunctLucru.toString();
        if (row.euPunctLucru.isNull())
            row.euPunctLucru = "";
        row.obs = r.obs;
        row.dataActiune = stampFromText(r.stamp);
        requireSession(c_);
        TfrmProc::insertActiuneBD(c_, row);
    }
    {
        const QString logSelect =
            "select * from actiuni_baza_date where actiune = 'Export' and "
            "date_trunc('second', data_actiune) = current_setting('kwr.export_s')::timestamp";
        l_->statement(logSelect);
        writeTable(c_, logSelect, QDir(tmp.path()).filePath("actiuni_baza_date.xml"));
    }

    if (!repeat) {
        l_->stage("Se marcheaza datele exportate!");
        for (const ExchangeTable& t : tables) {
            const QString stamp = selectionFor(t).stamp(t.quoted, kStampExpr);
            l_->statement("");
            l_->statement(stamp);
            try {
                execInTx(c_, stamp);
            } catch (const Error& e) {
                throw Error("Export Incorect - va rugam reluati! " + e.message());
            }
        }
        // every file complete before anything commits
        joinWriter();
        if (writerFailure)
            std::rethrow_exception(writerFailure);
        for (int i = 0; i < tables.size(); ++i) {
            l_->stage(tables[i].name);
            l_->statement(selectionFor(tables[i]).select(tables[i].quoted));
            written(tables[i], writerCounts.value(i));
        }
        l_->stage("Complet!");
    }

    requireSession(c_);
    tx.commit();

    QString final = QDir(root).filePath(folderName);
    for (int i = 2; QFileInfo::exists(final); ++i)
        final = QDir(root).filePath(folderName + "-" + QString::number(i));
    if (!QDir().rename(tmp.path(), final))
        throw Error(QStringLiteral("Exportul a fost inregistrat, dar directorul %1 nu a putut fi redenumit in %2. "
                                   "Fisierele sunt in %1.")
                        .arg(tmp.path(), final));
    tmp.setAutoRemove(false);
    r.folder = final;
    return r;
}

}  // namespace kwr::admin
