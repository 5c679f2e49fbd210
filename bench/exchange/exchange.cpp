// Work-point export and import of doc_poz rows (with their documents)
// beside COPY ... TO and COPY ... FROM of the same rows, in the same run,
// at two sizes so that memory can be seen to stay flat as rows grow.
//
// usage: kwr-bench-exchange [rows]   (default 200000; the demo cluster:
// KWR_PG_PORT, default 54321; databases are made from kwr1 and dropped)
#include "admin/exchange/WorkPointExport.h"
#include "admin/exchange/WorkPointImport.h"
#include "platform/Connection.h"
#include "platform/SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <libpq-fe.h>

using namespace kwr;
using namespace kwr::exchange;

namespace {

QString port() { return qEnvironmentVariable("KWR_PG_PORT", "54321"); }
QString password() { return qEnvironmentVariable("KWR_DATABASE_PASSWORD", "pelqir"); }

std::unique_ptr<Connection> open(const QString& db)
{
    auto c = std::make_unique<Connection>(Connection::Kind::Postgres, "bench-" + db);
    c->setHost("127.0.0.1");
    c->setPort(port().toInt());
    c->setUser("kwr");
    c->setPassword(password());
    c->setDatabase(db);
    c->setSslMode("disable");
    return c;
}

qint64 rssKb()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Samples the resident size while a run reports progress.
struct PeakListener : Listener {
    qint64 base = rssKb(), peak = 0;
    QElapsedTimer clock;
    QString current;
    QList<QPair<QString, double>> stages;   // time per stage, for the curious (KWR_BENCH_STAGES=1)
    void stage(const QString& s) override
    {
        if (!current.isEmpty())
            stages.append({current, clock.nsecsElapsed() / 1e9});
        current = s;
        clock.restart();
    }
    void progress(qint64, qint64) override { peak = std::max(peak, rssKb() - base); }
    void logLine(const QString&) override { peak = std::max(peak, rssKb() - base); }
};

PGconn* pq(const QString& db)
{
    const QByteArray info = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=kwr password=%3 sslmode=disable")
                                .arg(port(), db, password())
                                .toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    if (PQstatus(c) != CONNECTION_OK)
        qFatal("libpq: %s", PQerrorMessage(c));
    return c;
}

// Streams doc_poz out with COPY into the file.
void copyOut(PGconn* c, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    PQclear(PQexec(c, "copy (select * from doc_poz) to stdout"));
    char* buf = nullptr;
    int n;
    while ((n = PQgetCopyData(c, &buf, 0)) > 0) {
        f.write(buf, n);
        PQfreemem(buf);
    }
    PQclear(PQgetResult(c));
}

double copyTo(const QString& db, const QString& path)
{
    PGconn* c = pq(db);
    QElapsedTimer t;
    t.start();
    copyOut(c, path);
    const double s = t.nsecsElapsed() / 1e9;
    PQfinish(c);
    return s;
}

// What any export that must stamp its rows pays at least: COPY TO of the
// rows and one UPDATE stamping them, in one transaction.
double copyToAndStamp(const QString& db, const QString& path)
{
    PGconn* c = pq(db);
    QElapsedTimer t;
    t.start();
    PQclear(PQexec(c, "begin"));
    copyOut(c, path);
    PGresult* r = PQexec(c, "update doc_poz set data_export = localtimestamp(0)");
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        qFatal("stamp: %s", PQerrorMessage(c));
    PQclear(r);
    PQclear(PQexec(c, "commit"));
    const double s = t.nsecsElapsed() / 1e9;
    PQfinish(c);
    return s;
}

// A database just used may still have an autovacuum worker in it, which
// kwr may not terminate: wait for it.
void dropDatabase(Connection& admin, const QString& db)
{
    for (int attempt = 0;; ++attempt) {
        try {
            admin.exec("drop database if exists " + quoteIdentifier(db) + " with (force)");
            return;
        } catch (const Error&) {
            if (attempt == 50)
                throw;
            QThread::msleep(200);
        }
    }
}

double copyFrom(const QString& db, const QString& path)
{
    PGconn* c = pq(db);
    // the same kind of table the import fills: logged, with doc_poz's keys and indexes
    PQclear(PQexec(c, "drop table if exists doc_poz_copy"));
    PQclear(PQexec(c, "create table doc_poz_copy (like doc_poz including all)"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QElapsedTimer t;
    t.start();
    PQclear(PQexec(c, "copy doc_poz_copy from stdin"));
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 16);
        PQputCopyData(c, chunk.constData(), int(chunk.size()));
    }
    PQputCopyEnd(c, nullptr);
    PGresult* r = PQgetResult(c);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        qFatal("copy from: %s", PQerrorMessage(c));
    PQclear(r);
    const double s = t.nsecsElapsed() / 1e9;
    PQclear(PQexec(c, "drop table doc_poz_copy"));
    PQfinish(c);
    return s;
}

void run(qint64 lines, Connection& admin)
{
    const qint64 docs = std::max<qint64>(1, lines / 10);
    const QString src = "kwr_bench_xsrc", dst = "kwr_bench_xdst";
    for (const QString& db : {src, dst}) {
        dropDatabase(admin, db);
        admin.exec("create database " + quoteIdentifier(db) + " template kwr1");
    }
    {
        auto s = open(src);
        s->exec("delete from actiuni_baza_date where actiune = 'Export'");
        s->exec("insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, obs) "
                "select date '2025-01-01' + (g % 365), 'COM', 'B' || g, 'Client ' || (g % 500), g * 1.5, "
                "'Comanda <' || g || '> & \"urgent\"' from generate_series(1, " + QString::number(docs) + ") g");
        s->exec("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, cant_sold, pret, um, obs) "
                "select date '2025-01-01' + (d % 365), 'COM', 'B' || d, l, 'Surub M6', l * 1.25, l, 0.4, 'buc', "
                "'linia ' || l from generate_series(1, " + QString::number(docs) + ") d, generate_series(1, " +
                QString::number(lines / docs) + ") l");
        s->exec("analyze doc; analyze doc_poz");
        auto d = open(dst);
        d->exec("delete from doc_poz_stoc; delete from doc_creare; delete from doc_fin; delete from doc_poz; "
                "delete from doc");
    }
    const qint64 n = lines / docs * docs;
    QTemporaryDir dir;

    const double tCopyTo = copyTo(src, dir.filePath("copy.txt"));
    const double tCopyFrom = copyFrom(dst, dir.filePath("copy.txt"));

    PeakListener le;
    QElapsedTimer t;
    t.start();
    auto s = open(src);
    WorkPointExport exp(*s, &le);
    ExportOptions o;
    o.targetRoot = dir.path();
    o.emitent = "KWR";
    o.euPunctLucru = "SEDIU";
    const ExportResult er = exp.run(o);
    const double tExport = t.nsecsElapsed() / 1e9;

    PeakListener li;
    t.restart();
    auto d = open(dst);
    WorkPointImport imp(*d, &li);
    imp.run(er.folder, "KWR");
    const double tImport = t.nsecsElapsed() / 1e9;
    d.reset();
    // the imported rows are the same rows, with the same keys and indexes
    const double tCopyStamp = copyToAndStamp(dst, dir.filePath("copy2.txt"));

    auto rate = [&](double s) { return n / s; };
    std::printf("\n%lld doc_poz rows (%lld documents)\n", n, docs);
    std::printf("  %-22s %10s %14s %10s %14s\n", "", "seconds", "rows/s", "ratio", "peak MB");
    std::printf("  %-22s %10.2f %14.0f %10s %14s\n", "COPY ... TO", tCopyTo, rate(tCopyTo), "1.00", "-");
    std::printf("  %-22s %10.2f %14.0f %10.2f %14.1f\n", "export (all tables)", tExport, rate(tExport),
                rate(tExport) / rate(tCopyTo), le.peak / 1024.0);
    std::printf("  %-22s %10.2f %14.0f %10.2f %14s   (export against it: %.2f)\n", "COPY TO + stamp UPDATE",
                tCopyStamp, rate(tCopyStamp), rate(tCopyStamp) / rate(tCopyTo), "-",
                rate(tExport) / rate(tCopyStamp));
    std::printf("  %-22s %10.2f %14.0f %10s %14s\n", "COPY ... FROM", tCopyFrom, rate(tCopyFrom), "1.00", "-");
    std::printf("  %-22s %10.2f %14.0f %10.2f %14.1f\n", "import (all tables)", tImport, rate(tImport),
                rate(tImport) / rate(tCopyFrom), li.peak / 1024.0);
    if (qEnvironmentVariableIsSet("KWR_BENCH_STAGES"))
        for (const auto* l : {&le, &li})
            for (const auto& [name, sec] : l->stages)
                std::printf("    stage %-24s %8.2f s\n", qPrintable(name), sec);
    std::printf("  goals: export >= 0.50 of COPY TO, import >= 0.25 of COPY FROM, peak flat between sizes\n");
    std::fflush(stdout);

    s.reset();
    for (const QString& db : {src, dst})
        dropDatabase(admin, db);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::max(10LL, atoll(argv[1])) : 200000;
    auto admin = open("postgres");
    try {
        run(rows / 4, *admin);
        run(rows, *admin);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
