// The backup window's operation (pg_dump run through the console: password
// file, output read line by line, temporary file renamed, history row)
// beside bare pg_dump with the same options writing the same database,
// alternating in one run.
//
// usage: kwr-bench-backup [MB] [runs]   (runs: at least 7, default 9; the demo
// cluster: KWR_PG_PORT, default 54321)
// The database kwr_bench_backup is generated on the first run (MB of table data).
#include "BenchKit.h"
#include "admin/backup/BackupRestore.h"
#include "core/RunTime.h"
#include "data/Connection.h"
#include "data/Messages.h"
#include "data/SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kwr;
using namespace kwr::admin;

namespace {

const QString kDb = QStringLiteral("kwr_bench_backup");

std::unique_ptr<Connection> connectTo(const QString& db, const QString& port, const QString& password)
{
    auto c = std::make_unique<Connection>(Connection::Kind::Postgres, "bench-" + db);
    c->setHost("127.0.0.1");
    c->setPort(port.toInt());
    c->setUser("kwr");
    c->setPassword(password);
    c->setDatabase(db);
    c->setSslMode("disable");
    return c;
}

// Creates the bench database with about mb megabytes of table data.
void ensureData(int mb, const QString& port, const QString& password)
{
    auto admin = connectTo("postgres", port, password);
    if (admin->scalar("select count(*) from pg_database where datname = :d", {{"d", kDb}}).toInt() == 1) {
        auto c = connectTo(kDb, port, password);
        const qint64 have = c->scalar("select coalesce(sum(pg_table_size(oid)), 0) from pg_class "
                                      "where relname like 'bench_rows%' and relkind = 'r'")
                                .toLongLong();
        if (have >= qint64(mb) * 1024 * 1024 * 9 / 10)
            return;
        c->close();
        admin->exec("drop database " + quoteIdentifier(kDb) + " with (force)");
    }
    std::printf("generating %d MB into %s ...\n", mb, qPrintable(kDb));
    std::fflush(stdout);
    admin->exec("create database " + quoteIdentifier(kDb));
    auto c = connectTo(kDb, port, password);
    c->exec(R"(create table slv (
        id_slv bigint generated always as identity primary key,
        data_slv timestamp not null, unde varchar(1000) not null,
        operator varchar(50), tip_slv varchar(30)))");
    // about 230 bytes a row on disk
    const qint64 rows = qint64(mb) * 1024 * 1024 / 230;
    c->exec(QStringLiteral(R"(create table bench_rows as
        select g as id, md5(g::text) as cod, repeat(md5((g * 7)::text), 4) as den,
               timestamp '2026-01-01' + g * interval '1 second' as data_doc,
               (g % 100000)::numeric(18,4) / 100 as suma
        from generate_series(1, %1) g)").arg(rows));
    c->exec("alter table bench_rows add primary key (id)");
    c->exec("create table bench_small as select g as id, 'rand ' || g as den from generate_series(1, 1000) g");
    c->exec("analyze bench_rows, bench_small");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    const int runs = argc > 2 ? std::max(7, atoi(argv[2])) : 9;
    const QString port = qEnvironmentVariable("KWR_PG_PORT", "54321");
    const QString password = qEnvironmentVariable("KWR_DATABASE_PASSWORD", "pelqir");

    ensureData(mb, port, password);
    auto conn = connectTo(kDb, port, password);
    vServer = "127.0.0.1";
    vPort = port;
    vDatabase = kDb;
    vEmitent = "BENCH";
    RecordingSink sink;
    setMessageSink(&sink);

    QTemporaryDir out(QDir::currentPath() + "/kwr-bench-backup-XXXXXX");
    BackupRestore ops(conn.get());
    const QString program = ops.run->program();
    qint64 bytes = 0;

    auto console = [&] {
        const QString file = out.filePath("console.backup");
        QElapsedTimer t;
        t.start();
        DumpResult got;
        QEventLoop loop;
        auto c = QObject::connect(&ops, &BackupRestore::finished, &loop, [&](const DumpResult& r) {
            got = r;
            loop.quit();
        });
        if (ops.backUp(file))
            loop.exec();
        QObject::disconnect(c);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (!got.ok())
            qFatal("the console's backup failed: %s\n%s", qPrintable(got.reason),
                   qPrintable(got.lastLines.join('\n')));
        bytes = got.size;
        QFile::remove(file);
        return ms;
    };
    auto bare = [&] {
        const QString file = out.filePath("bare.backup");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPASSWORD", password);
        DumpTarget t = ops.target();
        env.insert("PGSSLMODE", t.sslMode);  // the connection's, as the console's run gets it
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        p.start(program, pgDumpArguments(t, file));
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            qFatal("bare pg_dump failed (%d)", p.exitCode());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        QFile::remove(file);
        return ms;
    };

    // warm-up: page cache, server caches
    console();
    bare();
    std::vector<double> ours, ref;
    bench::alternate(runs, {[&] { ours.push_back(console() / 1000); }, [&] { ref.push_back(bare() / 1000); }});
    // each round's two runs side by side: the ratio of the pair
    std::vector<double> pairs;
    for (size_t i = 0; i < ours.size(); ++i)
        pairs.push_back(ours[i] / ref[i]);
    const double ratio = bench::median(pairs);
    std::printf("backup of %s (%.0f MB archive, tar format; %d paired runs, the order alternating; sslmode %s "
                "for both)\n",
                qPrintable(kDb), double(bytes) / 1048576.0, runs, qPrintable(ops.target().sslMode));
    std::printf("  pg_dump: %s\n", qPrintable(program));
    bench::printRounds("console (backup operation of the window)", ours);
    bench::printRounds("bare pg_dump, same options", ref);
    bench::printRounds("ratio of each pair, console / bare", pairs, 1, "x", 3);
    std::printf("  %-44s %9.3fx   goal at most 1.02x: %s\n", "median of the paired ratios", ratio,
                bench::verdict(ratio <= 1.02));
    return 0;
}
