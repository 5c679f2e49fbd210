#include "admin/AdminWindows.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

class GridExportWindowsTest : public test::ConsoleSuite<GridExportWindowsTest> {
public:
    static constexpr const char* kTag = "gridexport";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        admin::registerWindows();
        masterdata::registerWindows();
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        ConsoleSuite::TearDownTestSuite();
    }

    static QAbstractButton* button(QWidget* w, const QString& text)
    {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // The entries of the grid's right-click menu, read while it is open.
    static QStringList contextMenu(KwrGrid* grid)
    {
        QStringList entries;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    entries << a->text();
            menu->close();
        });
        poll.start();
        emit grid->view()->customContextMenuRequested(QPoint(5, 5));
        return entries;
    }
};

}  // namespace

// The windows whose grid fills only on a search (or an open): exported
// before it, the file holds the header of the grid's columns and no rows,
// and the export is reported as any other.
TEST_F(GridExportWindowsTest, AGridNotFilledYetExportsItsHeader)
{
    QTemporaryDir dir;
    RecordingFileDialogs files;
    setFileDialogs(&files);
    const struct {
        const char* code;
        const char* button;
        QStringList first;  // the header's first captions
        int columns;
    } cases[] = {
        {"Analiza Modificari in Baza de Date", "E&xportGrid", {"data_modif", "emitent_modif", "data_doc"}, 20},
        {"Vantor", "E&xportGrid", {"cand", "utiliz", "aplic", "actiune"}, 7},
        {"Statistici Useri", "E&xportGrid", {"actiune", "data", "nr", "nr_poz", "procedura_import"}, 5},
        {"Export Data", "Export", {}, 0},  // no table chosen: no columns either
        {"TfrmCom_int", "E&xportGrid", {"ComInt", "DenumireComanda", "DataInceput"}, 40},
        {"TfrmPartener", "E&xportGrid", {"Partener", "Cod CCI", "adr_localitate", "Judet"}, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sink.texts.clear();
        QWidget* w = WindowRegistry::instance().show(c.code);
        ASSERT_TRUE(w);
        QAbstractButton* exportButton = button(w, c.button);
        ASSERT_TRUE(exportButton);
        const QString path = dir.filePath(QString(c.code).replace(' ', '_'));
        files.answers << path;
        QTimer::singleShot(0, [] {
            frm_Export_Grid()->setTip(Tfrm_Export_Grid::Text);
            frm_Export_Grid()->cxButton1Click();
        });
        exportButton->click();
        EXPECT_EQ(sink.texts, QStringList{" Export reusit in " + path + ".txt"});
        QFile f(path + ".txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        ASSERT_EQ(lines.size(), 2) << "the header, no rows: " << lines.join('|').toStdString();
        EXPECT_EQ(lines[1], "");
        const QStringList header = c.columns ? lines[0].split('\t') : QStringList();
        EXPECT_EQ(header.mid(0, c.first.size()), c.first) << lines[0].toStdString();
        EXPECT_EQ(header.size(), c.columns) << lines[0].toStdString();
        w->close();
    }
    setFileDialogs(nullptr);
}

// "ExportGrid" in a grid's right-click menu: offered in the windows that
// export their grid, not in a picker that writes no file of it.
TEST_F(GridExportWindowsTest, TheRightClickMenuOffersTheExportWhereTheWindowExports)
{
    const struct {
        const char* code;
        bool offered;
    } cases[] = {
        {"TfrmMoneda", false},
        {"TfrmEu_punct_lucru", true},  // "ExportGrid" button
        {"Schema Name", true},         // the menu entry only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QWidget* w = WindowRegistry::instance().show(c.code);
        ASSERT_TRUE(w);
        auto* grid = w->findChild<KwrGrid*>("cxGrid1");
        ASSERT_TRUE(grid);
        ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->model() && grid->model()->columnCount() > 0; }));
        const QStringList entries = contextMenu(grid);
        ASSERT_FALSE(entries.isEmpty()) << "no menu opened";
        EXPECT_EQ(entries.contains("ExportGrid"), c.offered) << entries.join(", ").toStdString();
        w->close();
    }
}
