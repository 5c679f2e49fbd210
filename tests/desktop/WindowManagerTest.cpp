#include "XDesktop.h"

#include "admin/audit/TfrmAnalizaModificari.h"
#include "admin/backup/TfrmBackupRestore.h"
#include "admin/users/TfrmUtilizatori.h"
#include "core/export/Tfrm_Export_Grid.h"
#include "core/gridstyle/TfrmGridStyle.h"
#include "core/menu/TfrmMenuSystem.h"
#include "core/menu/WindowRegistry.h"
#include "core/window/WindowPlacement.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/partner/TfrmPartenerForma.h"
#include "platform/Application.h"
#include "platform/Seams.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"
#include "support/TestDb.h"
#include "support/TestFiles.h"

#include "admin/AdminWindows.h"
#include "masterdata/MasterDataWindows.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kwr;
using namespace kwr::masterdata;
using test::XDesktop;

namespace {

// Long enough for two loaded cores; a check that holds returns at once.
constexpr int kDeadlineMs = 12000;

XDesktop* g_desktop = nullptr;

XDesktop::Window xid(const QWidget* w)
{
    return w ? XDesktop::Window(w->internalWinId()) : 0;
}

std::string hex(XDesktop::Window w)
{
    return QStringLiteral("0x%1").arg(w, 0, 16).toStdString();
}

std::string stack()
{
    return g_desktop->describe().toStdString();
}

std::string frameText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The window active for the window manager and for Qt; for one that opens
// others, its frame, which places them, known to Qt as the window manager
// has it (a user is never that quick).
bool settled(QWidget* w, bool opensOthers = true)
{
    const XDesktop::Window id = xid(w);
    return QTest::qWaitFor(
        [&] {
            return g_desktop->active() == id && QApplication::activeWindow() == w
                   && (!opensOthers || w->frameGeometry() == g_desktop->frame(id));
        },
        kDeadlineMs);
}

// One window of a chain: how it is found once up, and how the window under
// it (the one that asks) opens it.
struct Step {
    const char* what;
    std::function<QWidget*()> window;
    std::function<void(QWidget& asker)> open;
    bool modal = false;
    // opened by the closing of the window under it (a box after a file dialog)
    bool replacesAsker = false;
    std::function<void(QWidget&)> close;  // none: QWidget::close
};

using Chain = QList<Step>;

// Opens the windows of a chain one from the other, as a user does, each
// from inside the loop of the one under it; once the last is up, `atTop`
// runs; then they close from the top, each checked to give the keyboard
// back to the window that asked for it.
class ChainRun {
public:
    struct Live {
        const Step* step;
        QPointer<QWidget> w;
    };
    using Check = std::function<void(ChainRun&)>;

    ChainRun(const Chain& steps, QWidget* first, Check atTop, std::function<void(ChainRun&, int)> onUp = {})
        : steps_(steps), first_(first), atTop_(std::move(atTop)), onUp_(std::move(onUp))
    {
    }
    void run() { openFrom(0, first_); }

    QList<Live> live;
    bool failed = false;  // a window never came: the rest is not checked

    // What the chain holds, bottom to top, with window ids.
    std::string chainText() const
    {
        QString out;
        for (const Live& l : live)
            out += QStringLiteral("%1 [0x%2] > ").arg(QString::fromLatin1(l.step->what)).arg(xid(l.w), 0, 16);
        return out.toStdString();
    }

private:
    bool up(const Step& s, QWidget* w) const
    {
        if (!w || !w->isVisible() || !w->internalWinId())
            return false;
        if (s.modal && QApplication::activeModalWidget() != w)
            return false;
        const XDesktop::Window id = xid(w);
        return g_desktop->stacking().contains(id) && !g_desktop->frameExtents(id).isNull();
    }

    void openFrom(int i, QWidget* asker)
    {
        if (i == steps_.size()) {
            if (!failed)
                atTop_(*this);
            return;
        }
        const Step& s = steps_[i];
        auto reached = std::make_shared<bool>(false);
        auto* poll = new QTimer(qApp);
        poll->setInterval(20);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, qApp, [this, i, &s, poll, reached, started] {
            QWidget* w = s.window();
            if (!up(s, w)) {
                if (started->elapsed() < kDeadlineMs)
                    return;
                poll->stop();
                poll->deleteLater();
                failed = true;
                ADD_FAILURE() << s.what << " never came up over " << chainText() << "\n" << stack();
                // whatever waits modally now or later is let go, so the chain unwinds
                QObject::connect(&janitor_, &QTimer::timeout, qApp, [] {
                    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                        d->reject();
                });
                janitor_.start(50);
                *reached = true;
                return;
            }
            poll->stop();
            poll->deleteLater();
            if (s.replacesAsker && !live.isEmpty())
                live.removeLast();
            live.append({&s, w});
            // a user acts on a window once it is there with its frame and
            // has the keyboard
            const bool opensOthers = i + 1 < steps_.size() && !steps_[i + 1].replacesAsker;
            if (!settled(w, opensOthers)) {
                ADD_FAILURE() << s.what << " " << hex(xid(w)) << " opened but is not active ("
                              << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->windowTitle())
                                                               : "none")
                              << " is for Qt) or its frame is not the one Qt knows (" << frameText(w->frameGeometry())
                              << "); chain " << chainText() << "\n"
                              << stack();
            }
            if (onUp_)
                onUp_(*this, live.size() - 1);
            // a dialog that the next window replaces is checked as it stands
            if (!failed && i + 1 < steps_.size() && steps_[i + 1].replacesAsker)
                atTop_(*this);
            openFrom(i + 1, w);
            // the next window closed this one already, and will be closed itself
            if (i + 1 < steps_.size() && steps_[i + 1].replacesAsker) {
                *reached = true;
                return;
            }
            closeTop();
            *reached = true;
        });
        poll->start();
        try {
            s.open(*asker);
        } catch (const std::exception& e) {
            ADD_FAILURE() << s.what << ": " << exceptionText(e).toStdString();
        }
        if (s.replacesAsker)
            return;  // it comes once the asker's loop has ended
        if (!QTest::qWaitFor([reached] { return *reached; }, 4 * kDeadlineMs))
            ADD_FAILURE() << s.what << ": the chain did not unwind";
    }

    void closeTop()
    {
        if (live.isEmpty())
            return;
        const Live top = live.takeLast();
        if (top.w && top.w->isVisible()) {
            if (top.step->close)
                top.step->close(*top.w);
            else
                top.w->close();
        }
        if (live.isEmpty() || failed)
            return;
        // the window that asked is active again
        const XDesktop::Window asker = xid(live.last().w);
        if (!QTest::qWaitFor([asker] { return g_desktop->active() == asker; }, kDeadlineMs)) {
            ADD_FAILURE() << top.step->what << " closed: " << live.last().step->what << " " << hex(asker)
                          << " should be active; chain " << chainText() << "\n"
                          << stack();
        }
    }

    const Chain& steps_;
    QWidget* first_;
    QTimer janitor_;
    Check atTop_;
    std::function<void(ChainRun&, int)> onUp_;
};

// The chain's windows in the window manager's stacking, bottom to top; an
// empty text when each is above every one under it in the chain.
std::string chainOrderFault(const ChainRun& run)
{
    const QList<XDesktop::Window> stacking = g_desktop->stacking();
    int below = -1;
    for (const ChainRun::Live& l : run.live) {
        const int at = stacking.indexOf(xid(l.w));
        if (at < 0)
            return std::string(l.step->what) + " is not on the screen";
        if (at < below)
            return std::string(l.step->what) + " is under a window of the chain below it";
        below = at;
    }
    return {};
}

// The window that takes the keyboard after a click on the chain's window
// `clicked`: itself, unless a modal window of the chain above it waits.
QWidget* takesInput(const ChainRun& run, int clicked)
{
    int lastModal = -1;
    for (int k = 0; k < run.live.size(); ++k)
        if (run.live[k].step->modal)
            lastModal = k;
    return run.live[clicked < lastModal ? lastModal : clicked].w;
}

// The chain as it should be: each window transient for the one that asked
// for it, the newest active and above the whole chain; then each window
// clicked through the X server, the newest still above the whole chain and
// the keyboard with the window that can take it.
void clickEachWindow(ChainRun& run)
{
    for (int k = 1; k < run.live.size(); ++k) {
        const ChainRun::Live& l = run.live[k];
        const XDesktop::Window owner = g_desktop->transientFor(xid(l.w));
        EXPECT_EQ(hex(owner), hex(xid(run.live[k - 1].w)))
            << l.step->what << " is not transient for " << run.live[k - 1].step->what << "; chain "
            << run.chainText() << "\n"
            << stack();
    }
    auto settles = [&](const char* after, QWidget* expected) {
        const XDesktop::Window want = xid(expected);
        const bool ok = QTest::qWaitFor(
            [&] { return g_desktop->active() == want && chainOrderFault(run).empty(); }, kDeadlineMs);
        if (!ok) {
            const std::string order = chainOrderFault(run);
            ADD_FAILURE() << after << ": expected " << hex(want) << " active and each window above the ones under it"
                          << (order.empty() ? std::string() : "; " + order) << "; chain " << run.chainText() << "\n"
                          << stack();
        }
        return ok;
    };
    if (!settles("opened", run.live.last().w))
        return;
    // the newest first: a click on a window under it must not bury it
    for (int k = run.live.size() - 1; k >= 0; --k) {
        const int writes = g_desktop->stackingWrites();
        QString why;
        if (!g_desktop->clickTitleBar(xid(run.live[k].w), &why)) {
            // its title bar under a dialog of its own (a box centred over a
            // small window): no user can click there either
            if (why.contains(QLatin1String("covered")))
                continue;
            ADD_FAILURE() << "cannot click " << run.live[k].step->what << ": " << why.toStdString() << "\n" << stack();
            return;
        }
        // the window manager has raised what was clicked
        EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->stackingWrites() > writes; }, kDeadlineMs))
            << "no restack after a click on " << run.live[k].step->what;
        const std::string after = std::string("a click on ") + run.live[k].step->what;
        if (!settles(after.c_str(), takesInput(run, k)))
            return;
    }
}

QWidget* existing(const char* name)
{
    return WindowRegistry::instance().existing(QString::fromLatin1(name));
}

template <class T>
QWidget* activeModal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

MasterWindow& master(QWidget& w)
{
    return *qobject_cast<MasterWindow*>(&w);
}

void clickButton(QWidget& w, const char* name)
{
    auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(b) << name;
    b->click();
}

// An entry of the partner list's " Meniu Alte Functiuni".
void otherFunction(QWidget& partners, const char* text)
{
    auto* menu = partners.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String(text))
            return a->trigger();
    FAIL() << text;
}

// The box a file dialog's choice leads to, opened by typing the file's
// name whole into the dialog, as a user may, and closed by its Ok.
Step boxAfter(const char* what, QString file)
{
    return Step{what, activeModal<QMessageBox>,
                [file](QWidget& dialog) {
                    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_TRUE(name);
                    name->setText(file);
                    static_cast<QDialog&>(dialog).accept();  // its checks of the name run
                },
                true, true, [](QWidget& box) { static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click(); }};
}

// The users window opened from the menu, with row KWR.
Step usersWindow()
{
    return {"frmUtilizatori", [] { return existing("Utilizatori"); },
            [](QWidget&) {
                auto* u = qobject_cast<admin::TfrmUtilizatori*>(WindowRegistry::instance().show("Utilizatori"));
                ASSERT_TRUE(u);
                ASSERT_TRUE(u->dsemitent->locate("emitent", "KWR"));
            }};
}

// A picker of a cell of the users window.
Step usersPicker(const char* what, const char* picker, const char* column)
{
    return {what, [picker] { return existing(picker); },
            [column](QWidget& w) {
                auto& u = static_cast<admin::TfrmUtilizatori&>(w);
                u.pickerButtonClick(u.cxGrid1, QString::fromLatin1(column));
            },
            true};
}

// A picker of a cell of a master-data window.
Step lookup(const char* what, const char* picker, const char* column)
{
    return {what, [picker] { return existing(picker); },
            [column](QWidget& w) { master(w).lookupButtonClick(QString::fromLatin1(column)); }, true};
}

Step byButton(const char* what, const char* window, const char* button)
{
    return {what, [window] { return existing(window); }, [button](QWidget& w) { clickButton(w, button); }};
}

class WindowManagerTest : public test::ConsoleSuite<WindowManagerTest> {
public:
    static constexpr const char* kTag = "desktop";

protected:
    static void SetUpTestSuite()
    {
        if (qgetenv("KWR_TEST_DISPLAY").isEmpty())
            return;
        ConsoleSuite::SetUpTestSuite();
        registerWindows();
        admin::registerWindows();
        g_desktop = new XDesktop(qgetenv("KWR_TEST_DISPLAY"));
        // the program's main window, where it opens
        menu_ = new TfrmMenuSystem;
        menu_->show();
    }
    static void TearDownTestSuite()
    {
        if (!g_desktop)
            return;
        WindowRegistry::instance().clearInstances();
        // deleted, not closed: its close ends the console's session
        delete menu_.data();
        delete g_desktop;
        g_desktop = nullptr;
        ConsoleSuite::TearDownTestSuite();
    }
    void SetUp() override
    {
        if (qgetenv("KWR_TEST_DISPLAY").isEmpty())
            GTEST_SKIP() << "no X display with a window manager: KWR_TEST_DISPLAY is not set "
                            "(scripts/test.sh starts Xvfb and openbox and sets it)";
        ASSERT_TRUE(g_desktop->error().isEmpty()) << g_desktop->error().toStdString();
        ASSERT_TRUE(g_desktop->managed()) << "no window manager on the display";
        ConsoleSuite::SetUp();
        setMessageSink(&boxes);
        ASSERT_TRUE(menu_);
        ASSERT_TRUE(QTest::qWaitFor([] { return g_desktop->stacking().contains(xid(menu_)); }, kDeadlineMs))
            << "the menu window is not managed\n"
            << stack();
    }
    void TearDown() override
    {
        if (g_desktop)
            ConsoleSuite::TearDown();
    }
    // The menu active, as when the user picks an entry of it.
    static void activateMenu()
    {
        QString why;
        ASSERT_TRUE(g_desktop->clickTitleBar(xid(menu_), &why)) << why.toStdString() << "\n" << stack();
        ASSERT_TRUE(settled(menu_)) << stack();
    }

    MessageBoxSink boxes;
    static inline QPointer<TfrmMenuSystem> menu_;
};

}  // namespace

// Every window of a chain, picker, dialog or box, is transient for the
// window that asked for it and stays above the whole chain under it
// whichever window of it the user clicks; the keyboard goes to the window
// that can take it, and back to the asker when the newest closes.
TEST_F(WindowManagerTest, EachWindowOfAChainStaysAboveTheWindowsUnderIt)
{
    QTemporaryDir dir;
    const QString refused = test::writeFile(dir, "curse.xlsx", "nu este un registru Excel\n");
    const QString exported = dir.filePath("parteneri.xlsx");

    const Step users = usersWindow();
    const Step ownBanks = usersPicker("frmEu_Banca", "TfrmEu_Banca", "banca_eu_default");
    const Step orders = usersPicker("frmComInt", "TfrmCom_int", "com_int");
    const Step currencies = lookup("currencies picker", "TfrmMoneda", "moneda");
    const Step partners = lookup("partner picker", "TfrmPartener", "partener_dividende");
    const Step rates{"rates", [] { return existing("TfrmCurs"); }, [](QWidget& w) {
                         ASSERT_TRUE(master(w).dataset()->locate("moneda", "USD"));
                         clickButton(w, "cxButton2");
                     }};
    const Step exportData = byButton("Export Date", "TfrmPartenerExportDate", "cxButton7");
    const Step legalPerson{"legal-person correction", [] { return existing("TfrmCorectareDaNuPersoanaJuridica"); },
                           [](QWidget& w) { otherFunction(w, "Corectare da_nu_persoana_juridica"); }};
    const Step delays{"delay commissions", [] { return existing("TfrmComisNrZileInt"); },
                      [](QWidget& w) { otherFunction(w, "ComisioanePeZileIntarziere"); }};
    Step toDo = byButton("to-do list", "TfrmToDoListAgTurismRezervare", "btnToDoList");
    toDo.close = [](QWidget& w) {
        if (master(w).dataset()->isEditing())
            master(w).dataset()->cancel();
        w.close();
    };
    Step operations = lookup("operations picker", "TfrmToDoListTipOpRezervare", "operatie");
    operations.open = [](QWidget& w) {
        master(w).dataset()->append();  // "+"
        master(w).lookupButtonClick(QStringLiteral("operatie"));
    };
    operations.close = [](QWidget& w) {
        // "Ok" on an operation
        if (master(w).dataset()->locate("operatie", "Emitere bilete"))
            master(w).okButton->click();
        else
            w.close();
    };
    const Step gridLayouts{"grid layouts", [] { return static_cast<QWidget*>(TfrmGridStyle::instance()); },
                           [](QWidget& w) { clickButton(w, "btnModPrezentare"); }};
    const Step flightImport = byButton("flight import", "TfrmImportCurseAvioaneExcel", "btnImportCurseAvioane");
    const Step openDialog{"file dialog", activeModal<QFileDialog>, [](QWidget& w) { clickButton(w, "cxButton1"); },
                          true};
    const Step saveDialog = openDialog;

    const struct {
        const char* what;
        Chain chain;
    } cases[] = {
        {"rates from the second picker", {users, ownBanks, currencies, rates}},
        {"Export Date from the second picker", {users, ownBanks, partners, exportData}},
        {"legal-person correction from the second picker", {users, ownBanks, partners, legalPerson}},
        {"delay commissions from the second picker", {users, ownBanks, partners, delays}},
        {"a picker from a window a picker opened", {users, orders, toDo, operations}},
        {"grid layouts from a picker", {users, orders, gridLayouts}},
        {"a box after a file dialog refused the sheet",
         {users, orders, flightImport, openDialog, boxAfter("import error box", refused)}},
        {"a box after a file dialog saved the export",
         {users, ownBanks, partners, exportData, saveDialog, boxAfter("export done box", exported)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        activateMenu();
        ChainRun run(c.chain, menu_, clickEachWindow);
        run.run();
        // nothing is left open for the next chain
        for (const Step& s : c.chain)
            if (QWidget* w = s.window(); w && w->isVisible() && !s.modal)
                w->close();
    }
}

// Windows land with their frames, title bars included, inside the screen:
// one the menu opens beside it, a picker a title bar down and right of its
// caller, a picker of that picker the same, a centred one in the middle;
// with the menu at each corner of the screen.
TEST_F(WindowManagerTest, FramesLandInsideTheScreenWhereverTheMenuIs)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = g_desktop->screen();
    const QSize menuFrame = g_desktop->frame(xid(menu_)).size();
    const struct {
        const char* corner;
        QPoint frame;  // the menu's frame's top-left
    } corners[] = {
        {"top left", area.topLeft()},
        {"top right", QPoint(area.right() + 1 - menuFrame.width(), area.top())},
        {"bottom left", QPoint(area.left(), area.bottom() + 1 - menuFrame.height())},
        {"bottom right", QPoint(area.right() + 1 - menuFrame.width(), area.bottom() + 1 - menuFrame.height())},
    };
    // each window against the placement of the frame the window manager gave
    auto placedAs = [&](FramePlacement::Kind kind) {
        return [&, kind](ChainRun& run, int k) {
            QWidget* w = run.live[k].w;
            QWidget* caller = k ? run.live[k - 1].w.data() : static_cast<QWidget*>(menu_);
            const XDesktop::Window id = xid(w);
            FramePlacement p;
            p.kind = kind;
            p.callerFrame = g_desktop->frame(xid(caller));
            p.margins = g_desktop->frameExtents(id);
            p.size = g_desktop->client(id).size();
            p.area = area;
            p.step = w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            const QRect frame = g_desktop->frame(id);
            EXPECT_EQ(frame.topLeft(), placedFrame(p)) << run.live[k].step->what << "\n" << stack();
            EXPECT_TRUE(screen.contains(frame)) << run.live[k].step->what << " outside the screen\n" << stack();
        };
    };
    const Chain chain{usersWindow(), usersPicker("frmEu_Banca", "TfrmEu_Banca", "banca_eu_default"),
                      lookup("currencies picker", "TfrmMoneda", "moneda")};
    const Chain centred{{"database actions", [] { return existing("Actiuni"); },
                         [](QWidget&) { WindowRegistry::instance().show(QStringLiteral("Actiuni")); }}};
    for (const auto& c : corners) {
        SCOPED_TRACE(c.corner);
        // windows not shown yet: each placed anew
        WindowRegistry::instance().clearInstances();
        menu_->move(c.frame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_desktop->frame(xid(menu_)).topLeft() == c.frame; }, kDeadlineMs))
            << stack();
        activateMenu();
        ChainRun besideMenu(chain, menu_, [](ChainRun&) {}, [&](ChainRun& run, int k) {
            placedAs(k ? FramePlacement::OffsetFromCaller : FramePlacement::BesideMenu)(run, k);
        });
        besideMenu.run();
        activateMenu();
        ChainRun inTheMiddle(centred, menu_, [](ChainRun&) {}, placedAs(FramePlacement::Centred));
        inTheMiddle.run();
    }
    menu_->move(area.topLeft());
}

namespace {

// The stacking unchanged for `quietMs` in a row, within the deadline.
bool stackingQuiet(int quietMs)
{
    int writes = g_desktop->stackingWrites();
    QElapsedTimer quiet;
    quiet.start();
    return QTest::qWaitFor(
        [&] {
            const int now = g_desktop->stackingWrites();
            if (now != writes) {
                writes = now;
                quiet.restart();
            }
            return quiet.elapsed() >= quietMs;
        },
        kDeadlineMs);
}

// Each window of the chain above the ones under it, the newest active.
bool chainSettles(const ChainRun& run, const char* after, QWidget* expected)
{
    const XDesktop::Window want = xid(expected);
    if (QTest::qWaitFor([&] { return g_desktop->active() == want && chainOrderFault(run).empty(); }, kDeadlineMs))
        return true;
    ADD_FAILURE() << after << ": expected " << hex(want) << " active and each window above the ones under it; "
                  << chainOrderFault(run) << "; chain " << run.chainText() << "\n"
                  << stack();
    return false;
}

}  // namespace

// What the window manager is told keeps each chain in order by its own
// rules: a click on the bottom window, again and again, leaves every window
// above the ones under it; an owner kept always on top starts no endless
// restacking; a middle window closed by its title bar leaves the windows it
// owns open, in sight, transient for the window that asked for it.
TEST_F(WindowManagerTest, OwnedWindowsFollowTheirChainWhateverCloses)
{
    QTemporaryDir dir;
    const QString refused = test::writeFile(dir, "curse.xlsx", "nu este un registru Excel\n");
    const QString exported = dir.filePath("parteneri.xlsx");

    const Step users = usersWindow();
    const Step ownBanks = usersPicker("frmEu_Banca", "TfrmEu_Banca", "banca_eu_default");
    const Step orders = usersPicker("frmComInt", "TfrmCom_int", "com_int");
    const Step currencies = lookup("currencies picker", "TfrmMoneda", "moneda");
    const Step partners = lookup("partner picker", "TfrmPartener", "partener_dividende");
    const Step rates{"rates", [] { return existing("TfrmCurs"); }, [](QWidget& w) {
                         ASSERT_TRUE(master(w).dataset()->locate("moneda", "USD"));
                         clickButton(w, "cxButton2");
                     }};
    const Step exportData = byButton("Export Date", "TfrmPartenerExportDate", "cxButton7");
    Step toDo = byButton("to-do list", "TfrmToDoListAgTurismRezervare", "btnToDoList");
    toDo.close = [](QWidget& w) {
        if (master(w).dataset()->isEditing())
            master(w).dataset()->cancel();
        w.close();
    };
    const Step flightImport = byButton("flight import", "TfrmImportCurseAvioaneExcel", "btnImportCurseAvioane");
    const Step fileDialog{"file dialog", activeModal<QFileDialog>, [](QWidget& w) { clickButton(w, "cxButton1"); },
                          true};
    const Step analysis{"analysis of changes", [] { return existing("Analiza Modificari in Baza de Date"); },
                        [](QWidget&) { WindowRegistry::instance().show(QStringLiteral("Analiza Modificari in Baza de Date")); }};
    const Step analysisLayouts{"grid layouts of the analysis", [] { return static_cast<QWidget*>(TfrmGridStyle::instance()); },
                               [](QWidget& w) { static_cast<admin::TfrmAnalizaModificari&>(w).btnGridStyle->click(); }};

    // the bottom window clicked again and again
    auto clickBottom = [](ChainRun& run) {
        QWidget* top = run.live.last().w;
        if (!chainSettles(run, "opened", top))
            return;
        for (int i = 0; i < 8; ++i) {
            const int writes = g_desktop->stackingWrites();
            QString why;
            ASSERT_TRUE(g_desktop->clickTitleBar(xid(run.live.first().w), &why)) << why.toStdString() << "\n" << stack();
            EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->stackingWrites() > writes; }, kDeadlineMs))
                << "no restack after a click on the bottom window";
            const std::string after = "click " + std::to_string(i + 1) + " on the bottom window";
            if (!chainSettles(run, after.c_str(), takesInput(run, 0)))
                return;
        }
        EXPECT_TRUE(stackingQuiet(2000)) << "the stacking keeps changing after the clicks\n" << stack();
    };
    // each owner of the chain in turn kept always on top: once settled, no
    // more restacking
    auto ownerAbove = [](ChainRun& run) {
        if (!chainSettles(run, "opened", run.live.last().w))
            return;
        for (int k = 0; k + 1 < run.live.size(); ++k) {
            QWidget* owner = run.live[k].w;
            SCOPED_TRACE(run.live[k].step->what);
            g_desktop->keepAbove(xid(owner), true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->keptAbove(xid(owner)); }, kDeadlineMs)) << stack();
            EXPECT_TRUE(stackingQuiet(3000)) << "the stacking keeps changing with an owner always on top\n" << stack();
            g_desktop->keepAbove(xid(owner), false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !g_desktop->keptAbove(xid(owner)); }, kDeadlineMs)) << stack();
            chainSettles(run, "always on top cleared", run.live.last().w);
        }
    };
    // opens a modal picker by `open` and runs `inside` in its loop once the
    // window manager shows it; what is left open is then closed
    auto insideModal = [](const std::function<void()>& open, const char* what,
                          const std::function<void(QWidget&)>& inside) {
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer started;
        started.start();
        bool ran = false;
        QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            const bool up = w && w->objectName() == QLatin1String(what) && g_desktop->stacking().contains(xid(w))
                            && !g_desktop->frameExtents(xid(w)).isNull();
            if (!up && started.elapsed() < kDeadlineMs)
                return;
            poll.stop();
            if (up) {
                ran = true;
                inside(*w);
            }
            if (w && w->isVisible())
                w->reject();
        });
        poll.start();
        open();
        EXPECT_TRUE(ran) << what << " never came up\n" << stack();
    };
    // Moneda opened from the picker on top, its rates window opened, Moneda
    // closed by its title bar (the rates window goes to the picker), then
    // Moneda opened again: above the rates window, also once clicked
    auto pickerAgain = [insideModal](ChainRun& run) {
        QWidget* users = run.live[0].w;
        QWidget* owner = run.live.last().w;
        if (!chainSettles(run, "opened", owner))
            return;
        auto openMoneda = [owner] { master(*owner).lookupButtonClick(QStringLiteral("moneda")); };
        QPointer<QWidget> rates;
        const auto closeRates = qScopeGuard([&] {
            if (rates)
                rates->close();
        });
        insideModal(openMoneda, "TfrmMoneda", [&](QWidget& moneda) {
            ASSERT_TRUE(settled(&moneda)) << stack();
            ASSERT_TRUE(master(moneda).dataset()->locate("moneda", "USD"));
            clickButton(moneda, "cxButton2");
            rates = existing("TfrmCurs");
            ASSERT_TRUE(rates && settled(rates, false)) << stack();
            g_desktop->closeWindow(xid(&moneda));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !moneda.isVisible(); }, kDeadlineMs)) << stack();
        });
        ASSERT_TRUE(rates);
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_desktop->transientFor(xid(rates)) == xid(owner); }, kDeadlineMs))
            << "the rates window did not go to " << hex(xid(owner)) << "\n"
            << stack();
        // the picker has the keyboard back, as for a click on its "..."
        ASSERT_TRUE(settled(owner)) << stack();
        insideModal(openMoneda, "TfrmMoneda", [&](QWidget& moneda) {
            // bottom to top: users window, picker, rates window, Moneda active
            auto inOrder = [&] {
                const QList<XDesktop::Window> s = g_desktop->stacking();
                const int u = s.indexOf(xid(users)), o = s.indexOf(xid(owner)), r = s.indexOf(xid(rates)),
                          m = s.indexOf(xid(&moneda));
                return g_desktop->active() == xid(&moneda) && u >= 0 && u < o && o < r && r < m
                       && g_desktop->transientFor(xid(rates)) == xid(owner)
                       && g_desktop->transientFor(xid(&moneda)) == xid(owner);
            };
            EXPECT_TRUE(QTest::qWaitFor(inOrder, kDeadlineMs))
                << "opened again: Moneda " << hex(xid(&moneda)) << " is not active above the rates window "
                << hex(xid(rates)) << " above its owner\n"
                << stack();
            const int writes = g_desktop->stackingWrites();
            QString why;
            ASSERT_TRUE(g_desktop->clickTitleBar(xid(&moneda), &why)) << why.toStdString() << "\n" << stack();
            EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->stackingWrites() > writes; }, kDeadlineMs))
                << "no restack after a click on Moneda";
            EXPECT_TRUE(QTest::qWaitFor(inOrder, kDeadlineMs))
                << "clicked: Moneda " << hex(xid(&moneda)) << " is not active above the rates window "
                << hex(xid(rates)) << " above its owner\n"
                << stack();
            // Moneda and the picker always on top, in either order: the
            // rates window, the picker's, never covers Moneda
            for (const QList<QWidget*>& order : {QList<QWidget*>{&moneda, owner}, QList<QWidget*>{owner, &moneda}}) {
                SCOPED_TRACE(order[0] == &moneda ? "Moneda first" : "the picker first");
                for (QWidget* w : order) {
                    g_desktop->keepAbove(xid(w), true);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->keptAbove(xid(w)); }, kDeadlineMs))
                        << stack();
                }
                EXPECT_TRUE(QTest::qWaitFor(inOrder, kDeadlineMs)) << "always on top: out of order\n" << stack();
                for (QWidget* w : order) {
                    g_desktop->keepAbove(xid(w), false);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !g_desktop->keptAbove(xid(w)); }, kDeadlineMs))
                        << stack();
                }
                EXPECT_TRUE(QTest::qWaitFor(inOrder, kDeadlineMs)) << "always on top cleared: out of order\n"
                                                                  << stack();
            }
        });
        rates->close();
        EXPECT_TRUE(settled(owner)) << "Moneda and the rates window closed: the picker is not active\n" << stack();
    };
    // the picker on top and its owner always on top, in either order: the
    // chain keeps its order
    auto pickerAndOwnerAbove = [](ChainRun& run) {
        if (!chainSettles(run, "opened", run.live.last().w))
            return;
        QWidget* owner = run.live[1].w;
        QWidget* picker = run.live[2].w;
        for (const QList<QWidget*>& order : {QList<QWidget*>{picker, owner}, QList<QWidget*>{owner, picker}}) {
            SCOPED_TRACE(order[0] == picker ? "the picker first" : "its owner first");
            for (QWidget* w : order) {
                g_desktop->keepAbove(xid(w), true);
                EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->keptAbove(xid(w)); }, kDeadlineMs)) << stack();
            }
            chainSettles(run, "both always on top", run.live.last().w);
            for (QWidget* w : order) {
                g_desktop->keepAbove(xid(w), false);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !g_desktop->keptAbove(xid(w)); }, kDeadlineMs)) << stack();
            }
            chainSettles(run, "always on top cleared", run.live.last().w);
        }
    };
    // the window at `middle` closed by the window manager (or picked from:
    // Ok on its row), `opensMore` first opening another window of its own
    // from it
    auto closeMiddle = [](int middle, std::function<QWidget*(QWidget&)> opensMore, bool pick = false) {
        return [middle, opensMore, pick](ChainRun& run) {
            if (!chainSettles(run, "opened", run.live.last().w))
                return;
            QList<QPointer<QWidget>> owned;
            for (int k = middle + 1; k < run.live.size(); ++k)
                if (run.live[k].w->parentWidget() == run.live[middle].w)
                    owned << run.live[k].w;
            if (opensMore) {
                // the user goes back to it first
                QString why;
                ASSERT_TRUE(g_desktop->clickTitleBar(xid(run.live[middle].w), &why)) << why.toStdString();
                ASSERT_TRUE(settled(run.live[middle].w)) << stack();
                QWidget* more = opensMore(*run.live[middle].w);
                ASSERT_TRUE(more);
                ASSERT_TRUE(QTest::qWaitFor([&] { return g_desktop->viewable(xid(more)); }, kDeadlineMs)) << stack();
                owned << more;
            }
            ASSERT_FALSE(owned.isEmpty());
            // where each is on the screen as its owner closes
            QHash<QWidget*, QRect> frames;
            for (const QPointer<QWidget>& w : owned) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !g_desktop->frameExtents(xid(w)).isNull(); }, kDeadlineMs));
                frames.insert(w, g_desktop->frame(xid(w)));
            }
            QWidget* closing = run.live[middle].w;
            QWidget* asker = run.live[middle - 1].w;
            const XDesktop::Window gone = xid(closing);
            if (pick) {
                QString why;
                ASSERT_TRUE(g_desktop->clickTitleBar(gone, &why)) << why.toStdString();
                ASSERT_TRUE(settled(closing, false)) << stack();
                master(*closing).okButton->click();
            } else {
                g_desktop->closeWindow(gone);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !closing->isVisible(); }, kDeadlineMs))
                << run.live[middle].step->what << " did not close\n"
                << stack();
            run.live.removeAt(middle);
            for (const QPointer<QWidget>& w : owned) {
                ASSERT_TRUE(w);
                const std::string what = w->windowTitle().toStdString();
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        const QList<XDesktop::Window> s = g_desktop->stacking();
                        return w->isVisible() && g_desktop->viewable(xid(w)) && g_desktop->transientFor(xid(w)) == xid(asker)
                               && s.indexOf(xid(w)) > s.indexOf(xid(asker));
                    },
                    kDeadlineMs))
                    << what << " is not open, in sight and transient for " << hex(xid(asker)) << " above it\n"
                    << stack();
                EXPECT_TRUE(QTest::qWaitFor([&] { return g_desktop->frame(xid(w)) == frames.value(w); }, kDeadlineMs))
                    << what << " moved from " << frameText(frames.value(w)) << "\n"
                    << stack();
            }
            EXPECT_TRUE(QTest::qWaitFor([] { return g_desktop->orphans().isEmpty(); }, kDeadlineMs))
                << "transient for a window that is gone or hidden: " << g_desktop->orphans().join(", ").toStdString()
                << "\n"
                << stack();
            // the pick's value left unsaved in the asker
            if (pick && master(*asker).dataset()->isEditing())
                master(*asker).dataset()->cancel();
        };
    };
    // one check after another, while the first holds
    auto then = [](ChainRun::Check first, ChainRun::Check next) {
        return [first, next](ChainRun& run) {
            const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
            const int failures = result->total_part_count();
            first(run);
            if (result->total_part_count() == failures)
                next(run);
        };
    };
    // the window at `k` minimised and restored twice: what it owns goes and
    // comes back with it, transient for it, above it
    auto minimiseTwice = [](int k) {
        return [k](ChainRun& run) {
            QWidget* owner = run.live[k].w;
            QList<QPointer<QWidget>> owned;
            for (QObject* o : owner->children())
                if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w->isVisible())
                    owned << w;
            ASSERT_FALSE(owned.isEmpty());
            // as the window manager and Qt have it
            auto ownedBy = [&](bool shown) {
                const QList<XDesktop::Window> s = g_desktop->stacking();
                for (const QPointer<QWidget>& w : owned)
                    if (!w || w->parentWidget() != owner || g_desktop->transientFor(xid(w)) != xid(owner)
                        || g_desktop->iconic(xid(w)) == shown || w->isMinimized() == shown
                        || (shown && (!g_desktop->viewable(xid(w)) || s.indexOf(xid(w)) < s.indexOf(xid(owner)))))
                        return false;
                return g_desktop->iconic(xid(owner)) != shown && owner->isMinimized() != shown;
            };
            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE(round);
                g_desktop->minimise(xid(owner));
                ASSERT_TRUE(QTest::qWaitFor([&] { return ownedBy(false); }, kDeadlineMs))
                    << run.live[k].step->what << " minimised: what it owns is not minimised with it, transient for "
                    << hex(xid(owner)) << "\n"
                    << stack();
                g_desktop->restore(xid(owner));
                ASSERT_TRUE(QTest::qWaitFor([&] { return ownedBy(true); }, kDeadlineMs))
                    << run.live[k].step->what << " restored: what it owns is not back above it, transient for "
                    << hex(xid(owner)) << "\n"
                    << stack();
            }
        };
    };
    // the bottom window closed by its title bar: the windows it owns are
    // ordinary windows of their own, under it once it is opened again and
    // clicked, above it when clicked in turn
    auto leftWithoutOwner = [this](ChainRun& run) {
        QWidget* bottom = run.live.first().w;
        QList<QPointer<QWidget>> owned;
        for (QObject* o : bottom->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w->isVisible())
                owned << w;
        ASSERT_FALSE(owned.isEmpty());
        g_desktop->closeWindow(xid(bottom));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bottom->isVisible(); }, kDeadlineMs)) << stack();
        run.live.removeFirst();
        for (const QPointer<QWidget>& w : owned)
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return w && !w->parentWidget() && g_desktop->viewable(xid(w)) && !g_desktop->transientFor(xid(w))
                           && g_desktop->windowTypes(xid(w)).value(0) == QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL");
                },
                kDeadlineMs))
                << (w ? w->windowTitle().toStdString() : std::string("a window")) << " is not an ordinary window\n"
                << stack();
        activateMenu();
        ASSERT_EQ(WindowRegistry::instance().show(QStringLiteral("Utilizatori")), bottom);
        ASSERT_TRUE(settled(bottom, false)) << stack();
        auto above = [](QWidget* top, QWidget* under) {
            return QTest::qWaitFor(
                [&] {
                    const QList<XDesktop::Window> s = g_desktop->stacking();
                    return g_desktop->active() == xid(top) && s.indexOf(xid(top)) > s.indexOf(xid(under));
                },
                kDeadlineMs);
        };
        for (const QPointer<QWidget>& w : owned) {
            QString why;
            ASSERT_TRUE(g_desktop->clickTitleBar(xid(bottom), &why)) << why.toStdString() << "\n" << stack();
            EXPECT_TRUE(above(bottom, w)) << "the window opened again is not above " << w->windowTitle().toStdString()
                                          << " once clicked\n"
                                          << stack();
            if (!g_desktop->clickTitleBar(xid(w), &why))
                continue;  // its title bar under the window clicked
            EXPECT_TRUE(above(w, bottom)) << w->windowTitle().toStdString() << " is not above once clicked\n"
                                          << stack();
        }
    };
    auto importFrom = [](QWidget& w) -> QWidget* {
        clickButton(w, "btnImportCurseAvioane");
        return existing("TfrmImportCurseAvioaneExcel");
    };

    const struct {
        const char* what;
        Chain chain;
        ChainRun::Check atTop;
    } cases[] = {
        {"the bottom window under a refused sheet's box, clicked again and again",
         {users, orders, flightImport, fileDialog, boxAfter("import error box", refused)},
         clickBottom},
        {"the bottom window under a saved export's box, clicked again and again",
         {users, ownBanks, partners, exportData, fileDialog, boxAfter("export done box", exported)},
         clickBottom},
        {"each owner of a picker's window always on top", {users, ownBanks, currencies, rates}, ownerAbove},
        {"each owner under a refused sheet's box always on top",
         {users, orders, flightImport, fileDialog, boxAfter("import error box", refused)},
         ownerAbove},
        {"a picker opened again over a window frmCasa holds, clicked and always on top",
         {users, usersPicker("frmCasa", "TfrmCasa", "casa")},
         pickerAgain},
        {"a picker opened again over a window frmEu_Banca holds, clicked and always on top",
         {users, ownBanks},
         pickerAgain},
        {"a picker and its owner always on top",
         {users, usersPicker("frmCasa", "TfrmCasa", "casa"), currencies, rates},
         pickerAndOwnerAbove},
        {"a modal picker closed by the window manager under two windows of its own",
         {users, orders, toDo},
         closeMiddle(1, importFrom)},
        {"a picker of a picker closed by the window manager under a window of its own",
         {users, ownBanks, currencies, rates},
         closeMiddle(2, {})},
        {"a picker of a picker picked from under a window of its own",
         {users, ownBanks, currencies, rates},
         closeMiddle(2, {}, true)},
        // a minimise is no close; a window left by its owner is a window of its own
        {"grid layouts over the analysis window minimised and restored twice", {analysis, analysisLayouts},
         minimiseTwice(0)},
        {"windows moved to the users window minimised and restored twice with it",
         {users, orders, toDo},
         then(closeMiddle(1, importFrom), minimiseTwice(0))},
        {"windows left without an owner under the users window opened again and clicked",
         {users, orders, toDo},
         then(closeMiddle(1, importFrom), leftWithoutOwner)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        activateMenu();
        ChainRun run(c.chain, menu_, c.atTop);
        run.run();
        for (const Step& s : c.chain)
            if (QWidget* w = s.window(); w && w->isVisible() && !s.modal)
                w->close();
        if (QWidget* w = existing("TfrmImportCurseAvioaneExcel"); w && w->isVisible())
            w->close();
    }
}

namespace {

// A box as the window manager has it: its text and the window it is
// transient for.
struct ManagedBox {
    QString text;
    XDesktop::Window owner;
};

// Answers the message boxes shown while it lives, each once the window
// manager manages it (Yes to a question, else Ok), noting what it had.
class BoxWatch {
public:
    BoxWatch()
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, qApp, [this] { answer(); });
        poll_.start();
    }
    QList<ManagedBox> seen;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_)
            return;
        const XDesktop::Window id = xid(box);
        if (!id || !g_desktop->stacking().contains(id) || g_desktop->frameExtents(id).isNull())
            return;
        answered_ = box;
        seen << ManagedBox{box->text(), g_desktop->transientFor(id)};
        box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
    }

    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

// Sees a Return key released in a window: every key before it has been
// handled by then.
class ReturnReleased : public QObject {
public:
    explicit ReturnReleased(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~ReturnReleased() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return
            && o->isWidgetType() && static_cast<QWidget*>(o)->window() == window_)
            seen = true;
        return false;
    }

private:
    QWidget* window_;
};

constexpr std::uint32_t kReturnKey = 0xff0d;  // the keysym of Return

// The menu's entry for a menu code, shown in its tree.
QTreeWidgetItem* menuEntry(TfrmMenuSystem& menu, const QString& code)
{
    for (QTreeWidgetItemIterator it(menu.TreeView1); *it; ++it)
        if (TfrmMenuSystem::nodeData(*it).ID == code) {
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            menu.TreeView1->scrollToItem(*it);
            return *it;
        }
    return nullptr;
}

QPoint screenPoint(QTreeWidget* tree, QTreeWidgetItem* item)
{
    return tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
}

// The window is active for the window manager and for Qt, above `under`,
// with the keyboard in it.
bool takesTheKeyboard(QWidget* w, QWidget* under)
{
    return QTest::qWaitFor(
        [&] {
            const QList<XDesktop::Window> stacking = g_desktop->stacking();
            return g_desktop->active() == xid(w) && QApplication::activeWindow() == w && QApplication::focusWidget()
                   && QApplication::focusWidget()->window() == w
                   && stacking.indexOf(xid(w)) > stacking.indexOf(xid(under));
        },
        kDeadlineMs);
}

}  // namespace

// A box belongs to the window whose work it reports while that window is
// open, also when the user has clicked the menu meanwhile. A window opened
// from the menu, by a click, a double-click or Return, is the active window
// with the keyboard in it. Return on a grid row of a dialog presses only the
// button it makes its default.
TEST_F(WindowManagerTest, BoxesBelongToTheirWorkAndOpenedWindowsTakeTheKeyboard)
{
    const QString personalizare = QStringLiteral("Personalizare Preluare Documente");
    auto closeWindow = [](const QString& code) {
        if (QWidget* w = WindowRegistry::instance().existing(code); w && w->isVisible())
            w->close();
    };

    auto backupBox = [&] {
        QTemporaryDir data;
        qputenv("KWR_PATHS_DATA_FOLDER", data.path().toUtf8());
        RecordingFileDialogs dialogs;
        setFileDialogs(&dialogs);
        dialogs.answers << data.filePath(QStringLiteral("menu-clicked.backup"));
        // pg_dump waits for this table until the menu has been clicked
        auto locker = test::connect(db_->name());
        locker->exec("create table if not exists box_wait (id int)");
        locker->begin();
        locker->exec("lock table box_wait in access exclusive mode");
        const auto cleanUp = qScopeGuard([&] {
            if (locker->inTransaction())
                locker->rollback();
            closeWindow(QStringLiteral("Backup"));
            setFileDialogs(nullptr);
            qunsetenv("KWR_PATHS_DATA_FOLDER");
        });

        activateMenu();
        auto* backup = qobject_cast<admin::TfrmBackupRestore*>(WindowRegistry::instance().show("Backup"));
        ASSERT_TRUE(backup);
        ASSERT_TRUE(settled(backup, false)) << stack();
        backup->cxButton1->click();
        ASSERT_TRUE(backup->ops->isRunning());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return check
                           ->scalar("select count(*) from pg_stat_activity where datname = current_database() "
                                    "and application_name = 'pg_dump' and wait_event_type = 'Lock'")
                           .toInt()
                    == 1;
            },
            kDeadlineMs))
            << "pg_dump never waited for the locked table";
        activateMenu();
        BoxWatch boxes;
        locker->rollback();
        // a guard against a hang only: many times what a dump of this database takes
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.isEmpty() && !backup->ops->isRunning(); },
                                    10 * kDeadlineMs))
            << "no box after the backup within the hang guard\n"
            << stack();
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen[0].text.startsWith("Backup terminat OK!!!")) << boxes.seen[0].text.toStdString();
        EXPECT_EQ(hex(boxes.seen[0].owner), hex(xid(backup))) << "the box is not the Backup window's\n" << stack();
    };

    auto usersDelete = [&] {
        activateMenu();
        auto* users = qobject_cast<admin::TfrmUtilizatori*>(WindowRegistry::instance().show("Utilizatori"));
        ASSERT_TRUE(users);
        const auto cleanUp = qScopeGuard([&] {
            if (users->dsDrept_Op->isEditing())
                users->dsDrept_Op->cancel();
            users->close();
        });
        ASSERT_TRUE(settled(users, false)) << stack();
        ASSERT_TRUE(users->dsemitent->locate("emitent", "ANA"));
        users->dsDrept_Op->append();
        users->dsDrept_Op->setValue("aplicatie", "Gestiune");
        activateMenu();
        BoxWatch boxes;
        users->cxGrid1->navigatorButton(KwrGrid::NavButton::Delete)->click();
        QStringList texts;
        for (const ManagedBox& b : boxes.seen) {
            texts << b.text;
            EXPECT_EQ(hex(b.owner), hex(xid(users))) << b.text.toStdString() << ": not the users window's\n"
                                                     << stack();
        }
        // refused at once: no question first
        EXPECT_EQ(texts.join('\n').toStdString(), "Salvati sau anulati intai randul inceput in \"Aplicatii\".");
        EXPECT_EQ(check->scalar("select count(*) from emitent where emitent = 'ANA'").toInt(), 1);
    };

    // the modal window the user meets once it is managed, `inside` run in
    // its loop; let go at the deadline, so nothing hangs
    auto whenShown = [](const char* what, const std::function<void(QDialog&)>& inside) {
        auto* poll = new QTimer(qApp);
        poll->setInterval(20);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, started, what, inside] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (d && d->objectName() == QLatin1String(what) && g_desktop->stacking().contains(xid(d))
                && !g_desktop->frameExtents(xid(d)).isNull()) {
                poll->deleteLater();
                poll->stop();
                inside(*d);
            } else if (started->elapsed() > kDeadlineMs) {
                poll->deleteLater();
                poll->stop();
                ADD_FAILURE() << what << " never came up\n" << stack();
                if (d)
                    d->reject();
            }
        });
        poll->start();
    };

    auto exportBox = [&] {
        QTemporaryDir dir;
        RecordingFileDialogs dialogs;
        setFileDialogs(&dialogs);
        dialogs.answers << dir.filePath(QStringLiteral("actiuni.xlsx"));
        const auto cleanUp = qScopeGuard([&] {
            closeWindow(QStringLiteral("Actiuni"));
            setFileDialogs(nullptr);
        });
        activateMenu();
        QWidget* actions = WindowRegistry::instance().show(QStringLiteral("Actiuni"));
        ASSERT_TRUE(actions);
        ASSERT_TRUE(settled(actions, false)) << stack();
        auto* grid = actions->findChild<KwrGrid*>();
        ASSERT_TRUE(grid);
        BoxWatch boxes;
        whenShown("frm_Export_Grid", [](QDialog& d) { static_cast<Tfrm_Export_Grid&>(d).cxButton1->click(); });
        emit grid->exportRequested();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.isEmpty(); }, kDeadlineMs)) << stack();
        EXPECT_TRUE(boxes.seen[0].text.startsWith(" Export reusit in ")) << boxes.seen[0].text.toStdString();
        EXPECT_EQ(hex(boxes.seen[0].owner), hex(xid(actions))) << "the box is not the exported window's\n" << stack();
    };

    auto partnerCard = [&] {
        activateMenu();
        QWidget* list = WindowRegistry::instance().show(QStringLiteral("TfrmPartener"));
        ASSERT_TRUE(list);
        const auto cleanUp = qScopeGuard([&] { closeWindow(QStringLiteral("TfrmPartener")); });
        ASSERT_TRUE(settled(list)) << stack();
        bool ran = false;
        whenShown("TfrmPartenerForma", [&](QDialog& card) {
            ran = true;
            EXPECT_EQ(hex(g_desktop->transientFor(xid(&card))), hex(xid(list)))
                << "the card is not the partner list's\n"
                << stack();
            EXPECT_TRUE(g_desktop->modal(xid(&card)));
            auto& c = static_cast<masterdata::TfrmPartenerForma&>(card);
            if (c.dsPartener->isEditing())
                c.dsPartener->cancel();
            c.reject();
        });
        clickButton(*list, "cxButton3");
        EXPECT_TRUE(ran);
    };

    enum class How { Click, DoubleClick, Return };
    auto openFromMenu = [&](How how) {
        closeWindow(personalizare);
        activateMenu();
        QTreeWidgetItem* entry = menuEntry(*menu_, personalizare);
        ASSERT_TRUE(entry) << "no menu entry";
        const QPoint at = screenPoint(menu_->TreeView1, entry);
        const auto cleanUp = qScopeGuard([&] { closeWindow(personalizare); });
        // a click elsewhere first, so the entry's first click never pairs with
        // one of the row before into a double-click
        g_desktop->click(menu_->Label1->mapToGlobal(menu_->Label1->rect().center()));
        if (how == How::Return) {
            menu_->TreeView1->setCurrentItem(entry);
            g_desktop->key(kReturnKey);
        } else {
            g_desktop->click(at);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QWidget* w = WindowRegistry::instance().existing(personalizare);
                return w && w->isVisible() && g_desktop->active() == xid(w);
            },
            kDeadlineMs))
            << "the window did not open\n"
            << stack();
        QWidget* w = WindowRegistry::instance().existing(personalizare);
        if (how == How::DoubleClick) {
            // the second click comes once the first has opened the window:
            // a double-click for Qt however long that took
            const int interval = QApplication::doubleClickInterval();
            QApplication::setDoubleClickInterval(100 * kDeadlineMs);
            const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
            QSignalSpy doubleClicks(menu_->TreeView1, &QTreeWidget::itemDoubleClicked);
            g_desktop->click(at);
            ASSERT_TRUE(QTest::qWaitFor([&] { return doubleClicks.count() == 1; }, kDeadlineMs))
                << "the second click made no double-click";
        }
        EXPECT_TRUE(takesTheKeyboard(w, menu_))
            << "the opened window is not active above the menu with the keyboard ("
            << (QApplication::focusWidget() ? QApplication::focusWidget()->window()->windowTitle().toStdString()
                                            : std::string("none"))
            << " has it for Qt)\n"
            << stack();
    };

    auto returnOnAGridRow = [&] {
        closeWindow(personalizare);
        activateMenu();
        auto* w = qobject_cast<MasterWindow*>(WindowRegistry::instance().show(personalizare));
        ASSERT_TRUE(w);
        Dataset& d = *w->dataset();
        const auto cleanUp = qScopeGuard([&] {
            if (d.isEditing())
                d.cancel();
            w->close();
        });
        ASSERT_TRUE(settled(w, false)) << stack();
        ASSERT_GT(d.recordCount(), 0);
        const int rows = d.recordCount();
        auto* copy = w->findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_TRUE(copy);
        QSignalSpy copies(copy, &QPushButton::clicked);
        QTreeView* view = w->cxGrid1->view();
        view->setCurrentIndex(view->model()->index(0, 0));
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, kDeadlineMs));
        ReturnReleased released(w);
        g_desktop->key(kReturnKey);
        ASSERT_TRUE(QTest::qWaitFor([&] { return released.seen; }, kDeadlineMs)) << "Return never came";
        EXPECT_EQ(copies.count(), 0) << "Return pressed \"Duplicare Inregistrare\"";
        EXPECT_EQ(d.state(), Dataset::State::Browse);
        EXPECT_EQ(d.recordCount(), rows);
        EXPECT_TRUE(w->isVisible());
    };

    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a backup's box with the menu clicked while pg_dump runs", backupBox},
        {"a user's delete boxes with the menu clicked", usersDelete},
        {"the box of an export from a window that is not modal", exportBox},
        {"the partner card opened from the partner list", partnerCard},
        {"a click on a menu entry", [&] { openFromMenu(How::Click); }},
        {"a double-click on a menu entry", [&] { openFromMenu(How::DoubleClick); }},
        {"Return on a menu entry", [&] { openFromMenu(How::Return); }},
        {"Return on a grid row of a dialog with no default button", returnOnAGridRow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}
