// Bulk article import: an .xlsx sheet of N article rows loaded into the work
// table by our reader + COPY, beside COPY FROM STDIN of the same rows from a
// .csv file into a table of the same shape, measured in the same run from
// the same point (connected, clock started): a libpq program, and psql's
// \copy less psql's own start-up (psql run on an empty file).
// Alternated rounds, medians; each load in a process of its own.
//
//   kwr-bench-import [rows] [rounds]   (default 100000 and 5; also rows/5 for memory)
//
// Database: 127.0.0.1:$KWR_PG_PORT (54321), $KWR_BENCH_DATABASE (kwr1), user
// kwr, password $KWR_DATABASE_PASSWORD (pelqir).

#include "BenchKit.h"
#include "admin/imports/ImportArticoleDinExcel.h"
#include "data/SqlText.h"
#include "data/workbook/Workbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <xlsxwriter.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

const QStringList kHeader{"Articol", "Cod-Art.", "UM", "Cota TVA %", "Pret Vanzare (RON)", "Pret Intrare Lei",
                          "Cod Bare", "Producator", "Grupa Articol", "Data Introducerii", "Stocabil", "Moneda"};

QString env(const char* name, const QString& def)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? def : v;
}

long peakKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The same rows as an .xlsx (shared strings, dates by style, as a
// spreadsheet program saves them) and as a .csv with the loader's text.
int generate(const QString& xlsx, const QString& csv, int rows, bool inlineStrings)
{
    lxw_workbook_options opt{};
    opt.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(xlsx).constData(), &opt);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Articole");
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "dd.mm.yyyy");
    QFile out(csv);
    if (!wb || !out.open(QIODevice::WriteOnly))
        return 1;
    QTextStream ts(&out);
    auto csvField = [](const QString& s) {
        return s.contains(',') || s.contains('"') ? '"' + QString(s).replace("\"", "\"\"") + '"' : s;
    };
    QStringList names;
    for (const QString& h : kHeader)
        names << admin::ImportArticoleDinExcel::normalizeHeader(h);
    ts << names.join(',') << '\n';
    for (int c = 0; c < kHeader.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), kHeader[c].toUtf8().constData(), nullptr);
    for (int i = 1; i <= rows; ++i) {
        const QString art = QStringLiteral("Articol de test numarul %1, ambalaj standard").arg(i);
        const QString cod = QStringLiteral("ART%1").arg(i, 7, 10, QChar('0'));
        const double pret = (i % 9973) * 1.25 + 0.99;
        const double intrare = (i % 7919) * 0.75 + 0.5;
        const qint64 bare = 5940000000000LL + i;
        const QString prod = QStringLiteral("Producator %1").arg(i % 50);
        const QString grupa = QStringLiteral("Grupa %1").arg(i % 200);
        const QDate data = QDate(2020, 1, 1).addDays(i % 1500);
        const bool stocabil = i % 4 != 0;
        lxw_datetime dt{data.year(), data.month(), data.day(), 0, 0, 0};
        worksheet_write_string(ws, i, 0, art.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, i, 1, cod.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, i, 2, "buc", nullptr);
        worksheet_write_number(ws, i, 3, 19, nullptr);
        worksheet_write_number(ws, i, 4, pret, nullptr);
        if (i % 10 != 0)  // some empty cells
            worksheet_write_number(ws, i, 5, intrare, nullptr);
        worksheet_write_number(ws, i, 6, double(bare), nullptr);
        worksheet_write_string(ws, i, 7, prod.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, i, 8, grupa.toUtf8().constData(), nullptr);
        worksheet_write_datetime(ws, i, 9, &dt, dateFmt);
        worksheet_write_boolean(ws, i, 10, stocabil, nullptr);
        worksheet_write_string(ws, i, 11, "RON", nullptr);
        ts << csvField(art) << ',' << cod << ",buc,19," << numberText(pret) << ','
           << (i % 10 != 0 ? numberText(intrare) : QString()) << ',' << bare << ',' << prod << ',' << grupa << ','
           << data.toString("yyyy-MM-dd") << ',' << (stocabil ? "true" : "false") << ",RON\n";
    }
    ts.flush();
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

std::unique_ptr<Connection> base()
{
    auto c = std::make_unique<Connection>(Connection::Kind::Postgres, "bench");
    c->setHost("127.0.0.1");
    c->setPort(env("KWR_PG_PORT", "54321").toInt());
    c->setDatabase(env("KWR_BENCH_DATABASE", "kwr1"));
    c->setUser("kwr");
    c->setPassword(env("KWR_DATABASE_PASSWORD", "pelqir"));
    c->setSslMode("disable");
    return c;
}

// Our load in a process of its own, so its peak memory is its own.
int load(const QString& xlsx)
{
    admin::ImportArticoleDinExcel imp(*base());
    imp.connection().connect();
    QElapsedTimer t;
    t.start();
    qint64 n = 0;
    try {
        n = imp.load(xlsx);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    const double secs = t.nsecsElapsed() / 1e9;
    // the rows the table holds, not the reader's own count
    n = imp.connection().scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(QString::fromLatin1(admin::ImportArticoleDinExcel::kWorkTable))).toLongLong();
    std::printf("%lld %.3f %ld\n", static_cast<long long>(n), secs, peakKb());
    return 0;
}

struct Run {
    qint64 rows = 0;
    double secs = 0;
    long peakKb = 0;
};

Run runLoad(const QString& self, const QString& xlsx)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {"--load", xlsx});
    p.waitForFinished(-1);
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (p.exitCode() != 0 || f.size() < 3) {
        std::fprintf(stderr, "load failed\n");
        std::exit(1);
    }
    return {f[0].toLongLong(), f[1].toDouble(), f[2].toLong()};
}

QStringList copyColumns()
{
    QStringList names;
    for (const QString& h : kHeader)
        names << '"' + admin::ImportArticoleDinExcel::normalizeHeader(h) + '"';
    return names;
}

// The reference from the same point as ours: connected, then the clock runs
// over creating the table and COPY FROM STDIN of the .csv file, in one transaction.
int libpqCopy(const QString& csv)
{
    const QByteArray info = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=kwr password=%3 sslmode=disable")
                                .arg(env("KWR_PG_PORT", "54321"), env("KWR_BENCH_DATABASE", "kwr1"),
                                     env("KWR_DATABASE_PASSWORD", "pelqir"))
                                .toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        return 1;
    }
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    QStringList defs;
    for (const QString& n : copyColumns())
        defs << n + " text";
    const QByteArray create = ("drop table if exists bench_copy_articole; create table bench_copy_articole (" +
                               defs.join(", ") + ")").toUtf8();
    const QByteArray copy =
        ("copy bench_copy_articole (" + copyColumns().join(", ") + ") from stdin with (format csv, header true)")
            .toUtf8();
    QElapsedTimer t;
    t.start();
    PQclear(PQexec(c, "begin"));
    PQclear(PQexec(c, create.constData()));
    PQclear(PQexec(c, copy.constData()));
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 16);
        PQputCopyData(c, chunk.constData(), int(chunk.size()));
    }
    PQputCopyEnd(c, nullptr);
    PGresult* r = PQgetResult(c);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQclear(PQexec(c, "commit"));
    const double secs = t.nsecsElapsed() / 1e9;
    r = PQexec(c, "select count(*) from bench_copy_articole");
    std::printf("rows: %s\n", PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "-1");
    PQclear(r);
    PQfinish(c);
    if (!ok)
        return 1;
    bench::printSeconds(secs);
    return 0;
}

double runCopy(const QString& csv)
{
    QString psql = QStandardPaths::findExecutable("psql", {"/usr/lib/postgresql/15/bin"});
    if (psql.isEmpty())
        psql = QStandardPaths::findExecutable("psql");
    QStringList names;
    for (const QString& h : kHeader)
        names << '"' + admin::ImportArticoleDinExcel::normalizeHeader(h) + '"';
    QStringList defs;
    for (const QString& n : names)
        defs << n + " text";
    const QString create = "drop table if exists bench_copy_articole; create table bench_copy_articole ("
                           + defs.join(", ") + ")";
    const QString copy = "\\copy bench_copy_articole (" + names.join(", ") + ") from '" + csv
                         + "' with (format csv, header true)";
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("PGPASSWORD", env("KWR_DATABASE_PASSWORD", "pelqir"));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(psql, {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", env("KWR_PG_PORT", "54321"), "-U",
                   "kwr", "-d", env("KWR_BENCH_DATABASE", "kwr1"), "-c", "begin", "-c", create, "-c", copy,
                   "-c", "commit"});
    p.waitForFinished(-1);
    const double secs = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "psql failed\n");
        std::exit(1);
    }
    return secs;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == "--generate")
        return generate(args[2], args[3], args[4].toInt(), args[5] == "inline");
    if (args.size() == 3 && args[1] == "--load")
        return load(args[2]);
    if (args.size() == 3 && args[1] == "--copy")
        return libpqCopy(args[2]);

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTemporaryDir dir;
    const QString self = app.applicationFilePath();
    auto gen = [&](int n, bool inlineStrings = false) {
        const QString tag = inlineStrings ? "inline" : "shared";
        const QString x = dir.filePath(QString("articole_%1_%2.xlsx").arg(n).arg(tag));
        const QString c = dir.filePath(QString("articole_%1_%2.csv").arg(n).arg(tag));
        if (QProcess::execute(self, {"--generate", x, c, QString::number(n), tag}) != 0) {
            std::fprintf(stderr, "generating the workbook failed\n");
            std::exit(1);
        }
        return std::pair{x, c};
    };
    const int small = qMax(1, rows / 5);
    const auto [bigX, bigC] = gen(rows);
    const auto [smallX, smallC] = gen(small);
    const QString bigInline = gen(rows, true).first;
    const QString smallInline = gen(small, true).first;
    std::printf("Bulk article import: %d rows x %d columns (.xlsx %.1f MB, .csv %.1f MB)\n", rows,
                int(kHeader.size()), QFile(bigX).size() / 1e6, QFile(bigC).size() / 1e6);

    // an empty file of the same header: what psql costs before any row
    const QString emptyCsv = dir.filePath("empty.csv");
    {
        QFile big(bigC), e(emptyCsv);
        big.open(QIODevice::ReadOnly);
        e.open(QIODevice::WriteOnly);
        e.write(big.readLine());
    }
    // a case that loaded other than the rows asked for fails the run
    auto expectRows = [](const char* what, qint64 got, qint64 want) {
        if (got != want) {
            std::fprintf(stderr, "%s: %lld rows loaded instead of %lld\n", what, got, want);
            std::exit(1);
        }
    };
    auto libpq = [&](const QString& csv, qint64 want) {
        const bench::Sample s = bench::runChild(self, {"--copy", csv});
        const int at = s.out.indexOf("rows: ");
        expectRows("libpq COPY", at < 0 ? -1 : s.out.mid(at + 6).split('\n').value(0).toLongLong(), want);
        return s.seconds;
    };
    auto psqlCopy = [&](const QString& csv, qint64 want) {
        const double secs = runCopy(csv);
        expectRows("psql \\copy", base()->scalar("select count(*) from bench_copy_articole").toLongLong(), want);
        return secs;
    };
    auto oursLoad = [&](const QString& xlsx, qint64 want) {
        const Run r = runLoad(self, xlsx);
        expectRows("ours", r.rows, want);
        return r;
    };

    // one warm-up of each, then alternated rounds
    oursLoad(smallX, small);
    psqlCopy(smallC, small);
    libpq(smallC, small);
    std::vector<double> ours, ref, psql, psqlEmpty;
    long oursPeak = 0;
    qint64 oursRows = 0;
    bench::alternate(rounds, {
        [&] {
            const Run r = oursLoad(bigX, rows);
            ours.push_back(r.secs);
            oursPeak = std::max(oursPeak, r.peakKb);
            oursRows = r.rows;
        },
        [&] { ref.push_back(libpq(bigC, rows)); },
        [&] { psql.push_back(psqlCopy(bigC, rows)); },
        [&] { psqlEmpty.push_back(psqlCopy(emptyCsv, 0)); },
    });
    const Run oursSmall = oursLoad(smallX, small);
    const double refSmall = libpq(smallC, small);
    const Run oursInline = oursLoad(bigInline, rows);
    const Run oursInlineSmall = oursLoad(smallInline, small);
    const double o = bench::median(ours), l = bench::median(ref), ps = bench::median(psql),
                 pe = bench::median(psqlEmpty);

    std::printf("\neach round (seconds), then median, minimum and maximum:\n");
    bench::printRounds("ours: .xlsx -> work table (COPY)", ours, 1, "s", 3);
    bench::printRounds("libpq COPY FROM STDIN: .csv -> same table", ref, 1, "s", 3);
    bench::printRounds("psql \\copy, as run", psql, 1, "s", 3);
    bench::printRounds("psql \\copy of an empty file (start-up)", psqlEmpty, 1, "s", 3);
    std::printf("\n%-40s %10s %7s %12s %14s\n", "", "seconds", "spread", "rows/s", "peak memory");
    std::printf("(%d rounds, alternated, medians)\n", rounds);
    std::printf("%-40s %10.3f %6.0f%% %12.0f %11.1f MB\n", "ours: .xlsx -> work table (COPY)", o,
                bench::spreadPercent(ours), oursRows / o, oursPeak / 1024.0);
    std::printf("%-40s %10.3f %6.0f%% %12.0f %14s\n", "libpq COPY FROM STDIN: .csv -> same table", l,
                bench::spreadPercent(ref), rows / l, "-");
    std::printf("%-40s %10.3f %6.0f%% %12.0f %14s\n", "psql \\copy, as run", ps, bench::spreadPercent(psql),
                rows / ps, "-");
    std::printf("%-40s %10.3f %6.0f%% %12s %14s\n", "psql \\copy of an empty file (start-up)", pe,
                bench::spreadPercent(psqlEmpty), "-", "-");
    std::printf("%-40s %10.3f %7s %12.0f %14s\n", "psql \\copy less its start-up", ps - pe, "", rows / (ps - pe), "-");
    std::printf("%-40s %10.3f %7s %12.0f %11.1f MB\n", QString("ours, %1 rows").arg(small).toUtf8().constData(),
                oursSmall.secs, "", oursSmall.rows / oursSmall.secs, oursSmall.peakKb / 1024.0);
    std::printf("%-40s %10.3f %7s %12.0f %14s\n", QString("libpq COPY, %1 rows").arg(small).toUtf8().constData(),
                refSmall, "", small / refSmall, "-");
    std::printf("%-40s %10.3f %7s %12.0f %11.1f MB\n", "ours, inline strings", oursInline.secs, "",
                oursInline.rows / oursInline.secs, oursInline.peakKb / 1024.0);
    std::printf("%-40s %10.3f %7s %12.0f %11.1f MB\n",
                QString("ours, inline strings, %1 rows").arg(small).toUtf8().constData(), oursInlineSmall.secs, "",
                oursInlineSmall.rows / oursInlineSmall.secs, oursInlineSmall.peakKb / 1024.0);
    std::printf("\nrate ratio ours / libpq COPY: %.2f  goal >= 0.50: %s\n", l / o, bench::verdict(l / o >= 0.5));
    std::printf("rate ratio ours / (psql \\copy less start-up): %.2f\n", (ps - pe) / o);
    std::printf("peak memory %d rows vs %d rows: %.1f MB vs %.1f MB (shared strings: the file's string table is "
                "held), %.1f MB vs %.1f MB (inline strings)\n",
                rows, small, oursPeak / 1024.0, oursSmall.peakKb / 1024.0, oursInline.peakKb / 1024.0,
                oursInlineSmall.peakKb / 1024.0);

    // leave the database as it was
    auto c = base();
    try {
        c->exec("drop table if exists bench_copy_articole");
        if (c->scalar("select pg_try_advisory_lock(hashtext('temp_import_articole_excel'))").toBool())
            c->exec("drop table if exists temp_import_articole_excel");
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    }
    return 0;
}
