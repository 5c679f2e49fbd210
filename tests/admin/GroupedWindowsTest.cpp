#include "admin/audit/TfrmLog_Actiuni.h"
#include "admin/exchange/TfrmActiuniBD.h"
#include "admin/monitor/TfrmUserStat.h"
#include "masterdata/partner/details/PartnerStatements.h"
#include "support/ConsoleSuite.h"
#include "support/PaintedCells.h"

#include <QDateEdit>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

class GroupedWindowsTest : public test::ConsoleSuite<GroupedWindowsTest> {
public:
    static constexpr const char* kTag = "groupedwin";
};

}  // namespace

// The group rows the windows' grids paint: the group's value and row count,
// and its sums under their columns, the grouped column hidden or shown, the
// grouping the window's own or the user's.
TEST_F(GroupedWindowsTest, GroupRowsShowTheirValueCountAndSums)
{
    check->exec(R"(insert into actiuni_baza_date (data_actiune, actiune, emitent) values
        ('2033-05-02 10:00', 'Stergere', 'GRUP1'), ('2033-05-02 10:00', 'Stergere', 'GRUP1'),
        ('2033-05-02 11:00', 'Modificare', 'GRUP1'), ('2033-05-03 09:00', 'Stergere', 'GRUP2'))");
    admin::TfrmUserStat stat;
    stat.resize(1000, 600);
    stat.show();
    stat.DataIncep->setDate({2033, 5, 1});
    stat.DataSf->setDate({2033, 5, 3});
    stat.Image1Click();
    ASSERT_TRUE(stat.dsUserStat->isOpen()) << sink.texts.join("\n").toStdString();

    masterdata::TfrmFisaClientS statement;
    statement.show();
    statement.prepare(QStringLiteral("Alfa Distribuție SRL"));
    statement.cxGrid1->setGrouping({"tip_doc"});  // as the header's menu does

    struct Case {
        const char* window;
        KwrGrid* grid;
        QStringList rows;
    } cases[] = {
        {"statistics, by the hidden user column",
         stat.cxGrid1,
         {"actiune=emitent: GRUP1 (2) | nr=3 | nr_poz=3", "actiune=emitent: GRUP2 (1) | nr=1 | nr_poz=1"}},
        {"account statement, by a shown column",
         statement.cxGrid1,
         {"data_doc=tip_doc:  (1) | val_mon_inc=500.00", "data_doc=tip_doc: FactCI (2) | val_mon=1,290.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(test::paintedGroupRows(c.grid->view()), c.rows);
    }
}

// Grouped at two levels, the inner headings show whole, their count
// included, beside the sums under their columns.
TEST_F(GroupedWindowsTest, InnerHeadingsShowWholeBesideTheirSums)
{
    check->exec(R"(insert into actiuni_baza_date (data_actiune, actiune, emitent) values
        ('2033-06-02 10:00', 'Stergere', 'GRUP1'), ('2033-06-02 10:00', 'Stergere', 'GRUP1'),
        ('2033-06-02 11:00', 'Modificare', 'GRUP1'), ('2033-06-03 09:00', 'Stergere', 'GRUP2'))");
    admin::TfrmUserStat stat;
    stat.resize(900, 600);
    stat.show();
    stat.DataIncep->setDate({2033, 6, 1});
    stat.DataSf->setDate({2033, 6, 3});
    stat.Image1Click();
    ASSERT_TRUE(stat.dsUserStat->isOpen()) << sink.texts.join("\n").toStdString();
    stat.cxGrid1->setGrouping({"emitent", "data"});  // as the header's menu does
    stat.cxGrid1->expandAll();
    EXPECT_EQ(test::paintedGroupRows(stat.cxGrid1->view()).join("\n").toStdString(),
              QStringList({"actiune=emitent: GRUP1 (2) | nr=3 | nr_poz=3",
                           "actiune=data: 02.06.2033 10:00:00 (1) | nr=2 | nr_poz=2",
                           "actiune=data: 02.06.2033 11:00:00 (1) | nr=1 | nr_poz=1",
                           "actiune=emitent: GRUP2 (1) | nr=1 | nr_poz=1",
                           "actiune=data: 03.06.2033 09:00:00 (1) | nr=1 | nr_poz=1"})
                  .join("\n")
                  .toStdString());
}

// The groups of "Actiuni" stay open or closed as the user left them across
// a post and a refresh; a group met first in a refresh is open, as the
// window opened every group.
TEST_F(GroupedWindowsTest, ActionGroupsKeepTheirStateAcrossAPostAndARefresh)
{
    check->exec(R"(insert into actiuni_baza_date (data_actiune, actiune, emitent, obs) values
        ('2033-07-01 10:00', 'GrupA', 'E1', 'grupa-1'), ('2033-07-01 11:00', 'GrupA', 'E2', 'grupa-2'),
        ('2033-07-01 10:00', 'GrupB', 'E1', 'grupb-1'), ('2033-07-01 10:00', 'GrupC', 'E1', 'grupc-1'))");
    admin::TfrmActiuniBD log;
    log.show();
    ASSERT_TRUE(log.dsAct->isOpen()) << sink.texts.join("\n").toStdString();
    GridModel* m = log.grid->model();
    auto group = [&](const QString& actiune) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (const QModelIndex g = m->index(r, 0); m->isGroupRow(g) && m->groupKey(g).toString() == actiune)
                return g;
        return QModelIndex();
    };
    // each test group: open, closed, or not there
    auto states = [&] {
        QStringList out;
        for (const QString a : {"GrupA", "GrupB", "GrupC", "GrupD"}) {
            const QModelIndex g = group(a);
            out << a + (!g.isValid() ? " -" : log.grid->view()->isExpanded(g) ? " open" : " closed");
        }
        return out.join(", ").toStdString();
    };
    ASSERT_EQ(states(), "GrupA open, GrupB open, GrupC open, GrupD -");
    log.grid->view()->collapse(group("GrupB"));
    check->exec("insert into actiuni_baza_date (data_actiune, actiune, obs) values "
                "('2033-07-02 10:00', 'GrupD', 'grupd-1')");

    struct Case {
        const char* name;
        std::function<void()> act;
        std::string states;
    } cases[] = {
        {"an edit posted",
         [&] {
             ASSERT_TRUE(log.dsAct->locate("obs", "grupa-1"));
             auto* cm = log.grid->clientModel();
             ASSERT_TRUE(cm->setData(cm->indexOfSourceRow(log.dsAct->recNo(), cm->fieldIndex("obs")), "grupa-1 bis"));
             log.grid->navigate(KwrGrid::NavButton::Post);
             EXPECT_EQ(check->scalar("select count(*) from actiuni_baza_date where obs = 'grupa-1 bis'").toInt(), 1);
         },
         "GrupA open, GrupB closed, GrupC open, GrupD -"},
        {"a refresh", [&] { log.grid->navigate(KwrGrid::NavButton::Refresh); },
         "GrupA open, GrupB closed, GrupC open, GrupD open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(states(), c.states);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

// A group the user closed, by itself or by "collapse all", stays closed when
// the search button reads the list again, in a grid holding its rows and in
// one fetching them; where the grid follows a current row, that row (the
// first record, inside the group) rests on the group's heading.
TEST_F(GroupedWindowsTest, AClosedGroupStaysClosedWhenTheListIsReadAgain)
{
    check->exec(R"(insert into actiuni_baza_date (data_actiune, actiune, emitent) values
        ('2033-08-02 10:00', 'Stergere', 'GRUP1'), ('2033-08-02 10:00', 'Modificare', 'GRUP2'),
        ('2033-08-03 09:00', 'Stergere', 'GRUP1'))");
    check->exec(R"(insert into vantor_log_apl (cand, utiliz, aplic, actiune) values
        ('2033-08-02 10:00', 'GRUP1', 'System', 'a'), ('2033-08-02 11:00', 'GRUP1', 'System', 'b'),
        ('2033-08-03 09:00', 'GRUP2', 'System', 'c'))");
    admin::TfrmUserStat stat;
    stat.resize(900, 600);
    stat.show();
    stat.DataIncep->setDate({2033, 8, 1});
    stat.DataSf->setDate({2033, 8, 3});
    admin::TfrmLog_Actiuni log;
    log.show();
    log.DataIncep->setDate({2033, 8, 1});
    log.DataSf->setDate({2033, 8, 3});

    struct Window {
        const char* name;
        KwrGrid* grid;
        std::function<void()> search;
        const char* groupedBy;
        bool followsRow;  // the grid keeps a current row of its dataset
    } windows[] = {
        {"statistics, by data", stat.cxGrid1, [&] { stat.Image1Click(); }, "data", true},
        {"Vantor log, by utiliz", log.cxGrid1, [&] { log.cxButton1Click(); }, "utiliz", false},
    };
    enum class Close { One, All };
    for (const Window& w : windows)
        for (const Close how : {Close::One, Close::All}) {
            SCOPED_TRACE(std::string(w.name) + (how == Close::One ? ", its group closed" : ", collapse all"));
            w.search();
            ASSERT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
            w.grid->setGrouping({w.groupedBy});  // as the header's menu does
            GridModel* m = w.grid->model();
            QTreeView* v = w.grid->view();
            // the first record's group, opened, with a row of it current
            const QModelIndex first = m->index(0, 0);
            ASSERT_TRUE(m->isGroupRow(first));
            v->expand(first);
            while (m->canFetchMore(first))
                m->fetchMore(first);
            ASSERT_GT(m->rowCount(first), 0);
            v->setCurrentIndex(m->index(0, 0, first));
            const QVariant key = m->groupKey(first);
            if (how == Close::One)
                v->collapse(first);
            else
                w.grid->collapseAll();

            w.search();
            const QModelIndex again = m->index(0, 0);
            ASSERT_TRUE(m->isGroupRow(again));
            ASSERT_EQ(m->groupKey(again), key);
            EXPECT_FALSE(v->isExpanded(again));
            if (w.followsRow) {
                EXPECT_EQ(v->currentIndex().row(), again.row());
                EXPECT_FALSE(v->currentIndex().parent().isValid());
            }
            w.grid->expandAll();  // the next case starts from open groups
        }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}
