#include "TestPaths.h"
#include "admin/transfer/TfrmExportBT.h"
#include "admin/transfer/TfrmExportBT_Alege.h"
#include "admin/transfer/TfrmImportBT.h"
#include "admin/transfer/TransferBT.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "platform/grid/DatasetModel.h"
#include "data/xml/RowsetReader.h"
#include "support/DatabaseSuite.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kwr;
using namespace kwr::admin;

namespace {

// A receiving work point PL2 with warehouse M2; transfers from M1:
// BT 1 (3 lines, one article without an articol row), BT 2 (two allocations
// of one line), BT 3 and BT 4 outside the period (but inside it if the
// dates were read month first), BT 5 to another work point, BT 6 not
// stock-posted.
const char* kFixture = R"(
insert into eu_punct_lucru (eu_punct_lucru, den_eu_punct_lucru, discontinued) values
  ('PL2', 'Punct 2', false), ('PL3', 'Punct 3', false), ('PLX', 'Inchis', true);
insert into magazie (magazie, den_magazie, eu_punct_lucru) values
  ('M1', 'Central', 'SEDIU'), ('M2', 'Magazin 2', 'PL2'), ('M3', 'Magazin 3', 'PL3');
insert into um (um, den_um) values ('PCS', 'bucata'), ('KGM', 'kilogram');
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil) values
  ('A1', 'Surub <M6> & "pl"', 'PCS', 19, true), ('A2', 'Faina', 'KGM', 9, true);
insert into doc (data_doc, tip_doc, nr_doc, magazie_dest, conts_doc, conta_doc, val_mon, data_stoc) values
  ('2026-01-10', 'NIR', '1', 'M1', '371', '401', 1000, '2026-01-10 10:00'),
  ('2026-02-05', 'BT', '1', 'M2', '371', '371.M2', 49.25, '2026-02-05 12:00'),
  ('2026-02-06', 'BT', '2', 'M2', '371', '371.M2', 40, '2026-02-06 12:00'),
  ('2026-01-02', 'BT', '3', 'M2', '371', '371.M2', 10, '2026-01-02 12:00'),
  ('2026-03-15', 'BT', '4', 'M2', '371', '371.M2', 10, '2026-03-15 12:00'),
  ('2026-02-07', 'BT', '5', 'M3', '371', '371.M3', 10, '2026-02-07 12:00'),
  ('2026-02-08', 'BT', '6', 'M2', '371', '371.M2', 10, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, conts, conta, um, pret, cant) values
  ('2026-01-10', 'NIR', '1', 1, 'A1', '371', '371.1', 'PCS', 10, 100),
  ('2026-01-10', 'NIR', '1', 2, 'A2', '371', '371.2', 'KGM', 5.5, 50),
  ('2026-01-10', 'NIR', '1', 3, 'A3', '371', '371.3', 'PCS', 2.125, 10),
  ('2026-01-10', 'NIR', '1', 4, 'A1', '371', '371.1', 'PCS', 12, 100),
  ('2026-02-05', 'BT', '1', 1, 'A1', '371', '371.M2', 'PCS', 10, 3),
  ('2026-02-05', 'BT', '1', 2, 'A2', '371', '371.M2', 'KGM', 5.5, 1.5),
  ('2026-02-05', 'BT', '1', 3, 'A3', '371', '371.M2', 'PCS', 2.125, 2),
  ('2026-02-06', 'BT', '2', 1, 'A1', '371', '371.M2', 'PCS', 11, 4),
  ('2026-01-02', 'BT', '3', 1, 'A1', '371', '371.M2', 'PCS', 10, 1),
  ('2026-03-15', 'BT', '4', 1, 'A1', '371', '371.M2', 'PCS', 10, 1),
  ('2026-02-07', 'BT', '5', 1, 'A1', '371', '371.M3', 'PCS', 10, 1),
  ('2026-02-08', 'BT', '6', 1, 'A1', '371', '371.M2', 'PCS', 10, 1);
insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant) values
  ('2026-02-05', 'BT', '1', 1, '2026-01-10', 'NIR', '1', 1, 3),
  ('2026-02-05', 'BT', '1', 2, '2026-01-10', 'NIR', '1', 2, 1.5),
  ('2026-02-05', 'BT', '1', 3, '2026-01-10', 'NIR', '1', 3, 2),
  ('2026-02-06', 'BT', '2', 1, '2026-01-10', 'NIR', '1', 1, 2),
  ('2026-02-06', 'BT', '2', 1, '2026-01-10', 'NIR', '1', 4, 2);
)";

const QDate kStart(2026, 2, 1), kEnd(2026, 2, 10);
const QDateTime kMoment(QDate(2026, 2, 20), QTime(15, 30, 12, 345));

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList docKeys(Connection& c, const QString& sql)
{
    QStringList r;
    QSqlQuery q = c.exec(sql);
    while (q.next())
        r << q.value(0).toString();
    return r;
}

}  // namespace

class TransferBT : public test::DatabaseSuite<TransferBT> {
public:
    static constexpr const char* kTag = "btsrc";

protected:
    static void SetUpTestSuite()
    {
        DatabaseSuite::SetUpTestSuite();
        // the server reads ambiguous dates month first: bound dates must not care
        test::connect(db_->name())->exec("alter database " + db_->name() + " set datestyle = 'ISO, MDY'");
        srcConn_ = test::connect(db_->name()).release();
        srcConn_->exec(kFixture);
    }
    static void TearDownTestSuite()
    {
        delete srcConn_;
        DatabaseSuite::TearDownTestSuite();
    }
    void SetUp() override { setMessageSink(&sink_); }
    void TearDown() override { setMessageSink(nullptr); }

    // Exports the period to PL2 with the given documents unticked.
    ExportBT::Result exportTo(const QString& base, const QStringList& untick = {},
                              const QDateTime& moment = kMoment)
    {
        ExportBT e(srcConn_);
        e.fillChoice(kStart, kEnd, "PL2");
        for (const QString& nr : untick)
            srcConn_->exec("update tempbtalege set exporta = false where nr_doc = :nr", {{"nr", nr}});
        const ExportBT::Result r = e.exportFiles(base, "PL2", moment, "KWR", QVariant("SEDIU"));
        e.dropChoice();
        return r;
    }

    static Connection* srcConn_;
    RecordingSink sink_;
};
Connection* TransferBT::srcConn_ = nullptr;

TEST_F(TransferBT, ChoiceTakesThePeriodTheWorkPointAndStockPostedTransfersOnly)
{
    EXPECT_EQ(srcConn_->scalar("show datestyle").toString(), "ISO, MDY");
    ExportBT e(srcConn_);
    EXPECT_EQ(e.workPoints().filter("PL").join(','), "PL2,PL3");  // not the discontinued one
    e.fillChoice(kStart, kEnd, "PL2");
    EXPECT_EQ(docKeys(*srcConn_, "select nr_doc || ':' || exporta from tempbtalege order by nr_doc"),
              QStringList({"1:true", "2:true"}));
    // a table of this session only
    auto other = test::connect(db_->name());
    EXPECT_TRUE(other->scalar("select to_regclass('tempbtalege')").isNull());
    // made again on the next choice
    e.fillChoice(QDate(2026, 2, 7), QDate(2026, 2, 7), "PL3");
    EXPECT_EQ(docKeys(*srcConn_, "select nr_doc from tempbtalege"), QStringList({"5"}));
    e.dropChoice();
    EXPECT_TRUE(srcConn_->scalar("select to_regclass('tempbtalege')").isNull());

    // a period without transfers: four files without rows, the log row, no stamp
    QTemporaryDir base;
    e.fillChoice(QDate(2024, 1, 1), QDate(2024, 1, 31), "PL2");
    const int stamped = srcConn_->scalar("select count(*) from doc where data_export is not null").toInt();
    const ExportBT::Result r = e.exportFiles(base.path(), "PL2", kMoment, "KWR", QVariant("SEDIU"));
    e.dropChoice();
    EXPECT_EQ(r.documents, 0);
    for (const char* name : ExportBT::kFiles) {
        QFile f(QDir(r.folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        RowsetReader reader(&f, name);
        reader.open();
        EXPECT_FALSE(reader.columns().isEmpty()) << name;
        QVariantList v;
        EXPECT_FALSE(reader.next(v)) << name;
    }
    EXPECT_EQ(srcConn_->scalar("select count(*) from doc where data_export is not null").toInt(), stamped);
    EXPECT_EQ(srcConn_->scalar("select count(*) from actiuni_baza_date where actiune = 'Export BT' and obs = 'PL2'").toInt(), 1);
    srcConn_->exec("delete from actiuni_baza_date where obs = 'PL2'");
}

TEST_F(TransferBT, ExportWritesTheGoldenFilesTheLogRowAndTheStamps)
{
    QTemporaryDir base;
    const ExportBT::Result r = exportTo(base.path(), {"2"});
    EXPECT_EQ(r.folder, base.filePath("20260220-153012_ExportBT_catre_PL2"));
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"20260220-153012_ExportBT_catre_PL2"}));
    for (const char* name : ExportBT::kFiles) {
        const QString golden = QStringLiteral(KWR_SOURCE_DIR "/tests/admin/transfer/golden/") + name;
        const QByteArray got = readAll(QDir(r.folder).filePath(name));
        if (qEnvironmentVariableIsSet("KWR_WRITE_GOLDEN")) {
            QFile f(golden);
            f.open(QIODevice::WriteOnly);
            f.write(got);
        }
        EXPECT_EQ(got.toStdString(), readAll(golden).toStdString()) << name;
    }

    EXPECT_EQ(docKeys(*srcConn_, "select nr_doc || ' ' || coalesce(to_char(data_export, 'YYYY-MM-DD HH24:MI:SS.MS'), '-') "
                                 "from doc where tip_doc = 'BT' and data_doc >= '2026-01-01' order by nr_doc"),
              QStringList({"1 2026-02-20 15:30:12.000", "2 -", "3 -", "4 -", "5 -", "6 -"}));
    EXPECT_EQ(srcConn_->scalar("select count(*) from doc_poz where data_export = '2026-02-20 15:30:12'").toInt(), 3);
    // offered again and, left ticked, written and stamped again with the new moment
    QTemporaryDir again;
    const ExportBT::Result r2 = exportTo(again.path(), {"2"}, kMoment.addSecs(3600));
    EXPECT_EQ(readAll(QDir(r2.folder).filePath("bt.xml")), readAll(QDir(r.folder).filePath("bt.xml")));
    EXPECT_EQ(srcConn_->scalar("select count(*) from doc_poz where data_export = '2026-02-20 16:30:12'").toInt(), 3);
    QSqlQuery log = srcConn_->exec("select emitent, eu_punct_lucru, obs, data_doc, tip_doc, nr_doc from actiuni_baza_date "
                                   "where actiune = 'Export BT' and obs = 'PL2'");
    for (int i = 0; i < 2; ++i) {  // one row per export
        ASSERT_TRUE(log.next());
        EXPECT_EQ(log.value(0).toString(), "KWR");
        EXPECT_EQ(log.value(1).toString(), "SEDIU");
        EXPECT_TRUE(log.value(3).isNull() && log.value(4).isNull() && log.value(5).isNull());
    }
    EXPECT_FALSE(log.next());
    srcConn_->exec("update doc set data_export = null where data_doc >= '2026-01-01'; "
                   "update doc_poz set data_export = null where data_doc >= '2026-01-01'; "
                   "delete from actiuni_baza_date where obs = 'PL2'");
}

TEST_F(TransferBT, AFailedExportLeavesNoFolderNoLogRowAndNoStamp)
{
    QTemporaryDir base;
    const int logs = srcConn_->scalar("select count(*) from actiuni_baza_date").toInt();
    const int stamped = srcConn_->scalar("select count(*) from doc where data_export is not null").toInt();
    // a stamp the table refuses half-way: the files were already written
    srcConn_->exec("create function refuz() returns trigger language plpgsql as $$ begin "
                   "raise exception 'linie blocata'; end $$");
    srcConn_->exec("create trigger refuz before update on doc_poz for each row execute function refuz()");
    EXPECT_THROW(exportTo(base.path()), Error);
    srcConn_->exec("drop trigger refuz on doc_poz");
    EXPECT_TRUE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(srcConn_->scalar("select count(*) from actiuni_baza_date").toInt(), logs);
    EXPECT_EQ(srcConn_->scalar("select count(*) from doc where data_export is not null").toInt(), stamped);

    // a work point that is not in the list
    ExportBT e(srcConn_);
    e.fillChoice(kStart, kEnd, "PL2");
    for (const QString bad : {"", "../PL2", "PLX"})
        EXPECT_THROW(e.exportFiles(base.path(), bad, kMoment, "KWR", QVariant("SEDIU")), Error) << qPrintable(bad);
    e.dropChoice();
    EXPECT_EQ(ExportBT::folderName(kMoment, "P/L 2*"), "20260220-153012_ExportBT_catre_P_L_2_");
}

// Stored wall-clock times go out unchanged, also those the local zone
// (Europe/Bucharest) skips; a value no file can hold stops the export naming
// the table, the row, the column and the value.
TEST_F(TransferBT, ExportWritesStoredTimesAndNamesWhatItCannotWrite)
{
    ASSERT_EQ(qEnvironmentVariable("TZ"), "Europe/Bucharest");
    srcConn_->exec("update articol set data_export = '2025-03-30 03:30:00' where articol = 'A1'; "
                   "update articol set data_export = '1931-07-24 00:10:00.250' where articol = 'A2'");
    QTemporaryDir base;
    const ExportBT::Result r = exportTo(base.path(), {"2"});
    const QByteArray articole = readAll(QDir(r.folder).filePath("articol.xml"));
    EXPECT_TRUE(articole.contains("data_export=\"2025-03-30T03:30:00\"")) << articole.constData();
    EXPECT_TRUE(articole.contains("data_export=\"1931-07-24T00:10:00.250\"")) << articole.constData();

    const struct {
        const char* change;
        QStringList says;
    } cases[] = {
        {"update articol set data_export = 'infinity' where articol = 'A1'",
         {"Tabela articol (articol=A1)", "data_export", "'infinity'"}},
        {"update articol set cod_art = E'x\\001y' where articol = 'A2'",
         {"Tabela articol (articol=A2)", "coloana cod_art", "caracterul de cod 1"}},
    };
    for (const auto& c : cases) {
        srcConn_->exec("update articol set data_export = null, cod_art = 'Faina' where articol = 'A2'");
        srcConn_->exec("update articol set data_export = null where articol = 'A1'");
        srcConn_->exec(c.change);
        QTemporaryDir none;
        try {
            exportTo(none.path(), {"2"});
            ADD_FAILURE() << c.change << ": exported";
        } catch (const Error& e) {
            for (const QString& part : c.says)
                EXPECT_TRUE(e.message().contains(part)) << c.change << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(QDir(none.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    srcConn_->exec("update articol set data_export = null; update articol set cod_art = 'Faina' where articol = 'A2'; "
                   "update doc set data_export = null where data_doc >= '2026-01-01'; "
                   "update doc_poz set data_export = null where data_doc >= '2026-01-01'; "
                   "delete from actiuni_baza_date where obs = 'PL2'");
}

TEST_F(TransferBT, RoundTripThroughTheServerFunctionTwiceInOneRun)
{
    QTemporaryDir base;
    const QString first = exportTo(base.path(), {"2"}).folder;
    srcConn_->exec("update doc set data_export = null where data_doc >= '2026-01-01'; "
                   "update doc_poz set data_export = null where data_doc >= '2026-01-01'");
    const QString second = exportTo(base.path(), {"1"}, kMoment.addSecs(60)).folder;

    test::ScopedDatabase dst("btdst");
    auto check = test::connect(dst.name());
    // the receiving site knows A1 already (under another name) and the unit PCS
    check->exec("insert into um (um, den_um) values ('PCS', 'buc.')");
    check->exec("insert into articol (articol, cod_art, um) values ('A1', 'Surub local', 'PCS')");

    auto own = test::connect(dst.name());
    ImportBT imp(own.get());
    const ImportBT::Counts c1 = imp.importFolder(first, "KWR", QVariant("SEDIU"));
    EXPECT_EQ(c1.articole, 2);  // A2, and A3 which had no articol row at the source
    EXPECT_EQ(c1.articoleExistente, 1);
    EXPECT_EQ(c1.unitati, 1);
    EXPECT_EQ(c1.unitatiExistente, 1);
    EXPECT_EQ(c1.documente, 1);
    EXPECT_EQ(c1.linii, 3);
    // the second import on the same session finds no work tables left over
    const ImportBT::Counts c2 = imp.importFolder(second, "KWR", QVariant("SEDIU"));
    EXPECT_EQ(c2.documente, 1);

    EXPECT_EQ(docKeys(*check, "select articol || '|' || coalesce(cod_art, '-') || '|' || coalesce(um, '-') "
                              "from articol where articol like 'A%' order by 1"),
              QStringList({"A1|Surub local|PCS", "A2|Faina|KGM", "A3|-|-"}));
    EXPECT_EQ(docKeys(*check, "select um || '|' || den_um from um where um in ('PCS', 'KGM') order by 1"),
              QStringList({"KGM|kilogram", "PCS|buc."}));
    EXPECT_EQ(docKeys(*check, "select nr_doc || '|' || magazie_dest || '|' || conta_doc || '|' || emitent || '|' || "
                              "eu_punct_lucru from doc where tip_doc = 'BT' and data_doc >= '2026-01-01' order by nr_doc"),
              QStringList({"1|M2|371.M2|KWR|SEDIU", "2|M2|371.M2|KWR|SEDIU"}));
    // lines carry the supplying entry's article, accounts, unit and price; BT 2's
    // line was supplied by two entries at two prices
    EXPECT_EQ(docKeys(*check, "select nr_doc || '|' || scv || '|' || articol || '|' || conta || '|' || um || '|' || "
                              "pret::float8 || '|' || cant::float8 from doc_poz where tip_doc = 'BT' and data_doc >= '2026-01-01' order by nr_doc, scv"),
              QStringList({"1|1|A1|371.1|PCS|10|3", "1|2|A2|371.2|KGM|5.5|1.5", "1|3|A3|371.3|PCS|2.125|2",
                           "2|1|A1|371.1|PCS|10|2", "2|2|A1|371.1|PCS|12|2"}));
    EXPECT_EQ(check->scalar("select count(*) from actiuni_baza_date where actiune = 'Import BT' and emitent = 'KWR' "
                            "and eu_punct_lucru = 'SEDIU' and obs is null").toInt(), 2);
    EXPECT_TRUE(own->scalar("select to_regclass('pg_temp.master_bt_temp')").isNull());
    srcConn_->exec("update doc set data_export = null where data_doc >= '2026-01-01'; "
                   "update doc_poz set data_export = null where data_doc >= '2026-01-01'; "
                   "delete from actiuni_baza_date where obs = 'PL2'");
}

TEST_F(TransferBT, BadImportsAreReportedAndWriteNothing)
{
    QTemporaryDir base;
    const QString good = exportTo(base.path(), {"2"}).folder;
    srcConn_->exec("update doc set data_export = null where data_doc >= '2026-01-01'; "
                   "update doc_poz set data_export = null where data_doc >= '2026-01-01'; "
                   "delete from actiuni_baza_date where obs = 'PL2'");
    auto variant = [&](const QString& name, const std::function<void(const QString&)>& change) {
        const QString dir = base.filePath(name);
        QDir().mkpath(dir);
        for (const char* f : ExportBT::kFiles)
            QFile::copy(QDir(good).filePath(f), QDir(dir).filePath(f));
        change(dir);
        return dir;
    };
    auto rewrite = [](const QString& file, const QByteArray& from, const QByteArray& to) {
        QByteArray b = readAll(file);
        b.replace(from, to);
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(b);
    };

    test::ScopedDatabase dst("btbad");
    auto check = test::connect(dst.name());
    check->exec("insert into articol (articol, cod_art) values ('A1', 'Surub local')");
    auto state = [&] {
        return docKeys(*check, "select (select count(*) from articol) || '/' || (select count(*) from um) || '/' || "
                               "(select count(*) from doc) || '/' || (select count(*) from actiuni_baza_date)");
    };
    const QStringList before = state();

    const struct {
        QString what;
        QString folder;
        QVariant workPoint;
        QString expected;  // part of the message
    } cases[] = {
        {"no work point", good, QVariant(), "nu are punct de lucru"},
        {"empty work point", good, QVariant(""), "nu are punct de lucru"},
        {"missing bt.xml", variant("lipsa", [](const QString& d) { QFile::remove(QDir(d).filePath("bt.xml")); }),
         QVariant("SEDIU"), "bt.xml lipseste"},
        {"no folder", base.filePath("nu_exista"), QVariant("SEDIU"), "nu exista"},
        {"not a rowset", variant("stricat", [&](const QString& d) {
             QFile f(QDir(d).filePath("master_bt.xml"));
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("<DATAPACKET Version=\"2.0\"/>");
         }), QVariant("SEDIU"), "master_bt.xml nu este un rowset"},
        {"a unit too long for bt_temp", variant("um_lung", [&](const QString& d) {
             rewrite(QDir(d).filePath("bt.xml"), "um=\"KGM\"", "um=\"KILOGRAM\"");
         }), QVariant("SEDIU"), "bt.xml, randul 2"},
        {"a document the function refuses", variant("refuzat", [&](const QString& d) {
             check->exec("insert into doc (data_doc, tip_doc, nr_doc) values ('2026-02-05', 'BT', '1')");
         }), QVariant("SEDIU"), "a fost deja preluat"},
    };
    auto own = test::connect(dst.name());
    ImportBT imp(own.get());
    for (const auto& c : cases) {
        const QStringList was = state();
        try {
            imp.importFolder(c.folder, "KWR", c.workPoint);
            ADD_FAILURE() << qPrintable(c.what) << ": imported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(c.what) << ": " << qPrintable(e.message());
        }
        EXPECT_EQ(state(), was) << qPrintable(c.what);
    }
    // after all that the good folder still imports on the same session
    check->exec("delete from doc where data_doc >= '2026-01-01'");
    imp.importFolder(good, "KWR", QVariant("SEDIU"));
    EXPECT_EQ(check->scalar("select count(*) from doc where tip_doc = 'BT' and data_doc >= '2026-01-01'").toInt(), 1);
    EXPECT_EQ(check->scalar("select cod_art from articol where articol = 'A1'").toString(), "Surub local");
}
