#include "admin/monitor/RefreshInterval.h"
#include "admin/monitor/TfrmUserActivity.h"
#include "admin/monitor/TfrmUserStat.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "support/ConsoleSuite.h"
#include "support/TestDb.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

TEST(RefreshInterval, Rule)
{
    struct Case {
        QString text;
        std::optional<int> seconds;
        QString box;
    } cases[] = {
        {"0", 3, "3"},      {"1", 3, "3"},  {"2", 3, "3"},       {"3", 3, "3"},
        {"-7", 3, "3"},     {"4", 4, "4"},  {"10", 10, "10"},    {" 25 ", 25, " 25 "},
        {"3600", 3600, "3600"}, {"99999999999", 3600, "3600"},
        {"abc", {}, ""},    {"", {}, ""},   {"1.5", {}, ""},
    };
    for (const Case& c : cases) {
        const auto r = refreshInterval(c.text);
        ASSERT_EQ(r.has_value(), c.seconds.has_value()) << qPrintable(c.text);
        if (r) {
            EXPECT_EQ(r->seconds, *c.seconds) << qPrintable(c.text);
            EXPECT_EQ(r->boxText, c.box) << qPrintable(c.text);
        }
    }
}

class MonitorTest : public test::ConsoleSuite<MonitorTest> {
public:
    static constexpr const char* kTag = "monitor";
};

// As the ordinary role kwr the list holds another session of the test, with
// its address and statement; the timer follows the seconds box.
TEST_F(MonitorTest, LiveConnectionsAsKwr)
{
    ASSERT_FALSE(dmKWR->pgConn->scalar("select rolsuper from pg_roles where rolname = current_user").toBool());
    const int otherPid = check->scalar("select pg_backend_pid()").toInt();
    check->exec("select 'marker-of-the-second-session'");

    TfrmUserActivity w;
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 30000);
    w.show();
    EXPECT_EQ(w.Timer1->interval(), 10000);   // the box's "10" after the first showing
    Dataset& ds = *w.dsUserActiv;
    ASSERT_TRUE(ds.isOpen()) << qPrintable(w.lblError->text());
    ASSERT_TRUE(ds.locate("procpid", otherPid));
    EXPECT_EQ(ds.text("client_addr"), "127.0.0.1");
    EXPECT_EQ(ds.text("datname"), db_->name());
    EXPECT_EQ(ds.text("usename"), "kwr");
    EXPECT_TRUE(ds.text("current_query").contains("marker-of-the-second-session"));
    EXPECT_TRUE(ds.value("client_port").toInt() > 0);
    EXPECT_FALSE(ds.text("idletime").isEmpty());

    struct Case {
        QString box;
        int interval;
        QString boxAfter;
    } cases[] = {{"0", 3000, "3"}, {"4", 4000, "4"}, {"x", 4000, "x"}, {"10", 10000, "10"}};
    for (const Case& c : cases) {
        w.edRefresh->setText(c.box);
        w.RefreshActivity();
        EXPECT_EQ(w.Timer1->interval(), c.interval) << qPrintable(c.box);
        EXPECT_EQ(w.edRefresh->text(), c.boxAfter);
    }
    EXPECT_TRUE(sink.texts.isEmpty());

    // the timer keeps refreshing while the window is hidden
    w.hide();
    w.edRefresh->setText("3");
    w.RefreshActivity();
    check.reset();
    auto third = test::connect(db_->name());
    const int thirdPid = third->scalar("select pg_backend_pid()").toInt();
    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    // a session that has just closed may still be listed at the first tick;
    // the ticks come every 3 s, 60 s only guards against a hang
    EXPECT_TRUE(QTest::qWaitFor([&] { return ds.locate("procpid", thirdPid) && !ds.locate("procpid", otherPid); },
                                60000))
        << ticks.count() << " ticks";
    EXPECT_GT(ticks.count(), 0);
}

// The name lookup runs in the background: the window shows the wait text at
// once and the result when it comes.
TEST_F(MonitorTest, ReverseLookupDoesNotBlock)
{
    TfrmUserActivity w;
    w.show();
    QString got;
    w.ResolveHostName("", [&](const QString& r) { got = r; });
    EXPECT_EQ(got, TfrmUserActivity::notFoundText());

    ASSERT_TRUE(w.dsUserActiv->locate("client_addr", "127.0.0.1"));
    QSignalSpy done(&w, &TfrmUserActivity::lookupFinished);
    w.resolveRow(w.dsUserActiv->recNo());
    if (done.isEmpty()) {
        EXPECT_EQ(w.lblStatie->text(), "Va rugam asteptati! Se rezolva numele clientului!");
    }
    ASSERT_TRUE(done.count() > 0 || done.wait(15000));
    EXPECT_TRUE(w.lblStatie->text().startsWith("IP:127.0.0.1 Name:")) << qPrintable(w.lblStatie->text());
    EXPECT_NE(w.lblStatie->text(), "IP:127.0.0.1 Name:");
}

// A query error is shown, not dropped.
TEST_F(MonitorTest, ListErrorIsShown)
{
    TfrmUserActivity w;
    w.dsUserActiv->setSql("select * from pg_stat_activity_missing");
    w.show();
    EXPECT_FALSE(w.lblError->isHidden());
    EXPECT_TRUE(w.lblError->text().contains("pg_stat_activity_missing"));
    EXPECT_EQ(sink.texts.size(), 1);
    w.RefreshActivity();   // the same error again: no second box
    EXPECT_EQ(sink.texts.size(), 1);
}

// Per user and day: n saves make one "Salvare Date" row with nr = nr_poz = n;
// the end day's actions count; the shared period row is not written.
TEST_F(MonitorTest, StatisticsCounts)
{
    check->exec(R"(insert into slv (data_slv, unde, operator, tip_slv) values
        ('2033-04-10 08:00', 'a', 'STAT1', 'str_date'),
        ('2033-04-10 12:30', 'b', 'STAT1', 'str_date'),
        ('2033-04-10 23:59', 'c', 'STAT1', 'str_date'),
        ('2033-04-11 00:00', 'd', 'STAT1', 'str_date'))");
    check->exec(R"(insert into actiuni_baza_date (data_actiune, actiune, emitent) values
        ('2033-04-09 10:00', 'O actiune cu un nume foarte lung', 'STAT1'))");
    check->exec(R"(insert into lans_prod (produs, emitent, data_lansare) values ('P', 'STAT1', '2033-04-09 07:00'))");
    check->exec(R"(insert into doc (data_doc, tip_doc, nr_doc, emitent, ultima_modif_data) values
        ('2033-04-09', 'FCL', 'S-1', 'STAT1', '2033-04-10 09:00'),
        ('2033-04-09', 'OP',  'S-2', 'STAT1', '2033-04-09 11:00'))");
    check->exec(R"(insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, ultima_modif_data) values
        ('2033-04-09', 'FCL', 'S-1', 1, 'a', '2033-04-10 09:00'),
        ('2033-04-09', 'FCL', 'S-1', 2, 'b', '2033-04-10 09:00'))");
    check->exec(R"(insert into doc_contare (data_doc, tip_doc, nr_doc, suma) values
        ('2033-04-09', 'FCL', 'S-1', 1), ('2033-04-09', 'FCL', 'S-1', 2), ('2033-04-09', 'FCL', 'S-1', 3))");
    const QVariant periodBefore = check->scalar("select count(*) || ':' || max(data_incep)::text from data_list");

    TfrmUserStat w;
    EXPECT_EQ(w.DataSf->date(), QDate::currentDate());
    EXPECT_EQ(w.DataIncep->date(), QDate::currentDate().addMonths(-1));
    w.DataIncep->setDate({2033, 4, 9});
    w.DataSf->setDate({2033, 4, 10});
    w.Image1Click();
    ASSERT_TRUE(w.dsUserStat->isOpen()) << qPrintable(sink.texts.join("\n"));
    Dataset& ds = *w.dsUserStat;
    QStringList rows;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.value(r, ds.fieldIndex("emitent")).toString() == "STAT1")
            rows << QStringLiteral("%1 %2 %3/%4")
                        .arg(ds.value(r, ds.fieldIndex("data")).toDateTime().toString("dd HH:mm"),
                             ds.value(r, ds.fieldIndex("actiune")).toString(),
                             ds.value(r, ds.fieldIndex("nr")).toString(),
                             ds.value(r, ds.fieldIndex("nr_poz")).toString());
    rows.sort();
    EXPECT_EQ(rows, (QStringList{
                        "09 00:00 FCL 1/3",                      // accounting lines by document date
                        "09 07:00 Plan Lans-Prod 1/1",
                        "09 07:00 Plan Lansare 1/1",
                        "09 10:00 O actiune cu un nume 1/1",     // cut to 20
                        "09 11:00 OP 1/0",                       // financial document
                        "10 00:00 Salvare Date 3/3",             // three saves that day, one row
                        "10 09:00 FCL 1/2",                      // one document with two changed lines
                    }));
    // grouped by user, the user column hidden, sums per group and in the footer
    EXPECT_EQ(w.cxGrid1->grouping(), QStringList{"emitent"});
    EXPECT_FALSE(w.cxGrid1->isColumnVisible("emitent"));
    const auto sums = w.groupSums();
    ASSERT_FALSE(sums.isEmpty());
    EXPECT_TRUE(sums.last().emitent.isEmpty());
    qint64 nr = 0;
    for (int i = 0; i + 1 < sums.size(); ++i)
        nr += sums[i].nr;
    EXPECT_EQ(sums.last().nr, nr);
    bool found = false;
    for (const auto& g : sums)
        if (g.emitent == "STAT1") {
            found = true;
            EXPECT_EQ(g.nr, 9);
            EXPECT_EQ(g.nr_poz, 11);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(check->scalar("select count(*) || ':' || max(data_incep)::text from data_list"), periodBefore);
}

}  // namespace
