#include "admin/audit/GridReport.h"
#include "admin/audit/TfrmActiuni_doc.h"
#include "admin/audit/TfrmAnalizaModificari.h"
#include "admin/audit/TfrmLog_Actiuni.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "platform/Error.h"
#include "platform/Messages.h"
#include "platform/Seams.h"
#include "support/TestDb.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class AuditViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db_ = new test::ScopedDatabase("audit");
        runStartup({test::host(), db_->name(), "KWR", "kqz", QString::number(test::port())});
    }
    static void TearDownTestSuite()
    {
        delete dmKWR;
        delete db_;
        db_ = nullptr;
    }
    void SetUp() override
    {
        setMessageSink(&sink);
        check = test::connect(db_->name());
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        setOpener(nullptr);
    }

    static QStringList column(Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex(field)).toString();
        return out;
    }

    static test::ScopedDatabase* db_;
    RecordingSink sink;
    std::unique_ptr<Connection> check;
};

test::ScopedDatabase* AuditViewsTest::db_ = nullptr;

// The end date's whole day belongs to the period, the next day's midnight not.
TEST_F(AuditViewsTest, LogPeriodIncludesTheWholeEndDay)
{
    check->exec(R"(insert into vantor_log_apl (cand, utiliz, aplic, actiune, descriere_actiune) values
        ('2031-02-28 23:59:59.999', 'KWR', 'System', 'edge', 'before start'),
        ('2031-03-01 00:00:00',     'KWR', 'System', 'edge', 'start midnight'),
        ('2031-03-15 12:00:00',     'KWR', 'System', 'edge', 'middle'),
        ('2031-03-31 23:59:00',     'KWR', 'System', 'edge', 'end 23:59'),
        ('2031-03-31 23:59:59.999', 'KWR', 'System', 'edge', 'end last ms'),
        ('2031-04-01 00:00:00',     'KWR', 'System', 'edge', 'next midnight'))");
    TfrmLog_Actiuni w;
    w.show();
    EXPECT_FALSE(w.dsVantorLogApl->isOpen());   // empty until "Cauta"
    EXPECT_EQ(w.DataIncep->date().day(), 1);
    EXPECT_EQ(w.DataSf->date().addDays(1).day(), 1);

    struct Case {
        QDate from, to;
        QStringList rows;
    } cases[] = {
        {{2031, 3, 1}, {2031, 3, 31}, {"start midnight", "middle", "end 23:59", "end last ms"}},
        {{2031, 3, 31}, {2031, 3, 31}, {"end 23:59", "end last ms"}},
        {{2031, 4, 2}, {2031, 4, 30}, {}},
        {{2031, 3, 31}, {2031, 3, 1}, {}},   // end before start
    };
    for (const Case& c : cases) {
        w.DataIncep->setDate(c.from);
        w.DataSf->setDate(c.to);
        w.cxButton1Click();
        EXPECT_EQ(column(*w.dsVantorLogApl, "descriere_actiune"), c.rows) << qPrintable(c.from.toString());
    }
    // an audit trail is read-only here
    EXPECT_TRUE(w.dsVantorLogApl->isReadOnly());
    EXPECT_THROW(w.dsVantorLogApl->remove(), Error);
    EXPECT_EQ(check->scalar("select count(*) from vantor_log_apl where actiune = 'edge'").toInt(), 6);
}

// Changed lines and changed bank/cash documents of a period; a payment is one
// line with zero quantity and price; unchanged rows and other dates are left out.
TEST_F(AuditViewsTest, ModifiedLinesOfAPeriod)
{
    check->exec(R"(insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, reprezentind,
                                   conts_doc, ultima_modif_data, ultima_modif_emitent) values
        ('2031-05-10', 'FCL', 'T-1', 'Client', 'KWR', null, null, '2031-05-11 10:00', 'ANA'),
        ('2031-05-31', 'OP',  'T-2', 'Furnizor', 'ANA', 'Plata T', '5121', '2031-06-02 08:00', 'KWR'),
        ('2031-05-20', 'CHIT','T-3', 'Client', 'KWR', 'Incasare neschimbata', '5311', null, null),
        ('2031-06-01', 'FCL', 'T-4', 'Client', 'KWR', null, null, '2031-06-01 09:00', 'KWR'))");
    check->exec(R"(insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret,
                                       ultima_modif_data, ultima_modif_emitent) values
        ('2031-05-10', 'FCL', 'T-1', 1, 'Cui',   5, 1.5, '2031-05-11 10:00', 'ANA'),
        ('2031-05-10', 'FCL', 'T-1', 2, 'Ciocan', 1, 30, null, null),
        ('2031-06-01', 'FCL', 'T-4', 1, 'Dalta', 2, 12, '2031-06-01 09:00', 'KWR'))");
    TfrmAnalizaModificari w;
    w.show();
    EXPECT_EQ(w.DataIncep->date(), QDate(kwr::clock().now().date().year(), 1, 1));
    EXPECT_FALSE(w.dsdoc_poz->isOpen());
    w.DataIncep->setDate({2031, 5, 1});
    w.DataSf->setDate({2031, 5, 31});
    w.Image1Click();
    Dataset& ds = *w.dsdoc_poz;
    EXPECT_EQ(column(ds, "nr_doc"), (QStringList{"T-1", "T-2"}));
    EXPECT_EQ(column(ds, "articol"), (QStringList{"Cui", "Plata T"}));
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.value(1, ds.fieldIndex("cant")).toDouble(), 0);
    EXPECT_EQ(ds.value(1, ds.fieldIndex("pret")).toDouble(), 0);
    EXPECT_EQ(ds.value(1, ds.fieldIndex("conts")).toString(), "5121");
    EXPECT_EQ(ds.value(0, ds.fieldIndex("partener")).toString(), "Client");
    // the grid shows the change columns first, under their captions
    const QAbstractItemModel* m = w.cxGrid1->model();
    const int first = w.cxGrid1->horizontalHeader()->logicalIndex(0);
    EXPECT_EQ(m->headerData(first, Qt::Horizontal).toString(), "data_modif");
    EXPECT_EQ(TfrmAnalizaModificari::gridName(), "AnalizaModificari");

    // printed in the grid's column order
    QTemporaryDir dir;
    const QString pdf = dir.filePath("modif.pdf");
    audit::printGridToPdf(*m, w.objectName(), pdf, audit::shownColumns(*w.cxGrid1));
    const QString text = pdfText(pdf);
    ASSERT_TRUE(text.contains("data_modif")) << qPrintable(text);
    EXPECT_LT(text.indexOf("data_modif"), text.indexOf("data_doc"));
    EXPECT_TRUE(text.contains("Plata T"));

    // searching again re-runs the query with the new period
    w.DataSf->setDate({2031, 6, 30});
    w.Image1Click();
    EXPECT_EQ(column(ds, "nr_doc"), (QStringList{"T-1", "T-4", "T-2"}));   // by type, date, number
    w.close();
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(AuditViewsTest, StoreKeeperLocksOldestFirst)
{
    TfrmActiuni_doc w;
    w.show();
    ASSERT_TRUE(w.dsActiuni_doc->isOpen());
    EXPECT_EQ(w.dsActiuni_doc->fieldNames(),
              (QStringList{"cand", "cine", "ce", "data_doc", "tip_doc", "nr_doc", "obs"}));
    const QStringList cand = column(*w.dsActiuni_doc, "cand");
    ASSERT_GE(cand.size(), 4);
    QStringList sorted = cand;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(cand, sorted);
    EXPECT_EQ(column(*w.dsActiuni_doc, "ce").mid(0, 2), (QStringList{"Blocare", "Deblocare"}));
    w.close();
    EXPECT_FALSE(w.dsActiuni_doc->isOpen());
}

// "&Deschide": nothing for an empty text; the desktop opener's failures are
// reported with the window's own texts.
TEST_F(AuditViewsTest, OpenReportsTheOpenersResult)
{
    TfrmLog_Actiuni w;
    // before any export: the label's "----" is not a file
    try {
        w.buttons->DeschideClick();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Fisier Inexistent!");
    }
    EXPECT_THROW(audit::openExportedFile("/nu/exista/dosar/x.xls", audit::OpenTexts::Audit), Error);

    RecordingOpener rec;
    setOpener(&rec);
    w.buttons->setLastExportedFile("");
    w.buttons->DeschideClick();
    EXPECT_TRUE(rec.opened.isEmpty());

    struct Case {
        int result;
        audit::OpenTexts texts;
        QString message;
    } cases[] = {
        {42, audit::OpenTexts::Audit, ""},
        {31, audit::OpenTexts::Audit, "Nu exista nici o alplicatie asociata acestui tip de fisier!"},
        {31, audit::OpenTexts::Statistics, "Nu exista nici o aplicatie asociata acestui tip de fisier!"},
        {27, audit::OpenTexts::Statistics, "Aplicatie asociatata in mod eronat!"},
        {5, audit::OpenTexts::Audit, "Nu aveti acces asupra fisierului!"},
    };
    for (const Case& c : cases) {
        rec.result = c.result;
        QString got;
        try {
            audit::openExportedFile("/tmp/export.xls", c.texts);
        } catch (const Error& e) {
            got = e.message();
        }
        EXPECT_EQ(got, c.message) << c.result;
    }
}

// The printed report holds every row (over several pages), the title and the page numbers.
TEST_F(AuditViewsTest, PrintToPdfHoldsTheRows)
{
    check->exec("insert into vantor_log_apl (cand, utiliz, aplic, actiune, descriere_actiune) "
                "select timestamp '2032-01-10 08:00' + g * interval '1 minute', 'KWR', 'System', 'print', "
                "'rand-' || g from generate_series(1, 150) g");
    TfrmLog_Actiuni w;
    w.DataIncep->setDate({2032, 1, 1});
    w.DataSf->setDate({2032, 1, 31});
    w.cxButton1Click();
    ASSERT_EQ(w.dsVantorLogApl->recordCount(), 150);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.pdf");
    audit::printGridToPdf(*w.cxGrid1->model(), w.objectName(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    const QString text = pdfText(path);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    EXPECT_TRUE(text.contains("frmLog_Actiuni"));
    EXPECT_TRUE(text.contains("descriere_actiune"));
    EXPECT_TRUE(text.contains("rand-1 ") || text.contains("rand-1\n"));
    EXPECT_TRUE(text.contains("rand-150"));
    EXPECT_TRUE(text.contains("Pagina 2 din"));
}

}  // namespace
