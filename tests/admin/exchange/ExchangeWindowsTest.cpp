#include "admin/exchange/TfrmActiuniBD.h"
#include "admin/exchange/TfrmExportPL.h"
#include "admin/exchange/TfrmReluareExport.h"
#include "admin/exchange/Tfrm_ImportPL.h"
#include "core/Startup.h"
#include "data/Dataset.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

void startAs(const QString& database)
{
    runStartup({test::host(), database, "KWR", "kqz", QString::number(test::port())});
}

}  // namespace

// The windows only relay: the messages, memos and labels the user sees.
TEST(ExchangeWindows, ExportImportAndUndoAsTheUserSeesThem)
{
    test::ScopedDatabase src("exwsrc"), dst("exwdst");
    test::connect(src.name())->exec("delete from actiuni_baza_date where actiune in ('Export', 'Import')");
    // other areas' demo documents stay out: the exchange demo's day only
    test::connect(src.name())->exec("delete from doc_poz_stoc where data_doc_e <> '2025-01-15' or data_doc_i <> "
                                    "'2025-01-15'; delete from doc_poz where data_doc <> '2025-01-15'; "
                                    "delete from doc where data_doc <> '2025-01-15'");
    test::connect(dst.name())->exec("delete from doc_poz_stoc; delete from doc_creare; delete from doc_fin; "
                                    "delete from doc_poz; delete from doc");
    QTemporaryDir data;
    qputenv("KWR_PATHS_DATA_FOLDER", QFile::encodeName(data.path()));
    RecordingSink sink;
    setMessageSink(&sink);

    startAs(src.name());
    TfrmExportPL exp;
    exp.show();
    EXPECT_TRUE(exp.Memo2->toPlainText().isEmpty()) << "no placeholder text before a run";
    // a restore from minimised is no new opening: the tick stays
    exp.CheckBox1->setChecked(true);
    exp.showMinimized();
    exp.showNormal();
    EXPECT_TRUE(exp.CheckBox1->isChecked());
    exp.CheckBox1->setChecked(false);
    EXPECT_EQ(exp.dsimporttabele->recordCount(), 8);
    exp.SaveButton->click();
    EXPECT_TRUE(exp.Memo1->toPlainText().contains("doc: 4\n")) << exp.Memo1->toPlainText().toStdString();
    EXPECT_TRUE(exp.Memo2->toPlainText().contains("update ")) << "the stamping statements are shown";
    EXPECT_EQ(exp.Label2->text(), "Complet!");
    EXPECT_TRUE(exp.CheckBox1->isEnabled());
    const QStringList folders = QDir(data.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QString folder = QDir(data.path()).filePath(folders[0]);
    // the message names the folder it wrote, in full
    EXPECT_EQ(sink.texts, QStringList{"Export Efectuat cu success!\nFisierele au fost scrise in " + folder});

    startAs(dst.name());
    Tfrm_ImportPL imp;
    imp.show();
    imp.setImportFolder(folder);
    EXPECT_EQ(imp.FileListBox1->count(), 9);
    sink.texts.clear();
    imp.UpdateButton->click();
    EXPECT_EQ(sink.texts, QStringList{"Import reusit!"});
    EXPECT_TRUE(imp.Memo1->toPlainText().contains("Tabela:doc Nr. Inreg:4 Importate:4"))
        << imp.Memo1->toPlainText().toStdString();

    sink.texts.clear();
    imp.UpdateButton->click();
    EXPECT_EQ(sink.texts, QStringList{"Eroare Nr exporturi:0 Nr importuri:1"});

    auto check = test::connect(dst.name());
    const QDateTime stamp = check->scalar("select max(data_actiune) from actiuni_baza_date where actiune = 'Import'").toDateTime();
    sink.texts.clear();
    EXPECT_TRUE(imp.runUndo(QDateTime(stamp.date(), stamp.time(), Qt::UTC)));
    EXPECT_EQ(sink.texts, QStringList{"Anulare efectuata cu success!"});
    EXPECT_EQ(check->scalar("select count(*) from doc").toInt(), 0);

    TfrmActiuniBD log;
    log.show();
    EXPECT_EQ(log.windowTitle(), "Actiuni");
    // the action shows in its group rows, not as a column of its own
    EXPECT_FALSE(log.grid->isColumnVisible("actiune"));
    EXPECT_TRUE(log.grid->model()->data(log.grid->model()->index(0, log.grid->view()->treePosition()))
                    .toString()
                    .startsWith("actiune: "));
    // grouped by action: one group row per action, every log row inside
    EXPECT_EQ(log.dsAct->recordCount(), check->scalar("select count(*) from actiuni_baza_date").toInt());
    EXPECT_EQ(log.grid->model()->rowCount(),
              check->scalar("select count(distinct actiune) from actiuni_baza_date").toInt());
    EXPECT_FALSE(log.grid->isColumnVisible("id_actiune"));

    // a row is edited and deleted in place, that row only, even beside a
    // row of the same moment
    check->exec("insert into actiuni_baza_date (data_actiune, actiune, obs) values "
                "('2026-05-05 10:00', 'Test', 'a'), ('2026-05-05 10:00', 'Test', 'b')");
    log.dsAct->refresh();
    ASSERT_TRUE(log.dsAct->locate("obs", "a"));
    log.dsAct->edit();
    log.dsAct->setValue("obs", "a2");
    log.dsAct->post();
    EXPECT_EQ(check->scalar("select string_agg(obs, ',' order by obs) from actiuni_baza_date where actiune = 'Test'")
                  .toString(), "a2,b");
    ASSERT_TRUE(log.dsAct->locate("obs", "b"));
    log.dsAct->remove();
    EXPECT_EQ(check->scalar("select string_agg(obs, ',' order by obs) from actiuni_baza_date where actiune = 'Test'")
                  .toString(), "a2");
    EXPECT_EQ(log.dsAct->recordCount(), check->scalar("select count(*) from actiuni_baza_date").toInt());

    setMessageSink(nullptr);
    qunsetenv("KWR_PATHS_DATA_FOLDER");
}
