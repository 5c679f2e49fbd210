#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/menu/MenuTree.h"
#include "core/menu/TfrmMenuSystem.h"
#include "core/menu/WindowRegistry.h"
#include "core/proc/TfrmProc.h"
#include "core/window/KwrWindow.h"
#include "data/AppPaths.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace kwr;

namespace {

// "caption/child/grandchild" lines of a tree, depth-first.
QStringList dump(QTreeWidget* tree)
{
    QStringList out;
    std::function<void(QTreeWidgetItem*, QString)> walk = [&](QTreeWidgetItem* item, QString prefix) {
        const QString path = prefix + item->text(0) + "[" + TfrmMenuSystem::nodeData(item).ID + "]";
        out << path;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), path + "/");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), {});
    return out;
}

// The same lines for the entries of a menu tree.
QStringList dump(const QList<MenuTree::Node>& nodes, const QString& prefix = {})
{
    QStringList out;
    for (const MenuTree::Node& n : nodes) {
        const QString path = prefix + n.caption + "[" + n.code + "]";
        out << path;
        out << dump(n.children, path + "/");
    }
    return out;
}

QTreeWidgetItem* findByText(QTreeWidget* tree, const QString& text)
{
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

MenuPath path(std::initializer_list<const char*> codes)
{
    MenuPath p;
    int i = 0;
    for (const char* c : codes) {
        p.code[i] = c;
        p.caption[i] = QString(c).toLower();
        ++i;
    }
    return p;
}

// Runs `act` from an event loop of the test's own and says whether the
// program still runs once what it posted has run: any end of the program
// (QCoreApplication::exit) ends that loop too, whatever the machine's speed.
bool runsOnAfter(const std::function<void()>& act)
{
    QEventLoop probe;
    bool running = false;
    QMetaObject::invokeMethod(
        &probe,
        [&] {
            act();
            QMetaObject::invokeMethod(
                &probe,
                [&] {
                    running = probe.isRunning();
                    probe.quit();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    probe.exec();
    return running;
}

}  // namespace

TEST(MenuTree, EachLevelIsFoundByCodeUnderItsParent)
{
    const struct {
        const char* what;
        QList<MenuPath> rows;
        QStringList tree;
    } cases[] = {
        {"siblings under one branch",
         {path({"A", "B", "C"}), path({"A", "B", "D"})},
         {"a[A]", "a[A]/b[B]", "a[A]/b[B]/c[C]", "a[A]/b[B]/d[D]"}},
        {"an equal code in another branch stays there",
         {path({"A", "X", "Y"}), path({"A", "Y", "Z"})},
         {"a[A]", "a[A]/x[X]", "a[A]/x[X]/y[Y]", "a[A]/y[Y]", "a[A]/y[Y]/z[Z]"}},
        {"a top-level leaf", {path({"L"})}, {"l[L]"}},
        {"four levels", {path({"A", "B", "C", "D"})},
         {"a[A]", "a[A]/b[B]", "a[A]/b[B]/c[C]", "a[A]/b[B]/c[C]/d[D]"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(MenuTree::build(c.rows)), c.tree) << c.what;
}

namespace {

class MenuWindowTest : public test::DatabaseSuite<MenuWindowTest> {
public:
    static constexpr const char* kTag = "menu";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        auto c = test::connect(db_->name());
        // a small menu of our own: branch A (B with C and D granted, E not
        // granted), top-level leaf L, branch N whose only child is granted in
        // another application, and a leaf translated "AutoUpdate"
        c->exec(R"(
delete from menukwr_lang; delete from emitent_menukwr; delete from menukwr;
insert into emitent (emitent, operator_parola, lang, da_nu_modif_data_livrare, da_nu_stoc_scad_anul)
values ('TMENU', 'p', 'EN', false, false), ('TNONE', 'p', 'EN', false, false);
insert into menukwr (aplicatie, menukwr, aplicatie_sup, menukwr_sup, scv) values
 ('System', 'A', null, null, 1), ('System', 'B', 'System', 'A', 1),
 ('System', 'Utilizatori', 'System', 'B', 1), ('System', 'Vantor', 'System', 'B', 2),
 ('System', 'E', 'System', 'B', 3), ('System', 'L', null, null, 2),
 ('System', 'N', null, null, 3), ('System', 'NX', 'System', 'N', 1),
 ('System', 'UPD', null, null, 4), ('System', 'AutoUpdate', null, null, 5);
insert into menukwr_lang (menukwr, aplicatie, lang, menukwr_lang) values
 ('A', 'System', 'EN', 'Alpha'), ('Utilizatori', 'System', 'EN', 'Users'),
 ('UPD', 'System', 'EN', 'AutoUpdate'), ('AutoUpdate', 'System', 'EN', 'Update now');
insert into emitent_menukwr (emitent, aplicatie, menukwr) values
 ('TMENU', 'System', 'A'), ('TMENU', 'System', 'B'), ('TMENU', 'System', 'Utilizatori'),
 ('TMENU', 'System', 'Vantor'), ('TMENU', 'System', 'L'), ('TMENU', 'System', 'N'),
 ('TMENU', 'Vanzari', 'NX'), ('TMENU', 'System', 'UPD'), ('TMENU', 'System', 'AutoUpdate');
)");
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        delete dmKWR;
        DatabaseSuite::TearDownTestSuite();
    }
    void SetUp() override
    {
        setMessageSink(&sink);
        setProcessLauncher(&launcher);
        check = test::connect(db_->name());
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        setProcessLauncher(nullptr);
    }
    void startAs(const QString& user)
    {
        runStartup({test::host(), db_->name(), user, "p", QString::number(test::port())});
    }
    int rows(const QString& action, const QString& user)
    {
        return check
            ->scalar("select count(*) from vantor_log_apl where actiune = :a and utiliz = :u",
                     {{"a", action}, {"u", user}})
            .toInt();
    }

    RecordingSink sink;
    RecordingLauncher launcher;
    std::unique_ptr<Connection> check;
};

}  // namespace

TEST_F(MenuWindowTest, BuildsTheGrantedTranslatedTree)
{
    startAs("TMENU");
    TfrmMenuSystem w;
    EXPECT_EQ(vGlobalSettings.userLang, "EN");
    EXPECT_EQ(dump(w.TreeView1),
              QStringList({"Alpha[A]", "Alpha[A]/B[B]", "Alpha[A]/B[B]/Users[Utilizatori]",
                           "Alpha[A]/B[B]/Vantor[Vantor]", "L[L]", "AutoUpdate[UPD]",
                           "Update now[AutoUpdate]"}));
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_TRUE(w.prefixInstalled());
    // the rows start-up read ahead serve the first window only; the next
    // reading is afresh, with a grant given meanwhile
    check->exec("insert into emitent_menukwr (emitent, aplicatie, menukwr) values ('TMENU', 'System', 'E')");
    vGlobalSettings.userLang.clear();
    MenuTree again;
    EXPECT_TRUE(again.load("TMENU"));
    EXPECT_EQ(vGlobalSettings.userLang, "EN");
    EXPECT_FALSE(again.dsMeniu->isOpen());
    check->exec("delete from emitent_menukwr where emitent = 'TMENU' and menukwr = 'E'");
    EXPECT_EQ(dump(again.nodes),
              QStringList({"Alpha[A]", "Alpha[A]/B[B]", "Alpha[A]/B[B]/Users[Utilizatori]",
                           "Alpha[A]/B[B]/Vantor[Vantor]", "Alpha[A]/B[B]/E[E]", "L[L]", "AutoUpdate[UPD]",
                           "Update now[AutoUpdate]"}));
    w.close();
}

TEST_F(MenuWindowTest, AUserWithoutGrantsIsToldSo)
{
    startAs("TNONE");
    TfrmMenuSystem w;
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(sink.texts, QStringList({"Nu aveti acordate drepturi detaliate pentru modulul System !"}));
    EXPECT_FALSE(w.prefixInstalled());
    w.close();
    MenuTree t;
    EXPECT_FALSE(t.load("TNONE"));
    EXPECT_TRUE(t.nodes.isEmpty());
}

TEST_F(MenuWindowTest, LeavesOpenTheirWindowOnceAndBranchesNothing)
{
    int made = 0;
    WindowRegistry::instance().add("Utilizatori", [&] {
        ++made;
        auto* x = new QWidget;
        x->setWindowTitle("Utilizatori");
        return x;
    });
    WindowRegistry::instance().add("Vantor", [] { return new QWidget; });
    startAs("TMENU");
    TfrmMenuSystem w;
    w.TreeView1Click(findByText(w.TreeView1, "Users"));
    QWidget* first = WindowRegistry::instance().existing("Utilizatori");
    ASSERT_NE(first, nullptr);
    first->hide();
    w.TreeView1Click(findByText(w.TreeView1, "Users"));
    EXPECT_EQ(WindowRegistry::instance().existing("Utilizatori"), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);
    // chosen again while minimised: it comes back
    first->showMinimized();
    ASSERT_TRUE(first->isMinimized());
    w.TreeView1Click(findByText(w.TreeView1, "Users"));
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);

    w.TreeView1Click(findByText(w.TreeView1, "Vantor"));  // the second list
    EXPECT_NE(WindowRegistry::instance().existing("Vantor"), nullptr);
    EXPECT_TRUE(sink.texts.isEmpty());
    w.TreeView1Click(findByText(w.TreeView1, "B"));  // a branch
    EXPECT_TRUE(sink.texts.isEmpty()) << "a branch only opens and closes";
    w.TreeView1Click(findByText(w.TreeView1, "L"));  // a code in neither list
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("\"L\"")) << sink.texts[0].toStdString();
    EXPECT_TRUE(sink.texts[0].contains("nu este disponibila")) << sink.texts[0].toStdString();
    EXPECT_TRUE(launcher.started.isEmpty());
    w.close();
}

TEST_F(MenuWindowTest, AListedCodeWithoutAWindowSaysSo)
{
    // "Utilizatori B2B" is in the dispatch list, but nothing here opens it
    check->exec(R"(
insert into menukwr (aplicatie, menukwr, aplicatie_sup, menukwr_sup, scv) values ('System', 'Utilizatori B2B', 'System', 'L', 1);
insert into emitent_menukwr (emitent, aplicatie, menukwr) values ('TMENU', 'System', 'Utilizatori B2B');
)");
    startAs("TMENU");
    TfrmMenuSystem w;
    check->exec("delete from emitent_menukwr where menukwr = 'Utilizatori B2B'; "
                "delete from menukwr where menukwr = 'Utilizatori B2B'");
    w.TreeView1Click(findByText(w.TreeView1, "Utilizatori B2B"));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("\"Utilizatori B2B\"")) << sink.texts[0].toStdString();
    w.close();
}

TEST_F(MenuWindowTest, OnlyTheMenuWindowsCloseEndsTheProgram)
{
    WindowRegistry::instance().add("Utilizatori", [] {
        auto* x = new QWidget;
        x->setWindowTitle("Utilizatori");
        return x;
    });
    startAs("TMENU");
    const int outs = rows("out", "TMENU");
    auto* w = new TfrmMenuSystem;
    w->endProgramOnClose();
    w->show();
    w->TreeView1Click(findByText(w->TreeView1, "Users"));
    QPointer<QWidget> users = WindowRegistry::instance().existing("Utilizatori");
    ASSERT_TRUE(users);
    QPointer<TfrmMenuSystem> menu = w;

    // the function window closes first; the loop must still run afterwards
    bool ranOn = false;
    QTimer::singleShot(0, qApp, [&] {
        ranOn = runsOnAfter([users] { users->close(); });
        if (!ranOn)
            return;
        EXPECT_EQ(rows("out", "TMENU"), outs) << "closing a function window logged out";
        if (menu)
            menu->close();
    });
    // never hang; gone with this loop, so it cannot end a later one
    QTimer never;
    never.setSingleShot(true);
    QObject::connect(&never, &QTimer::timeout, qApp, [] {
        ADD_FAILURE() << "the program did not end (a guard against a hang only)";
        QCoreApplication::exit(3);
    });
    never.start(60000);
    const int rc = QCoreApplication::exec();
    qApp->setQuitOnLastWindowClosed(true);
    EXPECT_TRUE(ranOn) << "the program ended when a function window closed";
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(menu) << "the menu window is freed when it closes";
    EXPECT_TRUE(users) << "a function window lives for the whole run";
    EXPECT_EQ(rows("out", "TMENU"), outs + 1);
}

TEST_F(MenuWindowTest, AMissingUpdaterIsReportedAndTheConsoleKeepsRunning)
{
    startAs("TMENU");
    const int outs = rows("out", "TMENU");
    setProcessLauncher(nullptr);  // the real launcher: there is no Updater beside the tests
    const QString program = programFolder() + "/Updater";
    ASSERT_FALSE(QFileInfo::exists(program));
    TfrmMenuSystem w;
    QTimer::singleShot(0, qApp, [&] {
        if (runsOnAfter([&] { w.TreeView1Click(findByText(w.TreeView1, "AutoUpdate")); }))
            QCoreApplication::exit(7);
    });
    EXPECT_EQ(QCoreApplication::exec(), 7) << "the console ended without an updater";
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains(program)) << sink.texts[0].toStdString();
    EXPECT_EQ(sink.kinds[0], MessageSink::Kind::Error);
    // still working: the log-out is written when the menu window closes
    w.close();
    EXPECT_EQ(rows("out", "TMENU"), outs + 1);
}

namespace {

// A window whose close guard can keep it open.
class GuardedWindow : public KwrWindow<QWidget> {
public:
    bool refuse = true;

protected:
    bool FormCloseQuery() override { return !refuse; }
};

}  // namespace

TEST_F(MenuWindowTest, AutoUpdateGoesByCaptionAndEndsWithoutLogOut)
{
    startAs("TMENU");
    const int outs = rows("out", "TMENU");
    {
        TfrmMenuSystem w;
        // code "AutoUpdate" under another caption: nothing
        w.TreeView1Click(findByText(w.TreeView1, "Update now"));
        EXPECT_TRUE(launcher.started.isEmpty());
        // the other windows close first; one that stays open keeps the updater off
        GuardedWindow open;
        open.show();
        w.TreeView1Click(findByText(w.TreeView1, "AutoUpdate"));
        EXPECT_TRUE(launcher.started.isEmpty());
        EXPECT_TRUE(open.isVisible());
        open.refuse = false;
        // the caption "AutoUpdate", whatever the code
        w.TreeView1Click(findByText(w.TreeView1, "AutoUpdate"));
        EXPECT_FALSE(open.isVisible());
        ASSERT_EQ(launcher.started.size(), 1);
        EXPECT_EQ(launcher.started[0],
                  QStringList({programFolder() + "/Updater", test::host(), db_->name(), "TMENU"}));
        w.close();
    }
    EXPECT_EQ(rows("out", "TMENU"), outs);
    // the end it asked for came with no loop running: spent here, or every
    // later modal loop of this program would end at once
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(MenuWindowTest, CaptionPrefixIsAddedOnce)
{
    vDatabase = "kwr1";
    QWidget a;
    a.setWindowTitle("frmMenuSystem");
    TfrmMenuSystem::ScreenOnActiveFormChange(&a);
    TfrmMenuSystem::ScreenOnActiveFormChange(&a);
    EXPECT_EQ(a.windowTitle(), "KWR1 - frmMenuSystem");
    QWidget b;
    b.setWindowTitle("Backup KWR1");
    TfrmMenuSystem::ScreenOnActiveFormChange(&b);
    EXPECT_EQ(b.windowTitle(), "Backup KWR1");
}

// A window shown while a modal picker waits is not activated until the
// picker closes: it takes the prefix when shown, as every other window does
// when activated.
TEST_F(MenuWindowTest, AWindowShownWithoutActivationTakesThePrefix)
{
    startAs("TMENU");
    TfrmMenuSystem w;
    ASSERT_TRUE(w.prefixInstalled());
    const QString prefix = vDatabase.toUpper() + " - ";
    QWidget opened;
    opened.setWindowTitle("Curs");
    // the show event alone, with no activation after it
    QShowEvent shown;
    QApplication::sendEvent(&opened, &shown);
    EXPECT_EQ(opened.windowTitle(), prefix + "Curs");
    QApplication::sendEvent(&opened, &shown);
    EXPECT_EQ(opened.windowTitle(), prefix + "Curs");
    w.close();
}

TEST_F(MenuWindowTest, CloseLogsOutFunctionFirstThenRow)
{
    startAs("TMENU");
    check->exec("delete from vantor_sesiune");
    const int outs = rows("out", "TMENU");
    {
        TfrmMenuSystem w;
        w.close();
    }
    EXPECT_EQ(rows("out", "TMENU"), outs + 1);
    QSqlQuery q = check->exec(
        "select s.cand < l.cand from vantor_sesiune s, vantor_log_apl l "
        "where s.actiune = 'out' and l.actiune = 'out' and l.utiliz = 'TMENU' order by l.cand desc limit 1");
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool()) << "the row came before the function";
    EXPECT_FALSE(dmKWR->pgConn->isConnected());
    EXPECT_FALSE(dmKWR->conKWR->isConnected());
}

TEST_F(MenuWindowTest, AFailedLogOutIsReportedAndTheWindowStillCloses)
{
    startAs("TMENU");
    TfrmMenuSystem w;
    w.show();
    check->exec("select pg_terminate_backend(pid) from pg_stat_activity where datname = :d and pid <> pg_backend_pid()",
                {{"d", db_->name()}});
    EXPECT_TRUE(w.close());
    ASSERT_FALSE(sink.texts.isEmpty());
    EXPECT_TRUE(sink.texts.last().startsWith("Iesirea nu a putut fi inregistrata"));
}

TEST_F(MenuWindowTest, InsertActiuneBDLeavesOptionalColumnsNull)
{
    startAs("TMENU");
    frmProc()->InsertActiuneBD("Export", "TMENU", "", "", QDate(), "", "");
    frmProc()->InsertActiuneBD("Import", "TMENU", "SEDIU", "7", QDate(2026, 3, 3), "FactCI", "12");
    QSqlQuery q = check->exec(
        "select actiune, emitent, eu_punct_lucru, obs, emitent_ip, data_doc, tip_doc, nr_doc, "
        "data_actiune is not null from actiuni_baza_date where emitent = 'TMENU' order by data_actiune");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Export");
    EXPECT_EQ(q.value(2).toString(), "");  // always set, also when empty
    EXPECT_FALSE(q.isNull(2));
    for (int c : {3, 4, 5, 6, 7})
        EXPECT_TRUE(q.isNull(c)) << c;
    EXPECT_TRUE(q.value(8).toBool());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(3).toString(), "7");
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 3, 3));
    EXPECT_EQ(q.value(6).toString(), "FactCI");
    EXPECT_EQ(q.value(7).toString(), "12");
    EXPECT_TRUE(q.isNull(4));  // no client address, ever

    // the zero date of the old console counts as no date
    frmProc()->InsertActiuneBD("Zero", "TMENU", "", "", QDate(1899, 12, 30), "", "");
    EXPECT_TRUE(check->scalar("select data_doc is null from actiuni_baza_date where actiune = 'Zero'").toBool());
}
