// Grid export of a big table: our csv and xlsx writers (the statement
// streamed through SqlExportSource, the code the export dialog runs) beside
// psql's \copy to csv and a bare libxlsxwriter loop over the same rows read
// through libpq. Every case runs as a child process so its peak memory
// (ru_maxrss) is its own; ours also run on a tenth of the rows to show that
// memory does not grow with the row count.
//
// The cases alternate and each runs `runs` times; the median time is shown
// (peak memory: the largest of the runs, the small cases' included, so the
// two sizes are compared on the same footing).
//
// usage: kwr-bench-export [rows] [runs]   (default 1000000 and 3; database: KWR_PG_PORT,
//        default 54321, KWR_BENCH_DATABASE, default kwr1; the table
//        bench_export is created there when missing)
#include "data/Connection.h"
#include "data/export/Exporters.h"
#include "data/export/SqlExportSource.h"
#include "BenchKit.h"
#include "BenchPg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

const char* kSelect = "select id, den, suma, cant, data_doc, moment, activ, obs, pret, tara from bench_export";

std::string port() { return bench::pgPort(); }
std::string database() { return bench::benchDatabase(); }
std::string password() { return bench::pgPassword(); }

std::string selectFor(long rows)
{
    return std::string(kSelect) + " where id <= " + std::to_string(rows);
}

PGconn* pgConnect() { return bench::pgConnect(database(), "kwr-bench-export"); }

void pgRun(PGconn* c, const std::string& sql, ExecStatusType want = PGRES_COMMAND_OK)
{
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != want) {
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

void ensureTable(long rows)
{
    PGconn* c = pgConnect();
    PGresult* r = PQexec(c, "select count(*) from bench_export");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && std::atol(PQgetvalue(r, 0, 0)) >= rows;
    PQclear(r);
    if (!ok) {
        std::printf("creating bench_export (%ld rows)...\n", rows);
        std::fflush(stdout);
        pgRun(c, "drop table if exists bench_export");
        pgRun(c, "create table bench_export as select g as id, "
                 "'Articol ' || g || ' – descriere ' || md5(g::text) as den, "
                 "(g * 1.37)::numeric(14,2) as suma, (g % 1000)::int as cant, "
                 "date '2020-01-01' + g % 2000 as data_doc, "
                 "timestamp '2020-01-01 00:00:00' + g * interval '17 seconds' as moment, "
                 "g % 2 = 0 as activ, case when g % 5 = 0 then null else 'obs \"' || g || '\"' end as obs, "
                 "case when g % 3 = 0 then null else (g * 0.5)::numeric(12,3) end as pret, "
                 "('{RO,MD,HU}'::text[])[g % 3 + 1] as tara "
                 "from generate_series(1, " + std::to_string(rows) + ") g");
        pgRun(c, "vacuum analyze bench_export");
    }
    PQfinish(c);
}

// --- the cases, each run in a child process ---

int oursCase(bool xlsx, long rows, const char* out, bool cursor = false)
{
    kwr::Connection conn(kwr::Connection::Kind::Postgres, "bench");
    conn.setHost("127.0.0.1");
    conn.setPort(std::atoi(port().c_str()));
    conn.setDatabase(QString::fromStdString(database()));
    conn.setUser("kwr");
    conn.setPassword(QString::fromStdString(password()));
    conn.setSslMode("disable");
    const QList<kwr::ExportColumn> cols = {
        {"id", "Id", kwr::CellKind::Integer, 0},        {"den", "Denumire", kwr::CellKind::Text, 0},
        {"suma", "Suma", kwr::CellKind::Number, 0},     {"cant", "Cant", kwr::CellKind::Integer, 0},
        {"data_doc", "Data", kwr::CellKind::Date, 0},   {"moment", "Moment", kwr::CellKind::DateTime, 0},
        {"activ", "Activ", kwr::CellKind::Boolean, 0},  {"obs", "Obs", kwr::CellKind::Text, 0},
        {"pret", "Pret", kwr::CellKind::Number, 0},     {"tara", "Tara", kwr::CellKind::Text, 0}};
    kwr::SqlExportSource src(conn, QString::fromLatin1(kSelect) + " where id <= :n", {{"n", qlonglong(rows)}}, cols);
    if (cursor)
        src.setStreaming(kwr::SqlExportSource::Streaming::Cursor);
    std::atomic<bool> cancel{false};
    qint64 seen = 0;
    kwr::ExportOptions o;
    o.cancel = &cancel;
    o.progress = [&](qint64 n) { seen = n; };  // what the dialog's progress gets
    const kwr::ExportResult r =
        kwr::exportTo(xlsx ? kwr::ExportFormat::Xlsx : kwr::ExportFormat::Csv, src, QString::fromLocal8Bit(out), o);
    return r.rows == rows && seen == rows ? 0 : 1;
}

int bareXlsx(long rows, const char* out)
{
    PGconn* c = pgConnect();
    const auto start = std::chrono::steady_clock::now();
    lxw_workbook_options opt{};
    opt.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(out, &opt);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "dd.mm.yyyy hh:mm:ss");
    const char* heads[] = {"Id", "Denumire", "Suma", "Cant", "Data", "Moment", "Activ", "Obs", "Pret", "Tara"};
    for (int i = 0; i < 10; ++i)
        worksheet_write_string(ws, 0, lxw_col_t(i), heads[i], bold);
    lxw_row_t row = 0;
    // the rows streamed one at a time (libpq's single-row mode)
    if (!PQsendQuery(c, selectFor(rows).c_str()) || !PQsetSingleRowMode(c)) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        return 1;
    }
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
            return 1;
        }
        const int n = PQntuples(r);
        for (int t = 0; t < n; ++t) {
            ++row;
            for (int f = 0; f < 10; ++f) {
                if (PQgetisnull(r, t, f))
                    continue;
                const char* v = PQgetvalue(r, t, f);
                switch (PQftype(r, f)) {
                case 23: case 20: case 1700:
                    worksheet_write_number(ws, row, lxw_col_t(f), std::strtod(v, nullptr), nullptr);
                    break;
                case 16:
                    worksheet_write_boolean(ws, row, lxw_col_t(f), v[0] == 't', nullptr);
                    break;
                case 1082: {
                    lxw_datetime d{};
                    std::sscanf(v, "%d-%d-%d", &d.year, &d.month, &d.day);
                    worksheet_write_datetime(ws, row, lxw_col_t(f), &d, date);
                    break;
                }
                case 1114: {
                    lxw_datetime d{};
                    std::sscanf(v, "%d-%d-%d %d:%d:%lf", &d.year, &d.month, &d.day, &d.hour, &d.min, &d.sec);
                    worksheet_write_datetime(ws, row, lxw_col_t(f), &d, stamp);
                    break;
                }
                default:
                    worksheet_write_string(ws, row, lxw_col_t(f), v, nullptr);
                }
            }
        }
        PQclear(r);
    }
    PQfinish(c);
    // where the time goes (KWR_BENCH_STAGES=1): the rows into the sheet, then packing the file
    const double rowsDone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ok = workbook_close(wb) == LXW_NO_ERROR && long(row) == rows;
    if (std::getenv("KWR_BENCH_STAGES"))
        std::fprintf(stderr, "    bare xlsx: rows written %.2f s, workbook_close %.2f s\n", rowsDone,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - rowsDone);
    return ok ? 0 : 1;
}

// --- the parent ---

struct Measure {
    double seconds = 0;
    double peakMb = 0;
    double fileMb = 0;
};

Measure runChild(const std::vector<std::string>& args, const std::string& out)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Measure m;
    m.seconds = double(t.nsecsElapsed()) / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "case failed: %s ... (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    m.peakMb = double(ru.ru_maxrss) / 1024.0;
    m.fileMb = double(QFileInfo(QString::fromStdString(out)).size()) / 1e6;
    return m;
}

// Each case run `runs` times, the order reversed every other round; each
// round's time is printed, then the case's median run (its peak memory the
// largest of the runs).
std::vector<Measure> runAll(const std::vector<std::pair<std::vector<std::string>, std::string>>& cases,
                            const std::vector<const char*>& names, int runs)
{
    std::vector<std::vector<Measure>> all(cases.size());
    std::vector<std::function<void()>> fns;
    for (size_t i = 0; i < cases.size(); ++i)
        fns.push_back([&, i] {
            all[i].push_back(runChild(cases[i].first, cases[i].second));
            QFile::remove(QString::fromStdString(cases[i].second));
        });
    bench::alternate(runs, fns);
    std::vector<Measure> out;
    for (size_t i = 0; i < all.size(); ++i) {
        std::vector<Measure>& v = all[i];
        std::vector<double> secs;
        for (const Measure& m : v)
            secs.push_back(m.seconds);
        bench::printRounds(names[i], secs, 1, "s");
        std::sort(v.begin(), v.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
        Measure m = v[v.size() / 2];
        m.seconds = bench::median(secs);
        for (const Measure& x : v)
            m.peakMb = std::max(m.peakMb, x.peakMb);
        out.push_back(m);
    }
    return out;
}

void line(const char* name, long rows, const Measure& m)
{
    std::printf("  %-34s %9ld %8.2f s %10.0f rows/s %8.1f MB %9.1f MB\n", name, rows, m.seconds,
                double(rows) / m.seconds, m.peakMb, m.fileMb);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "child") {
        QCoreApplication app(argc, argv);
        const std::string which = argv[2];
        const long rows = std::atol(argv[3]);
        try {
            if (which == "ours-csv")
                return oursCase(false, rows, argv[4]);
            if (which == "ours-csv-cursor")
                return oursCase(false, rows, argv[4], true);
            if (which == "ours-xlsx")
                return oursCase(true, rows, argv[4]);
            if (which == "bare-xlsx")
                return bareXlsx(rows, argv[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 2;
    }

    const long rows = argc > 1 ? std::max(1000L, std::atol(argv[1])) : 1000000L;
    const long small = rows / 10;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    ensureTable(rows);
    QTemporaryDir dir(QDir::tempPath() + "/kwr-bench-export-XXXXXX");
    const std::string exe = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    auto out = [&](const char* name) { return (dir.path() + "/" + name).toStdString(); };
    setenv("PGPASSWORD", password().c_str(), 1);
    auto psql = [&](long n, const std::string& file) {
        return std::vector<std::string>{"psql", "-X", "-q", "-h", "127.0.0.1", "-p", port(), "-U", "kwr", "-d",
                                        database(), "-c",
                                        "\\copy (" + selectFor(n) + ") to '" + file + "' csv header"};
    };
    auto child = [&](const char* which, long n, const std::string& file) {
        return std::vector<std::string>{exe, "child", which, std::to_string(n), file};
    };

    // warm-up: the table in the server's cache
    runChild(psql(rows, out("warm.csv")), out("warm.csv"));
    QFile::remove(QString::fromStdString(out("warm.csv")));

    std::printf("grid export of %ld rows x 10 columns (text, numeric, integer, date, timestamp, boolean, NULLs), "
                "each run's time in seconds, then median of %d runs\n", rows, runs);
    const auto csv = runAll({{psql(rows, out("psql.csv")), out("psql.csv")},
                             {child("ours-csv", rows, out("ours.csv")), out("ours.csv")},
                             {child("ours-csv-cursor", rows, out("cur.csv")), out("cur.csv")}},
                            {"psql \\copy ... csv", "ours csv (SqlExportSource)", "ours csv, DECLARE/FETCH cursor"}, runs);
    const Measure psqlCsv = csv[0], oursCsv = csv[1];
    const auto xlsx = runAll({{child("bare-xlsx", rows, out("bare.xlsx")), out("bare.xlsx")},
                              {child("ours-xlsx", rows, out("ours.xlsx")), out("ours.xlsx")}},
                             {"bare libxlsxwriter loop xlsx", "ours xlsx (SqlExportSource)"}, runs);
    const Measure bare = xlsx[0], oursXlsx = xlsx[1];
    const auto small10 = runAll({{child("ours-csv", small, out("s.csv")), out("s.csv")},
                                 {child("ours-xlsx", small, out("s.xlsx")), out("s.xlsx")}},
                                {"ours csv, a tenth of the rows", "ours xlsx, a tenth of the rows"}, runs);
    const Measure smallCsv = small10[0], smallXlsx = small10[1];
    std::printf("\n  %-34s %9s %10s %17s %11s %12s\n", "case (median run)", "rows", "time", "rate", "peak RSS", "file");
    line("psql \\copy ... csv", rows, psqlCsv);
    line("ours csv (SqlExportSource)", rows, oursCsv);
    line("ours csv, DECLARE/FETCH cursor", rows, csv[2]);
    line("bare libxlsxwriter loop xlsx", rows, bare);
    line("ours xlsx (SqlExportSource)", rows, oursXlsx);
    line("ours csv, a tenth of the rows", small, smallCsv);
    line("ours xlsx, a tenth of the rows", small, smallXlsx);

    const double csvRate = psqlCsv.seconds / oursCsv.seconds;
    const double xlsxRatio = oursXlsx.seconds / bare.seconds;
    const double peak = std::max(oursCsv.peakMb, oursXlsx.peakMb);
    const bool flat = std::max(oursCsv.peakMb, oursXlsx.peakMb) <=
                      std::max(smallCsv.peakMb, smallXlsx.peakMb) * 1.10 + 1.0;
    std::printf("\n  csv rate, ours / psql                %6.2f   (goal: at least 1.20)  %s\n", csvRate,
                csvRate >= 1.2 ? "met" : "NOT met");
    std::printf("  xlsx time, ours / bare writer        %6.2f   (goal: at most 0.80)   %s\n", xlsxRatio,
                xlsxRatio <= 0.8 ? "met" : "NOT met");
    std::printf("  peak memory of ours                  %6.1f MB (goal: under 64 MB, flat) %s, %s\n", peak,
                peak < 64 ? "met" : "NOT met", flat ? "flat" : "NOT flat");
    std::printf("  peak memory, all rows / a tenth      csv %.1f / %.1f MB, xlsx %.1f / %.1f MB\n", oursCsv.peakMb,
                smallCsv.peakMb, oursXlsx.peakMb, smallXlsx.peakMb);
    return 0;
}
