#include "support/TestWorkbooks.h"

#include "admin/imports/ImportArticoleDinExcel.h"
#include "admin/imports/TfrmImportArticoleDinExcel.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "data/RunningWork.h"
#include "platform/Seams.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;
using kwr::test::Cell;
using kwr::test::Rows;

TEST(HeaderNames, NormalisedAsTheSheetLayoutExpects)
{
    const struct {
        const char* header;
        const char* column;
    } cases[] = {
        {"Cod-Art.", "codart."},
        {"Den Articol", "den_articol"},
        {"(UM)", "um"},
        {"Pret Vanzare (RON)", "pret_vanzare_ron"},
        {"Cota TVA %", "cota_tva_"},
        {"Cont,Analitic", "cont_analitic"},
        {"  Doua  spatii ", "__doua__spatii_"},
        {"ARTICOL", "articol"},
        {"Țară Î", "țară_î"},
        {"a-b-c-d", "abcd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportArticoleDinExcel::normalizeHeader(QString::fromUtf8(c.header)).toStdString(), c.column)
            << c.header;
}

TEST(HeaderNames, EmptyRepeatedOrUnusableNamesAreRefused)
{
    const struct {
        QStringList headers;
        const char* says;
    } cases[] = {
        {{"articol", "", "um"}, "Coloana 2 nu are nume"},
        {{"articol", "(%)"}, "Numele coloanei 2"},
        {{"articol", " , "}, "Numele coloanei 2"},
        {{"Den-Art", "DenArt"}, "Coloanele 1 si 2"},
        {{"UM", "(um)"}, "acelasi nume: um"},
        {{QString(64, 'a')}, "mai lung de 63"},
    };
    for (const auto& c : cases) {
        try {
            ImportArticoleDinExcel::columnNames(c.headers);
            ADD_FAILURE() << c.headers.join("|").toStdString() << " accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(ImportArticoleDinExcel::columnNames({"Cod-Art.", "Den Articol", "(UM)"}),
              QStringList({"codart.", "den_articol", "um"}));
}

namespace {

class BulkImportTest : public test::DatabaseSuite<BulkImportTest> {
public:
    static constexpr const char* kTag = "bulkimp";

protected:
    void SetUp() override
    {
        conn = test::connect(db_->name());
        conn->exec("drop table if exists temp_import_articole_excel");
        conn->exec("delete from articol");
    }
    QString file(const QString& name) { return dir.filePath(name); }

    // 2,500 articles; every third row has empty cells, price 0 on row 7.
    QString bigSheet()
    {
        Rows rows{{QStringLiteral("Articol"), QStringLiteral("Cod-Art."), QStringLiteral("(UM)"),
                   QStringLiteral("Pret Vanz Lei"), QStringLiteral("Data"), QStringLiteral("da_nu_avans")}};
        for (int i = 1; i <= 2500; ++i) {
            const bool gaps = i % 3 == 0;
            rows.append({QStringLiteral("Articol %1").arg(i, 4, 10, QChar('0')),
                         gaps ? Cell() : Cell(QStringLiteral("C%1").arg(i)),
                         gaps ? Cell() : Cell(QStringLiteral("buc")),
                         i == 7 ? Cell(0.0) : gaps ? Cell() : Cell(i + 0.25),
                         gaps ? Cell() : Cell(QDate(2024, 1, 1).addDays(i)),
                         gaps ? Cell() : Cell(i % 2 == 0)});
        }
        const QString path = file("big.xlsx");
        // the sheet read is the active one, not the first
        test::writeXlsx(path, {{"Alta", {{QStringLiteral("nu")}}}, {"Articole", rows}}, {false, 1});
        return path;
    }

    QStringList workTable()
    {
        QStringList out;
        QSqlQuery q = conn->exec("select t::text from temp_import_articole_excel t order by 1");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<Connection> conn;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(BulkImportTest, LoadsTheWholeSheetAsTextThenCreatesTheArticles)
{
    ImportArticoleDinExcel imp(*conn);
    QList<qint64> steps;
    const qint64 n = imp.load(bigSheet(), [&](qint64 done, qint64) {
        steps << done;
        return true;
    });
    EXPECT_EQ(n, 2500);
    EXPECT_EQ(steps, (QList<qint64>{1000, 2000, 2500}));
    EXPECT_EQ(imp.nrCol(), 6);

    QSqlQuery cols = conn->exec(
        "select string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' order by attnum) "
        "from pg_attribute where attrelid = 'temp_import_articole_excel'::regclass and attnum > 0");
    ASSERT_TRUE(cols.next());
    EXPECT_EQ(cols.value(0).toString(),
              "articol text, codart. text, um text, pret_vanz_lei text, data text, da_nu_avans text");
    EXPECT_EQ(conn->scalar("select count(*) from temp_import_articole_excel").toInt(), 2500);
    // every third row: its empty cells arrive as nulls
    EXPECT_EQ(conn->scalar("select count(*) from temp_import_articole_excel where \"codart.\" is null and um is null "
                           "and pret_vanz_lei is null and data is null and da_nu_avans is null")
                  .toInt(),
              833);
    QSqlQuery r = conn->exec("select \"codart.\", um, pret_vanz_lei, data, da_nu_avans "
                             "from temp_import_articole_excel where articol in ('Articol 0007', 'Articol 0008') "
                             "order by articol");
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(2).toString(), "0");
    ASSERT_TRUE(r.next());
    EXPECT_EQ(QStringList({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                           r.value(3).toString(), r.value(4).toString()}),
              QStringList({"C8", "buc", "8.25", "2024-01-09", "true"}));

    imp.importArticole("KWR");
    EXPECT_FALSE(imp.holdsLock());
    EXPECT_EQ(conn->scalar("select count(*) from articol where emitent = 'KWR'").toInt(), 2500);
    QSqlQuery a = conn->exec("select um, pret_vanz_lei::text, da_nu_avans, da_nu_discount "
                             "from articol where articol = 'Articol 0008'");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), "buc");
    EXPECT_EQ(a.value(1).toString(), "8.2500");
    EXPECT_TRUE(a.value(2).toBool());
    EXPECT_FALSE(a.value(3).toBool());
}

// Nothing written for a bad file, a bad header, damage found half-way through
// the rows, or a load the user stopped: the previous work table stays.
TEST_F(BulkImportTest, RefusedLoadsLeaveTheWorkTableAsItWas)
{
    ImportArticoleDinExcel imp(*conn);
    test::writeXlsx(file("ok.xlsx"), Rows{{QStringLiteral("articol")}, {QStringLiteral("Vechi")}});
    imp.load(file("ok.xlsx"));
    const QStringList before = workTable();

    const QString big = bigSheet();
    QByteArray bytes = test::readFile(big);
    test::writeFile(file("half.xlsx"), bytes.left(bytes.size() * 2 / 3));
    // damage inside the sheet's compressed rows, found only while copying
    {
        Rows rows{{QStringLiteral("articol"), QStringLiteral("nr")}};
        for (int i = 0; i < 30000; ++i)
            rows.append({QStringLiteral("A%1").arg(i), qint64(i)});
        test::writeXlsx(file("spoilt.xlsx"), rows, "Sheet1");
        QByteArray b = test::readFile(file("spoilt.xlsx"));
        for (int i = 0; i < 64; ++i)
            b[b.size() / 2 + i] = char(b[b.size() / 2 + i] ^ 0x5A);
        test::writeFile(file("spoilt.xlsx"), b);
    }
    test::writeFile(file("text.xlsx"), "articol\nPix\n");
    test::writeXlsx(file("dup.xlsx"), Rows{{QStringLiteral("UM"), QStringLiteral("(UM)")}, {QStringLiteral("x")}});
    test::writeXlsx(file("gol.xlsx"), Rows{{QStringLiteral("articol"), QStringLiteral("()")}, {QStringLiteral("x")}});

    for (const char* bad : {"half.xlsx", "spoilt.xlsx", "text.xlsx", "dup.xlsx", "gol.xlsx", "lipsa.xlsx"}) {
        EXPECT_THROW(imp.load(file(bad)), Error) << bad;
        EXPECT_EQ(workTable(), before) << bad;
        EXPECT_TRUE(imp.holdsLock()) << bad;  // the earlier load is still ours
    }
    EXPECT_THROW(imp.load(big, [](qint64 done, qint64) { return done < 2000; }), LoadCancelled);
    EXPECT_EQ(workTable(), before);
}

TEST_F(BulkImportTest, ASecondConsoleIsToldTheWorkTableIsInUse)
{
    test::writeXlsx(file("a.xlsx"), Rows{{QStringLiteral("articol")}, {QStringLiteral("Din A")}});
    test::writeXlsx(file("b.xlsx"), Rows{{QStringLiteral("articol")}, {QStringLiteral("Din B")}});
    ImportArticoleDinExcel first(*conn);
    ImportArticoleDinExcel second(*conn);
    first.load(file("a.xlsx"));
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                second.load(file("b.xlsx"));
            else
                second.importArticole("ANA");
            ADD_FAILURE() << "the second console got in";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("folosita")) << e.message().toStdString();
        }
    }
    EXPECT_EQ(workTable(), QStringList({"(\"Din A\")"}));
    first.close();  // the window closed: the table is free again
    second.load(file("b.xlsx"));
    second.importArticole("ANA");
    EXPECT_EQ(conn->scalar("select string_agg(articol || '/' || emitent, ',') from articol").toString(), "Din B/ANA");
}

TEST_F(BulkImportTest, WindowLoadsReportsAndCancels)
{
    runStartup({test::host(), db_->name(), "KWR", "kqz", QString::number(test::port())});
    RecordingSink sink;
    setMessageSink(&sink);
    RecordingFileDialogs dialogs;
    setFileDialogs(&dialogs);
    RecordingOpener opener;
    setOpener(&opener);
    {
        TfrmImportArticoleDinExcel w;
        EXPECT_EQ(w.windowTitle(), "frmImportArticoleDinExcel");

        // before any load: the function fails on the missing table
        w.OKClick();
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].startsWith("Nu s-a importat niciun articol")) << sink.texts[0].toStdString();
        EXPECT_TRUE(sink.texts[0].contains("temp_import_articole_excel"));

        try {
            w.cxButton1Click();  // dialog cancelled
            ADD_FAILURE() << "no file chosen, no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "Nu s-a ales niciun fisier...");
        }
        // the dialog keeps the desktop's own title: no component name
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.asked[0], "|");

        const QString big = bigSheet();
        dialogs.answers << big;
        w.onProgress = [&](qint64 done) {
            if (done == 2000)
                w.btnRenunta->click();
        };
        EXPECT_THROW(w.cxButton1Click(), LoadCancelled);
        EXPECT_FALSE(w.busy());
        EXPECT_TRUE(w.cxButton1->isEnabled());
        // an end of the console stops the load as "Renunta" does
        dialogs.answers << big;
        w.onProgress = [&](qint64 done) {
            if (done == 2000)
                RunningWork::stopAll();
        };
        EXPECT_THROW(w.cxButton1Click(), LoadCancelled);
        EXPECT_FALSE(w.busy());

        w.onProgress = nullptr;
        dialogs.answers << big;
        w.cxButton1Click();
        EXPECT_EQ(w.nrCol, 6);
        EXPECT_EQ(sink.texts.last(), "Fisierul Excel a fost importat!");
        w.OKClick();
        EXPECT_EQ(sink.texts.last(), "Articolele au fost importate!");
        EXPECT_EQ(conn->scalar("select count(*) from articol").toInt(), 2500);

        qputenv("KWR_HELP_HOST", "https://127.0.0.1/");
        w.labelKWRhelpClick();
        w.Label1Click();
        ASSERT_EQ(opener.opened.size(), 2);
        EXPECT_TRUE(opener.opened[0].endsWith("/help_kwr/ModelImpArtExcelNou.xls"));
        EXPECT_TRUE(opener.opened[1].endsWith("/help_kwr/frmImportArticoleExcel.htm"));
        w.close();
    }
    setMessageSink(nullptr);
    setFileDialogs(nullptr);
    setOpener(nullptr);
    delete dmKWR;
    dmKWR = nullptr;
}
