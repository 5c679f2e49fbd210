#include "admin/backup/TfrmBackupRestore.h"
#include "admin/users/TfrmUtilizatori.h"
#include "core/TdmKWR.h"
#include "core/menu/TfrmMenuSystem.h"
#include "support/ChildProcesses.h"
#include "support/ConsoleSuite.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

using test::waitUntil;

// How the console ends: its menu window closes the others through their own
// close first; a signal ends it without their guards.
class ConsoleEndTest : public test::ConsoleSuite<ConsoleEndTest> {
public:
    static constexpr const char* kTag = "consoleend";

protected:
    void TearDown() override
    {
        qApp->setQuitOnLastWindowClosed(true);
        ConsoleSuite::TearDown();
    }
    int outs() { return check->scalar("select count(*) from vantor_log_apl where actiune = 'out'").toInt(); }
    // A new user typed into the users window, not yet posted.
    static void addUnsavedUser(TfrmUtilizatori& w)
    {
        w.dsemitent->append();
        w.dsemitent->setValue("emitent", "NESALVAT");
    }
    // The main window as the program has it.
    static TfrmMenuSystem* mainWindow()
    {
        auto* m = new TfrmMenuSystem;
        m->endProgramOnClose();
        m->show();
        return m;
    }
    // Runs `step` from the event loop; the loop's exit code (3: it never ended).
    static int runLoop(const std::function<void()>& step)
    {
        QTimer::singleShot(0, qApp, step);
        // never hang; gone with this loop, so it cannot end a later one
        QTimer never;
        never.setSingleShot(true);
        QObject::connect(&never, &QTimer::timeout, qApp, [] {
            ADD_FAILURE() << "the console did not end (a guard against a hang only)";
            QCoreApplication::exit(3);
        });
        never.start(60000);
        return QCoreApplication::exec();
    }
    bool stored(const QString& user)
    {
        return check->scalar("select count(*) from emitent where emitent = :e", {{"e", user}}).toInt() > 0;
    }
};

}  // namespace

TEST_F(ConsoleEndTest, TheMenuWindowClosesTheOthersFirstAndAnUnsavedRowKeepsTheConsole)
{
    const int before = outs();
    TfrmUtilizatori users;
    QWidget other;
    other.setWindowTitle("other");
    other.show();
    users.show();
    addUnsavedUser(users);
    QPointer<TfrmMenuSystem> menu = mainWindow();

    // the users window's guard keeps it open: the console stays, nothing logged out
    bool checked = false;
    const int rc = runLoop([&] {
        EXPECT_FALSE(menu->close());
        checked = true;
        EXPECT_TRUE(menu && menu->isVisible());
        EXPECT_TRUE(users.isVisible());
        EXPECT_TRUE(sink.texts.contains("Apasati Commit sau RollBack..")) << sink.texts.join('|').toStdString();
        EXPECT_EQ(outs(), before) << "logged out with a window still open";
        // without the unsaved row every window closes, then the log-out
        users.dsemitent->cancel();
        menu->close();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(users.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(outs(), before + 1);
    EXPECT_FALSE(stored("NESALVAT"));
}

TEST_F(ConsoleEndTest, ASignalEndsWithoutTheGuardsAndLogsOut)
{
    const int before = outs();
    TfrmUtilizatori users;
    users.show();
    addUnsavedUser(users);
    // work left half-way in a transaction of the shared session is dropped,
    // and does not take the log-out with it
    dmKWR->pgConn->begin();
    dmKWR->pgConn->exec("insert into emitent (emitent, da_nu_modif_data_livrare, da_nu_stoc_scad_anul) "
                        "values ('INCURS', false, false)");
    QPointer<TfrmMenuSystem> menu = mainWindow();

    EXPECT_EQ(runLoop([&] { menu->endOnSignal(); }), 0);
    EXPECT_FALSE(sink.texts.contains("Apasati Commit sau RollBack..")) << "a guard asked";
    EXPECT_FALSE(users.isVisible());
    EXPECT_FALSE(users.dsemitent->isEditing());
    EXPECT_EQ(outs(), before + 1);
    EXPECT_FALSE(stored("NESALVAT"));
    EXPECT_FALSE(stored("INCURS"));
    EXPECT_FALSE(dmKWR->pgConn->isConnected());
    // its end would stop the next event loop at once: the program's has ended
    QObject::disconnect(menu, &QObject::destroyed, nullptr, nullptr);
    delete menu.data();
}

// A backup still running when the console ends is stopped by each of the
// console's ends as its stop button stops it: its program is gone, nothing is
// left under the chosen name nor beside it, no history row. Closing only the
// backup window leaves it running, and its password file is gone once the
// dump has connected and printed its first line.
TEST_F(ConsoleEndTest, EveryEndStopsARunningBackupAndClosingItsWindowDoesNot)
{
    enum class End { MenuWindow, AutoUpdate, Signal };
    const struct {
        End end;
        const char* name;
    } cases[] = {{End::MenuWindow, "menu window"}, {End::AutoUpdate, "AutoUpdate"}, {End::Signal, "signal"}};
    RecordingLauncher launcher;
    setProcessLauncher(&launcher);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::DumpStandIn standIn;
        qputenv("KWR_BACKUP_PG_DUMP", QFile::encodeName(standIn.program()));
        QTemporaryDir folder;
        const int history = check->scalar("select count(*) from slv").toInt();
        TfrmBackupRestore w;
        w.show();
        ASSERT_TRUE(w.ops->backUp(folder.filePath("end.backup")));
        ASSERT_TRUE(waitUntil([&] { return standIn.connected() || !w.ops->isRunning(); }));
        ASSERT_TRUE(standIn.connected()) << sink.texts.join('|').toStdString();

        w.close();
        standIn.allowFirstLine();
        ASSERT_TRUE(waitUntil([&] { return w.Memo1->toPlainText().contains("last built-in OID"); }));
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.ops->isRunning());
        EXPECT_TRUE(test::running(standIn.pid()));
        EXPECT_FALSE(QFileInfo::exists(standIn.passwordFile())) << "the password file outlived the connection";
        EXPECT_TRUE(test::passwordFolders(runtime).isEmpty());

        QPointer<TfrmMenuSystem> menu = mainWindow();
        const auto updates = menu->TreeView1->findItems("AutoUpdate", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(updates.isEmpty());
        EXPECT_EQ(runLoop([&] {
                      switch (c.end) {
                      case End::MenuWindow:
                          menu->close();
                          break;
                      case End::AutoUpdate:
                          menu->TreeView1Click(updates.first());
                          break;
                      case End::Signal:
                          menu->endOnSignal();
                          break;
                      }
                  }),
                  0);
        EXPECT_FALSE(w.ops->isRunning());
        EXPECT_TRUE(test::ended(standIn.pid())) << "the dump outlived the console";
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        EXPECT_EQ(check->scalar("select count(*) from slv").toInt(), history);
        EXPECT_TRUE(w.Memo1->toPlainText().contains("Backup anulat.")) << w.Memo1->toPlainText().toStdString();
        EXPECT_TRUE(test::passwordFolders(runtime).isEmpty());
        if (menu) {
            // the program's loop has ended: its end must not stop a later one
            QObject::disconnect(menu, &QObject::destroyed, nullptr, nullptr);
            delete menu.data();
        }
    }
    EXPECT_EQ(launcher.started.size(), 1) << "the updater was not started once";
    setProcessLauncher(nullptr);
    qunsetenv("KWR_BACKUP_PG_DUMP");
}
