#include "core/proc/TSql2Xml.h"
#include "core/proc/TfrmProc.h"
#include "core/proc/TfrmProcedures.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "data/xml/RowsetReader.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

TEST(ProcRoutines, CsvField)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"abc", "\"abc\""},
        {"\"", "\"\"\"\""},
        {"", "\"\""},
        {"a\"b\"\"c", "\"a\"\"b\"\"\"\"c\""},
        {"x;y\tz\n", "\"x;y\tz\n\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmProc::fncKWRsirCSV(c.in), c.out) << qPrintable(c.in);
}

TEST(ProcRoutines, DigitsOfAText)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"Str. A 1-2 bl 3 ap. 45", "12345"},
        {"fara cifre", ""},
        {"", ""},
        {"٣ ０7", "7"},  // only the ASCII digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmProc::ExtrageNumarDinSir(c.in), c.out) << qPrintable(c.in);
}

TEST(ProcRoutines, TempDirectoryEndsWithASeparatorOnBothForms)
{
    const QString t = TfrmProc::fncGetTempDirectory();
    EXPECT_TRUE(t.endsWith(QDir::separator()));
    EXPECT_EQ(QDir(t).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    EXPECT_EQ(TfrmProcedures::fncGetTempDirectory(), t);
}

class ProcDb : public test::DatabaseSuite<ProcDb> {
public:
    static constexpr const char* kTag = "proc";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        conn_ = test::connect(db_->name()).release();
        conn_->exec("create table dup_cu_scv (id serial primary key, den text, cant numeric(10,2), scv integer)");
        conn_->exec("create table dup_fara (rol varchar(25), forma varchar(25), vizibil boolean, "
                    "primary key (rol, forma))");
    }
    static void TearDownTestSuite()
    {
        delete conn_;
        DatabaseSuite::TearDownTestSuite();
    }
    void SetUp() override { setMessageSink(&sink_); }
    void TearDown() override { setMessageSink(nullptr); }
    static Connection* conn_;
    RecordingSink sink_;
};
Connection* ProcDb::conn_ = nullptr;

TEST_F(ProcDb, VerificareDsKeepsTheWindowOpenOnlyWhileAChangeIsPending)
{
    Dataset ds(conn_, "select * from dup_fara");
    ds.open();
    TfrmProcedures f;
    EXPECT_TRUE(f.VerificareDs(&ds));
    ds.append();
    EXPECT_FALSE(f.VerificareDs(&ds));
    ds.setValue("rol", "R");
    ds.setValue("forma", "F");
    ds.post();
    EXPECT_TRUE(f.VerificareDs(&ds));
    ds.edit();
    EXPECT_FALSE(f.VerificareDs(&ds));
    EXPECT_EQ(sink_.texts, QStringList({"Tastati Commit sau RollBack..", "Tastati Commit sau RollBack.."}));
    ds.cancel();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);  // the check itself cancels nothing
}

TEST_F(ProcDb, DuplicateCurrentRecordCopiesTheRowAndNumbersScv)
{
    conn_->exec("insert into dup_cu_scv (den, cant, scv) values ('a', 1.50, 1), ('b', 2.00, 2)");
    Dataset ds(conn_, "select * from dup_cu_scv order by id");
    ds.open();
    ds.first();
    DuplicateCurrentRecord(&ds, {"id"});
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.text("den"), "a");
    EXPECT_EQ(ds.value("scv").toInt(), 3);
    ds.post();
    EXPECT_EQ(conn_->scalar("select count(*) from dup_cu_scv where den = 'a' and cant = 1.5").toInt(), 2);

    // without scv the other fields still come over; the key must then be changed to post
    conn_->exec("insert into dup_fara values ('R1', 'frmA', true)");
    Dataset d2(conn_, "select * from dup_fara where rol = 'R1'");
    d2.open();
    DuplicateCurrentRecord(&d2);
    EXPECT_EQ(d2.state(), Dataset::State::Insert);
    EXPECT_EQ(d2.text("rol"), "R1");
    EXPECT_EQ(d2.text("forma"), "frmA");
    EXPECT_EQ(d2.value("vizibil"), QVariant(true));
    d2.setValue("forma", "frmB");
    d2.post();
    EXPECT_EQ(conn_->scalar("select count(*) from dup_fara where rol = 'R1'").toInt(), 2);
}

TEST_F(ProcDb, TabDelimitedFileFillsTheWorkTable)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QString three = write("trei.txt", "\xEF\xBB\xBF" "cod\tden\r\nA1\tMăr\r\n\r\nC3\t\"x\"\r\n");
    const QString header = write("antet.txt", "cod\tden\n");

    EXPECT_TRUE(TfrmProcedures::preluareFisierTabDelimited(*conn_, three, "Tmp_Rand"));
    QSqlQuery q = conn_->exec("select rand from tmp_rand");  // a bare name folds as before
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    EXPECT_EQ(rows, QStringList({"A1\tMăr", "", "C3\t\"x\""}));
    EXPECT_TRUE(sink_.texts.isEmpty());

    EXPECT_FALSE(TfrmProcedures::preluareFisierTabDelimited(*conn_, header, "tmp_rand"));
    EXPECT_EQ(sink_.texts, QStringList({"Fisierul nu contine date sau este intr-un format eronat."}));
    EXPECT_EQ(conn_->scalar("select count(*) from tmp_rand").toInt(), 0);

    // a missing file leaves the table as it was
    conn_->exec("insert into tmp_rand values ('pastrat')");
    EXPECT_THROW(TfrmProcedures::preluareFisierTabDelimited(*conn_, dir.filePath("lipsa.txt"), "tmp_rand"), Error);
    EXPECT_EQ(conn_->scalar("select count(*) from tmp_rand").toInt(), 1);

    // names that are not a work table are refused before anything is dropped
    conn_->exec("create view v_rand as select 1 as x");
    for (const QString bad : {"v_rand", "pg_catalog.pg_class", "", "a..b", "nu_exista.t"})
        EXPECT_THROW(TfrmProcedures::preluareFisierTabDelimited(*conn_, three, bad), Error) << qPrintable(bad);
    EXPECT_FALSE(conn_->scalar("select to_regclass('v_rand')").isNull());
    // an odd name is quoted as one identifier: it names a table and runs nothing
    const int before = conn_->scalar("select count(*) from dup_fara").toInt();
    EXPECT_TRUE(TfrmProcedures::preluareFisierTabDelimited(*conn_, three, "r; drop table dup_fara"));
    EXPECT_EQ(conn_->scalar("select count(*) from \"r; drop table dup_fara\"").toInt(), 3);
    EXPECT_EQ(conn_->scalar("select count(*) from dup_fara").toInt(), before);
}

TEST_F(ProcDb, TabDelimitedDialogCancelledDoesNothing)
{
    RecordingFileDialogs dialogs;
    dialogs.answers << QString();
    setFileDialogs(&dialogs);
    TfrmProcedures f;
    EXPECT_FALSE(f.fncPreluareFisierTabDelimited("ignorat.txt", true, "tmp_dialog"));
    setFileDialogs(nullptr);
    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(conn_->scalar("select to_regclass('tmp_dialog')").isNull());
}

TEST_F(ProcDb, Sql2XmlReplacesTheWholeFileAndClosesIt)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("rezultat");
    TSql2Xml x;
    EXPECT_THROW(x.setSFile(base), Error);  // the file must exist

    {
        QFile f(base + ".xml");
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(100000, 'z'));  // longer than what comes
    }
    x.setSFile(base);
    x.setConnection(conn_);
    x.setSSql("select den, cant from dup_cu_scv order by id");
    x.ExportSql2Xml();

    QFile f(base + ".xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains('z' + QByteArray("zzz")));
    f.seek(0);
    RowsetReader r(&f);
    QVariantList v;
    int n = 0;
    while (r.next(v))
        ++n;
    EXPECT_EQ(n, conn_->scalar("select count(*) from dup_cu_scv").toInt());

    // a failing statement leaves the earlier result in place
    x.setSSql("select nu_exista from dup_cu_scv");
    EXPECT_THROW(x.ExportSql2Xml(), Error);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<rs:data>"));
}
