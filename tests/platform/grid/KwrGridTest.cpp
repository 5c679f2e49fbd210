#include "data/Messages.h"
#include "data/export/Exporters.h"
#include "platform/grid/KwrGrid.h"
#include "support/DatabaseSuite.h"
#include "support/PaintedCells.h"
#include "support/TestDb.h"
#include "support/ZoneScope.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

class KwrGridTest : public test::DatabaseSuite<KwrGridTest> {
public:
    static constexpr const char* kTag = "grid";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        auto c = test::connect(db_->name());
        c->exec(R"(create table g_t (
            id int primary key, cod varchar(20), den varchar(100), zona varchar(10),
            suma numeric(18,2), activ boolean, data date, discontinued boolean))");
        c->exec(R"(insert into g_t values
            (1, 'a%1', 'Alfa', 'n', 10.50, true, '2024-01-05', false),
            (2, 'a_1', 'alfa mic', 'n', 20.25, false, '2024-02-10', false),
            (3, 'ab1', 'Beta', 's', -5.00, true, '2024-01-20', true),
            (4, 'A%x', 'Gama', 's', 100.00, null, '2023-12-31', false),
            (5, 'b', null, null, null, true, null, null),
            (6, 'aBc', 'Sase', 'n', 0.10, true, '2024-03-01', false))");
    }

    void SetUp() override
    {
        conn = test::connect(db_->name());
        ds = std::make_unique<Dataset>(conn.get(), "select * from g_t order by id");
        ds->open();
        setMessageSink(&sink);
    }
    void TearDown() override { setMessageSink(nullptr); }

    // A grid over the fixture in either mode.
    std::unique_ptr<KwrGrid> grid(bool lazy)
    {
        auto g = std::make_unique<KwrGrid>();
        if (lazy)
            g->setQuery(*conn, "select * from g_t order by id;");
        else
            g->setDataset(ds.get());
        return g;
    }

    static void fetchAll(GridModel* m, const QModelIndex& parent = {})
    {
        while (m->canFetchMore(parent))
            m->fetchMore(parent);
    }

    // ids of the data rows as the grid shows them (groups walked in order)
    static QList<int> ids(KwrGrid& g, const QModelIndex& parent = {})
    {
        GridModel* m = g.model();
        fetchAll(m, parent);
        QList<int> out;
        const int idCol = m->fieldIndex("id");
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            if (m->isGroupRow(i))
                out << ids(g, i);
            else if (g.clientModel() && g.clientModel()->sourceRow(i) == ClientGridModel::kInsertRow)
                continue;
            else
                out << m->rowValues(i).value(idCol).toInt();
        }
        return out;
    }

    std::unique_ptr<Connection> conn;
    std::unique_ptr<Dataset> ds;
    RecordingSink sink;
};

}  // namespace

// Characters outside the BMP are one character to a pattern, as on the server.
TEST_F(KwrGridTest, LikeMatchesByCodePointInBothModes)
{
    conn->exec("create table g_u (id int primary key, cod text)");
    conn->exec("insert into g_u values (1, 'U😀'), (2, 'U😀x'), (3, 'Ux'), (4, 'U😀😀'), (5, 'u👍')");
    Dataset uds(conn.get(), "select * from g_u order by id");
    uds.open();
    const struct {
        const char* pattern;
        QList<int> expected;
    } cases[] = {
        {"U😀", {1}},
        {"u😀%", {1, 2, 4}},
        {"U_", {1, 3, 5}},
        {"U__", {2, 4}},
        {"%😀", {1, 4}},
        {"U\\😀_", {2, 4}},
        {"%👍", {5}},
    };
    for (bool lazy : {false, true}) {
        KwrGrid g;
        if (lazy)
            g.setQuery(*conn, "select * from g_u order by id;");
        else
            g.setDataset(&uds);
        for (const auto& c : cases) {
            g.clearConditions();
            FilterCondition f;
            f.field = "cod";
            f.value = QString::fromUtf8(c.pattern);
            g.addCondition(f);
            EXPECT_EQ(ids(g), c.expected) << (lazy ? "lazy " : "client ") << c.pattern;
        }
    }
    conn->exec("drop table g_u");
}

TEST_F(KwrGridTest, LikeAndEqualityConditionsAgreeInBothModes)
{
    const struct {
        const char* field;
        FilterOp op;
        QVariant value;
        QList<int> expected;
    } cases[] = {
        {"cod", FilterOp::Like, "a%", {1, 2, 3, 4, 6}},       // case-insensitive prefix
        {"cod", FilterOp::Like, "a\\%%", {1, 4}},             // an escaped % is a percent sign
        {"cod", FilterOp::Like, "a_1", {1, 2, 3}},            // _ is any one character
        {"cod", FilterOp::Like, "a\\_1", {2}},
        {"cod", FilterOp::Like, "ABC", {6}},                  // anchored at both ends
        {"cod", FilterOp::Like, "b", {5}},
        {"cod", FilterOp::Like, "%1", {1, 2, 3}},
        {"den", FilterOp::Like, "%A", {1, 3, 4}},             // NULL never matches
        {"data", FilterOp::Like, "%.01.2024", {1, 3}},        // dates as the grid shows them
        {"suma", FilterOp::Like, "1%", {1, 4}},
        {"activ", FilterOp::Equal, true, {1, 3, 5, 6}},
        {"discontinued", FilterOp::Equal, false, {1, 2, 4, 6}},  // NULL is not false
        {"zona", FilterOp::Equal, "s", {3, 4}},
        {"suma", FilterOp::Equal, "100", {4}},                // numbers as numbers
        {"zona", FilterOp::IsNull, {}, {5}},
    };
    for (bool lazy : {false, true}) {
        auto g = grid(lazy);
        for (const auto& c : cases) {
            g->clearConditions();
            FilterCondition f;
            f.field = c.field;
            f.op = c.op;
            f.value = c.value;
            g->addCondition(f);
            EXPECT_EQ(ids(*g), c.expected) << (lazy ? "lazy " : "client ") << c.field << " "
                                           << c.value.toString().toStdString();
        }
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

// A number typed in the filter row matches the stored value written plainly;
// the column's display format plays no part, in either mode.
TEST_F(KwrGridTest, FilterRowNumbersMatchTheStoredValueNotTheFormattedText)
{
    conn->exec("create table g_f (id int primary key, proc_discont_emitent numeric(18,2), r double precision)");
    conn->exec("insert into g_f values (1, 12.5, 12.5), (2, 13, 13), (3, 1234.5, 1234.5), (4, -0.4, -0.4)");
    Dataset fds(conn.get(), "select * from g_f order by id");
    fds.open();
    const QString format = "#,##0;-#,##0;'0'";
    const struct {
        const char* typed;
        QList<int> expected;
    } cases[] = {
        {"13", {2}},      // 12.5 shows as "13" and is not found by it
        {"12.5", {1}},
        {"12,5", {1}},    // the decimal comma is the same number
        {"1234", {3}},    // shown "1,235"
        {"1,2", {}},      // no group separators: this is 1.2
        {"-0.4", {4}},
        {"0", {}},
    };
    for (bool lazy : {false, true}) {
        KwrGrid g;
        if (lazy)
            g.setQuery(*conn, "select * from g_f order by id;");
        else
            g.setDataset(&fds);
        for (const char* field : {"proc_discont_emitent", "r"}) {
            g.setDisplayFormat(field, format);
            fetchAll(g.model());
            EXPECT_EQ(g.model()->index(0, g.model()->fieldIndex(field)).data().toString(), "13") << lazy << field;
            for (const auto& c : cases) {
                g.setFilterRowText(field, QString::fromUtf8(c.typed));
                EXPECT_EQ(ids(g), c.expected) << (lazy ? "lazy " : "client ") << field << " " << c.typed;
            }
            g.setFilterRowText(field, "");
        }
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
    conn->exec("drop table g_f");
}

// A date-and-time column is shown, sorted, filtered and exported by the
// wall-clock values stored, whatever the machine's zone, hours a zone skips
// or repeats included, in both modes.
TEST_F(KwrGridTest, DateTimeColumnsSortFilterAndExportByTheirWallTime)
{
    conn->exec("create table g_w (id int primary key, t timestamp)");
    conn->exec(R"(insert into g_w values
        (1, '2026-03-29 04:30:00'), (2, '2026-03-29 03:30:00'), (3, '2026-03-29 02:30:00'),
        (4, '2026-11-01 01:30:00'), (5, '2026-03-08 02:30:00'), (6, '2026-10-25 03:10:00'),
        (7, '2026-10-25 03:50:00'), (8, '2026-10-25 03:30:00'))");
    // 2 and 5 are skipped in Bucharest and New York; 4, 6, 7 and 8 repeated
    const QList<int> ascending{5, 3, 2, 1, 6, 8, 7, 4};
    const QStringList shown{"08.03.2026 02:30:00", "29.03.2026 02:30:00", "29.03.2026 03:30:00",
                            "29.03.2026 04:30:00", "25.10.2026 03:10:00", "25.10.2026 03:30:00",
                            "25.10.2026 03:50:00", "01.11.2026 01:30:00"};
    for (const char* zone : {"UTC", "Europe/Bucharest", "America/New_York"}) {
        const test::ZoneScope scope(zone);
        const auto session = test::connect(db_->name());  // runs in the zone
        Dataset wds(session.get(), "select * from g_w order by id");
        wds.open();
        for (bool lazy : {false, true}) {
            SCOPED_TRACE(std::string(zone) + (lazy ? " lazy" : " client"));
            KwrGrid g;
            if (lazy)
                g.setQuery(*session, "select * from g_w order by id;");
            else
                g.setDataset(&wds);
            g.setSort({{"t", Qt::AscendingOrder}});
            EXPECT_EQ(ids(g), ascending);
            GridModel* m = g.model();
            const int t = m->fieldIndex("t");
            QStringList texts;
            for (int r = 0; r < m->rowCount(); ++r)
                texts << m->index(r, t).data().toString();
            EXPECT_EQ(texts, shown);

            auto exported = g.exportSource(false);
            ASSERT_TRUE(exported);
            int column = -1;
            for (int c = 0; c < exported->columns().size(); ++c)
                if (exported->columns()[c].name == "t")
                    column = c;
            texts.clear();
            exported->forEachRow([&](const ExportRow& r) {
                texts << exportDisplayText(r.values.value(column));
                return true;
            });
            EXPECT_EQ(texts, shown);

            g.setFilterRowText("t", "29.03.2026 03");
            EXPECT_EQ(ids(g), QList<int>({2}));
            g.setFilterRowText("t", "");
            // a value as the cell editor hands it over: the wall time, in UTC
            g.addEqualCondition("t", QDateTime(QDate(2026, 10, 25), QTime(3, 30), Qt::UTC));
            EXPECT_EQ(ids(g), QList<int>({8}));
            g.clearConditions();
            g.addEqualCondition("t", QDateTime(QDate(2026, 3, 29), QTime(3, 30), Qt::UTC));
            EXPECT_EQ(ids(g), QList<int>({2}));
        }
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
    conn->exec("drop table g_w");
}

TEST_F(KwrGridTest, FilterBarListsConditionsAndTheUserRemovesThem)
{
    for (bool lazy : {false, true}) {
        auto g = grid(lazy);
        g->setCaption("discontinued", "Inactiv");
        g->addEqualCondition("discontinued", false, "False");  // set from code
        g->setFilterRowText("cod", "a");                         // typed in the filter row
        auto* editor = g->findChild<QLineEdit*>("filter_cod");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "a");
        EXPECT_EQ(g->filterBarTexts(), QStringList({"Inactiv = False", "cod LIKE 'a%'"}));
        EXPECT_EQ(ids(*g), QList<int>({1, 2, 4, 6}));

        auto removeButtons = [&] {
            return g->findChild<QWidget*>("filterBar")->findChildren<QToolButton*>("removeCondition");
        };
        ASSERT_EQ(removeButtons().size(), 2);
        QTest::mouseClick(removeButtons().first(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(g->filterBarTexts(), QStringList({"cod LIKE 'a%'"}));
        EXPECT_EQ(ids(*g), QList<int>({1, 2, 3, 4, 6})) << lazy;

        // removing the filter row's condition empties its editor too
        ASSERT_EQ(removeButtons().size(), 1);
        QTest::mouseClick(removeButtons().first(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(g->conditions().isEmpty());
        EXPECT_EQ(editor->text(), "");
        EXPECT_EQ(ids(*g), QList<int>({1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(g->findChild<QWidget*>("filterBar")->isVisibleTo(g.get()));

        // typing "%" and "_" in the filter row acts as wildcards (a lazy grid
        // waits for a pause in the typing)
        const auto afterThePause = [&](const QList<int>& expected) {
            // the pause is 0.3 s; 30 s only guards against a hang
            if (lazy)
                QTest::qWaitFor([&] { return ids(*g) == expected; }, 30000);
            return ids(*g);
        };
        editor->setFocus();
        QTest::keyClicks(editor, "%x");
        EXPECT_EQ(afterThePause({4}), QList<int>({4})) << lazy;
        editor->clear();
        QTest::keyClicks(editor, "_b");
        EXPECT_EQ(afterThePause({3, 6}), QList<int>({3, 6})) << lazy;
        editor->clear();
        EXPECT_EQ(afterThePause({1, 2, 3, 4, 5, 6}), QList<int>({1, 2, 3, 4, 5, 6})) << lazy;
        EXPECT_TRUE(g->conditions().isEmpty());
    }
}

TEST_F(KwrGridTest, SortGroupsAndSummariesAgreeInBothModes)
{
    QStringList headings[2];
    QString footers[2];
    for (bool lazy : {false, true}) {
        auto g = grid(lazy);
        g->setSort({{"suma", Qt::DescendingOrder}});
        EXPECT_EQ(ids(*g), QList<int>({4, 2, 1, 6, 3, 5}));  // NULLs last when descending
        g->setSort({{"data", Qt::AscendingOrder}});
        EXPECT_EQ(ids(*g), QList<int>({5, 4, 1, 3, 2, 6}));  // NULLs first when ascending

        g->setFooterSummaries({{"suma", SummaryKind::Sum, ",0.00;-,0.00"},
                               {"id", SummaryKind::Count, ""},
                               {"data", SummaryKind::Max, ""}});
        g->setGroupSummaries({{"suma", SummaryKind::Sum, ",0.00;-,0.00"}});
        g->setSort({{"id", Qt::AscendingOrder}});
        g->setGrouping({"zona"});
        EXPECT_EQ(ids(*g), QList<int>({5, 1, 2, 6, 3, 4}));
        GridModel* m = g->model();
        fetchAll(m);
        for (int r = 0; r < m->rowCount(); ++r)
            headings[lazy] << m->groupHeading(m->index(r, 0));
        if (lazy)
            g->lazyModel()->waitForTotals();
        footers[lazy] = g->footerText("suma") + "|" + g->footerText("id") + "|" + g->footerText("data");

        // two levels; the filter applies inside the groups
        g->setGrouping({"zona", "activ"});
        g->addEqualCondition("discontinued", false);
        EXPECT_EQ(ids(*g), QList<int>({2, 1, 6, 4})) << lazy;
        if (lazy)
            g->lazyModel()->waitForTotals();
        EXPECT_EQ(g->footerText("suma"), "130.85");
    }
    EXPECT_EQ(headings[0], QStringList({"zona:  (1)", "zona: n (3)  suma sum=30.85",
                                        "zona: s (2)  suma sum=95.00"}));
    EXPECT_EQ(headings[1], headings[0]);
    EXPECT_EQ(footers[0], "125.85|6|01.03.2024");
    EXPECT_EQ(footers[1], footers[0]);
}

TEST_F(KwrGridTest, GroupRowsShowTheirColumnAndExpandWhateverIsHidden)
{
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "lazy" : "client");
        auto g = grid(lazy);
        g->resize(800, 400);
        g->show();
        // the grouped column and the first one hidden: the headings must not go with them
        g->setColumnVisible("id", false);
        g->setColumnVisible("zona", false);
        g->setGroupSummaries({{"suma", SummaryKind::Sum, ",0.00;-,0.00"}});
        g->setGrouping({"zona"});
        GridModel* m = g->model();
        fetchAll(m);
        const int first = m->fieldIndex("cod");
        ASSERT_FALSE(g->view()->header()->isSectionHidden(first));
        // the tree (its expand buttons) sits in the first column shown
        EXPECT_EQ(g->view()->treePosition(), first);
        ASSERT_EQ(m->rowCount(), 3);
        const QModelIndex n = m->index(1, first);
        EXPECT_EQ(m->data(n).toString(), "zona: n (3)  suma sum=30.85");
        EXPECT_EQ(test::paintedGroupRows(g->view()),
                  QStringList({"cod=zona:  (1)", "cod=zona: n (3)  suma sum=30.85", "cod=zona: s (2)  suma sum=95.00"}));
        g->view()->expand(n.siblingAtColumn(0));
        fetchAll(m, n.siblingAtColumn(0));
        EXPECT_TRUE(g->view()->isExpanded(n.siblingAtColumn(0)));
        EXPECT_EQ(m->rowCount(n.siblingAtColumn(0)), 3);

        // moving another column to the front moves the tree with it
        g->setColumnOrder({"den"});
        EXPECT_EQ(g->view()->treePosition(), m->fieldIndex("den"));
        EXPECT_EQ(m->data(m->index(1, m->fieldIndex("den"))).toString(), "zona: n (3)  suma sum=30.85");

        // group footers: each summary under its column, the heading in the tree column
        g->setGroupFootersVisible(true);
        EXPECT_EQ(test::paintedGroupRows(g->view()),
                  QStringList({"den=zona:  (1)", "den=zona: n (3) | suma=30.85", "den=zona: s (2) | suma=95.00"}));
        EXPECT_EQ(m->data(m->index(1, m->fieldIndex("den"))).toString(), "zona: n (3)");
        EXPECT_EQ(m->data(m->index(1, m->fieldIndex("suma"))).toString(), "30.85");
        EXPECT_EQ(m->data(m->index(1, m->fieldIndex("cod"))).toString(), "");
        // a new grouping keeps them
        g->setGrouping({"activ"});
        fetchAll(m);
        EXPECT_EQ(test::paintedGroupRows(g->view()).value(2), "den=activ: True (4) | suma=5.60");
    }
}

// What the view paints in its group rows, whichever columns are shown and
// however the grouping came (the program, the user's layout).
TEST_F(KwrGridTest, GroupRowsPaintTheirHeadingAndSums)
{
    GridLayout layout;
    layout.columns = {{"den", 150, true}, {"suma", 0, true}, {"cod", 0, true}};  // zona not named: hidden
    layout.grouping = {"zona"};
    layout.groupSummaries = {{"suma", SummaryKind::Sum, ",0.00;-,0.00"}};
    struct Case {
        const char* name;
        QStringList hidden;
        bool footers;
        bool byLayout;
        QString row;  // the painted group row of zona n
        QList<std::pair<QString, int>> widths = {};  // pixels of some columns
    } cases[] = {
        {"grouped column shown", {}, false, false, "id=zona: n (3)  suma sum=30.85"},
        {"grouped and first column hidden", {"id", "zona"}, true, false, "cod=zona: n (3) | suma=30.85"},
        {"grouped by the user's layout", {}, false, true, "den=zona: n (3)  suma sum=30.85"},
        {"the layout, with group footers", {}, true, true, "den=zona: n (3) | suma=30.85"},
        // the heading's own cell is too narrow: it runs on up to the sum's text
        {"group footers, a narrow heading column", {"id", "cod", "den"}, true, false, "zona=zona: n (3) | suma=30.85",
         {{"zona", 50}, {"suma", 300}}},
    };
    for (const Case& c : cases)
        for (bool lazy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lazy ? " lazy" : " client"));
            auto g = grid(lazy);
            g->resize(900, 400);
            g->show();
            for (const QString& f : c.hidden)
                g->setColumnVisible(f, false);
            g->setGroupFootersVisible(c.footers);
            g->setGroupSummaries({{"suma", SummaryKind::Sum, ",0.00;-,0.00"}});
            for (const auto& [field, width] : c.widths)
                g->setColumnWidth(field, width);
            if (c.byLayout)
                g->applyLayout(layout);
            else
                g->setGrouping({"zona"});
            fetchAll(g->model());
            const QStringList rows = test::paintedGroupRows(g->view());
            ASSERT_EQ(rows.size(), 3) << rows.join("\n").toStdString();
            EXPECT_EQ(rows[1], c.row);
        }
}

// Groups stay open or closed as the user left them, at both levels and
// under a closed group too, whatever re-reads or re-sorts the rows.
TEST_F(KwrGridTest, GroupsKeepTheirOpenOrClosedStateAcrossAPostAndARefresh)
{
    // a group's value as shown ("" for null)
    auto valueOf = [](GridModel* m, const QModelIndex& g) {
        return m->cellText(m->groupKey(g), m->fieldIndex(m->grouping().value(m->groupLevel(g))));
    };
    // the group at a path of values
    auto groupAt = [&](KwrGrid& g, const QStringList& path) {
        GridModel* m = g.model();
        QModelIndex at;
        for (const QString& value : path) {
            fetchAll(m, at);
            QModelIndex found;
            for (int r = 0; r < m->rowCount(at) && !found.isValid(); ++r)
                if (const QModelIndex i = m->index(r, 0, at); m->isGroupRow(i) && valueOf(m, i) == value)
                    found = i;
            at = found;
        }
        return at;
    };
    // the groups shown open, top to bottom, as paths of values (their rows
    // fetched, as the view does when it shows them)
    std::function<QStringList(KwrGrid&, const QModelIndex&, const QString&)> openGroups =
        [&](KwrGrid& g, const QModelIndex& parent, const QString& above) {
            GridModel* m = g.model();
            fetchAll(m, parent);
            QStringList out;
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                if (!m->isGroupRow(i) || !g.view()->isExpanded(i))
                    continue;
                const QString path = above + "/" + valueOf(m, i);
                out << path << openGroups(g, i, path);
            }
            return out;
        };
    struct Case {
        const char* name;
        bool lazy;
        std::function<void(KwrGrid&)> act;
    } cases[] = {
        {"a post", false,
         [&](KwrGrid& g) {
             ASSERT_TRUE(ds->locate("id", 1));
             ClientGridModel* m = g.clientModel();
             ASSERT_TRUE(m->setData(m->indexOfSourceRow(ds->recNo(), m->fieldIndex("den")), "Alfa bis"));
             g.navigate(KwrGrid::NavButton::Post);
             ASSERT_EQ(conn->scalar("select den from g_t where id = 1").toString(), "Alfa bis");
             conn->exec("update g_t set den = 'Alfa' where id = 1");
         }},
        {"a refresh", false, [](KwrGrid& g) { g.navigate(KwrGrid::NavButton::Refresh); }},
        {"a refresh", true, [](KwrGrid& g) { g.navigate(KwrGrid::NavButton::Refresh); }},
        {"a filter", false, [](KwrGrid& g) { g.addLikeCondition("cod", "%"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.lazy ? " lazy" : " client"));
        ds->refresh();
        auto g = grid(c.lazy);
        g->resize(800, 400);
        g->show();
        g->setGrouping({"zona", "activ"});
        // open: null zona, n and its True; closed: null's True, n's False, s; s's True open within it
        for (const QStringList& path : {QStringList{""}, {"n"}, {"n", "True"}, {"s"}, {"s", "True"}})
            g->view()->expand(groupAt(*g, path));
        g->view()->collapse(groupAt(*g, {"s"}));
        const QStringList before = openGroups(*g, {}, {});
        ASSERT_EQ(before.join(" ").toStdString(), "/ /n /n/True");

        c.act(*g);
        EXPECT_EQ(openGroups(*g, {}, {}).join(" ").toStdString(), "/ /n /n/True");
        g->view()->expand(groupAt(*g, {"s"}));
        EXPECT_EQ(openGroups(*g, {}, {}).join(" ").toStdString(), "/ /n /n/True /s /s/True");
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

TEST_F(KwrGridTest, TheCurrentRowIsReadableInEveryStyleSheet)
{
    KwrGrid g;
    for (const QString& name : GridStyleSheet::names()) {
        g.applyStyleSheet(name);
        const QPalette p = g.view()->palette();
        for (QPalette::ColorGroup cg : {QPalette::Active, QPalette::Inactive}) {
            const int bg = qGray(p.color(cg, QPalette::Highlight).rgb());
            const int fg = qGray(p.color(cg, QPalette::HighlightedText).rgb());
            EXPECT_GT(qAbs(bg - fg), 100) << name.toStdString() << (cg == QPalette::Active ? " active" : " inactive");
        }
    }
}

TEST_F(KwrGridTest, DateAndTimeColumnsFitTheirText)
{
    const char* sql = "select 1 as id, timestamp '2024-12-28 23:58:59' as moment, date '2024-12-28' as zi, "
                      "time '23:58:59' as ora";
    Dataset d(conn.get(), sql);
    d.open();
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "lazy" : "client");
        KwrGrid g;
        g.setColumnWidth("zi", 20);  // a window's width too narrow for the date
        if (lazy)
            g.setQuery(*conn, sql);
        else
            g.setDataset(&d);
        g.resize(800, 300);
        g.show();
        GridModel* m = g.model();
        fetchAll(m);
        const QFontMetrics fm = g.view()->fontMetrics();
        for (const char* f : {"moment", "zi", "ora"}) {
            const QString text = m->data(m->index(0, m->fieldIndex(f))).toString();
            ASSERT_FALSE(text.isEmpty()) << f;
            EXPECT_GT(g.columnWidth(f), fm.horizontalAdvance(text) + 6) << f << " " << text.toStdString();
        }
        // grouped, the first column holds the rows' indentation as well
        g.setColumnOrder({"zi"});
        g.setGrouping({"id"});
        g.expandAll();
        fetchAll(m, m->index(0, 0));
        QStringList days;
        for (const test::PaintRecorder::Cell& c : test::paintedCells(g.view()))
            if (c.index.column() == m->fieldIndex("zi") && !m->isGroupRow(c.index))
                days << c.text;
        EXPECT_EQ(days, QStringList{"28.12.2024"});
    }
}

TEST_F(KwrGridTest, ClientExportWalksVisibleColumnsInViewOrderAndGroups)
{
    auto g = grid(false);
    g->setColumnVisible("den", false);
    g->setColumnVisible("data", false);
    g->setColumnVisible("discontinued", false);
    g->setColumnOrder({"suma", "id"});
    g->setCaption("suma", "Suma");
    g->setMasked("cod");  // a password-like column never reaches a file
    g->addEqualCondition("activ", true);
    g->setGrouping({"zona"});

    auto names = [](const QList<ExportColumn>& cols) {
        QStringList out;
        for (const auto& c : cols)
            out << c.caption;
        return out;
    };
    auto rows = [](ExportSource& s) {
        QStringList out;
        s.forEachRow([&](const ExportRow& r) {
            if (r.groupHeading) {
                out << "# " + r.headingText;
            } else {
                QStringList v;
                for (const QVariant& x : r.values)
                    v << (x.isNull() ? "-" : x.toString());
                out << v.join(",");
            }
            return true;
        });
        return out;
    };

    auto expanded = g->exportSource(true);
    ASSERT_TRUE(expanded);
    EXPECT_EQ(names(expanded->columns()), QStringList({"Suma", "id", "zona", "activ"}));
    EXPECT_EQ(expanded->columns()[0].kind, CellKind::Number);
    EXPECT_EQ(rows(*expanded), QStringList({"# zona:  (1)", "-,5,-,true", "# zona: n (2)", "10.50,1,n,true",
                                            "0.10,6,n,true", "# zona: s (1)", "-5.00,3,s,true"}));
    auto flat = g->exportSource(false);
    EXPECT_EQ(rows(*flat), QStringList({"-,5,-,true", "10.50,1,n,true", "0.10,6,n,true", "-5.00,3,s,true"}));

    // cancelling stops the walk
    int seen = 0;
    EXPECT_FALSE(flat->forEachRow([&](const ExportRow&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);

    // the lazy grid re-runs its statement, with its filter, on a session of its own
    auto lazy = grid(true);
    lazy->setColumnVisible("den", false);
    lazy->addLikeCondition("cod", "a%");
    auto streamed = lazy->exportSource(true);
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->columns().size(), lazy->exportColumns().size());
    int idColumn = -1;
    for (int c = 0; c < streamed->columns().size(); ++c)
        if (streamed->columns()[c].name == "id")
            idColumn = c;
    ASSERT_GE(idColumn, 0);
    QList<int> ids;
    EXPECT_TRUE(streamed->forEachRow([&](const ExportRow& r) {
        ids << r.values.value(idColumn).toInt();
        return true;
    }));
    EXPECT_EQ(ids, QList<int>({1, 2, 3, 4, 6}));
    QSqlQuery q = conn->exec(lazy->currentSql(), lazy->currentParams());
    QList<int> got;
    while (q.next())
        got << q.value("id").toInt();
    EXPECT_EQ(got, QList<int>({1, 2, 3, 4, 6}));
    EXPECT_EQ(q.record().count(), lazy->exportColumns().size());
    EXPECT_EQ(q.record().indexOf("den"), -1);
}

TEST_F(KwrGridTest, CurrentRowFollowsTheDatasetBothWaysAndPostsPendingEdits)
{
    auto g = grid(false);
    g->resize(600, 300);
    g->show();
    ClientGridModel* m = g->clientModel();
    g->view()->setCurrentIndex(m->indexOfSourceRow(2, 1));
    EXPECT_EQ(ds->value("id").toInt(), 3);
    ASSERT_TRUE(ds->locate("id", 5));
    EXPECT_EQ(m->sourceRow(g->view()->currentIndex()), 4);

    // an edit made in the grid is posted when the user moves to another row
    const QModelIndex den = m->indexOfSourceRow(4, m->fieldIndex("den"));
    ASSERT_TRUE(m->setData(den, "cinci"));
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    g->view()->setCurrentIndex(m->indexOfSourceRow(0, 1));
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(ds->value("id").toInt(), 1);
    EXPECT_EQ(m->sourceRow(g->view()->currentIndex()), 0);  // the grid is still on it
    EXPECT_EQ(conn->scalar("select den from g_t where id = 5").toString(), "cinci");

    // the navigator walks the rows in the grid's order
    g->setSort({{"id", Qt::DescendingOrder}});
    g->navigate(KwrGrid::NavButton::First);
    EXPECT_EQ(ds->value("id").toInt(), 6);
    g->navigate(KwrGrid::NavButton::Next);
    EXPECT_EQ(ds->value("id").toInt(), 5);
    EXPECT_EQ(g->recordInfoText(), "2 din 6");

    // a new row shows as the last row while it is inserted; Cancel drops it
    g->navigate(KwrGrid::NavButton::Insert);
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(m->sourceRow(g->view()->currentIndex()), ClientGridModel::kInsertRow);
    g->navigate(KwrGrid::NavButton::Cancel);
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(ids(*g), QList<int>({6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
    conn->exec("update g_t set den = null where id = 5");
}

TEST_F(KwrGridTest, LazyGridOverAMillionRowsFetchesPagesAndFiltersInSql)
{
    conn->exec("create table g_big as select g as id, 'name ' || g as den, (g % 100)::numeric(10,2) as val "
               "from generate_series(1, 1000000) g");
    conn->exec("alter table g_big add primary key (id)");
    KwrGrid g;
    g.setQuery(*conn, "select * from g_big where id >= :pmin", {{"pmin", 1}});
    LazyGridModel* m = g.lazyModel();
    ASSERT_NE(m, nullptr);
    m->waitForTotals();
    EXPECT_EQ(m->totalRecords(), 1000000);
    EXPECT_LE(m->rowCount(), 2 * m->pageSize());  // one page, not the table
    EXPECT_GT(m->rowCount(), 0);
    ASSERT_TRUE(m->canFetchMore({}));
    const int before = m->rowCount();
    m->fetchMore({});
    EXPECT_EQ(m->rowCount(), before + m->pageSize());

    // the view fetches as it scrolls
    g.resize(600, 400);
    g.show();
    QApplication::processEvents();
    g.view()->scrollToBottom();
    QApplication::processEvents();
    EXPECT_LT(m->rowCount(), 10 * m->pageSize());

    g.setFilterRowText("den", "name 99999");
    m->waitForTotals();
    EXPECT_EQ(m->totalRecords(), 11);
    // all of it read: the grid keeps no transaction (nor lock) open
    conn->begin();
    conn->exec("set local lock_timeout = '10s'");  // autovacuum gives way; the grid would not
    EXPECT_NO_THROW(conn->exec("lock table g_big in access exclusive mode"));
    conn->rollback();
    g.setFooterSummaries({{"val", SummaryKind::Sum, ",0.00"}});
    m->waitForTotals();
    EXPECT_EQ(g.footerText("val"), "1,044.00");  // 99 + 90..99
    g.setSort({{"id", Qt::DescendingOrder}});
    EXPECT_EQ(m->rowValues(m->index(0, 0)).value(0).toInt(), 999999);
    EXPECT_TRUE(g.currentSql().contains("ilike :kwr_grid_f1")) << g.currentSql().toStdString();
    EXPECT_EQ(g.currentParams().value("kwr_grid_f1").toString(), "name 99999%");

    // grouping: the groups come from the database, their rows when expanded
    g.setFilterRowText("den", "");
    g.setGrouping({"val"});
    EXPECT_EQ(m->rowCount(), 100);
    const QModelIndex g7 = m->index(7, 0);
    EXPECT_EQ(m->groupHeading(g7), "val: 7.00 (10000)");
    EXPECT_EQ(m->rowCount(g7), 0);
    m->fetchMore(g7);
    EXPECT_EQ(m->rowCount(g7), m->pageSize());
    EXPECT_EQ(m->rowValues(m->index(0, 0, g7)).value(2).toString(), "7.00");
    m->close();  // ends its transaction (and its lock on the table)
    conn->exec("drop table g_big");
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

// A long result keeps a few pages near the view: jumping to the end reads the
// last page only, scrolling back reads pages again, and the rows shown are
// always the rows at their place.
TEST_F(KwrGridTest, LazyGridHoldsABoundedWindowWhileScrollingToTheEndAndBack)
{
    const int n = 60000;
    conn->exec(QString("create table g_win as select g as id, 'row ' || g as den from generate_series(1, %1) g")
                   .arg(n));
    KwrGrid g;
    g.resize(600, 400);
    g.show();
    g.setQuery(*conn, "select * from g_win");
    LazyGridModel* m = g.lazyModel();
    ASSERT_NE(m, nullptr);
    m->setPageSize(100);
    m->setMaxPages(4);
    const int bound = m->pageSize() * m->maxPages();
    g.setSort({{"id", Qt::AscendingOrder}});

    // the first page shows before the count is in
    EXPECT_EQ(m->rowCount(), m->pageSize());
    EXPECT_EQ(m->totalRecords(), -1);
    EXPECT_TRUE(m->totalsPending());
    EXPECT_EQ(g.recordInfoText(), "0 din ?");

    // Ctrl+End before the count: the rows are counted on the server, only the last page is read
    g.view()->setFocus();
    g.view()->setCurrentIndex(m->index(0, 0));
    QTest::keyClick(g.view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(m->rowCount(), n);
    EXPECT_EQ(g.view()->currentIndex().row(), n - 1);
    EXPECT_EQ(m->rowValues(g.view()->currentIndex()).value(0).toInt(), n);
    EXPECT_LE(m->heldRows(), bound);
    m->waitForTotals();
    EXPECT_EQ(m->totalRecords(), n);
    EXPECT_EQ(g.recordInfoText(), QString("%1 din %1").arg(n));

    // back to the top and across the whole result both ways
    auto walk = [&](const QList<int>& rows, bool descending = false) {
        for (int r : rows) {
            const QModelIndex i = m->index(r, 1);
            g.view()->scrollTo(i);
            QApplication::processEvents();  // the view paints the rows around it
            ASSERT_EQ(i.data().toString(), QString("row %1").arg(descending ? n - r : r + 1)) << r;
            ASSERT_LE(m->heldRows(), bound) << r;
        }
    };
    QTest::keyClick(g.view(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    QList<int> down, up;
    for (int r = 0; r < n; r += 4999)
        down << r;
    down << n - 1;
    for (int i = int(down.size()) - 1; i >= 0; --i)
        up << down[i] / 2 << down[i];
    walk(down);
    walk(up);

    // a new sort starts again from its first page; the navigator's last row is the smallest id
    g.setSort({{"id", Qt::DescendingOrder}});
    EXPECT_EQ(m->rowCount(), m->pageSize());
    g.navigate(KwrGrid::NavButton::Last);
    EXPECT_EQ(g.view()->currentIndex().row(), n - 1);
    EXPECT_EQ(m->rowValues(g.view()->currentIndex()).value(0).toInt(), 1);
    walk({0, 1, n / 3, n - 2}, true);

    // reading on through fetchMore drops the pages left behind
    g.setSort({{"id", Qt::AscendingOrder}});
    for (int i = 0; i < 20 && m->canFetchMore({}); ++i)
        m->fetchMore({});
    EXPECT_EQ(m->rowCount(), 21 * m->pageSize());
    EXPECT_LE(m->heldRows(), bound);
    walk({0, 20 * m->pageSize() + 5});
    m->close();
    conn->exec("drop table g_win");
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

TEST(GridLayoutText, OlderIniLayoutMapsOrderWidthsVisibilityAndSorting)
{
    const QString ini = R"([Main: TcxGridDBTableView]
Version=1
FilterBox=abc
[Main/cxGrid1DBTableView1data_doc: TcxGridDBColumn]
Index=2
Visible=True
Width=80
SortOrder=soDescending
SortIndex=1
[Main/cxGrid1DBTableView1nr_doc: TcxGridDBColumn]
Index=0
Width=120
Visible=False
[Main/cxGrid1DBTableView1tip_doc: TcxGridDBColumn]
Index=1
SortOrder=soAscending
SortIndex=0
GroupIndex=0
[Main/cxGrid1DBTableView1gone: TcxGridDBColumn]
Index=3
)";
    const GridLayout l = GridLayout::fromIniText(ini, {"data_doc", "tip_doc", "nr_doc", "doc"});
    QStringList cols;
    for (const auto& c : l.columns)
        cols << QString("%1:%2:%3").arg(c.field).arg(c.width).arg(c.visible);
    EXPECT_EQ(cols, QStringList({"nr_doc:120:0", "tip_doc:0:1", "data_doc:80:1"}));
    ASSERT_EQ(l.sort.size(), 2);
    EXPECT_EQ(l.sort[0], (SortKey{"tip_doc", Qt::AscendingOrder}));
    EXPECT_EQ(l.sort[1], (SortKey{"data_doc", Qt::DescendingOrder}));
    EXPECT_EQ(l.grouping, QStringList({"tip_doc"}));
    EXPECT_FALSE(l.hasFilter);

    EXPECT_THROW(GridLayout::fromBytes("[Main]\nIndex=1"), Error);
    EXPECT_THROW(GridLayout::fromBytes(GridLayout().toBytes().left(20)), Error);
}

TEST_F(KwrGridTest, CellEditorsNavigatorAndActions)
{
    auto g = grid(false);
    g->resize(800, 300);
    g->show();
    ClientGridModel* m = g->clientModel();

    // ellipsis: the window learns which column wants its picker
    g->setEditor("zona", CellEditor::ellipsis());
    QSignalSpy picked(g.get(), &KwrGrid::ellipsisClicked);
    const QModelIndex zona = m->indexOfSourceRow(0, m->fieldIndex("zona"));
    g->view()->setCurrentIndex(zona);
    g->view()->edit(zona);
    auto* button = g->view()->viewport()->findChild<QToolButton*>("ellipsis");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), "zona");
    g->view()->commitOpenEditor();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);  // nothing typed, nothing changed

    // a list over a lookup dataset shows one column and stores another
    Dataset zones(conn.get(), "select 'n' as cod, 'Nord' as den union all select 's', 'Sud' order by 1");
    zones.open();
    g->setEditor("zona", CellEditor::lookupList(&zones, "den", "cod"));
    g->view()->edit(zona);
    auto* box = qobject_cast<QComboBox*>(g->view()->indexWidget(zona));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Nord");
    box->setCurrentIndex(box->findText("Sud"));
    g->view()->commitOpenEditor();
    EXPECT_EQ(ds->value("zona").toString(), "s");
    g->navigate(KwrGrid::NavButton::Cancel);
    EXPECT_EQ(ds->value("zona").toString(), "n");

    // check boxes edit through their check state
    const QModelIndex activ = m->indexOfSourceRow(1, m->fieldIndex("activ"));
    EXPECT_EQ(activ.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(m->flags(activ) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(m->setData(activ, Qt::Checked, Qt::CheckStateRole));
    g->navigate(KwrGrid::NavButton::Post);
    EXPECT_TRUE(conn->scalar("select activ from g_t where id = 2").toBool());

    // insert through the grid, then delete (asked first)
    g->navigate(KwrGrid::NavButton::Insert);
    const QModelIndex ins = m->indexOfSourceRow(ClientGridModel::kInsertRow);
    ASSERT_TRUE(ins.isValid());
    ASSERT_TRUE(m->setData(ins.siblingAtColumn(m->fieldIndex("id")), 7));
    ASSERT_TRUE(m->setData(ins.siblingAtColumn(m->fieldIndex("cod")), "nou"));
    EXPECT_EQ(ins.siblingAtColumn(m->fieldIndex("cod")).data().toString(), "nou");
    ASSERT_EQ(ds->recNo(), 1);  // the row it started from shows its own values
    EXPECT_EQ(m->indexOfSourceRow(1, m->fieldIndex("cod")).data().toString(), "a_1");
    g->navigate(KwrGrid::NavButton::Post);
    EXPECT_EQ(conn->scalar("select cod from g_t where id = 7").toString(), "nou");
    EXPECT_EQ(ids(*g), QList<int>({1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(ds->locate("id", 7));
    sink.answer = false;
    g->navigate(KwrGrid::NavButton::Delete);
    EXPECT_EQ(conn->scalar("select count(*) from g_t where id = 7").toInt(), 1);
    sink.answer = true;
    g->navigate(KwrGrid::NavButton::Delete);
    EXPECT_EQ(conn->scalar("select count(*) from g_t where id = 7").toInt(), 0);
    EXPECT_EQ(sink.texts, QStringList({"Stergeti inregistrarea?", "Stergeti inregistrarea?"}));
    conn->exec("update g_t set activ = false where id = 2");

    // a refused post keeps the row in edit and the grid on it
    sink.texts.clear();
    ASSERT_TRUE(ds->locate("id", 1));
    ASSERT_TRUE(m->setData(m->indexOfSourceRow(0, m->fieldIndex("id")), 2));  // duplicate key
    g->view()->setCurrentIndex(m->indexOfSourceRow(3, 1));
    QApplication::processEvents();
    EXPECT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_EQ(m->sourceRow(g->view()->currentIndex()), 0);
    g->navigate(KwrGrid::NavButton::Cancel);

    QSignalSpy exported(g.get(), &KwrGrid::exportRequested);
    g->exportAction()->trigger();
    EXPECT_EQ(exported.size(), 1);
    EXPECT_EQ(g->exportAction()->objectName(), "ExportGrid");
}

// A column's definition decides its masking: by the name's password rule
// for a text column (a date or a number named so is not a password) unless
// the definition says otherwise. A masked column shows dots, is edited
// unseen, has no filter cell and never reaches an export, in both modes.
TEST_F(KwrGridTest, ColumnDefinitionsMaskPasswordColumns)
{
    conn->exec("create table g_pw (id int primary key, parola text, user_pass text, passport text, cod text, "
               "data_parola timestamp, parola_lungime integer)");
    conn->exec("insert into g_pw values (1, 'secret1', 'secret2', 'RO123', 'c1', '2026-03-29 03:30:00.123456', 8), "
               "(2, null, 'secret3', null, 'c2', null, null)");
    Dataset pw(conn.get(), "select * from g_pw order by id");
    pw.open();
    const QString dots(8, QChar(0x2022));
    const struct {
        QList<ColumnSpec> specs;
        QStringList masked;
    } cases[] = {
        {{}, {"parola", "user_pass"}},
        {{{.field = "cod", .masked = true}}, {"parola", "user_pass", "cod"}},
        {{{.field = "parola", .caption = "Parola", .masked = false}}, {"user_pass"}},
    };
    for (const auto& c : cases) {
        for (bool lazy : {false, true}) {
            SCOPED_TRACE(c.masked.join(",").toStdString() + (lazy ? " lazy" : " client"));
            KwrGrid g;
            g.setColumns(c.specs);
            if (lazy)
                g.setQuery(*conn, "select * from g_pw order by id");
            else
                g.setDataset(&pw);
            fetchAll(g.model());
            GridModel* m = g.model();
            QStringList exported;
            for (const ExportColumn& e : g.exportColumns())
                exported << e.name;
            std::unique_ptr<ExportSource> source = g.exportSource(false);
            ASSERT_TRUE(source);
            QStringList written;
            source->forEachRow([&](const ExportRow& r) {
                for (const QVariant& v : r.values)
                    written << v.toString();
                return true;
            });
            for (const QString& f : {"parola", "user_pass", "passport", "cod", "data_parola", "parola_lungime"}) {
                const bool masked = c.masked.contains(f);
                const QMetaType type = m->fieldType(m->fieldIndex(f));
                EXPECT_EQ(g.column(f).isMasked(type), masked) << f.toStdString();
                const QString shown = m->index(0, m->fieldIndex(f)).data().toString();
                EXPECT_EQ(shown == dots, masked) << f.toStdString() << " shows " << shown.toStdString();
                EXPECT_EQ(exported.contains(f), !masked) << f.toStdString();
                EXPECT_EQ(g.findChild<QLineEdit*>("filter_" + f) != nullptr, !masked) << f.toStdString();
                if (!lazy)
                    EXPECT_EQ(g.column(f).cellEditor(type).kind == CellEditor::Kind::Password, masked);
            }
            EXPECT_EQ(m->index(0, m->fieldIndex("data_parola")).data().toString(), "29.03.2026 03:30:00");
            EXPECT_EQ(m->index(0, m->fieldIndex("parola_lungime")).data().toString(), "8");
            EXPECT_TRUE(m->index(1, m->fieldIndex("passport")).data().toString().isEmpty());
            for (const QString& secret : {"secret1", "secret2", "secret3"})
                EXPECT_EQ(written.contains(secret), !c.masked.contains(secret == "secret1" ? "parola" : "user_pass"))
                    << secret.toStdString();
        }
    }
}

// A window owns its datasets and grids as children; the datasets (made
// first) go first when it closes for good, and the grids must not rebuild.
TEST_F(KwrGridTest, AWindowOwningItsDatasetTearsDownQuietly)
{
    auto* window = new QWidget;
    auto* own = new Dataset(conn.get(), "select * from g_t order by id", window);
    own->open();
    auto* g = new KwrGrid(window);
    g->setDataset(own);
    g->addEqualCondition("id", 1);
    window->show();
    delete window;  // would crash if the grid rebuilt its filter bar here
    SUCCEED();
}

// Who may add and delete rows: Ins, Ctrl+Del and the navigator alike. A grid
// keeping its rows, or over a read-only dataset, refuses without asking; a
// navigator that merely lacks the buttons does not forbid.
TEST_F(KwrGridTest, InsertAndDeleteFromEveryPathFollowWhetherTheGridMay)
{
    const struct {
        const char* name;
        bool fixed, readOnly, buttonsHidden, may;
    } cases[] = {
        {"editable", false, false, false, true},
        {"buttons hidden only", false, false, true, true},
        {"rows fixed", true, false, false, false},
        {"read-only dataset", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ds->setReadOnly(c.readOnly);
        auto g = grid(false);
        g->setRowsFixed(c.fixed);
        for (auto b : {KwrGrid::NavButton::Insert, KwrGrid::NavButton::Delete})
            if (c.buttonsHidden)
                g->setNavigatorButtonVisible(b, false);
        g->resize(600, 300);
        g->show();
        QApplication::setActiveWindow(g.get());
        g->view()->setFocus();
        EXPECT_EQ(g->mayInsertOrDelete(), c.may);
        sink.texts.clear();
        sink.answer = false;  // a question asked is answered No: nothing is deleted
        QTest::keyClick(g->view(), Qt::Key_Insert);
        EXPECT_EQ(ds->state() == Dataset::State::Insert, c.may);
        g->navigate(KwrGrid::NavButton::Cancel);
        QTest::keyClick(g->view(), Qt::Key_Delete, Qt::ControlModifier);
        g->navigate(KwrGrid::NavButton::Insert);
        EXPECT_EQ(ds->state() == Dataset::State::Insert, c.may);
        g->navigate(KwrGrid::NavButton::Cancel);
        g->navigate(KwrGrid::NavButton::Delete);
        EXPECT_EQ(sink.texts, c.may ? QStringList({"Stergeti inregistrarea?", "Stergeti inregistrarea?"})
                                    : QStringList());
        EXPECT_EQ(conn->scalar("select count(*) from g_t").toInt(), 6);
        EXPECT_EQ(ds->recordCount(), 6);
        EXPECT_EQ(g->navigatorButton(KwrGrid::NavButton::Insert)->isVisibleTo(g.get()) &&
                      g->navigatorButton(KwrGrid::NavButton::Insert)->isEnabled(),
                  c.may && !c.buttonsHidden);
    }
    ds->setReadOnly(false);
    sink.answer = true;
}

// The counter shows the dataset's current row among the rows shown; a row
// being added counts, while the dataset's own count stays.
TEST_F(KwrGridTest, TheRecordCounterFollowsTheCurrentRowAndTheRowBeingAdded)
{
    auto g = grid(false);
    g->resize(600, 300);
    g->show();
    EXPECT_EQ(g->recordInfoText(), "1 din 6");
    ASSERT_TRUE(ds->locate("id", 4));
    EXPECT_EQ(g->recordInfoText(), "4 din 6");
    g->navigate(KwrGrid::NavButton::Refresh);
    EXPECT_EQ(g->recordInfoText(), "4 din 6");
    g->addEqualCondition("zona", "n");
    EXPECT_EQ(g->recordInfoText(), "1 din 3");  // the current row went out of sight
    g->navigate(KwrGrid::NavButton::Insert);
    EXPECT_EQ(g->recordInfoText(), "4 din 4");
    EXPECT_EQ(ds->recordCount(), 6);
    EXPECT_EQ(g->model()->totalRecords(), 3);
    g->navigate(KwrGrid::NavButton::Cancel);
    EXPECT_EQ(g->recordInfoText(), "1 din 3");

    Dataset empty(conn.get(), "select * from g_t where id < 0");
    empty.open();
    KwrGrid e;
    e.setDataset(&empty);
    EXPECT_EQ(e.recordInfoText(), "0 din 0");
    e.navigate(KwrGrid::NavButton::Insert);
    EXPECT_EQ(e.recordInfoText(), "1 din 1");
    EXPECT_EQ(empty.recordCount(), 0);
    e.navigate(KwrGrid::NavButton::Cancel);
    EXPECT_EQ(e.recordInfoText(), "0 din 0");
}

// A header is never narrower than its caption, whatever width a column asks.
TEST_F(KwrGridTest, ColumnsAreAtLeastAsWideAsTheirCaptions)
{
    for (const char* sheet : {"StandardKWR", "GalbenFiltru"}) {
        SCOPED_TRACE(sheet);
        auto g = grid(false);
        g->applyStyleSheet(sheet);
        g->setColumns({{.field = "cod", .caption = "MonConts", .width = 2},
                       {.field = "zona", .caption = "da_nu_schimba", .width = 3}});
        g->setCaption("den", "DenumireFoarteLungaAColoanei");
        g->setColumnWidth("suma", 5);
        g->resize(900, 300);
        g->show();
        QFont bold = g->view()->header()->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (const char* f : {"cod", "zona", "den"})
            EXPECT_GE(g->columnWidth(f), fm.horizontalAdvance(g->model()->caption(f))) << f;
        EXPECT_GE(g->columnWidth("suma"), fm.horizontalAdvance("suma"));
    }
}

// Enter as the next cell, where the grid asks for it: along the row, then
// the next row's first cell (the row left is posted); the last cell of the
// last row posts and adds no row. Tab too where asked.
TEST_F(KwrGridTest, EnterMovesToTheNextCellWhereTheGridAsks)
{
    auto g = grid(false);
    g->setColumns({{.field = "id"}, {.field = "cod"}, {.field = "den"}});
    g->setUndefinedColumnsHidden(true);
    g->setEnterMovesToNextCell(true, true);
    g->resize(600, 300);
    g->show();
    QApplication::setActiveWindow(g.get());
    ClientGridModel* m = g->clientModel();
    auto at = [&](int row, const char* f) { return m->indexOfSourceRow(row, m->fieldIndex(f)); };
    const struct {
        int row;
        const char* from;
        Qt::Key key;
        bool typed;  // a value typed into the open cell first
        int toRow;
        const char* to;
    } cases[] = {
        {0, "id", Qt::Key_Return, false, 0, "cod"},
        {0, "cod", Qt::Key_Enter, true, 0, "den"},
        {0, "den", Qt::Key_Return, true, 1, "id"},
        {1, "cod", Qt::Key_Tab, true, 1, "den"},
        {5, "den", Qt::Key_Return, true, 5, "den"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.row).arg(c.from).arg(c.key).toStdString());
        g->view()->setFocus();
        // going to another row posts the row left and re-reads the rows: the cell is set again
        g->view()->setCurrentIndex(at(c.row, c.from));
        g->view()->setCurrentIndex(at(c.row, c.from));
        if (c.typed) {
            g->view()->edit(at(c.row, c.from));
            auto* editor = qobject_cast<QLineEdit*>(g->view()->indexWidget(at(c.row, c.from)));
            ASSERT_TRUE(editor);
            editor->setText(QString("v%1").arg(c.row));
            QTest::keyClick(editor, c.key);
            QApplication::processEvents();  // the cell ends after its key
        } else {
            QTest::keyClick(g->view(), c.key);
        }
        // the last cell stays on its row (the post re-reads the rows)
        EXPECT_EQ(g->view()->currentIndex().row(), at(c.toRow, c.to).row());
        if (c.to != c.from) {
            EXPECT_EQ(g->view()->currentIndex(), at(c.toRow, c.to));
        }
        EXPECT_EQ(ds->recordCount(), 6);
        if (c.typed && c.to != c.from) {
            EXPECT_EQ(ds->isEditing(), c.toRow == c.row);
        }
    }
    // every row left, and the last one, was posted
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(conn->scalar("select string_agg(coalesce(cod, '') || ':' || coalesce(den, ''), ',' order by id) "
                           "from g_t where id in (1, 6)").toString(),
              "v0:v0,aBc:v5");
    EXPECT_EQ(conn->scalar("select cod from g_t where id = 2").toString(), "v1");
    EXPECT_EQ(conn->scalar("select count(*) from g_t").toInt(), 6);
    conn->exec("update g_t set cod = 'a%1', den = 'Alfa' where id = 1");
    conn->exec("update g_t set cod = 'a_1' where id = 2");
    conn->exec("update g_t set den = 'Sase' where id = 6");

    // without the option Enter leaves the cell where it is
    auto plain = grid(false);
    plain->show();
    plain->view()->setCurrentIndex(plain->clientModel()->indexOfSourceRow(0, 1));
    QTest::keyClick(plain->view(), Qt::Key_Return);
    EXPECT_EQ(plain->view()->currentIndex(), plain->clientModel()->indexOfSourceRow(0, 1));
}

// A value left in the open cell editor is never lost: post stores it (the
// button is enabled while it sits there) and refresh stores it before it
// reads the rows again.
TEST_F(KwrGridTest, TheOpenCellEditorIsPostedByPostAndRefresh)
{
    for (auto b : {KwrGrid::NavButton::Post, KwrGrid::NavButton::Refresh}) {
        for (bool rowEdited : {false, true}) {
            SCOPED_TRACE(QString("%1 %2").arg(int(b)).arg(rowEdited).toStdString());
            auto g = grid(false);
            g->resize(600, 300);
            g->show();
            ClientGridModel* m = g->clientModel();
            ASSERT_TRUE(ds->locate("id", 3));
            if (rowEdited) {
                ASSERT_TRUE(m->setData(m->indexOfSourceRow(2, m->fieldIndex("zona")), "e"));
            }
            const QModelIndex den = m->indexOfSourceRow(2, m->fieldIndex("den"));
            g->view()->setCurrentIndex(den);
            g->view()->edit(den);
            auto* editor = qobject_cast<QLineEdit*>(g->view()->indexWidget(den));
            ASSERT_TRUE(editor);
            editor->setText("Beta nou");
            EXPECT_TRUE(g->navigatorButton(KwrGrid::NavButton::Post)->isEnabled());
            EXPECT_TRUE(g->navigatorButton(KwrGrid::NavButton::Cancel)->isEnabled());
            g->navigatorButton(b)->click();
            EXPECT_EQ(ds->state(), Dataset::State::Browse);
            EXPECT_EQ(conn->scalar("select den || '/' || zona from g_t where id = 3").toString(),
                      rowEdited ? "Beta nou/e" : "Beta nou/s");
            EXPECT_EQ(ds->value("den").toString(), "Beta nou");
            EXPECT_FALSE(g->navigatorButton(KwrGrid::NavButton::Post)->isEnabled());
            conn->exec("update g_t set den = 'Beta', zona = 's' where id = 3");
            ds->refresh();
        }
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("|").toStdString();
}

// After a filter the current row is one the grid shows: the first, when the
// filter hid the one it was on.
TEST_F(KwrGridTest, AFilterHidingTheCurrentRowMovesToTheFirstShown)
{
    auto g = grid(false);
    g->resize(600, 300);
    g->show();
    ASSERT_TRUE(ds->locate("id", 3));
    g->setFilterRowText("zona", "n");  // 1, 2, 6 shown
    EXPECT_EQ(ds->value("id").toInt(), 1);
    EXPECT_EQ(g->clientModel()->sourceRow(g->view()->currentIndex()), 0);
    ASSERT_TRUE(ds->locate("id", 6));
    g->setFilterRowText("cod", "a");  // 1, 2, 6 still shown
    EXPECT_EQ(ds->value("id").toInt(), 6);
    g->setFilterRowText("cod", "zz");  // none shown: the row stays
    EXPECT_EQ(ds->value("id").toInt(), 6);
    EXPECT_EQ(g->recordInfoText(), "0 din 0");
}
