#include "admin/backup/BackupRestore.h"
#include "admin/backup/TfrmBackupRestore.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "platform/grid/KwrGrid.h"
#include "data/SqlText.h"
#include "support/BoxAnswerer.h"
#include "support/ChildProcesses.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

// Runs the event loop until the backup ends.
DumpResult waitFor(BackupRestore& ops, int ms = 120000)
{
    DumpResult got;
    bool done = false;
    QEventLoop loop;
    auto c = QObject::connect(&ops, &BackupRestore::finished, &loop, [&](const DumpResult& r) {
        got = r;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (ops.isRunning())
        loop.exec();
    QObject::disconnect(c);
    EXPECT_TRUE(done) << "the backup did not end (a guard against a hang only)";
    return got;
}

using test::waitUntil;

// The table of contents pg_restore reads from an archive.
QString restoreList(const QString& file)
{
    QProcess p;
    p.start("pg_restore", {"-l", file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// Password files of dump runs left in the runtime folder.
QStringList passwordFiles()
{
    return test::passwordFolders(qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

// A port nothing listens on.
QString deadPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 p = s.serverPort();
    s.close();
    return QString::number(p);
}

class BackupTest : public test::DatabaseSuite<BackupTest> {
public:
    static constexpr const char* kTag = "backup";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        // enough data that a tiny file system fills up
        test::connect(db_->name())->exec(
            "create table filler as select g, repeat('y', 100) as t from generate_series(1, 20000) g");
    }

    void SetUp() override
    {
        conn = test::connect(db_->name());
        other = test::connect(db_->name());
        other->exec("delete from slv");
        vServer = test::host();
        vPort = QString::number(test::port());
        vDatabase = db_->name();
        vEmitent = "KWR";
        sink.texts.clear();
        sink.kinds.clear();
        setMessageSink(&sink);
        qunsetenv("KWR_BACKUP_PG_DUMP");
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        qunsetenv("KWR_BACKUP_PG_DUMP");
    }

    int historyRows() { return other->scalar("select count(*) from slv").toInt(); }

    std::unique_ptr<Connection> conn, other;
    RecordingSink sink;
    QTemporaryDir dir;
};

TEST_F(BackupTest, WritesARestorableTarArchiveAndRecordsIt)
{
    const QString file = dir.filePath("20260303153012_kwr1.backup");
    // an older file under the chosen name is replaced only by a finished archive
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    BackupRestore ops(conn.get());
    QStringList lines;
    QObject::connect(&ops, &BackupRestore::outputLine, [&](const QString& l) { lines << l; });
    // the history row holds the moment of the save, as the clock tells it
    const QDateTime moment(QDate(2026, 3, 3), QTime(15, 31, 40, 250));
    FixedClock clk(moment);
    setClock(&clk);
    const auto systemClock = qScopeGuard([] { setClock(nullptr); });

    ASSERT_TRUE(ops.backUp(file));
    // the tool writes under another name while it runs
    EXPECT_TRUE(ops.run->temporaryFile().startsWith(file + "."));
    const DumpResult r = waitFor(ops);

    ASSERT_TRUE(r.ok()) << qPrintable(r.reason) << qPrintable(r.lastLines.join('\n'));
    EXPECT_EQ(r.size, QFileInfo(file).size());
    const QString toc = restoreList(file);
    EXPECT_TRUE(toc.contains("Format: TAR")) << qPrintable(toc);
    EXPECT_TRUE(toc.contains("TABLE DATA public emitent")) << qPrintable(toc);
    EXPECT_TRUE(toc.contains("TABLE DATA public filler"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"20260303153012_kwr1.backup"});
    EXPECT_TRUE(passwordFiles().isEmpty());

    // pg_dump's progress (--verbose) reached the window line by line
    EXPECT_TRUE(lines.contains("pg_dump: reading schemas")) << qPrintable(lines.join('\n'));
    EXPECT_EQ(lines.last(), "Backup terminat!");
    ASSERT_EQ(sink.texts.size(), 1) << qPrintable(sink.texts.join('\n'));
    EXPECT_EQ(sink.texts[0], "Backup terminat OK!!! Fisierul a fost scris in " + file
                                 + " si are dimensiunea de " + QString::number(r.size));

    QSqlQuery q = other->exec("select unde, operator, tip_slv, data_slv from slv");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), file);
    EXPECT_EQ(q.value(1).toString(), "KWR");
    EXPECT_EQ(q.value(2).toString(), "str_date");
    EXPECT_EQ(q.value(3).toDateTime(), moment);
    EXPECT_FALSE(q.next());
    // the history grid shows the new row
    EXPECT_EQ(ops.dsSlv->recordCount(), 1);
    EXPECT_EQ(ops.dsSlv->text("unde"), file);
}

// Names pg_dump would take for an option or a connection string still name
// the database.
TEST_F(BackupTest, OddDatabaseNamesAreDumpedAsNames)
{
    auto admin = test::connect("postgres");
    for (const QString name : {"-kwr_dash", "kwr odd=1 host=nowhere"}) {
        SCOPED_TRACE(qPrintable(name));
        admin->exec("drop database if exists " + quoteIdentifier(name));
        admin->exec("create database " + quoteIdentifier(name) + " template kwr_tmpl");
        vDatabase = name;
        BackupRestore ops(conn.get());
        const QString file = dir.filePath("odd.backup");
        ASSERT_TRUE(ops.backUp(file));
        const DumpResult r = waitFor(ops);
        admin->exec("drop database " + quoteIdentifier(name) + " with (force)");
        ASSERT_TRUE(r.ok()) << qPrintable(r.lastLines.join('\n'));
        EXPECT_TRUE(restoreList(file).contains("dbname: " + name)) << qPrintable(restoreList(file));
        QFile::remove(file);
    }
}

// Failures before or while writing: a clear message with pg_dump's own last
// lines, nothing under the chosen name (an older file there stays as it
// was), no temporary file left, no history row.
TEST_F(BackupTest, FailuresLeaveNoFileAndNoHistory)
{
    const bool root = geteuid() == 0;
    QTemporaryDir readOnly;
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
    QTemporaryDir fake;
    const QString emptyDump = fake.filePath("pg_dump");
    {
        // a tool that claims success but writes nothing
        QFile f(emptyDump);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho 'pg_dump: nothing to do'\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const struct {
        const char* name;
        std::function<void()> setUp;
        QString folder;
        QString message;   // in the message shown
        QString toolLine;  // among pg_dump's last lines
    } cases[] = {
        {"server unreachable", [] { vPort = deadPort(); }, dir.path(), "codul de eroare 1",
         "Connection refused"},
        {"wrong password", [this] { conn->setPassword("not-the-password"); }, dir.path(),
         "codul de eroare 1", "password authentication failed for user \"kwr\""},
        {"missing database", [] { vDatabase = "kwr_no_such_db"; }, dir.path(), "codul de eroare 1",
         "database \"kwr_no_such_db\" does not exist"},
        {"folder that does not exist", [] {}, dir.filePath("no/such/folder"), "nu exista", ""},
        // root writes anywhere it has a mode bit for; /proc refuses new files to everyone
        {"folder without write access", [] {}, root ? QStringLiteral("/proc") : readOnly.path(),
         "Nu se poate scrie in folderul", ""},
        {"program that cannot start", [] { qputenv("KWR_BACKUP_PG_DUMP", "/nonexistent/pg_dump"); },
         dir.path(), "Eroare la executia backupului", ""},
        {"empty archive", [&] { qputenv("KWR_BACKUP_PG_DUMP", emptyDump.toUtf8()); }, dir.path(),
         "ATENTIE!!! Fisierul de Backup eronat!!!", "pg_dump: nothing to do"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setUp();
        const QString file = QDir(c.folder).filePath("failed.backup");
        const QStringList before = filesIn(c.folder);
        if (QDir(c.folder).exists() && QFileInfo(c.folder).isWritable() && c.folder == dir.path()) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old backup");
        }
        BackupRestore ops(conn.get());
        QStringList lines;
        QObject::connect(&ops, &BackupRestore::outputLine, [&](const QString& l) { lines << l; });
        if (ops.backUp(file))
            waitFor(ops);
        ASSERT_EQ(sink.texts.size(), 1) << qPrintable(sink.texts.join('\n'));
        EXPECT_EQ(sink.kinds[0], MessageSink::Kind::Error);
        const QString msg = sink.texts[0];
        EXPECT_TRUE(msg.contains(c.message)) << qPrintable(msg);
        EXPECT_TRUE(msg.contains(c.toolLine)) << qPrintable(msg);
        EXPECT_FALSE(msg.contains("OK")) << qPrintable(msg);
        EXPECT_FALSE(msg.contains(test::password())) << qPrintable(msg);
        EXPECT_FALSE(lines.contains("Backup terminat!"));
        if (c.folder == dir.path()) {
            // the older file is untouched and nothing else appeared
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "old backup");
            EXPECT_EQ(filesIn(dir.path()), QStringList{"failed.backup"});
            QFile::remove(file);
        } else {
            EXPECT_EQ(filesIn(c.folder), before);
        }
        EXPECT_EQ(historyRows(), 0);
        conn->setPassword(test::password());
        qunsetenv("KWR_BACKUP_PG_DUMP");
    }
}

TEST_F(BackupTest, FullDiskLeavesNoFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir mnt;
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs", mnt.path()}) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString file = mnt.filePath("full.backup");
    BackupRestore ops(conn.get());
    ASSERT_TRUE(ops.backUp(file));
    const DumpResult r = waitFor(ops);
    const QStringList left = filesIn(mnt.path());
    QProcess::execute("umount", {mnt.path()});

    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.lastLines.join('\n').contains("No space left on device")) << qPrintable(r.lastLines.join('\n'));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("No space left on device")) << qPrintable(sink.texts[0]);
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(','));
    EXPECT_EQ(historyRows(), 0);
}

// The server ends pg_dump's session while it copies a big table.
TEST_F(BackupTest, BackendTerminatedHalfWayIsAFailure)
{
    test::ScopedDatabase big("backup_big");
    {
        auto c = test::connect(big.name());
        c->exec("create table big as select g, md5(g::text) || repeat('x', 300) as t "
                "from generate_series(1, 400000) g");
    }
    vDatabase = big.name();
    auto bigConn = test::connect(big.name());
    BackupRestore ops(bigConn.get());
    QStringList lines;
    QObject::connect(&ops, &BackupRestore::outputLine, [&](const QString& l) { lines << l; });
    const QString file = dir.filePath("big.backup");
    ASSERT_TRUE(ops.backUp(file));
    const QString temp = ops.run->temporaryFile();

    auto watcher = test::connect("postgres");
    int terminated = 0;
    qint64 writtenBefore = 0;
    const bool hit = waitUntil([&] {
        if (!ops.isRunning())
            return true;
        writtenBefore = QFileInfo(temp).size();
        if (writtenBefore == 0)
            return false;
        terminated = watcher
                         ->scalar("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                  "where datname = :db and application_name = 'pg_dump' "
                                  "and query like 'COPY public.big %'",
                                  {{"db", big.name()}})
                         .toInt();
        return terminated > 0;
    });
    ASSERT_TRUE(hit);
    ASSERT_EQ(terminated, 1) << "the dump ended before it could be stopped";
    EXPECT_GT(writtenBefore, 0);
    const DumpResult r = waitFor(ops);

    EXPECT_EQ(r.outcome, DumpResult::Outcome::Failed);
    EXPECT_NE(r.exitCode, 0);
    const QString tool = r.lastLines.join('\n');
    EXPECT_TRUE(tool.contains("terminating connection due to administrator command")
                || tool.contains("server closed the connection unexpectedly"))
        << qPrintable(tool);
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].startsWith("Backup esuat!")) << qPrintable(sink.texts[0]);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << qPrintable(filesIn(dir.path()).join(','));
    EXPECT_EQ(test::connect(big.name())->scalar("select count(*) from slv where tip_slv = 'str_date'").toInt(), 0);
    EXPECT_FALSE(lines.contains("Backup terminat!"));
}

// Stopping a dump that waits for a table lock: the tool is killed, its file
// removed, no row. The password is neither on its command line nor in its
// environment, and its file is gone once the tool has connected.
TEST_F(BackupTest, CancelKillsTheDumpAndKeepsNothing)
{
    auto locker = test::connect(db_->name());
    locker->begin();
    locker->exec("lock table filler in access exclusive mode");

    BackupRestore ops(conn.get());
    const QString file = dir.filePath("cancelled.backup");
    ASSERT_TRUE(ops.backUp(file));
    const qint64 pid = ops.run->pid();
    ASSERT_GT(pid, 0);
    auto watcher = test::connect("postgres");
    ASSERT_TRUE(waitUntil([&] {
        return watcher
                   ->scalar("select count(*) from pg_stat_activity where datname = :db "
                            "and application_name = 'pg_dump' and wait_event_type = 'Lock'",
                            {{"db", db_->name()}})
                   .toInt()
            == 1;
    }));

    QFile cmdline(QString("/proc/%1/cmdline").arg(pid)), environ(QString("/proc/%1/environ").arg(pid));
    // connected and talking: its password file is no longer needed
    EXPECT_TRUE(waitUntil([] { return passwordFiles().isEmpty(); }, 10000)) << "the password file outlived the connection";
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    const QByteArray args = cmdline.readAll(), env = environ.readAll();
    EXPECT_FALSE(args.contains(test::password().toUtf8()));
    EXPECT_FALSE(env.contains(test::password().toUtf8()));
    EXPECT_FALSE(env.contains("PGPASSWORD="));
    EXPECT_TRUE(args.contains(QByteArray("--format\0tar", 12)));

    ops.cancel();
    const DumpResult r = waitFor(ops);
    locker->rollback();

    EXPECT_EQ(r.outcome, DumpResult::Outcome::Cancelled);
    EXPECT_TRUE(test::ended(pid));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
    EXPECT_TRUE(passwordFiles().isEmpty());
}

// The window: a cancelled dialog runs nothing; an answer without extension
// gets ".backup"; the memo shows the run and the grid its row.
class BackupWindowTest : public BackupTest {};

TEST_F(BackupWindowTest, DialogProposesTheNameAndFolderAndCancelRunsNothing)
{
    QTemporaryDir data;
    qputenv("KWR_PATHS_DATA_FOLDER", data.path().toUtf8());
    runStartup({test::host(), db_->name(), "KWR", "kqz", QString::number(test::port())});
    FixedClock clk(QDateTime(QDate(2026, 3, 3), QTime(15, 30, 12)));
    setClock(&clk);
    RecordingFileDialogs dialogs;
    setFileDialogs(&dialogs);

    {
        TfrmBackupRestore w;
        w.show();
        w.Memo1->setPlainText("earlier run");
        dialogs.answers << QString();
        w.cxButton1->click();
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0], "|" + data.path() + "/backup/20260303153012_" + db_->name());
        EXPECT_TRUE(QFileInfo(data.path() + "/backup").isDir());
        EXPECT_FALSE(w.ops->isRunning());
        EXPECT_EQ(w.Memo1->toPlainText(), "earlier run");
        EXPECT_TRUE(filesIn(data.path() + "/backup").isEmpty());
        EXPECT_EQ(historyRows(), 0);
        EXPECT_FALSE(w.Button1->isVisible());

        dialogs.answers << dir.filePath("from-window");
        w.cxButton1->click();
        EXPECT_FALSE(w.cxButton1->isEnabled());
        EXPECT_TRUE(w.btnStop->isEnabled());
        const DumpResult r = waitFor(*w.ops);
        ASSERT_TRUE(r.ok()) << qPrintable(r.reason);
        EXPECT_EQ(r.file, dir.filePath("from-window.backup"));
        EXPECT_FALSE(restoreList(r.file).isEmpty());
        EXPECT_TRUE(w.Memo1->toPlainText().contains("pg_dump: dumping contents of table \"public.emitent\""));
        EXPECT_TRUE(w.Memo1->toPlainText().endsWith("Backup terminat!"));
        EXPECT_TRUE(w.cxButton1->isEnabled());
        EXPECT_EQ(w.cxGrid1->model()->rowCount(), 1);
        EXPECT_EQ(historyRows(), 1);

        // the hidden older form: a custom-format archive of the schema public
        dialogs.answers << dir.filePath("old-form.backup");
        w.Button1Click();
        const DumpResult old = waitFor(*w.ops);
        ASSERT_TRUE(old.ok()) << qPrintable(old.reason);
        EXPECT_TRUE(restoreList(old.file).contains("Format: CUSTOM"));
        EXPECT_EQ(historyRows(), 2);
    }
    setFileDialogs(nullptr);
    setClock(nullptr);
    qunsetenv("KWR_PATHS_DATA_FOLDER");
    delete dmKWR;
    dmKWR = nullptr;
}

// The end of a backup is told by a box of the backup window while it is
// open, whichever window the user went to meanwhile; once only the window
// was closed (its run goes on), by a box of the window the user is in.
TEST_F(BackupWindowTest, ItsEndBelongsToItsWindowWhileOpen)
{
    QTemporaryDir data;
    qputenv("KWR_PATHS_DATA_FOLDER", data.path().toUtf8());
    runStartup({test::host(), db_->name(), "KWR", "kqz", QString::number(test::port())});
    RecordingFileDialogs dialogs;
    setFileDialogs(&dialogs);
    MessageBoxSink boxes;
    setMessageSink(&boxes);
    {
        TfrmBackupRestore w;
        QWidget menu;
        menu.setObjectName("menu");
        const struct {
            const char* name;
            bool windowClosed;
            QWidget* owner;
        } cases[] = {
            {"the window open", false, &w},
            {"the window closed", true, &menu},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            w.show();
            menu.show();
            dialogs.answers << dir.filePath(QString("ends-%1.backup").arg(int(c.windowClosed)));
            w.cxButton1->click();
            ASSERT_TRUE(w.ops->isRunning());
            // the user goes on in another window
            if (c.windowClosed)
                w.close();
            menu.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &menu; }));
            test::BoxAnswerer answer([](QMessageBox* box) { box->accept(); });
            const DumpResult r = waitFor(*w.ops);
            answer.stop();
            ASSERT_TRUE(r.ok()) << qPrintable(r.reason);
            ASSERT_EQ(answer.texts.size(), 1) << qPrintable(answer.texts.join('\n'));
            EXPECT_TRUE(answer.texts[0].startsWith("Backup terminat OK!!!")) << qPrintable(answer.texts[0]);
            EXPECT_EQ(answer.owners[0].data(), c.owner) << "owned by " << answer.ownerName();
        }
        w.close();
    }
    setMessageSink(&sink);
    setFileDialogs(nullptr);
    qunsetenv("KWR_PATHS_DATA_FOLDER");
    delete dmKWR;
    dmKWR = nullptr;
}

}  // namespace
