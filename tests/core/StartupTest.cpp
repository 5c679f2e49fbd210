#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Settings.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QDir>
#include <QSqlQuery>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

TEST(StartupValues, OnlyExactlyFiveValuesAreTaken)
{
    const QStringList five{" db.local ", "Kwr2", "ana", "", "6000x"};
    const StartupValues v5 = startupValues(five, "10.1.1.1");
    EXPECT_TRUE(v5.fromCommandLine);
    // taken unchanged: no trimming, no validation
    EXPECT_EQ(QStringList({v5.server, v5.database, v5.emitent, v5.password, v5.port}), five);

    for (const QStringList& args : {QStringList{}, QStringList{"a", "b", "c", "d"},
                                    QStringList{"a", "b", "c", "d", "5", "f"}}) {
        const StartupValues v = startupValues(args, "10.1.1.1");
        EXPECT_FALSE(v.fromCommandLine) << args.size();
        EXPECT_EQ(QStringList({v.server, v.database, v.emitent, v.password, v.port}),
                  QStringList({"10.1.1.1", "kwr1", "KWR", "kqz", "5432"}))
            << args.size();
    }
}

TEST(StartupValues, ReportHostByServerPrefix)
{
    const struct {
        const char* server;
        bool internal;
    } cases[] = {
        {"10.0.0.7", true},      {"172.15.0.1", false}, {"172.16.0.1", true},
        {"172.31.255.1", true},  {"172.32.0.1", false}, {"192.168.1.2", true},
        {"127.0.0.1", false},    {"db.example.com", false}, {"100.1.1.1", false},
        {"192.169.0.1", false},  {"1.10.0.0", false},   {"172.2.0.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseReportHost(c.server, "in", "out"), c.internal ? "in" : "out") << c.server;
}

TEST(StartupValues, OdbcStringIsBuiltFromItsElevenPieces)
{
    qputenv("KWR_DATABASE_SSLMODE", "prefer");
    const StartupValues v = startupValues({"srv", "kwr9", "KWR", "kqz", "5433"}, "x");
    const QString ado = conKwrConnectionString(v, "pelqir");
    EXPECT_EQ(ado,
              "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=PostgreSQL "
              "Unicode;DATABASE=kwr9;SERVER=srv;PORT=5433;UID=kwr;password=pelqir;SSLmode=prefer;"
              "ReadOnly=0;Protocol=7.4-1;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;"
              "ShowSystemTables=0;ConnSettings=;Fetch=100;Socket=4096;UnknownSizes=1;"
              "MaxVarcharSize=255;MaxLongVarcharSize=254;Debug=0;CommLog=0;Optimizer=1;Ksqo=1;"
              "UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=0;Parse=0;"
              "CancelAsFreeStmt=0;ExtraSysTablePrefixes=dd_;LFConversion=1;UpdatableCursors=1;"
              "DisallowPremature=0;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=0;UseServerSidePrepare=0;"
              "LowerCaseIdentifier=0;XaOpt=1\"");
    EXPECT_EQ(odbcPartOf(ado), ado.mid(ado.indexOf("DRIVER="), ado.size() - ado.indexOf("DRIVER=") - 1));
    // a password with ODBC's reserved characters stays one value
    EXPECT_TRUE(conKwrConnectionString(v, "a;b}").contains("password={a;b}}};"));
    qputenv("KWR_DATABASE_SSLMODE", "disable");
}

TEST(StartupValues, PortMustBeANumber)
{
    EXPECT_EQ(parsePort("5432"), 5432);
    for (const char* bad : {"", "54a", "5432 ", "-1", "70000"})
        EXPECT_THROW(parsePort(bad), Error) << bad;
}

namespace {

class StartupTest : public test::DatabaseSuite<StartupTest> {
public:
    static constexpr const char* kTag = "startup";

protected:
    static void TearDownTestSuite()
    {
        delete dmKWR;
        DatabaseSuite::TearDownTestSuite();
    }
    void SetUp() override { check = test::connect(db_->name()); }
    void TearDown() override
    {
        qunsetenv("KWR_STARTUP_CHECK_USER");
        qputenv("KWR_DATABASE_PASSWORD", test::password().toUtf8());
    }

    QStringList args(const QString& user, const QString& password, const QString& database = {},
                     const QString& port = {})
    {
        return {test::host(), database.isEmpty() ? db_->name() : database, user, password,
                port.isEmpty() ? QString::number(test::port()) : port};
    }
    int logins() { return check->scalar("select count(*) from vantor_log_apl where actiune = 'in'").toInt(); }

    std::unique_ptr<Connection> check;
};

}  // namespace

TEST_F(StartupTest, LogsInWithTheRowFirstThenTheFunction)
{
    check->exec("delete from vantor_log_apl");
    check->exec("delete from vantor_sesiune");
    runStartup(args("KWR", "kqz"));

    EXPECT_EQ(vServer, test::host());
    EXPECT_EQ(vDatabase, db_->name());
    EXPECT_EQ(vEuPunctLucru, QVariant("SEDIU"));
    EXPECT_EQ(vReportHost, "reports.example.com");  // 127.0.0.1 is not a private network
    EXPECT_TRUE(dmKWR->dsEmitent->isOpen());         // stays open for the whole run
    EXPECT_FALSE(dmKWR->dsEu->isOpen());

    QSqlQuery row = check->exec(
        "select utiliz, aplic, actiune, utiliz_editat, descriere_actiune, inf_aditionale_actiune, cand "
        "from vantor_log_apl");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "KWR");
    EXPECT_EQ(row.value(1).toString(), "System");
    EXPECT_EQ(row.value(2).toString(), "in");
    EXPECT_TRUE(row.isNull(3) && row.isNull(4) && row.isNull(5));
    EXPECT_FALSE(row.next());

    QSqlQuery call = check->exec(
        "select s.utiliz, s.aplic, s.actiune, s.cand > l.cand from vantor_sesiune s, vantor_log_apl l");
    ASSERT_TRUE(call.next());
    EXPECT_EQ(call.value(0).toString(), "KWR");
    EXPECT_EQ(call.value(1).toString(), "System");
    EXPECT_EQ(call.value(2).toString(), "in");
    EXPECT_TRUE(call.value(3).toBool()) << "the function ran before the log row";
    EXPECT_FALSE(call.next());

    // conKWR (ODBC) and pgConn are two sessions of the same database
    const int odbcPid = dmKWR->conKWR->scalar("select pg_backend_pid()").toInt();
    const int pgPid = dmKWR->pgConn->scalar("select pg_backend_pid()").toInt();
    EXPECT_NE(odbcPid, pgPid);
    EXPECT_EQ(dmKWR->conKWR->scalar("select current_database()").toString(), db_->name());
    EXPECT_EQ(dmKWR->pgConn->scalar("select current_database()").toString(), db_->name());
    EXPECT_EQ(dmKWR->pgConn->scalar("select current_user").toString(), "kwr");
}

namespace {

// Qt's warnings while alive, for checking that none was printed.
struct WarningRecorder {
    WarningRecorder() { previous = qInstallMessageHandler(&WarningRecorder::handler); }
    ~WarningRecorder() { qInstallMessageHandler(previous); }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            texts << text;
    }
    static inline QStringList texts;
    QtMessageHandler previous;
};

}  // namespace

TEST_F(StartupTest, RefusalsWriteNoLoginRow)
{
    WarningRecorder warnings;
    WarningRecorder::texts.clear();
    const int before = logins();
    const struct {
        const char* what;
        QStringList args;
        const char* expected;  // part of the message
    } cases[] = {
        {"unknown user", args("NIMENI", "x"), "NIMENI"},
        {"wrong password", args("KWR", "gresit"), "parola"},
        {"inactive user", args("VECHI", "vechi1"), "inactiv"},
        {"port not a number", args("KWR", "kqz", {}, "54x"), "54x"},
        {"unreachable server", args("KWR", "kqz", {}, "1"), "Conectarea"},
        {"unknown database", args("KWR", "kqz", "no_such_db_kwr"), "no_such_db_kwr"},
    };
    for (const auto& c : cases) {
        try {
            runStartup(c.args);
            ADD_FAILURE() << c.what << ": start-up went through";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << c.what << ": " << qPrintable(e.message());
        }
    }
    EXPECT_EQ(logins(), before);

    // a refused database login names no password
    qputenv("KWR_DATABASE_PASSWORD", "not-the-password");
    try {
        runStartup(args("KWR", "kqz"));
        ADD_FAILURE() << "a wrong database password was accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("password authentication failed")) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains("not-the-password"));
    }
    EXPECT_EQ(logins(), before);
    // the sessions of a failed start are handed back to this thread, which
    // closes them: no warning of a session used from the wrong thread
    delete dmKWR;
    dmKWR = nullptr;
    for (const QString& w : WarningRecorder::texts)
        EXPECT_FALSE(w.contains("thread")) << qPrintable(w);
}

// conKWR stops a statement at its command time-out (120 s unless set) with
// a message that says so, and stays usable.
TEST_F(StartupTest, OdbcStatementsStopAtTheCommandTimeout)
{
    runStartup(args("KWR", "kqz"));
    EXPECT_EQ(dmKWR->conKWR->scalar("show statement_timeout").toString(), "2min");
    EXPECT_EQ(dmKWR->pgConn->scalar("show statement_timeout").toString(), "0");

    qputenv("KWR_ODBC_COMMAND_TIMEOUT", "1");
    runStartup(args("KWR", "kqz"));
    qunsetenv("KWR_ODBC_COMMAND_TIMEOUT");
    // the server stops it at this time-out; one not stopped would end
    // without an error
    EXPECT_EQ(dmKWR->conKWR->scalar("show statement_timeout").toString(), "1s");
    try {
        dmKWR->conKWR->exec("select pg_sleep(30)");
        ADD_FAILURE() << "the statement ran past the time-out";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Comanda a fost oprita: a depasit timpul limita de 1 s.");
    }
    EXPECT_EQ(dmKWR->conKWR->scalar("select 1").toInt(), 1);
}

TEST_F(StartupTest, WithoutTheUserCheckAnUnknownUserStartsWithoutWorkPoint)
{
    qputenv("KWR_STARTUP_CHECK_USER", "false");
    const int before = logins();
    runStartup(args("NIMENI", "x"));
    EXPECT_TRUE(vEuPunctLucru.isNull());
    EXPECT_EQ(logins(), before + 1);
    EXPECT_EQ(check->scalar("select utiliz from vantor_log_apl order by cand desc limit 1").toString(),
              "NIMENI");
}

TEST_F(StartupTest, CompanyRowGivesIconAndReportHost)
{
    QTemporaryDir dir;
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("KWRDEMO.ico"), "ICO") || img.save(dir.filePath("KWRDEMO.ico"), "PNG"));
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QGuiApplication::setWindowIcon(QIcon());
    runStartup(args("KWR", "kqz"));
    QDir::setCurrent(old);
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());

    // an empty company table: no report host, no icon, no failure
    check->exec("create table eu_saved as select * from eu");
    check->exec("delete from eu");
    QGuiApplication::setWindowIcon(QIcon());
    runStartup(args("KWR", "kqz"));
    EXPECT_TRUE(vReportHost.isEmpty());
    check->exec("insert into eu select * from eu_saved");
    check->exec("drop table eu_saved");
}

TEST(StartupMissingTable, StopsWithTheServerText)
{
    test::ScopedDatabase db("startup_missing");
    auto c = test::connect(db.name());
    c->exec("drop table vantor_log_apl");
    try {
        runStartup({test::host(), db.name(), "KWR", "kqz", QString::number(test::port())});
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("vantor_log_apl")) << qPrintable(e.message());
    }
    EXPECT_EQ(c->scalar("select count(*) from vantor_sesiune").toInt(), 0);
    delete dmKWR;
}
