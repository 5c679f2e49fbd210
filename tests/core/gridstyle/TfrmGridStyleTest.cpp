#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QAction>
#include <QDialog>
#include <QWindow>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

const char* kOldLayout = R"([cxGrid1DBTableView1: TcxGridDBTableView]
Version=1
[cxGrid1DBTableView1/cxGrid1DBTableView1cod: TcxGridDBColumn]
Index=1
Width=90
SortOrder=soDescending
SortIndex=0
[cxGrid1DBTableView1/cxGrid1DBTableView1den: TcxGridDBColumn]
Index=0
Visible=True
[cxGrid1DBTableView1/cxGrid1DBTableView1id: TcxGridDBColumn]
Index=2
Visible=False
[cxGrid1DBTableView1/cxGrid1DBTableView1suma: TcxGridDBColumn]
Index=3
)";

class TfrmGridStyleTest : public test::DatabaseSuite<TfrmGridStyleTest> {
public:
    static constexpr const char* kTag = "gridstyle";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        runStartup({test::host(), db_->name(), "KWR", "kqz", QString::number(test::port())});
        auto c = test::connect(db_->name());
        c->exec("create table gs_t (id int primary key, cod varchar(10), den varchar(20), suma numeric(10,2))");
        c->exec("insert into gs_t values (1, 'b', 'unu', 1), (2, 'a', 'doi', 2), (3, 'c', 'trei', 3)");
    }
    static void TearDownTestSuite()
    {
        delete TfrmGridStyle::instance();
        delete dmKWR;
        dmKWR = nullptr;
        DatabaseSuite::TearDownTestSuite();
    }

    void SetUp() override
    {
        setMessageSink(&sink);
        check = test::connect(db_->name());
        check->exec("delete from grid_style");
        ds = std::make_unique<Dataset>(check.get(), "select * from gs_t order by id");
        ds->open();
        grid = std::make_unique<KwrGrid>();
        grid->setDataset(ds.get());
    }
    void TearDown() override
    {
        TfrmGridStyle::instance()->close();
        setMessageSink(nullptr);
    }

    QVariant row(const QString& sql) { return check->scalar(sql); }
    void addRow(const QString& grid, const QString& name, const QVariant& owner, const QVariant& text,
                const QVariant& bytes, const QVariant& inactive = false)
    {
        check->exec("insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_string, "
                    "discontinued, grid_style_bytea) values (:g, :n, current_date, :e, :t, :d, :b)",
                    {{"g", grid}, {"n", name}, {"e", owner}, {"t", text}, {"d", inactive}, {"b", bytes}});
    }
    QStringList listed(TfrmGridStyle* w)
    {
        QStringList out;
        ClientGridModel* m = w->cxGrid1->clientModel();
        for (const QModelIndex& i : m->dataRowsInViewOrder())
            out << m->rowValues(i).value(m->fieldIndex("style_name")).toString();
        return out;
    }

    std::unique_ptr<Connection> check;
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<KwrGrid> grid;
    RecordingSink sink;
};

}  // namespace

TEST_F(TfrmGridStyleTest, SaveIntoAnEmptyListAndRestoreRoundTrip)
{
    TfrmGridStyle* w = TfrmGridStyle::showFor(grid.get(), "ComInt");
    EXPECT_EQ(w->lblGridName->text(), "ComInt");
    EXPECT_TRUE(w->ds_style->isEmpty());

    grid->setColumnOrder({"suma", "den"});
    grid->setColumnVisible("id", false);
    grid->setColumnWidth("den", 140);
    grid->setSort({{"cod", Qt::DescendingOrder}});
    grid->setGrouping({"cod"});
    grid->addLikeCondition("den", "%i");
    grid->setFooterSummaries({{"suma", SummaryKind::Sum, ",0.00;-,0.00"}});
    const QByteArray saved = grid->saveLayout();
    // a layout without a name cannot be found again: refused, the new entry waits for one
    for (const char* name : {"", "   "}) {
        if (*name)
            w->ds_style->setValue("style_name", QString(name));
        try {
            w->Salveaza();
            ADD_FAILURE() << "saved without a name";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Completati numele stilului (style_name) inainte de salvare!");
        }
        EXPECT_EQ(w->ds_style->state(), Dataset::State::Insert);
        EXPECT_EQ(row("select count(*) from grid_style").toInt(), 0);
    }
    w->ds_style->setValue("style_name", QString("lunar"));
    w->Salveaza();

    QSqlQuery q = check->exec("select grid_name, style_name, data_creare = current_date, emitent, "
                              "grid_style_string, discontinued, grid_style_bytea from grid_style");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "ComInt");
    EXPECT_EQ(q.value(1).toString(), "lunar");
    EXPECT_TRUE(q.value(2).toBool());
    EXPECT_EQ(q.value(3).toString(), "KWR");
    EXPECT_EQ(q.value(4).toString(), " ");
    EXPECT_FALSE(q.value(5).toBool());
    EXPECT_EQ(q.value(6).toByteArray(), saved);
    EXPECT_FALSE(q.next());

    // undo the arrangement, then restore it
    grid->setColumnOrder({"id", "cod", "den", "suma"});
    grid->setColumnVisible("id", true);
    grid->setSort({});
    grid->setGrouping({});
    grid->clearConditions();
    grid->setFooterSummaries({});
    EXPECT_FALSE(grid->groupFootersVisible());
    w->Restaureaza();
    EXPECT_EQ(grid->saveLayout(), saved);
    EXPECT_TRUE(grid->groupFootersVisible());
    EXPECT_EQ(grid->visibleColumns(), QStringList({"suma", "den", "cod"}));
    EXPECT_EQ(grid->columnWidth("den"), 140);
    EXPECT_EQ(grid->filterBarTexts(), QStringList({"den LIKE '%i'"}));
    EXPECT_EQ(grid->footerText("suma"), "5.00");  // doi + trei
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

TEST_F(TfrmGridStyleTest, AnotherUsersEntryIsNeitherChangedNorDeleted)
{
    addRow("ComInt", "of ana", "ANA", " ", QByteArray("ana's bytes"));
    addRow("ComInt", "no owner", QVariant(QMetaType::fromType<QString>()), " ", QByteArray("x"));
    TfrmGridStyle* w = TfrmGridStyle::showFor(grid.get(), "ComInt");
    ASSERT_EQ(listed(w), QStringList({"no owner", "of ana"}));
    for (const char* name : {"of ana", "no owner"}) {
        ASSERT_TRUE(w->ds_style->locate("style_name", name));
        try {
            w->Salveaza();
            ADD_FAILURE() << "saved into " << name;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Nu puteti modifica o inregistare creata de alt emitent!");
        }
        EXPECT_EQ(w->ds_style->state(), Dataset::State::Edit);  // the user cancels or corrects
        w->ds_style->cancel();
        try {
            w->ds_style->remove();
            ADD_FAILURE() << "deleted " << name;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Nu puteti sterge o inregistare creata de alt emitent!");
        }
        // the navigator's "-" says the refusal without asking first
        sink.texts.clear();
        w->cxGrid1->navigate(KwrGrid::NavButton::Delete);
        EXPECT_EQ(sink.texts, QStringList({"Nu puteti sterge o inregistare creata de alt emitent!"}));
    }
    sink.texts.clear();
    EXPECT_EQ(row("select string_agg(encode(grid_style_bytea, 'escape'), ',' order by style_name) "
                  "from grid_style").toString(),
              "x,ana's bytes");
}

TEST_F(TfrmGridStyleTest, OpeningForAnotherGridReadsItsListAtOnce)
{
    addRow("ComInt", "c1", "KWR", " ", QByteArray("old"));
    addRow("AnalizaModificari", "a1", "KWR", " ", QByteArray("old"));
    addRow("AnalizaModificari", "a2", "KWR", " ", QByteArray("old"));
    TfrmGridStyle* w = TfrmGridStyle::showFor(grid.get(), "ComInt");
    EXPECT_EQ(listed(w), QStringList({"c1"}));

    // a second window asks for its own grid while this one is still open
    Dataset other(check.get(), "select * from gs_t");
    other.open();
    KwrGrid grid2;
    grid2.setDataset(&other);
    grid2.setColumnVisible("suma", false);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(TfrmGridStyle::showFor(&grid2, "AnalizaModificari"), w);
    EXPECT_EQ(w->lblGridName->text(), "AnalizaModificari");
    EXPECT_EQ(listed(w), QStringList({"a1", "a2"}));

    // saving goes to the list shown, from the grid that asked
    ASSERT_TRUE(w->ds_style->locate("style_name", "a2"));
    w->Salveaza();
    EXPECT_EQ(row("select grid_style_bytea from grid_style where style_name = 'a2'").toByteArray(),
              grid2.saveLayout());
    EXPECT_EQ(row("select encode(grid_style_bytea, 'escape') from grid_style where style_name = 'c1'").toString(),
              "old");
}

TEST_F(TfrmGridStyleTest, OlderTextLayoutIsAppliedAndConvertedForItsOwnerOnly)
{
    addRow("ComInt", "mine", "KWR", kOldLayout, QVariant(QMetaType::fromType<QByteArray>()));
    addRow("ComInt", "theirs", "ANA", kOldLayout, QVariant(QMetaType::fromType<QByteArray>()));
    addRow("ComInt", "void", "KWR", QVariant(QMetaType::fromType<QString>()),
           QVariant(QMetaType::fromType<QByteArray>()));
    TfrmGridStyle* w = TfrmGridStyle::showFor(grid.get(), "ComInt");

    ASSERT_TRUE(w->ds_style->locate("style_name", "mine"));
    w->Restaureaza();
    EXPECT_EQ(grid->visibleColumns(), QStringList({"den", "cod", "suma"}));
    EXPECT_EQ(grid->columnWidth("cod"), 90);
    ASSERT_EQ(grid->sortKeys().size(), 1);
    EXPECT_EQ(grid->sortKeys()[0], (SortKey{"cod", Qt::DescendingOrder}));
    QSqlQuery q = check->exec("select grid_style_string, grid_style_bytea from grid_style where style_name = 'mine'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), " ");
    EXPECT_TRUE(GridLayout::looksLikeBinary(q.value(1).toByteArray()));
    // and it restores from its new form
    grid->setColumnVisible("id", true);
    w->Restaureaza();
    EXPECT_EQ(grid->visibleColumns(), QStringList({"den", "cod", "suma"}));

    // another user's text layout is applied, its conversion refused
    grid->setColumnVisible("id", true);
    grid->setSort({});
    ASSERT_TRUE(w->ds_style->locate("style_name", "theirs"));
    EXPECT_THROW(w->Restaureaza(), Error);
    w->ds_style->cancel();
    EXPECT_EQ(grid->visibleColumns(), QStringList({"den", "cod", "suma"}));
    EXPECT_EQ(row("select grid_style_string from grid_style where style_name = 'theirs'").toString(), kOldLayout);
    EXPECT_TRUE(row("select grid_style_bytea from grid_style where style_name = 'theirs'").isNull());

    ASSERT_TRUE(w->ds_style->locate("style_name", "void"));
    w->Restaureaza();
    EXPECT_EQ(sink.texts, QStringList({"Style invalid!"}));
}

TEST_F(TfrmGridStyleTest, FilterShowsActiveInactiveOrAllEntries)
{
    addRow("ComInt", "on", "KWR", " ", QByteArray("x"), false);
    addRow("ComInt", "off", "KWR", " ", QByteArray("x"), true);
    addRow("ComInt", "unknown", "KWR", " ", QByteArray("x"), QVariant(QMetaType::fromType<bool>()));
    TfrmGridStyle* w = TfrmGridStyle::showFor(grid.get(), "ComInt");
    EXPECT_EQ(listed(w), QStringList({"off", "on", "unknown"}));
    w->setFilterKind(0);
    EXPECT_EQ(listed(w), QStringList({"on"}));
    w->setFilterKind(1);
    EXPECT_EQ(listed(w), QStringList({"off"}));
    w->setFilterKind(2);
    EXPECT_EQ(listed(w), QStringList({"off", "on", "unknown"}));
}

TEST_F(TfrmGridStyleTest, EveryGridsLayoutActionOpensItUnderTheGridsKey)
{
    // a window with two grids: each has a key of its own; a key set by the window wins
    QWidget window;
    window.setObjectName("frmDoua");
    auto* first = new KwrGrid(&window);
    first->setObjectName("cxGrid1");
    auto* second = new KwrGrid(&window);
    second->setObjectName("gridDetalii");
    Dataset other(check.get(), "select * from gs_t");
    other.open();
    first->setDataset(ds.get());
    second->setDataset(&other);
    const struct {
        KwrGrid* grid;
        QString key;
    } cases[] = {{first, "frmDoua.cxGrid1"}, {second, "frmDoua.gridDetalii"}};
    for (const auto& c : cases) {
        c.grid->layoutAction()->trigger();
        TfrmGridStyle* w = TfrmGridStyle::instance();
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->v_grid, c.grid);
        EXPECT_EQ(w->lblGridName->text(), c.key);
        EXPECT_FALSE(w->cxGrid1->layoutAction()->isVisible()) << "the store's own grid";
    }
    QWidget single;
    single.setObjectName("frmUserStat");
    KwrGrid only(&single);
    only.setDataset(&other);
    EXPECT_EQ(only.layoutKey(), "frmUserStat");
    only.setLayoutKey("AnalizaModificari");
    EXPECT_EQ(only.layoutKey(), "AnalizaModificari");
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join("\n").toStdString();
}

TEST_F(TfrmGridStyleTest, TheGridsLayoutActionOpensItAndButtonsReportRefusals)
{
    addRow("AnalizaModificari", "of ana", "ANA", " ", QByteArray("ana's bytes"));
    grid->setLayoutKey("AnalizaModificari");
    grid->layoutAction()->trigger();
    TfrmGridStyle* w = TfrmGridStyle::instance();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->v_grid, grid.get());
    EXPECT_EQ(listed(w), QStringList({"of ana"}));

    QTest::mouseClick(w->btnSalveaza, Qt::LeftButton);
    EXPECT_EQ(sink.texts, QStringList({"Nu puteti modifica o inregistare creata de alt emitent!"}));
    EXPECT_EQ(row("select encode(grid_style_bytea, 'escape') from grid_style").toString(), "ana's bytes");

    // closing drops the unposted entry; showing again reads the list
    w->close();
    EXPECT_FALSE(w->ds_style->isOpen());
    w->show();
    EXPECT_EQ(listed(w), QStringList({"of ana"}));
    EXPECT_EQ(w->ds_style->state(), Dataset::State::Browse);
}

// The layout window belongs to the window whose grid asked for it: above it
// and taking input while that window waits modally (a picker); when that
// window closes first, the layout window stays open as a window of its own.
TEST_F(TfrmGridStyleTest, TheLayoutWindowBelongsToTheGridsWindow)
{
    Dataset other(check.get(), "select * from gs_t");
    other.open();
    const struct {
        const char* name;
        bool modal;
    } cases[] = {{"a picker's grid", true}, {"a window's grid", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* asker = new QDialog;
        asker->setObjectName("frmComInt");
        asker->setModal(c.modal);
        auto* g = new KwrGrid(asker);
        g->setDataset(&other);
        asker->show();  // a modal one waits, as exec() would
        asker->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(asker));
        g->layoutAction()->trigger();
        QPointer<TfrmGridStyle> w = TfrmGridStyle::instance();
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), asker);
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), asker->windowHandle());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << "blocked by the window that asked";
        asker->reject();
        delete asker;
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), nullptr);
        w->close();
    }
}
