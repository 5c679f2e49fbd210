#include "admin/users/TfrmUtilizatori.h"
#include "core/TdmKWR.h"
#include "core/menu/TfrmMenuSystem.h"
#include "support/ConsoleSuite.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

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
        QObject::connect(&never, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
        never.start(10000);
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
