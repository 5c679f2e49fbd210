#include "core/RunTime.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "core/report/GridReport.h"
#include "core/window/WindowPlacement.h"
#include "platform/grid/KwrGrid.h"
#include "data/Messages.h"
#include "data/RunningWork.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

using namespace kwr;

namespace {

class RowsSource : public ExportSource {
public:
    qint64 rows = 3;
    bool slow = false;
    QList<ExportColumn> columns() const override
    {
        return {{"den", "Denumire", CellKind::Text, 0}, {"suma", "Suma", CellKind::Number, 0}};
    }
    bool forEachRow(const std::function<bool(const ExportRow&)>& cb) override
    {
        ExportRow r;
        for (qint64 i = 0; i < rows; ++i) {
            r.values = {QString("rând %1").arg(i), QString("%1.50").arg(i)};
            if (slow && i % 100 == 0)
                QThread::msleep(1);
            if (!cb(r))
                return false;
        }
        return true;
    }
};

class Provider : public ExportProvider {
public:
    qint64 rows = 3;
    bool slow = false;
    bool none = false;  // a provider with nothing to give
    QList<bool> expandAsked;
    std::unique_ptr<ExportSource> exportSource(bool expandGroups) override
    {
        expandAsked << expandGroups;
        if (none)
            return nullptr;
        auto s = std::make_unique<RowsSource>();
        s->rows = rows;
        s->slow = slow;
        return s;
    }
};

class ExportGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vGlobalSettings.userLang.clear();
        setMessageSink(&sink);
        setFileDialogs(&files);
        dlg = std::make_unique<Tfrm_Export_Grid>();
        dlg->ExpGrid = &provider;
        dlg->show();
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        setFileDialogs(nullptr);
    }
    QStringList leftovers() { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
    RecordingSink sink;
    RecordingFileDialogs files;
    Provider provider;
    std::unique_ptr<Tfrm_Export_Grid> dlg;
};

}  // namespace

TEST(ExportGridNames, FileNameTable)
{
    using T = Tfrm_Export_Grid;
    const struct {
        const char* chosen;
        int tip;
        const char* written;
    } cases[] = {
        {"/d/liste", T::Excel, "/d/liste.xlsx"},      {"/d/liste.2024", T::Excel, "/d/liste.xlsx"},
        {"/d/liste.xlsx", T::Excel, "/d/liste.xlsx"}, {"/d/liste.csv", T::Excel, "/d/liste.xlsx"},
        {"/d/liste", T::Html, "/d/liste.html"},       {"/d/liste.htm", T::Html, "/d/liste.html"},
        {"/d/liste", T::Text, "/d/liste.txt"},        {"/d/liste.txt", T::Text, "/d/liste.txt.txt"},
        {"/d/liste.2024", T::Text, "/d/liste.2024.txt"}, {"/d/liste", T::Xml, "/d/liste.xml"},
        {"/d/liste", T::Csv, "/d/liste.csv"},         {"/d/v1.2/liste", T::Csv, "/d/v1.2/liste.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T::exportFileName(c.chosen, c.tip), c.written) << c.chosen << " " << c.tip;
}

TEST_F(ExportGridTest, WritesTheTypeChosenAndReportsTheNameWritten)
{
    EXPECT_EQ(dlg->windowTitle(), "frm_Export_Grid");
    EXPECT_EQ(dlg->tip(), Tfrm_Export_Grid::Excel);
    EXPECT_TRUE(dlg->cxCheckBox1->isChecked());
    files.answers << dir.filePath("liste.2024");
    dlg->cxButton1Click();
    EXPECT_EQ(files.asked, QStringList{"|" + QDir::tempPath() + "/ExportGrid"});
    EXPECT_EQ(dlg->sFileName, dir.filePath("liste.xlsx"));
    EXPECT_EQ(sink.texts, QStringList{" Export reusit in " + dir.filePath("liste.xlsx")});
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(leftovers(), QStringList{"liste.xlsx"});
    EXPECT_EQ(provider.expandAsked, QList<bool>{true});

    // the next export keeps the type; "Text" adds ".txt" to the chosen name
    dlg->show();
    dlg->setTip(Tfrm_Export_Grid::Text);
    dlg->cxCheckBox1->setChecked(false);
    files.answers << dir.filePath("liste.txt");
    dlg->cxButton1Click();
    EXPECT_EQ(dlg->sFileName, dir.filePath("liste.txt.txt"));
    QFile f(dlg->sFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Denumire\tSuma\nrând 0\t0.50\nrând 1\t1.50\nrând 2\t2.50\n");
    EXPECT_EQ(provider.expandAsked, QList<bool>({true, false}));
}

TEST_F(ExportGridTest, UnwritableTargetShowsTheErrorAndKeepsTheDialogOpen)
{
    files.answers << "/nonexistent-folder/liste";
    dlg->cxButton1Click();
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].startsWith(" Eroare la export in Excel FileCreateError cu mesajul:  Fisierul "
                                         "\"/nonexistent-folder/liste.xlsx\" nu poate fi creat"))
        << sink.texts[0].toStdString();
    EXPECT_EQ(sink.kinds[0], MessageSink::Kind::Error);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->sFileName, "/nonexistent-folder/liste");  // the chosen name, as typed
    EXPECT_TRUE(dlg->cxButton1->isEnabled());
    EXPECT_FALSE(dlg->Panel1->running());

    // a cancelled choice: nothing written, the name empty
    sink.texts.clear();
    dlg->setTip(Tfrm_Export_Grid::Csv);
    dlg->cxButton1Click();
    EXPECT_TRUE(dlg->sFileName.isEmpty());
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_TRUE(dlg->isVisible());
}

// A provider that gives no source is refused as an error, not written.
TEST_F(ExportGridTest, NoSourceIsAnErrorAndWritesNothing)
{
    provider.none = true;
    files.answers << dir.filePath("liste");
    dlg->cxButton1Click();
    EXPECT_EQ(sink.texts, QStringList{" Eroare la export in Excel Error cu mesajul:  Nu este nicio grila de exportat."});
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(dlg->cxButton1->isEnabled());
    EXPECT_FALSE(dlg->busy());
}

// Stopped by "Renunta", or by an end of the console, which stops it the same way.
TEST_F(ExportGridTest, CancelWhileWritingLeavesNoFile)
{
    provider.rows = 100000000;
    provider.slow = true;
    const struct {
        const char* name;
        std::function<void(Tfrm_Export_Grid&)> stop;
    } stops[] = {
        {"Renunta", [](Tfrm_Export_Grid& d) { d.btnRenunta->click(); }},
        {"end of the console", [](Tfrm_Export_Grid&) { RunningWork::stopAll(); }},
    };
    for (const auto& c : stops) {
        SCOPED_TRACE(c.name);
        files.answers << dir.filePath("mare");
        // stopped once the bar has moved while the file is written
        bool stopped = false;
        QTimer moved;
        moved.setInterval(10);
        QObject::connect(&moved, &QTimer::timeout, dlg.get(), [&] {
            if (!dlg->Panel1->running() || dlg->Panel1->bar().right <= 0)
                return;
            moved.stop();
            stopped = true;
            EXPECT_TRUE(dlg->busy());
            EXPECT_FALSE(dlg->cxButton1->isEnabled());
            c.stop(*dlg);
        });
        moved.start();
        // a stop that does not stop (or a bar that never moves) fails here
        // rather than writing on; idle, the bar moves within 0.1 s
        QTimer never;
        never.setSingleShot(true);
        QObject::connect(&never, &QTimer::timeout, dlg.get(), [&] {
            ADD_FAILURE() << "the export went on (a guard against a hang only)";
            moved.stop();
            dlg->btnRenunta->click();
        });
        never.start(60000);
        dlg->cxButton1Click();
        moved.stop();
        never.stop();
        EXPECT_TRUE(stopped) << "the bar did not move while the file was written";
        EXPECT_TRUE(dlg->sFileName.isEmpty());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(sink.texts.isEmpty());
        EXPECT_TRUE(dlg->cxButton1->isEnabled());
    }
}

TEST_F(ExportGridTest, AsksBeforeReplacingTheFileWritten)
{
    const QString existing = dir.filePath("liste.csv");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vechi");
    }
    dlg->setTip(Tfrm_Export_Grid::Csv);
    sink.answer = false;
    files.answers << dir.filePath("liste");
    dlg->cxButton1Click();
    EXPECT_EQ(sink.texts, QStringList{"Fisierul " + existing + " exista deja. Il inlocuiti?"});
    EXPECT_TRUE(dlg->sFileName.isEmpty());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "vechi");
    f.close();

    sink.answer = true;
    files.answers << dir.filePath("liste");
    dlg->cxButton1Click();
    EXPECT_EQ(dlg->sFileName, existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\"Denumire\"\t\"Suma\"\n\"rând 0\"\t\"0.50\"\n"));
}

TEST(ExportGridBar, MovesAsTheOldAnimationDid)
{
    TAnimationPanel::Bar b(132);
    EXPECT_EQ(b.step, 2);
    QList<int> phases;
    int frames = 0;
    while (frames < 400) {
        b.advance();
        ++frames;
        if (phases.isEmpty() || phases.last() != b.phase)
            phases << b.phase;
        EXPECT_LE(0, b.left);
        EXPECT_LE(b.left, b.right);
        EXPECT_LE(b.right, 132);
    }
    EXPECT_EQ(phases.mid(0, 5), QList<int>({0, 1, 2, 3, 0}));
    EXPECT_EQ(TAnimationPanel::Bar(49).step, 0);
}

// The shared export window belongs each time to the window of the grid it
// exports: that window's child and transient for it, from one window and
// then from another; modal and centred on the screen every time.
TEST(ExportGridOwner, BelongsToTheGridsWindowModalAndCentred)
{
    vGlobalSettings.userLang.clear();
    delete frm_Export_Grid();  // a fresh one: its first showing is placed
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget menu;
    menu.setObjectName("menu");
    menu.resize(231, 468);
    menu.move(area.topLeft());
    setMenuWindow(&menu);
    menu.show();
    struct GridWindow {
        QWidget window;
        KwrGrid* grid;
        report::GridButtons* buttons;
        GridWindow(const char* name, const QPoint& at)
        {
            window.setObjectName(name);
            grid = new KwrGrid(&window);
            grid->setColumns({{.field = "den", .caption = "Denumire"}});
            buttons = new report::GridButtons(grid, name, report::OpenTexts::Audit, false, "Ultimul fisier exportat:",
                                              &window);
            auto* lay = new QVBoxLayout(&window);
            lay->addWidget(grid);
            lay->addWidget(buttons);
            window.resize(500, 300);
            window.move(at);
        }
    } first("first", area.topLeft() + QPoint(260, 10)), second("second", area.topLeft() + QPoint(300, 200));

    std::optional<QPoint> firstPlace;
    for (GridWindow* w : {&first, &second}) {
        SCOPED_TRACE(w->window.objectName().toStdString());
        w->window.show();
        ASSERT_TRUE(QTest::qWaitFor([w] {
            if (QApplication::activeWindow() != &w->window)
                w->window.activateWindow();
            return QApplication::activeWindow() == &w->window;
        }));
        // what the export window is while it waits modally, read before it is closed
        struct Seen {
            const QWidget* owner = nullptr;
            const QWindow* transientFor = nullptr;
            bool window = false;
            Qt::WindowModality modality = Qt::NonModal;
            QRect frame;
        };
        std::optional<Seen> seen;
        QTimer waiting;
        waiting.setInterval(20);
        QObject::connect(&waiting, &QTimer::timeout, qApp, [&] {
            Tfrm_Export_Grid* d = frm_Export_Grid();
            if (QApplication::activeModalWidget() != d)
                return;
            waiting.stop();
            seen = Seen{d->parentWidget() ? d->parentWidget()->window() : nullptr,
                        d->windowHandle() ? d->windowHandle()->transientParent() : nullptr, d->isWindow(),
                        d->windowModality(), d->frameGeometry()};
            d->reject();
        });
        waiting.start();
        // the hang guard: a dialog that never shows is closed after ten seconds
        QTimer never;
        never.setSingleShot(true);
        QObject::connect(&never, &QTimer::timeout, qApp, [] {
            ADD_FAILURE() << "the export window did not open modally within ten seconds";
            frm_Export_Grid()->reject();
        });
        never.start(10000);
        w->buttons->btnExport->click();
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->owner, &w->window) << "owned by " << (seen->owner ? qPrintable(seen->owner->objectName()) : "none");
        EXPECT_EQ(seen->transientFor, w->window.windowHandle());
        EXPECT_TRUE(seen->window);
        EXPECT_EQ(seen->modality, Qt::ApplicationModal);
        const QRect frame = seen->frame;
        EXPECT_EQ(frame.topLeft(), area.center() - QPoint(frame.width() / 2, frame.height() / 2));
        if (!firstPlace)
            firstPlace = frame.topLeft();
        EXPECT_EQ(frame.topLeft(), *firstPlace) << "a later showing keeps its place";
    }
    setMenuWindow(nullptr);
    delete frm_Export_Grid();
}
