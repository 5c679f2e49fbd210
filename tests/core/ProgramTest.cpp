#include "TestPaths.h"
#include "support/ChildProcesses.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace kwr;

namespace {

class ProgramTest : public test::DatabaseSuite<ProgramTest> {
public:
    static constexpr const char* kTag = "program";

protected:
    void SetUp() override
    {
        check = test::connect(db_->name());
        // a runtime folder of its own, so the lock is this test's
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("KWR_UI_MESSAGES", "stderr");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // an end that takes long on a busy machine is still the orderly one:
        // exit code 128 + the signal then comes only from a second signal
        env.insert("KWR_SIGNALS_WATCHDOG_S", "600");
    }

    void start(QProcess& p, const QString& password = "kqz")
    {
        p.setProcessEnvironment(env);
        p.start(KWR_CONSOLE_BIN,
                {test::host(), db_->name(), "KWR", password, QString::number(test::port())});
        ASSERT_TRUE(p.waitForStarted());
    }
    int rows(const QString& action)
    {
        return check->scalar("select count(*) from vantor_log_apl where actiune = :a", {{"a", action}})
            .toInt();
    }
    // Waits until the console `p` has written its log-in row (false: it
    // ended first, or the guard against a hang ran out).
    bool loggedIn(const QProcess& p, int before)
    {
        test::eventually([&] { return rows("in") > before || !test::running(p.processId()); }, 120000);
        return rows("in") > before;
    }

    // Waits until no session is left on the database but `ours`: one of a
    // console that has ended goes once it notices, one waiting for a lock at
    // its statement's time-out (false: the guard against a hang ran out).
    bool sessionsGone(std::initializer_list<Connection*> ours)
    {
        QStringList pids;
        for (Connection* c : ours)
            pids << QString::number(c->scalar("select pg_backend_pid()").toInt());
        const QString others = "select count(*) from pg_stat_activity where datname = current_database() "
                               "and backend_type = 'client backend' "
                               "and pid <> all(string_to_array(:ours, ',')::int[])";
        return test::eventually([&] { return check->scalar(others, {{"ours", pids.join(',')}}).toInt() == 0; },
                                60000);
    }

    std::unique_ptr<Connection> check;
    QTemporaryDir runtime;
    QProcessEnvironment env;
};

}  // namespace

TEST_F(ProgramTest, ASecondCopyIsRefusedWhileTheFirstRuns)
{
    const int ins = rows("in");
    QProcess first;
    start(first);
    ASSERT_TRUE(loggedIn(first, ins)) << first.readAllStandardError().constData();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("Aplicatia Tavora ruleaza deja!"));
    EXPECT_EQ(rows("in"), ins + 1) << "the second copy touched the database";
    EXPECT_EQ(first.state(), QProcess::Running);

    // a polite stop closes the main window: log-out row, exit code 0
    const int outs = rows("out");
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    EXPECT_EQ(rows("out"), outs + 1);

    // the lock went with the first process; a whole run writes one "in" and one "out"
    const int ins3 = rows("in"), outs3 = rows("out");
    QProcess third;
    env.insert("KWR_QUIT_WHEN_READY", "1");
    start(third);
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().constData();
    EXPECT_TRUE(third.readAllStandardOutput().contains("ready"));
    EXPECT_EQ(rows("in"), ins3 + 1);
    EXPECT_EQ(rows("out"), outs3 + 1);
}

TEST_F(ProgramTest, AFailedStartShowsTheReasonAndEndsNonZero)
{
    const int ins = rows("in");
    QProcess p;
    start(p, "not-his-password");
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("Utilizatorul \"KWR\"")) << err.constData();
    EXPECT_FALSE(err.contains("not-his-password"));
    EXPECT_EQ(rows("in"), ins);
}

// A link left at the lock's name stops the start with the message that names
// it, before the database is touched, and the file it points at is not emptied.
TEST_F(ProgramTest, ALinkAtTheLocksNameStopsTheStart)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("precious"), lock = runtime.filePath("Tavora.lock");
    test::writeFile(target, "kept\n");
    ASSERT_TRUE(QFile::link(target, lock));
    const int ins = rows("in");
    QProcess p;
    start(p);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains(QFile::encodeName("Fisierul de blocare " + lock + " nu poate fi folosit")))
        << err.constData();
    EXPECT_FALSE(err.contains("ruleaza deja"));
    EXPECT_EQ(test::readFile(target), "kept\n");
    EXPECT_EQ(rows("in"), ins);
}

// The password given on the command line leaves the process list once read;
// "-" takes it from KWR_USER_PASSWORD instead.
TEST_F(ProgramTest, ThePasswordDoesNotStayInTheProcessList)
{
    const struct {
        const char* argument;
        const char* fromEnvironment;
        bool starts;
    } cases[] = {
        {"kqz", nullptr, true},
        {"-", "kqz", true},
        {"-", "not-his-password", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        env.remove("KWR_USER_PASSWORD");
        if (c.fromEnvironment)
            env.insert("KWR_USER_PASSWORD", c.fromEnvironment);
        const int ins = rows("in");
        QProcess p;
        start(p, c.argument);
        if (!c.starts) {
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_NE(p.exitCode(), 0);
            const QByteArray err = p.readAllStandardError();
            EXPECT_TRUE(err.contains("Utilizatorul \"KWR\"")) << err.constData();
            EXPECT_FALSE(err.contains(c.fromEnvironment));
            EXPECT_EQ(rows("in"), ins);
            continue;
        }
        ASSERT_TRUE(loggedIn(p, ins)) << p.readAllStandardError().constData();
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(p.processId()));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        EXPECT_TRUE(args.contains(db_->name().toUtf8())) << "not the console's command line";
        EXPECT_FALSE(args.contains("kqz"));
        EXPECT_TRUE(args.contains(QByteArray::number(test::port())));
        // a stop this early still ends cleanly, with the log-out written
        const int outs = rows("out");
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_EQ(rows("out"), outs + 1);
    }
}

// A signal ends the console without its windows' guards, with exit code 0;
// when the log-out cannot be written within its short time-out the reason
// goes to stderr and the end still comes. A second signal ends it at once,
// as does the watchdog (`signals/watchdog_s`) when the orderly end takes
// longer: exit code 128 + the signal, and nothing of the orderly end.
TEST_F(ProgramTest, ASignalEndsTheConsoleAndASecondOneEndsItAtOnce)
{
    enum class End { Orderly, SecondSignal, Watchdog };
    const struct {
        int signal;
        bool logOutBlocked;
        End end;
    } cases[] = {
        {SIGINT, false, End::Orderly},
        {SIGHUP, true, End::Orderly},
        {SIGTERM, true, End::SecondSignal},
        // a second shorter than the blocked log-out's time-out
        {SIGTERM, true, End::Watchdog},
    };
    const QProcessEnvironment base = env;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signal << (c.end == End::Watchdog ? ", watchdog" : ""));
        env = base;
        if (c.end == End::Watchdog)
            env.insert("KWR_SIGNALS_WATCHDOG_S", "1");
        const int ins = rows("in"), outs = rows("out");
        QProcess p;
        start(p);
        ASSERT_TRUE(loggedIn(p, ins)) << p.readAllStandardError().constData();
        const pid_t pid = pid_t(p.processId());
        auto blocker = test::connect(db_->name());
        if (c.logOutBlocked) {
            blocker->begin();
            blocker->exec("lock table vantor_log_apl in access exclusive mode");
        }
        ::kill(pid, c.signal);
        if (c.end == End::SecondSignal) {
            // after the first one is taken, so that the two are not merged into one
            ASSERT_TRUE(test::eventually([&] { return !test::signalPending(pid, c.signal); }, 60000))
                << "the console never took the signal";
            ::kill(pid, c.signal);
        }
        ASSERT_TRUE(p.waitForFinished(60000)) << "a guard against a hang only: idle, the end takes about 2 s";
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        if (c.end != End::Orderly) {
            EXPECT_EQ(p.exitCode(), 128 + c.signal) << err.constData();
            EXPECT_FALSE(err.contains("Iesirea nu a putut fi inregistrata")) << "the orderly end ran on";
            // the log-out it had sent runs once the lock is free, unless its
            // session has gone (at the statement's time-out)
            ASSERT_TRUE(sessionsGone({check.get(), blocker.get()}));
            if (c.logOutBlocked)
                blocker->rollback();
            EXPECT_EQ(rows("out"), outs);
            continue;
        }
        if (c.logOutBlocked)
            blocker->rollback();
        EXPECT_EQ(p.exitCode(), 0) << err.constData();
        if (c.logOutBlocked) {
            EXPECT_TRUE(err.contains("Iesirea nu a putut fi inregistrata")) << err.constData();
            EXPECT_EQ(rows("out"), outs);
        } else {
            EXPECT_EQ(rows("out"), outs + 1);
        }
    }
    env = base;
    // the lock went with the process
    QProcess next;
    env.insert("KWR_QUIT_WHEN_READY", "1");
    start(next);
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().constData();
}

// A backup still running when the console ends. A signal and the menu
// window's close stop it as its stop button does: no process of it is left,
// nothing under the chosen name nor beside it, no history row, no password
// folder. A second signal before the dump's first line ends the console at
// once, and still leaves neither the archive's temporary file nor the
// password folder. After a SIGKILL, once the dump printed its first line, no
// password folder is left and the dump is gone with the console.
TEST_F(ProgramTest, EveryEndOfTheConsoleStopsItsBackup)
{
    enum class End { Signal, SecondSignal, MenuWindow, Kill };
    const struct {
        End end;
        const char* drive;
        const char* name;
    } cases[] = {
        {End::Signal, "backup", "SIGTERM"},
        {End::SecondSignal, "backup", "SIGTERM then SIGINT"},
        {End::MenuWindow, "backup-then-close", "menu window closed"},
        {End::Kill, "backup", "SIGKILL"},
    };
    const QProcessEnvironment base = env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // runtime, temporary and data folders of this run only
        QTemporaryDir own;
        const QString runtime = own.filePath("run"), tmp = own.filePath("tmp"), backups = own.filePath("data/backup");
        for (const QString& d : {runtime, tmp})
            QDir().mkpath(d);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::DumpStandIn standIn;
        env = base;
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("TMPDIR", tmp);
        env.insert("KWR_PATHS_DATA_FOLDER", own.filePath("data"));
        env.insert("KWR_BACKUP_PG_DUMP", standIn.program());
        env.insert("LD_PRELOAD", KWR_CONSOLE_DRIVER_LIB);
        env.insert("KWR_TEST_DRIVE", c.drive);
        const int history = check->scalar("select count(*) from slv").toInt();

        QProcess p;
        start(p);
        ASSERT_TRUE(test::eventually([&] { return standIn.connected() || p.state() == QProcess::NotRunning; }, 60000));
        ASSERT_TRUE(standIn.connected()) << p.readAllStandardError().constData();
        // the run as the end finds it: its archive growing beside the chosen
        // name, its password file in the runtime folder
        const QString passwordFile = standIn.passwordFile();
        EXPECT_TRUE(passwordFile.startsWith(runtime + "/kwr-pgpass-")) << passwordFile.toStdString();
        EXPECT_TRUE(QFileInfo::exists(passwordFile));
        EXPECT_FALSE(QDir(backups).entryList({"*.part"}, QDir::Files).isEmpty());

        switch (c.end) {
        case End::Signal:
            ::kill(pid_t(p.processId()), SIGTERM);
            break;
        case End::SecondSignal:
            // both arrive before the console runs again: the second one
            // finds the orderly end not even begun
            ::kill(pid_t(p.processId()), SIGSTOP);
            ::kill(pid_t(p.processId()), SIGTERM);
            ::kill(pid_t(p.processId()), SIGINT);
            ::kill(pid_t(p.processId()), SIGCONT);
            break;
        case End::MenuWindow:
            standIn.allowFirstLine();
            break;
        case End::Kill:
            standIn.allowFirstLine();
            ASSERT_TRUE(test::eventually([&] { return !QFileInfo::exists(passwordFile); }, 10000))
                << "the password file outlived the connection";
            EXPECT_TRUE(test::running(standIn.pid()));
            ::kill(pid_t(p.processId()), SIGKILL);
            break;
        }
        ASSERT_TRUE(p.waitForFinished(30000));
        const QByteArray err = p.readAllStandardError();
        if (c.end != End::Kill) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            if (c.end == End::SecondSignal)
                EXPECT_TRUE(p.exitCode() == 128 + SIGINT || p.exitCode() == 128 + SIGTERM) << p.exitCode();
            else
                EXPECT_EQ(p.exitCode(), 0) << err.constData();
            EXPECT_TRUE(QDir(backups).entryList(QDir::Files | QDir::Hidden).isEmpty())
                << QDir(backups).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
            EXPECT_EQ(check->scalar("select count(*) from slv").toInt(), history);
        }
        EXPECT_TRUE(test::ended(standIn.pid())) << "the dump outlived the console";
        EXPECT_TRUE(test::passwordFolders(runtime).isEmpty()) << err.constData();
        EXPECT_TRUE(test::passwordFolders(tmp).isEmpty());
    }
    env = base;
}

// A password folder that a killed backup left in the lock's folder is
// removed by the next console that holds the lock: only a real folder of
// this user, never through a link, never a plain file, and not by a copy that
// is refused because another one runs. With and without $XDG_RUNTIME_DIR.
TEST_F(ProgramTest, TheNextStartRemovesAPasswordFolderAKilledRunLeft)
{
    const QProcessEnvironment base = env;
    for (const bool xdg : {true, false}) {
        SCOPED_TRACE(xdg ? "XDG_RUNTIME_DIR" : "<tmp>/kwr-runtime-<uid>");
        QTemporaryDir own;
        const QString tmp = own.filePath("tmp"), elsewhere = own.filePath("elsewhere");
        const QString runtime =
            xdg ? own.filePath("run") : tmp + "/kwr-runtime-" + QString::number(::geteuid());
        for (const QString& d : {runtime, elsewhere})
            QDir().mkpath(d);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = base;
        env.insert("TMPDIR", tmp);
        if (xdg)
            env.insert("XDG_RUNTIME_DIR", runtime);
        else
            env.remove("XDG_RUNTIME_DIR");

        const int ins = rows("in");
        QProcess first;
        start(first);
        ASSERT_TRUE(loggedIn(first, ins)) << first.readAllStandardError().constData();

        // what a killed run leaves, and what only looks like it
        auto writePassword = [](const QString& file) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("*:*:*:*:secret\n");
        };
        QDir().mkpath(runtime + "/kwr-pgpass-LEFT01");
        writePassword(runtime + "/kwr-pgpass-LEFT01/pgpass");
        writePassword(elsewhere + "/pgpass");
        ASSERT_TRUE(QFile::link(elsewhere, runtime + "/kwr-pgpass-LINK01"));
        writePassword(runtime + "/kwr-pgpass-FILE01");
        QStringList kept = {"kwr-pgpass-FILE01", "kwr-pgpass-LINK01"};
        if (::geteuid() == 0) {
            // someone else's folder (only root can make one)
            QDir().mkpath(runtime + "/kwr-pgpass-OTHER1");
            writePassword(runtime + "/kwr-pgpass-OTHER1/pgpass");
            ASSERT_EQ(::chown(QFile::encodeName(runtime + "/kwr-pgpass-OTHER1").constData(), 65534, 65534), 0);
            kept << "kwr-pgpass-OTHER1";
        }
        const QStringList all = test::passwordFolders(runtime);

        // refused: the running console's folder is not the second copy's to touch
        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 2) << second.readAllStandardError().constData();
        EXPECT_EQ(test::passwordFolders(runtime), all);

        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(30000));
        QProcess next;
        env.insert("KWR_QUIT_WHEN_READY", "1");
        start(next);
        ASSERT_TRUE(next.waitForFinished(30000));
        EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().constData();
        EXPECT_EQ(test::passwordFolders(runtime), kept);
        EXPECT_TRUE(QFileInfo::exists(elsewhere + "/pgpass")) << "removed through a link";
        EXPECT_TRUE(QFileInfo(runtime + "/kwr-pgpass-FILE01").isFile());
        if (::geteuid() == 0)
            EXPECT_TRUE(QFileInfo::exists(runtime + "/kwr-pgpass-OTHER1/pgpass"));
    }
    env = base;
}
