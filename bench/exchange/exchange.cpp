// Work-point export and import of doc_poz rows (with their documents)
// beside their references, in the same run, at two sizes so that memory can
// be seen to stay flat as rows grow:
//   - export against COPY TO of the rows plus the UPDATE stamping exactly
//     those rows (what an export that stamps what it writes pays at least),
//     and against COPY TO alone;
//   - import against COPY FROM into a logged table with doc_poz's keys and
//     indexes.
// Every case runs in a process of its own (its peak resident size is the
// process's), on a database made afresh from one template (the same state
// each time), with its clock started after connecting; the cases alternate
// over several rounds and the median is printed.
//
// usage: kwr-bench-exchange [rows] [rounds]   (default 200000 and 5; the demo
// cluster: KWR_PG_PORT, default 54321; databases are made from kwr1 and dropped)
#include "BenchKit.h"
#include "admin/exchange/WorkPointExport.h"
#include "admin/exchange/WorkPointImport.h"
#include "data/Connection.h"
#include "data/SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <libpq-fe.h>

using namespace kwr;
using namespace kwr::admin;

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

// Streams the rows an export takes (those never exported) out with COPY into the file.
void copyOut(PGconn* c, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    PQclear(PQexec(c, "copy (select * from doc_poz where data_export is null) to stdout"));
    char* buf = nullptr;
    int n;
    while ((n = PQgetCopyData(c, &buf, 0)) > 0) {
        f.write(buf, n);
        PQfreemem(buf);
    }
    PQclear(PQgetResult(c));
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

// ---- the cases, each in a child process -----------------------------------

// Time per stage, printed with KWR_BENCH_STAGES=1 (for finding where the time goes).
struct StageClock : Listener {
    QElapsedTimer clock;
    QString current;
    void stage(const QString& s) override
    {
        if (!current.isEmpty() && qEnvironmentVariableIsSet("KWR_BENCH_STAGES"))
            std::fprintf(stderr, "    stage %-32s %8.3f s\n", qPrintable(current), clock.nsecsElapsed() / 1e9);
        current = s;
        clock.restart();
    }
};

int runCase(const QString& name, const QString& db, const QString& path)
{
    QElapsedTimer t;
    if (name == "export") {
        auto s = open(db);
        s->connect();
        t.start();
        StageClock stages;
        WorkPointExport exp(*s, &stages);
        ExportOptions o;
        o.targetRoot = path;
        o.emitent = "KWR";
        o.euPunctLucru = "SEDIU";
        const ExportResult er = exp.run(o);
        bench::printSeconds(t.nsecsElapsed() / 1e9);
        std::printf("folder: %s\n", qPrintable(er.folder));
        for (const auto& [table, rows] : er.counts)
            if (table == "doc_poz")
                std::printf("doc_poz rows written: %lld\n", rows);
    } else if (name == "import") {
        auto d = open(db);
        d->connect();
        t.start();
        StageClock stages;
        WorkPointImport imp(*d, &stages);
        imp.run(path, "KWR");
        stages.stage({});
        bench::printSeconds(t.nsecsElapsed() / 1e9);
    } else if (name == "copyto" || name == "copystamp") {
        PGconn* c = pq(db);
        t.start();
        const bool stamp = name == "copystamp";
        if (stamp)
            PQclear(PQexec(c, "begin"));
        copyOut(c, path);
        if (stamp) {
            // exactly the rows written, as the export stamps them
            PGresult* r = PQexec(c, "update doc_poz set data_export = localtimestamp(0) where data_export is null");
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                qFatal("stamp: %s", PQerrorMessage(c));
            PQclear(r);
            PQclear(PQexec(c, "commit"));
        }
        bench::printSeconds(t.nsecsElapsed() / 1e9);
        PQfinish(c);
    } else if (name == "copyfrom") {
        PGconn* c = pq(db);
        // the same kind of table the import fills: logged, with doc_poz's keys and indexes
        PQclear(PQexec(c, "create table doc_poz_copy (like doc_poz including all)"));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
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
        bench::printSeconds(t.nsecsElapsed() / 1e9);
        PQfinish(c);
    } else {
        std::fprintf(stderr, "unknown case %s\n", qPrintable(name));
        return 2;
    }
    return 0;
}

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()));
}

struct SizeFigures {
    qint64 rows = 0;
    bench::Series exp, stamp, copyTo, imp, copyFrom;
};

SizeFigures run(qint64 lines, int rounds, Connection& admin, const QString& self)
{
    const qint64 docs = std::max<qint64>(1, lines / 10);
    // named by this process: two runs on one cluster keep apart
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QString src = "kwr_bench_xsrc_" + tag, dst = "kwr_bench_xdst_" + tag, work = "kwr_bench_xrun_" + tag;
    for (const QString& db : {src, dst}) {
        dropDatabase(admin, db);
        admin.exec("create database " + quoteIdentifier(db) + " template kwr1");
    }
    {
        auto s = open(src);
        s->exec("delete from actiuni_baza_date where actiune = 'Export'");
        // only this run's documents: the rows asked for are those made here
        s->exec("delete from doc_poz_stoc; delete from doc_creare; delete from doc_fin; delete from doc_poz; "
                "delete from doc");
        s->exec("insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, obs) "
                "select date '2025-01-01' + (g % 365), 'COM', 'B' || g, 'Client ' || (g % 500), g * 1.5, "
                "'Comanda <' || g || '> & \"urgent\"' from generate_series(1, " + QString::number(docs) + ") g");
        s->exec("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, cant_sold, pret, um, obs) "
                "select date '2025-01-01' + (d % 365), 'COM', 'B' || d, l, 'Surub M6', l * 1.25, l, 0.4, 'buc', "
                "'linia ' || l from generate_series(1, " + QString::number(docs) + ") d, generate_series(1, " +
                QString::number(lines / docs) + ") l");
        s->exec("vacuum analyze doc");
        s->exec("vacuum analyze doc_poz");
        auto d = open(dst);
        d->exec("delete from doc_poz_stoc; delete from doc_creare; delete from doc_fin; delete from doc_poz; "
                "delete from doc");
        for (const char* t : {"doc", "doc_poz", "doc_poz_stoc", "doc_creare", "doc_fin"})
            d->exec(QStringLiteral("vacuum analyze %1").arg(t));
    }
    SizeFigures f;
    f.rows = lines / docs * docs;
    QTemporaryDir dir;
    const QString port = qEnvironmentVariable("KWR_PG_PORT", "54321");
    // a fresh database from a template: outside every clock
    auto fresh = [&](const QString& from) {
        dropDatabase(admin, work);
        admin.exec("create database " + quoteIdentifier(work) + " template " + quoteIdentifier(from));
    };
    auto child = [&](const QString& name, const QString& path) {
        return bench::runChild(self, {"--case", name, work, path});
    };
    // a case that wrote or loaded other than the rows made above fails the run
    auto expectRows = [&](const char* what, qint64 got) {
        if (got != f.rows) {
            std::fprintf(stderr, "%s: %lld doc_poz rows instead of %lld\n", what, got, f.rows);
            std::exit(1);
        }
    };
    auto countIn = [&](const QString& sql) { return open(work)->scalar(sql).toLongLong(); };
    auto linesOf = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        qint64 n = 0;
        while (!file.atEnd())
            n += file.readLine().endsWith('\n') ? 1 : 0;
        return n;
    };
    auto written = [](const bench::Sample& s) {
        const int at = s.out.indexOf("doc_poz rows written: ");
        return at < 0 ? -1 : s.out.mid(at + 22).split('\n').value(0).trimmed().toLongLong();
    };
    // the rows left unstamped after a case that stamps what it wrote
    const QString unsent = QStringLiteral("select count(*) from doc_poz where data_export is null");

    // the inputs of the import cases: one export's folder, one COPY's file
    fresh(src);
    const bench::Sample first = child("export", dir.filePath("first"));
    const QString folder =
        QString::fromUtf8(first.out.mid(first.out.indexOf("folder: ") + 8).split('\n').value(0).trimmed());
    fresh(src);
    child("copyto", dir.filePath("copy.txt"));

    int run = 0;
    bench::alternate(rounds, {
        [&] {
            fresh(src);
            const QString out = dir.filePath(QString("export-%1").arg(++run));
            const bench::Sample e = child("export", out);
            f.exp.add(e);
            expectRows("export, rows written", written(e));
            expectRows("export, rows stamped", f.rows - countIn(unsent));
            QDir(out).removeRecursively();
        },
        [&] {
            fresh(src);
            f.stamp.add(child("copystamp", dir.filePath("copy-stamp.txt")));
            expectRows("COPY TO + stamp, rows written", linesOf(dir.filePath("copy-stamp.txt")));
            expectRows("COPY TO + stamp, rows stamped", f.rows - countIn(unsent));
        },
        [&] {
            fresh(src);
            f.copyTo.add(child("copyto", dir.filePath("copy-again.txt")));
            expectRows("COPY TO, rows written", linesOf(dir.filePath("copy-again.txt")));
        },
        [&] {
            fresh(dst);
            const QString in = dir.filePath(QString("import-%1").arg(++run));
            copyFolder(folder, in);
            f.imp.add(child("import", in));
            expectRows("import, rows loaded", countIn("select count(*) from doc_poz"));
            QDir(in).removeRecursively();
        },
        [&] {
            fresh(dst);
            f.copyFrom.add(child("copyfrom", dir.filePath("copy.txt")));
            expectRows("COPY FROM, rows loaded", countIn("select count(*) from doc_poz_copy"));
        },
    });
    dropDatabase(admin, work);
    for (const QString& db : {src, dst})
        dropDatabase(admin, db);

    const double n = double(f.rows);
    auto line = [&](const char* name, const bench::Series& s, const bench::Series* ref) {
        std::printf("  %-26s %9.3f %6.0f%% %12.0f %8s %9.1f\n", name, s.med(), bench::spreadPercent(s.seconds),
                    n / s.med(), ref ? qPrintable(QString::number(ref->med() / s.med(), 'f', 2)) : "-", s.peakMb());
    };
    std::printf("\n%lld doc_poz rows (%lld documents), %d rounds, medians\n", f.rows, docs, rounds);
    std::printf("  %-26s %9s %7s %12s %8s %9s\n", "", "seconds", "spread", "rows/s", "ratio", "peak MB");
    line("COPY TO + stamp UPDATE (a)", f.stamp, nullptr);
    line("export (all tables)", f.exp, &f.stamp);
    line("COPY TO", f.copyTo, &f.stamp);
    line("COPY FROM (b)", f.copyFrom, nullptr);
    line("import (all tables)", f.imp, &f.copyFrom);
    std::printf("  each round (seconds), then median, minimum and maximum:\n");
    bench::printRounds("COPY TO + stamp UPDATE (a)", f.stamp.seconds, 1, "s", 3);
    bench::printRounds("export (all tables)", f.exp.seconds, 1, "s", 3);
    bench::printRounds("COPY TO", f.copyTo.seconds, 1, "s", 3);
    bench::printRounds("COPY FROM (b)", f.copyFrom.seconds, 1, "s", 3);
    bench::printRounds("import (all tables)", f.imp.seconds, 1, "s", 3);
    std::fflush(stdout);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--case") == 0) {
        try {
            return runCase(argv[2], argv[3], argv[4]);
        } catch (const Error& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }
    const qint64 rows = argc > 1 ? std::max(10LL, atoll(argv[1])) : 200000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    auto admin = open("postgres");
    try {
        admin->exec("set client_min_messages = warning");
        const SizeFigures small = run(rows / 4, rounds, *admin, QCoreApplication::applicationFilePath());
        const SizeFigures big = run(rows, rounds, *admin, QCoreApplication::applicationFilePath());
        const double exportRatio = big.stamp.med() / big.exp.med();
        const double importRatio = big.copyFrom.med() / big.imp.med();
        const double pe0 = small.exp.peakMb(), pe1 = big.exp.peakMb();
        const double pi0 = small.imp.peakMb(), pi1 = big.imp.peakMb();
        // flat: four times the rows, at most a tenth more memory
        auto flat = [](double a, double b) { return b <= a * 1.10 + 1.0; };
        std::printf("\ngoals (at %lld rows):\n", big.rows);
        std::printf("  export rate >= 0.80 of (a):   %.2f  %s\n", exportRatio, bench::verdict(exportRatio >= 0.80));
        std::printf("  import rate >= 0.60 of (b):   %.2f  %s\n", importRatio, bench::verdict(importRatio >= 0.60));
        std::printf("  export memory flat:           %.1f MB at %lld rows, %.1f MB at %lld  %s\n", pe0, small.rows,
                    pe1, big.rows, bench::verdict(flat(pe0, pe1)));
        std::printf("  import memory flat:           %.1f MB at %lld rows, %.1f MB at %lld  %s\n", pi0, small.rows,
                    pi1, big.rows, bench::verdict(flat(pi0, pi1)));
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
