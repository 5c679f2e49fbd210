#include "admin/AdminWindows.h"
#include "admin/transfer/TfrmExportBT.h"
#include "admin/transfer/TfrmExportBT_Alege.h"
#include "admin/transfer/TfrmImportBT.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "core/menu/WindowRegistry.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "platform/grid/DatasetModel.h"
#include "platform/grid/KwrGrid.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace kwr;
using namespace kwr::admin;

namespace {

const char* kFixture = R"(
insert into eu_punct_lucru (eu_punct_lucru, discontinued) values ('PL2', false);
insert into magazie (magazie, eu_punct_lucru) values ('W1', 'SEDIU'), ('W2', 'PL2');
insert into um (um) values ('PCS');
insert into articol (articol, cod_art, um) values ('Z1', 'Cui', 'PCS');
insert into doc (data_doc, tip_doc, nr_doc, magazie_dest, conts_doc, conta_doc, data_stoc) values
  ('2026-04-01', 'NIR', '9', 'W1', '371', '401', now()),
  ('2026-04-02', 'BT', '91', 'W2', '371', '371', now()),
  ('2026-04-03', 'BT', '92', 'W2', '371', '371', now());
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, conts, conta, um, pret, cant) values
  ('2026-04-01', 'NIR', '9', 1, 'Z1', '371', '371', 'PCS', 1, 10),
  ('2026-04-02', 'BT', '91', 1, 'Z1', '371', '371', 'PCS', 1, 2),
  ('2026-04-03', 'BT', '92', 1, 'Z1', '371', '371', 'PCS', 1, 3);
insert into doc_poz_stoc values
  ('2026-04-02', 'BT', '91', 1, '2026-04-01', 'NIR', '9', 1, 2),
  ('2026-04-03', 'BT', '92', 1, '2026-04-01', 'NIR', '9', 1, 3);
)";

}  // namespace

class TransferBTWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageSink(&sink_);
        qputenv("KWR_PATHS_DATA_FOLDER", QFile::encodeName(out_.path()));
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        qunsetenv("KWR_PATHS_DATA_FOLDER");
    }
    static void startOn(const QString& db)
    {
        runStartup({test::host(), db, "KWR", "kqz", QString::number(test::port())});
    }
    QStringList folders() const { return QDir(out_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    RecordingSink sink_;
    QTemporaryDir out_;
};

TEST_F(TransferBTWindows, ExportWindowChooserAndMessages)
{
    test::ScopedDatabase db("btwin");
    auto check = test::connect(db.name());
    check->exec(kFixture);
    startOn(db.name());

    admin::registerWindows();
    ASSERT_TRUE(WindowRegistry::instance().has("Export BT"));
    ASSERT_TRUE(WindowRegistry::instance().has("Import BT"));

    TfrmExportBT w;
    w.show();
    w.hide();
    w.show();  // shown twice: every work point once
    QStringList items;
    for (int i = 0; i < w.cbpl->count(); ++i)
        items << w.cbpl->itemText(i);
    EXPECT_EQ(items, QStringList({"SEDIU", "DEPOZIT1", "PL2"}));
    w.cbpl->setCurrentText("PL2");
    w.DateTimePicker1->setDate(QDate(2026, 4, 1));
    w.DateTimePicker2->setDate(QDate(2026, 4, 30));

    // cancelled: nothing written, the list dropped
    int offered = -1;
    const auto listOn = [](Connection* c) { return !c->scalar("select to_regclass('pg_temp.tempbtalege')").isNull(); };
    w.runChooser = [&](TfrmExportBT_Alege& c) {
        // the documents offered are ticked, never added or deleted
        c.cxGrid1->view()->setFocus();
        QTest::keyClick(c.cxGrid1->view(), Qt::Key_Insert);
        QTest::keyClick(c.cxGrid1->view(), Qt::Key_Delete, Qt::ControlModifier);
        for (auto b : {KwrGrid::NavButton::Insert, KwrGrid::NavButton::Delete})
            c.cxGrid1->navigate(b);
        EXPECT_FALSE(c.dstempBt->isEditing());
        EXPECT_EQ(w.connection()->scalar("select count(*) from tempbtalege").toInt(), 2);
        offered = c.dstempBt->recordCount();
        return int(QDialog::Rejected);
    };
    w.Button1Click();
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_TRUE(sink_.texts.isEmpty());
    ASSERT_NE(w.connection(), dmKWR->pgConn);
    EXPECT_FALSE(listOn(w.connection()));

    // BT 92 unticked in the grid, then "Accepta"; the list lives on the
    // window's own session, so a reconnect of pgConn meanwhile loses nothing
    w.runChooser = [&](TfrmExportBT_Alege& c) {
        EXPECT_TRUE(listOn(w.connection()));
        EXPECT_FALSE(listOn(dmKWR->pgConn));
        dmKWR->pgConn->close();
        ClientGridModel* m = c.cxGrid1->clientModel();
        const int col = m->fieldIndex("exporta");
        for (int r = 0; r < c.dstempBt->recordCount(); ++r)
            if (c.dstempBt->value(r, c.dstempBt->fieldIndex("nr_doc")).toString() == "92")
                m->setData(m->indexOfSourceRow(r, col), Qt::Unchecked, Qt::CheckStateRole);
        c.Button1Click();
        return c.result();
    };
    w.Button1Click();
    ASSERT_EQ(folders().size(), 1);
    EXPECT_TRUE(folders().first().endsWith("_ExportBT_catre_PL2"));
    EXPECT_EQ(w.lastFolder, QDir(out_.path()).filePath(folders().first()));
    EXPECT_EQ(sink_.texts, QStringList({"Export terminat!\nFisierele au fost scrise in " + w.lastFolder}));
    EXPECT_EQ(QDir(w.lastFolder).entryList(QDir::Files),
              QStringList({"articol.xml", "bt.xml", "master_bt.xml", "um.xml"}));
    EXPECT_EQ(check->scalar("select string_agg(nr_doc, ',' order by nr_doc) from doc where data_export is not null "
                            "and data_doc >= '2026-01-01'").toString(),
              "91");
    EXPECT_EQ(check->scalar("select count(*) from actiuni_baza_date where actiune = 'Export BT' and obs = 'PL2' "
                            "and emitent = 'KWR' and eu_punct_lucru = 'SEDIU'").toInt(), 1);
    const QString exported = w.lastFolder;

    // a failure is reported and not followed by "Export terminat!"
    sink_.texts.clear();
    qputenv("KWR_PATHS_DATA_FOLDER", QFile::encodeName(out_.filePath("fisier")));
    QFile blocker(out_.filePath("fisier"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    w.runChooser = [](TfrmExportBT_Alege& c) {
        c.Button1Click();
        return c.result();
    };
    w.Button1Click();
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_FALSE(sink_.texts.first().startsWith("Export terminat!"));
    EXPECT_EQ(check->scalar("select count(*) from actiuni_baza_date where actiune = 'Export BT' and obs = 'PL2'").toInt(), 1);

    // the import window on another database, run twice, then by a user without a work point
    test::ScopedDatabase dst("btwin2");
    startOn(dst.name());
    TfrmImportBT imp;
    imp.DirectoryListBox1Change(exported);
    EXPECT_EQ(imp.importFolder(), exported);
    sink_.texts.clear();
    imp.Button1Click();
    EXPECT_EQ(sink_.texts, QStringList({"Import terminat!"}));
    sink_.texts.clear();
    imp.Button1Click();  // the same transfer again: the server function refuses it
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_TRUE(sink_.texts.first().contains("deja preluat")) << qPrintable(sink_.texts.first());
    vEuPunctLucru = QVariant();
    sink_.texts.clear();
    imp.Button1Click();
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_TRUE(sink_.texts.first().contains("nu are punct de lucru"));
    auto dcheck = test::connect(dst.name());
    EXPECT_EQ(dcheck->scalar("select count(*) from actiuni_baza_date where actiune = 'Import BT'").toInt(), 1);
    EXPECT_EQ(dcheck->scalar("select count(*) from doc_poz where tip_doc = 'BT' and data_doc >= '2026-01-01'").toInt(), 1);
    imp.close();
    dmKWR->closeConnections();
}
