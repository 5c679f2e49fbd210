// Big lists: the partner and internal-order searches over 1M rows, the
// multi-select partner picker over 100k partners and a master-data window
// (localities) over 100k rows, each beside the same work done through bare
// libpq in the same run, the cases alternating round by round.
//
// The rows live in two databases made here as copies of the company
// database when missing: kwr_bench_search (1M partners, 1M internal orders)
// and kwr_bench_lists (100k partners, 100k localities).
//
// usage: kwr-bench-lists [rounds] [search|picker|master]   (default 5, all three;
//        database: KWR_PG_PORT, default 54321; KWR_BENCH_DATABASE, default kwr1, the copies' source)
#include "BenchKit.h"
#include "BenchPg.h"

#include "core/CoreSettings.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "data/Connection.h"
#include "data/SqlText.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/filters/MultiSelect.h"
#include "masterdata/orders/OrderSearch.h"
#include "masterdata/partner/PartnerList.h"
#include "platform/grid/KwrGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

const std::string kSource = bench::benchDatabase();

PGconn* pgConnect(const std::string& db) { return bench::pgConnect(db, "kwr-bench-lists"); }

PGresult* pgRun(PGconn* c, const std::string& sql, const std::vector<std::string>& params = {})
{
    std::vector<const char*> v;
    for (const std::string& p : params)
        v.push_back(p.c_str());
    PGresult* r = PQexecParams(c, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    return r;
}

void pgDo(PGconn* c, const std::string& sql, const std::vector<std::string>& params = {})
{
    PQclear(pgRun(c, sql, params));
}

volatile size_t gBytesRead = 0;  // keeps the reads below from being left out

// Reads every value of a result, as a client showing it would; the row count.
long readAll(PGresult* r)
{
    size_t bytes = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            bytes += std::strlen(PQgetvalue(r, i, j));
    PQclear(r);
    gBytesRead = gBytesRead + bytes;
    return rows;
}

// A copy of the company database with the rows of fill, made once.
void ensureDatabase(const std::string& name, const std::string& fill)
{
    PGconn* c = pgConnect("postgres");
    PGresult* r = pgRun(c, "select 1 from pg_database where datname = $1", {name});
    const bool exists = PQntuples(r) > 0;
    PQclear(r);
    if (!exists) {
        std::printf("creating %s (a copy of %s with the benchmark's rows)...\n", name.c_str(), kSource.c_str());
        std::fflush(stdout);
        const auto quoted = [](const std::string& n) {
            return quoteIdentifier(QString::fromStdString(n)).toStdString();
        };
        pgDo(c, "create database " + quoted(name) + " template " + quoted(kSource));
        PGconn* d = pgConnect(name);
        PGresult* f = PQexec(d, fill.c_str());  // several statements
        if (PQresultStatus(f) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "filling %s: %s", name.c_str(), PQresultErrorMessage(f));
            std::exit(1);
        }
        PQclear(f);
        pgDo(d, "set client_min_messages = error");  // the shared catalogues are not ours to vacuum
        pgDo(d, "vacuum analyze");
        PQfinish(d);
    }
    PQfinish(c);
}

Connection* connectTo(const std::string& db)
{
    auto* c = new Connection(Connection::Kind::Postgres, "bench");
    c->setHost("127.0.0.1");
    c->setPort(std::atoi(bench::pgPort().c_str()));
    c->setDatabase(QString::fromStdString(db));
    c->setUser("kwr");
    c->setPassword(QString::fromStdString(bench::pgPassword()));
    c->setSslMode("disable");
    c->connect();
    return c;
}

double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

// ---- searches -----------------------------------------------------------------

const char* kSearchFill = R"(
insert into partener (partener, cod_cci)
select 'Firma ' || g || ' ' || substr(md5(g::text), 1, 8) || ' SRL', 'RO' || (10000000 + g)
from generate_series(1, 1000000) g;
insert into com_int (com_int, den_comanda)
select 'CI' || lpad(g::text, 7, '0'), 'Rezervare ' || substr(md5(g::text), 1, 10) || ' ' || g
from generate_series(1, 1000000) g;
)";

struct Search {
    std::string name;
    bool goal;  // three or more characters, at most 100 rows
    std::function<Dataset*()> ours;  // sets the statement, opens it, gives the dataset
};

void benchSearches(int rounds)
{
    ensureDatabase("kwr_bench_search", kSearchFill);
    std::unique_ptr<Connection> conn(connectTo("kwr_bench_search"));
    PGconn* bare = pgConnect("kwr_bench_search");
    PartnerList partners(conn.get());
    Dataset orders(conn.get());
    const QString md5 = conn->scalar("select md5('777777')").toString();
    auto partner = [&](const QString& field, int position, const QString& text) {
        return [&partners, field, position, text] {
            partners.search(field, position, false, text);
            return partners.dsPartener;
        };
    };
    auto order = [&](const QString& column, int position, const QString& text) {
        return [&orders, column, position, text] {
            setOrderSearch(orders, {"com_int", "den_comanda"},
                           {.column = column, .where = OrderSearch::Where(position), .text = text});
            orders.open();
            return &orders;
        };
    };
    const std::vector<Search> searches{
        {"partener, start 'firma 77777'", true, partner("partener", 0, "firma 77777")},
        {"partener, middle '" + md5.mid(1, 6).toStdString() + "'", true, partner("partener", 1, md5.mid(1, 6))},
        {"partener, end '" + md5.mid(3, 5).toStdString() + " srl'", true, partner("partener", 2, md5.mid(3, 5) + " srl")},
        {"cod_cci, start 'ro1077777'", true, partner("cod_cci", 0, "ro1077777")},
        {"cod_cci, middle '077777'", true, partner("cod_cci", 1, "077777")},
        {"cod_cci, end '777777'", true, partner("cod_cci", 2, "777777")},
        {"partener, middle '7f' (two characters)", false, partner("partener", 1, "7f")},
        {"partener, start 'firma 1' (111k rows)", false, partner("partener", 0, "firma 1")},
        {"com_int, start 'ci07777'", true, order("com_int", 0, "ci07777")},
        {"com_int, middle '077777'", true, order("com_int", 1, "077777")},
        {"com_int, end '77777'", true, order("com_int", 2, "77777")},
        {"den_comanda, start 'rezervare " + md5.left(6).toStdString() + "'", true,
         order("den_comanda", 0, "rezervare " + md5.left(6))},
        {"den_comanda, middle '" + md5.mid(2, 6).toStdString() + "'", true, order("den_comanda", 1, md5.mid(2, 6))},
        {"den_comanda, end ' 777777'", true, order("den_comanda", 2, " 777777")},
        {"den_comanda, middle 'ab' (two characters)", false, order("den_comanda", 1, "ab")},
    };
    std::printf("\nsearches over 1M partners and 1M internal orders, the whole result read (ms per round)\n");
    bool met = true;
    for (const Search& s : searches) {
        // the same statement and arguments through bare libpq
        Dataset* ds = s.ours();
        const ParsedSql parsed = parseNamedParameters(ds->sql(), Placeholder::Dollar);
        std::vector<std::string> args;
        for (const QString& n : parsed.names) {
            const QVariant v = ds->param(n);
            args.push_back((v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString())
                               .toStdString());
        }
        const int rows = ds->recordCount();
        std::vector<double> ours, floor;
        long bareRows = 0;
        bench::alternate(rounds, {[&] { ours.push_back(seconds([&] { s.ours(); })); },
                                  [&] {
                                      floor.push_back(seconds([&] {
                                          bareRows = readAll(pgRun(bare, parsed.text.toStdString(), args));
                                      }));
                                  }});
        if (bareRows != rows) {
            std::fprintf(stderr, "%s: ours read %d rows, bare libpq %ld\n", s.name.c_str(), rows, bareRows);
            std::exit(1);
        }
        std::printf(" %s, %d rows\n", s.name.c_str(), rows);
        bench::printRounds("ours (the list's dataset)", ours);
        bench::printRounds("bare libpq, same statement", floor);
        if (s.goal) {
            const bool ok = bench::median(ours) < 0.020 && rows <= 100;
            met = met && ok;
            std::printf("  %-44s %s\n", "goal: under 20 ms", bench::verdict(ok));
        }
    }
    std::printf(" searches of three or more characters under 20 ms: %s\n", bench::verdict(met));
    PQfinish(bare);
}

// ---- the partner picker and the localities window ---------------------------------

const char* kListsFill = R"(
insert into partener (partener, cod_cci)
select 'Partener ' || lpad(g::text, 6, '0'), 'RO' || (20000000 + g) from generate_series(1, 100000) g;
insert into localit (localit, judet)
select upper(substr(md5(g::text), 1, 1)) || substr(md5(g::text), 2, 11) || ' ' || g, 'Judet ' || g % 42
from generate_series(1, 100000) g;
)";

void benchPicker(int rounds)
{
    ensureDatabase("kwr_bench_lists", kListsFill);
    std::unique_ptr<Connection> conn(connectTo("kwr_bench_lists"));
    PGconn* bare = pgConnect("kwr_bench_lists");
    const std::string source = pickerSetup(PickerKind::Partner).source.toStdString();
    const int rows = conn->scalar("select count(*) from (" + QString::fromStdString(source) + ") s").toInt();
    MultiSelectList list(PickerKind::Partner, conn.get());
    std::vector<double> prepare, tick, all, bareTick, bareAll;
    const int ticks = 20;
    auto key = [] { return "Partener " + QString::number(1 + QRandomGenerator::global()->bounded(100000)).rightJustified(6, '0'); };
    auto ours = [&] {
        prepare.push_back(seconds([&] { list.prepare(); }));
        for (int i = 0; i < ticks; ++i) {
            const QString k = key();
            tick.push_back(seconds([&] {
                if (!list.setTicked(k))
                    std::exit(1);
            }));
        }
        all.push_back(seconds([&] {
            list.selectMultiple(QString());
            list.accept();
        }));
        if (list.keys().size() != rows) {
            std::fprintf(stderr, "\"Accepta\" gave %lld keys of %d\n", qlonglong(list.keys().size()), rows);
            std::exit(1);
        }
        list.drop();
    };
    auto floor = [&] {
        pgDo(bare, "drop table if exists bench_picker");
        pgDo(bare, "create temp table bench_picker with (fillfactor = 50) as " + source);  // as the list makes it
        pgDo(bare, "alter table bench_picker add primary key (partener)");
        for (int i = 0; i < ticks; ++i) {
            const std::string k = key().toStdString();
            bareTick.push_back(seconds([&] {
                pgDo(bare, "update bench_picker set da_nu_listare = true where partener = $1", {k});
            }));
        }
        bareAll.push_back(seconds([&] {
            pgDo(bare, "update bench_picker set da_nu_listare = true where partener ilike $1", {"%"});
            readAll(pgRun(bare, "select * from bench_picker where da_nu_listare"));
            readAll(pgRun(bare, "select partener from bench_picker where da_nu_listare order by partener"));
            readAll(pgRun(bare, "select string_agg(quote_literal(partener), ',') from (select partener from "
                                "bench_picker where da_nu_listare order by partener) s"));
        }));
    };
    bench::alternate(rounds, {ours, floor});
    std::printf("\nmulti-select partner list over %d partners (ms; ticks: %d per round)\n", rows, ticks);
    bench::printRounds("ours: fill the list (prepare)", prepare);
    std::printf("  %-44s median %.2f ms (min %.2f, max %.2f)\n", "ours: one tick", bench::median(tick) * 1000,
                *std::min_element(tick.begin(), tick.end()) * 1000, *std::max_element(tick.begin(), tick.end()) * 1000);
    std::printf("  %-44s median %.2f ms (min %.2f, max %.2f)\n", "bare UPDATE ... WHERE partener = $1",
                bench::median(bareTick) * 1000, *std::min_element(bareTick.begin(), bareTick.end()) * 1000,
                *std::max_element(bareTick.begin(), bareTick.end()) * 1000);
    bench::printRounds("ours: \"Selectie multipla\" (empty) + \"Accepta\"", all);
    bench::printRounds("bare: update all, read ticked, keys, aggregate", bareAll);
    std::printf("  %-44s %s\n", "goal: a tick under 10 ms", bench::verdict(bench::median(tick) < 0.010));
    std::printf("  %-44s %s\n", "goal: \"Selectie multipla\" + \"Accepta\" under 1 s",
                bench::verdict(bench::median(all) < 1.0));
    PQfinish(bare);
}

// Waits until the widget has been painted once more.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : w_(w) { w->installEventFilter(this); }
    void wait()
    {
        painted_ = false;
        while (!painted_)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == w_ && e->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    QWidget* w_;
    bool painted_ = false;
};

void benchMaster(int rounds)
{
    ensureDatabase("kwr_bench_lists", kListsFill);
    runStartup({"127.0.0.1", "kwr_bench_lists", "KWR", "kqz", QString::fromStdString(bench::pgPort())});
    registerWindows();
    PGconn* bare = pgConnect("kwr_bench_lists");
    std::vector<double> paint, floor;
    // each keystroke's text and its time until the grid is painted again
    const QStringList typed{"a", "ab", "a", ""};
    std::vector<std::vector<double>> keys(typed.size());
    long rows = 0;
    auto ours = [&] {
        QElapsedTimer t;
        t.start();
        auto* w = static_cast<MasterWindow*>(WindowRegistry::instance().window("TfrmLocalitate"));
        PaintWatch watch(w->cxGrid1->view()->viewport());
        w->show();
        watch.wait();
        paint.push_back(double(t.nsecsElapsed()) / 1e9);
        for (int i = 0; i < typed.size(); ++i) {
            t.restart();
            if (typed[i].size() > w->cxTextEdit1->text().size())
                w->cxTextEdit1->insert(typed[i].right(1));
            else
                w->cxTextEdit1->backspace();
            watch.wait();
            keys[i].push_back(double(t.nsecsElapsed()) / 1e9);
        }
        w->close();
        WindowRegistry::instance().clearInstances();
        QApplication::processEvents();
    };
    auto libpq = [&] {
        floor.push_back(seconds([&] { rows = readAll(pgRun(bare, "select * from localit order by localit")); }));
    };
    bench::alternate(rounds, {ours, libpq});
    std::printf("\nlocalities window (TfrmLocalitate) over %ld rows (ms per round)\n", rows);
    bench::printRounds("ours: open until the grid's first paint", paint);
    bench::printRounds("bare libpq: the same rows fetched and read", floor);
    bool keysMet = true;
    for (int i = 0; i < typed.size(); ++i) {
        const std::string name = "ours: keystroke, filter '" + typed[i].toStdString() + "' painted";
        bench::printRounds(name.c_str(), keys[i]);
        keysMet = keysMet && bench::median(keys[i]) < 0.100;
    }
    std::printf("  %-44s %s\n", "goal: first paint under 500 ms", bench::verdict(bench::median(paint) < 0.5));
    std::printf("  %-44s %s\n", "goal: each keystroke under 100 ms", bench::verdict(keysMet));
    PQfinish(bare);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runtime;
    bench::useConsoleDefaults(runtime.path());
    QApplication app(argc, argv);
    declareCoreSettings();
    masterdata::declareSettings();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string which = argc > 2 ? argv[2] : "";
    try {
        if (which.empty() || which == "search")
            benchSearches(rounds);
        if (which.empty() || which == "picker")
            benchPicker(rounds);
        if (which.empty() || which == "master")
            benchMaster(rounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
