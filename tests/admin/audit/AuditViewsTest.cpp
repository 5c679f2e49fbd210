#include "core/report/GridReport.h"
#include "admin/audit/TfrmActiuni_doc.h"
#include "admin/audit/TfrmAnalizaModificari.h"
#include "admin/audit/TfrmLog_Actiuni.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "core/RunTime.h"
#include "core/Startup.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Seams.h"
#include "support/ConsoleSuite.h"
#include "support/TestFiles.h"
#include "support/TestDb.h"

#include <QDateEdit>
#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::admin;

namespace {

class AuditViewsTest : public test::ConsoleSuite<AuditViewsTest> {
public:
    static constexpr const char* kTag = "audit";

protected:

    // The field's values in the rows the grid shows (fetching every page).
    static QStringList column(KwrGrid& grid, const QString& field)
    {
        QStringList out;
        GridModel* m = grid.model();
        if (!m)
            return out;
        while (m->canFetchMore({}))
            m->fetchMore({});
        const int c = m->fieldNames().indexOf(field);
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->rowValues(m->index(r, 0)).value(c).toString();
        return out;
    }
    // The field's values as the grid's export reads them.
    static QStringList exported(KwrGrid& grid, const QString& field)
    {
        QStringList out;
        auto src = grid.exportSource(false);
        if (!src)
            return out;
        int c = -1;
        const auto cols = src->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].name == field)
                c = i;
        src->forEachRow([&](const ExportRow& r) {
            out << r.values.value(c).toString();
            return true;
        });
        return out;
    }

};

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
    EXPECT_EQ(w.dsVantorLogApl(), nullptr);   // empty until "Cauta"
    EXPECT_EQ(w.cxGrid1->styleSheetName(), "GridTableViewStyleSheetDevExpress");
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
        EXPECT_EQ(column(*w.cxGrid1, "descriere_actiune"), c.rows) << qPrintable(c.from.toString());
        EXPECT_EQ(exported(*w.cxGrid1, "descriere_actiune"), c.rows) << qPrintable(c.from.toString());
    }
    // the filter row and the sort run in the statement, inside the period
    w.DataIncep->setDate({2031, 2, 1});
    w.DataSf->setDate({2031, 3, 31});
    w.cxButton1Click();
    w.cxGrid1->setFilterRowText("descriere_actiune", "end");
    w.cxGrid1->setSort({{"cand", Qt::DescendingOrder}});
    EXPECT_EQ(column(*w.cxGrid1, "descriere_actiune"), (QStringList{"end last ms", "end 23:59"}));
    EXPECT_EQ(exported(*w.cxGrid1, "descriere_actiune"), (QStringList{"end last ms", "end 23:59"}));
    EXPECT_EQ(w.cxGrid1->visibleColumns().mid(0, 3), (QStringList{"cand", "utiliz", "aplic"}));
    // an audit trail is read-only here
    GridModel* m = w.cxGrid1->model();
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(w.cxGrid1->navigatorButton(KwrGrid::NavButton::Delete)->isHidden());
    EXPECT_EQ(check->scalar("select count(*) from vantor_log_apl where actiune = 'edge'").toInt(), 6);
    w.close();
    EXPECT_FALSE(w.dsVantorLogApl()->isOpen());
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
    EXPECT_EQ(w.dsdoc_poz(), nullptr);
    w.DataIncep->setDate({2031, 5, 1});
    w.DataSf->setDate({2031, 5, 31});
    w.Image1Click();
    KwrGrid& g = *w.cxGrid1;
    EXPECT_EQ(column(g, "nr_doc"), (QStringList{"T-1", "T-2"}));
    EXPECT_EQ(column(g, "articol"), (QStringList{"Cui", "Plata T"}));
    EXPECT_EQ(column(g, "cant").value(1).toDouble(), 0);
    EXPECT_EQ(column(g, "pret").value(1).toDouble(), 0);
    EXPECT_EQ(column(g, "conts").value(1), "5121");
    EXPECT_EQ(column(g, "partener").value(0), "Client");
    // the grid shows the change columns first, under their captions
    GridModel* m = g.model();
    const int first = m->fieldNames().indexOf(g.visibleColumns().value(0));
    EXPECT_EQ(m->headerData(first, Qt::Horizontal).toString(), "data_modif");
    EXPECT_EQ(TfrmAnalizaModificari::gridName(), "AnalizaModificari");
    w.GridStyleClick();
    EXPECT_EQ(TfrmGridStyle::instance()->v_grid, &g);
    EXPECT_EQ(TfrmGridStyle::instance()->v_grid_name, "AnalizaModificari");
    TfrmGridStyle::instance()->close();

    // printed in the grid's column order, without its hidden columns
    g.setColumnVisible("partener", false);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("modif.pdf");
    report::printGridToPdf(g, w.objectName(), pdf);
    const QString text = test::pdfText(pdf);
    ASSERT_TRUE(text.contains("data_modif")) << qPrintable(text);
    EXPECT_LT(text.indexOf("data_modif"), text.indexOf("data_doc"));
    EXPECT_TRUE(text.contains("Plata T"));
    EXPECT_FALSE(text.contains("partener"));

    // searching again re-runs the query with the new period
    w.DataSf->setDate({2031, 6, 30});
    w.Image1Click();
    EXPECT_EQ(column(g, "nr_doc"), (QStringList{"T-1", "T-4", "T-2"}));   // by type, date, number
    w.close();
    EXPECT_FALSE(w.dsdoc_poz()->isOpen());
}

TEST_F(AuditViewsTest, StoreKeeperLocksOldestFirst)
{
    TfrmActiuni_doc w;
    w.show();
    ASSERT_TRUE(w.dsActiuni_doc() && w.dsActiuni_doc()->isOpen()) << qPrintable(sink.texts.join("\n"));
    EXPECT_EQ(w.cxGrid1->visibleColumns(),
              (QStringList{"cand", "cine", "ce", "data_doc", "tip_doc", "nr_doc", "obs"}));
    QStringList cand;
    for (const QString& c : column(*w.cxGrid1, "cand"))
        cand << QDateTime::fromString(c, Qt::ISODateWithMs).toString("yyyy-MM-dd HH:mm:ss.zzz");
    ASSERT_GE(cand.size(), 4);
    QStringList sorted = cand;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(cand, sorted);
    EXPECT_EQ(column(*w.cxGrid1, "ce").mid(0, 2), (QStringList{"Blocare", "Deblocare"}));
    w.close();
    EXPECT_FALSE(w.dsActiuni_doc()->isOpen());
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
    EXPECT_THROW(report::openExportedFile("/nu/exista/dosar/x.xls", report::OpenTexts::Audit), Error);

    RecordingOpener rec;
    setOpener(&rec);
    w.buttons->setLastExportedFile("");
    w.buttons->DeschideClick();
    EXPECT_TRUE(rec.opened.isEmpty());

    struct Case {
        int result;
        report::OpenTexts texts;
        QString message;
    } cases[] = {
        {42, report::OpenTexts::Audit, ""},
        {31, report::OpenTexts::Audit, "Nu exista nici o alplicatie asociata acestui tip de fisier!"},
        {31, report::OpenTexts::Statistics, "Nu exista nici o aplicatie asociata acestui tip de fisier!"},
        {27, report::OpenTexts::Statistics, "Aplicatie asociatata in mod eronat!"},
        {5, report::OpenTexts::Audit, "Nu aveti acces asupra fisierului!"},
    };
    for (const Case& c : cases) {
        rec.result = c.result;
        QString got;
        try {
            report::openExportedFile("/tmp/export.xls", c.texts);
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
    ASSERT_EQ(w.cxGrid1->model()->totalRecords(), 150);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.pdf");
    report::printGridToPdf(*w.cxGrid1, w.objectName(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    const QString text = test::pdfText(path);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    EXPECT_TRUE(text.contains("frmLog_Actiuni"));
    EXPECT_TRUE(text.contains("descriere_actiune"));
    EXPECT_TRUE(text.contains("rand-1 ") || text.contains("rand-1\n"));
    EXPECT_TRUE(text.contains("rand-150"));
    EXPECT_TRUE(text.contains("Pagina 2 din"));

    // "E&xportGrid": the grid's rows through the export dialog; the written
    // file's name goes into the label
    RecordingFileDialogs files;
    setFileDialogs(&files);
    files.answers << dir.filePath("log");
    w.cxGrid1->setFilterRowText("descriere_actiune", "rand-1");
    QTimer::singleShot(0, [] {
        frm_Export_Grid()->setTip(Tfrm_Export_Grid::Csv);
        frm_Export_Grid()->cxButton1Click();
    });
    w.buttons->ExportGridClick();
    setFileDialogs(nullptr);
    EXPECT_EQ(w.buttons->lastExportedFile(), dir.filePath("log.csv"));
    QFile csv(dir.filePath("log.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(csv.readAll());
    EXPECT_EQ(all.count("rand-1"), 62);   // 1, 10-19 and 100-150
    EXPECT_FALSE(all.contains("rand-2"));
}

}  // namespace
