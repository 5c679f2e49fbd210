#include "core/menu/WindowRegistry.h"
#include "core/window/KwrWindow.h"
#include "core/window/Pickable.h"
#include "core/window/WindowPlacement.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/Application.h"
#include "support/BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <string>

namespace kwr {
namespace {

// A window with nothing but the hooks, recording what the base runs.
class ProbeWindow : public KwrWindow<QWidget> {
public:
    QStringList ran;
    bool pending = false;   // unsaved work
    bool refuse = false;    // the close guard says no
    std::function<void()> showFails, closeFails;

    void FormShow() override
    {
        ran << "show";
        if (showFails)
            showFails();
    }
    void FormClose() override
    {
        ran << "close";
        if (closeFails)
            closeFails();
    }

protected:
    bool keepsShownState() const override { return pending; }
    bool FormCloseQuery() override { return !refuse; }
};

class KwrWindowTest : public ::testing::Test {
protected:
    void SetUp() override { setMessageSink(&sink); }
    void TearDown() override { setMessageSink(nullptr); }
    RecordingSink sink;
};

TEST_F(KwrWindowTest, ShowLogicRunsOncePerOpeningAndNeverOverUnsavedWork)
{
    const struct {
        const char* how;
        std::function<void(ProbeWindow&)> again;
        QStringList expected;
    } cases[] = {
        {"opened again", [](ProbeWindow& w) { w.hide(); w.show(); }, {"show"}},
        {"shown while open", [](ProbeWindow& w) { w.show(); }, {}},
        {"restored from minimised", [](ProbeWindow& w) { w.showMinimized(); w.showNormal(); }, {}},
        {"shown by the window system",
         [](ProbeWindow& w) {
             QShowEvent e;
             QSpontaneKeyEvent::setSpontaneous(&e);
             QApplication::instance()->notify(&w, &e);  // sendEvent would clear the flag
         },
         {}},
        {"moved under another owner while open",
         [](ProbeWindow& w) {
             MovingToOwner moving(&w);
             w.hide();
             w.show();
         },
         {}},
        {"opened over unsaved work",
         [](ProbeWindow& w) {
             w.pending = true;
             w.hide();
             w.show();
         },
         {}},
    };
    for (const auto& c : cases) {
        ProbeWindow w;
        w.show();
        ASSERT_EQ(w.ran, QStringList{"show"}) << c.how;
        w.ran.clear();
        c.again(w);
        EXPECT_EQ(w.ran, c.expected) << c.how << ": " << w.ran.join(',').toStdString();
    }
}

TEST_F(KwrWindowTest, HandlerErrorsAreShownAndGoNoFurther)
{
    const struct {
        const char* where;
        std::function<void(ProbeWindow&)> run;
        bool visibleAfter;
    } cases[] = {
        {"opening",
         [](ProbeWindow& w) {
             w.showFails = [] { throw DbError("relatia \"emitent\" nu exista", "42P01"); };
             w.show();
         },
         true},
        {"closing",
         [](ProbeWindow& w) {
             w.show();
             w.closeFails = [] { throw std::runtime_error("relatia \"emitent\" nu exista"); };
             w.close();
         },
         false},
        {"a button",
         [](ProbeWindow& w) {
             w.show();
             auto* b = new QPushButton(&w);
             QObject::connect(b, &QPushButton::clicked, &w,
                              [] { guarded([] { throw Error("relatia \"emitent\" nu exista"); }); });
             b->click();
         },
         true},
    };
    for (const auto& c : cases) {
        sink.texts.clear();
        ProbeWindow w;
        EXPECT_NO_THROW(c.run(w)) << c.where;
        EXPECT_EQ(sink.texts, QStringList{"relatia \"emitent\" nu exista"}) << c.where;
        EXPECT_EQ(sink.kinds.value(0), MessageSink::Kind::Error) << c.where;
        EXPECT_EQ(w.isVisible(), c.visibleAfter) << c.where;
    }
    EXPECT_TRUE(guarded([] {}));
    EXPECT_FALSE(guarded([] { throw Error("x"); }));
}

TEST_F(KwrWindowTest, CloseGuardKeepsTheWindowOpen)
{
    ProbeWindow w;
    w.show();
    w.refuse = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ran, QStringList{"show"}) << "a refused close runs no close logic";
    w.refuse = false;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.ran, (QStringList{"show", "close"}));
}

// The close guard's question belongs to the window it keeps open, also when
// another window (the menu, as the program ends) closes it.
TEST_F(KwrWindowTest, ACloseGuardsQuestionBelongsToItsWindow)
{
    class Asking : public ProbeWindow {
    protected:
        bool FormCloseQuery() override { return messages().ask(QStringLiteral("Salvati modificarile?")); }
    };
    MessageBoxSink boxes;
    setMessageSink(&boxes);
    Asking w;
    w.setObjectName("window");
    QWidget menu;
    menu.setObjectName("menu");
    w.show();
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &menu; }));
    test::BoxAnswerer answer(test::BoxAnswerer::press(QMessageBox::No));
    EXPECT_FALSE(w.close());
    answer.stop();
    ASSERT_FALSE(answer.texts.isEmpty());
    EXPECT_EQ(answer.owners[0].data(), &w) << "owned by " << answer.ownerName();
    EXPECT_TRUE(w.isVisible());
}

// A window opens beside what opened it, never over it: its frame right of
// the menu window's, a title bar's height down and right of another
// window's, inside the screen; one whose code places it stays there; a
// second showing keeps it.
TEST_F(KwrWindowTest, AWindowOpensBesideItsCallerAndKeepsItsPlace)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ProbeWindow menu;
    menu.resize(231, 468);
    menu.move(area.topLeft());
    setMenuWindow(&menu);
    ProbeWindow fromMenu, picker, chained, nearEdge, lowPicker, placed, centred;
    for (ProbeWindow* w : {&fromMenu, &picker, &chained, &nearEdge, &lowPicker, &placed, &centred})
        w->resize(300, 200);
    nearEdge.move(area.right() - 100, area.bottom() - 100);
    nearEdge.show();
    const struct {
        const char* what;
        ProbeWindow* caller;  // the active window when it opens
        ProbeWindow* window;
        std::function<void(ProbeWindow&)> before;
        std::function<QPoint()> expected;  // the frame's top-left; none: a picker's, after its caller's
    } cases[] = {
        {"opened from the menu", &menu, &fromMenu, {}, [&] { return menu.frameGeometry().topRight() + QPoint(1, 0); }},
        {"a picker of it", &fromMenu, &picker, {}, {}},
        {"a picker of the picker", &picker, &chained, {}, {}},
        {"kept inside the screen", &nearEdge, &lowPicker, {},
         [&] {
             const QSize outer = lowPicker.frameGeometry().size();
             return QPoint(area.right() + 1 - outer.width(), area.bottom() + 1 - outer.height());
         }},
        {"placed by its own code", &fromMenu, &placed, [&](ProbeWindow& w) { w.move(area.topLeft() + QPoint(40, 50)); },
         [&] { return area.topLeft() + QPoint(40, 50); }},
        {"centred by its own choice", &fromMenu, &centred, [](ProbeWindow& w) { setCentredOnScreen(&w); },
         [&] { return area.center() - QPoint(centred.frameGeometry().width() / 2, centred.frameGeometry().height() / 2); }},
    };
    menu.show();
    for (const auto& c : cases) {
        c.caller->show();
        c.caller->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.caller)) << c.what;
        if (c.before)
            c.before(*c.window);
        c.window->show();
        const int step = std::max(c.caller->y() - c.caller->frameGeometry().y(),
                                  QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
        const QPoint expected = c.expected ? c.expected() : c.caller->frameGeometry().topLeft() + QPoint(step, step);
        EXPECT_EQ(c.window->frameGeometry().topLeft(), expected) << c.what;
        EXPECT_TRUE(area.contains(c.window->frameGeometry())) << c.what << ": " << c.window->frameGeometry().x() << ","
                                                              << c.window->frameGeometry().y() << " "
                                                              << c.window->frameGeometry().width() << "x"
                                                              << c.window->frameGeometry().height();
    }

    // shown again, from another window, it opens where it was
    const QPoint first = fromMenu.pos();
    fromMenu.hide();
    chained.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chained));
    fromMenu.show();
    EXPECT_EQ(fromMenu.pos(), first);
    setMenuWindow(nullptr);
}

// With the frame a window manager gives (a 20-pixel title bar), every
// window's frame lands inside the available area and its client area below
// its own title bar, also after a caller whose title bar is off the screen.
TEST(WindowPlacement, TheFrameTitleBarIncludedLandsInsideTheArea)
{
    const QMargins wm(1, 20, 1, 5);
    const QRect area(0, 0, 1280, 1000);
    const QSize size(400, 300);
    const QRect menu(QPoint(0, 0), QSize(233, 468).grownBy(wm));
    const auto frameAt = [&](const QPoint& p) { return QRect(p, size.grownBy(wm)); };
    const QPoint beside = placedFrame({FramePlacement::BesideMenu, menu, wm, size, area, 18});
    const QPoint picker = placedFrame({FramePlacement::OffsetFromCaller, frameAt(beside), wm, size, area, 18});
    const struct {
        const char* what;
        FramePlacement placement;
        QPoint expected;  // the frame's top-left
    } cases[] = {
        {"beside the menu", {FramePlacement::BesideMenu, menu, wm, size, area, 18}, {235, 0}},
        {"a picker of it", {FramePlacement::OffsetFromCaller, frameAt(beside), wm, size, area, 18}, beside + QPoint(20, 20)},
        {"a picker of the picker", {FramePlacement::OffsetFromCaller, frameAt(picker), wm, size, area, 18},
         picker + QPoint(20, 20)},
        {"from a caller with its title bar above the screen",
         {FramePlacement::OffsetFromCaller, frameAt({300, -40}), wm, size, area, 18}, {320, 0}},
        {"at the screen's edge", {FramePlacement::OffsetFromCaller, frameAt({1000, 800}), wm, size, area, 18},
         {1280 - 402, 1000 - 325}},
        {"beside a menu at the right edge",
         {FramePlacement::BesideMenu, QRect(QPoint(1100, 0), menu.size()), wm, size, area, 18}, {1280 - 402, 0}},
        {"centred", {FramePlacement::Centred, {}, wm, size, area, 18}, {639 - 201, 499 - 162}},
        {"below a top panel", {FramePlacement::BesideMenu, menu.translated(0, 30), wm, size, area.adjusted(0, 30, 0, 0), 18},
         {235, 30}},
    };
    for (const auto& c : cases) {
        const QPoint frame = placedFrame(c.placement);
        EXPECT_EQ(frame, c.expected) << c.what;
        EXPECT_TRUE(c.placement.area.contains(QRect(frame, size.grownBy(wm)))) << c.what;
        // what the window manager makes of the client area placed for it
        const QRect client(clientAt(frame, wm), size);
        EXPECT_EQ(client.marginsAdded(wm).topLeft(), frame) << c.what;
        EXPECT_GE(client.top() - wm.top(), c.placement.area.top()) << c.what << ": title bar above the area";
    }
}

// A window opened from a dialog of the caller's own (no window the registry
// keeps) is that dialog's while it waits, and a window of its own once it
// closes: deleting the dialog leaves it open, with what it ran, untouched.
TEST_F(KwrWindowTest, AWindowOwnedByAPassingDialogOutlivesIt)
{
    WindowRegistry& r = WindowRegistry::instance();
    r.add("ProbeOwnedByADialog", [] { return new ProbeWindow; });
    auto* dialog = new QDialog;
    dialog->setModal(true);
    dialog->show();  // waits, as exec() would
    ASSERT_EQ(QApplication::activeModalWidget(), dialog);
    QPointer<QWidget> opened = r.show("ProbeOwnedByADialog");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->parentWidget(), dialog);
    ASSERT_NE(opened->windowHandle(), nullptr);
    EXPECT_EQ(opened->windowHandle()->transientParent(), dialog->windowHandle());
    dialog->reject();
    delete dialog;
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->parentWidget(), nullptr);
    EXPECT_EQ(static_cast<ProbeWindow*>(opened.data())->ran, QStringList{"show"});
    opened->close();
}

namespace {

// A picker with nothing but a dialog's modal wait.
class ProbePicker : public KwrWindow<QDialog>, public Pickable {
public:
    std::optional<QSqlRecord> pick(const PickRequest&) override
    {
        if (exec() != QDialog::Accepted)
            return std::nullopt;
        return QSqlRecord();
    }
    void showWith(const PickRequest&) override { show(); }
};

std::string nameOf(const QWidget* w)
{
    return w ? w->objectName().toStdString() : "none";
}

}  // namespace

// A chain opened window by window, each from the one opened before it while
// that one is active: each belongs to the window that asked (not to the
// picker still waiting under it), is transient for it and takes input; the
// menu window's are windows of their own. As each owned one closes, the
// window that asked is active again.
TEST_F(KwrWindowTest, AWindowBelongsToTheWindowThatAskedForIt)
{
    const struct {
        const char* key;
        bool picker;       // opened to choose (modal), else shown
        const char* owner;  // expected owner; nullptr: a window of its own
    } chain[] = {
        {"OwnUsers", false, nullptr},                 // from the menu window
        {"OwnBankPicker", true, "OwnUsers"},          // a cell's picker
        {"OwnCurrencyPicker", true, "OwnBankPicker"},  // a picker of a picker
        {"OwnRates", false, "OwnCurrencyPicker"},     // a window a picker opens
        {"OwnToDoPicker", true, "OwnRates"},          // its picker: not the waiting picker's
        {"OwnLast", false, "OwnToDoPicker"},
    };
    WindowRegistry& r = WindowRegistry::instance();
    for (const auto& c : chain)
        if (c.picker)
            r.add(c.key, [key = c.key] {
                auto* w = new ProbePicker;
                w->setObjectName(key);
                return w;
            });
        else
            r.add(c.key, [key = c.key] {
                auto* w = new ProbeWindow;
                w->setObjectName(key);
                return w;
            });
    ProbeWindow menu;
    menu.setObjectName("menu");
    setMenuWindow(&menu);
    menu.show();
    const int n = int(std::size(chain));
    QStringList opened;
    std::function<void(int)> open = [&](int i) {
        if (i == n)
            return;
        const auto& c = chain[i];
        SCOPED_TRACE(c.key);
        QWidget* asker = i ? r.existing(chain[i - 1].key) : &menu;
        ASSERT_TRUE(asker);
        // the user works in it (a waiting picker may take the activation back as it settles)
        ASSERT_TRUE(QTest::qWaitFor([asker] {
            if (QApplication::activeWindow() != asker)
                asker->activateWindow();
            return QApplication::activeWindow() == asker;
        }));
        // what the window opened shows, and then what it opens
        const auto opensAndCloses = [&](QWidget* w, const std::function<void()>& close) {
            opened << c.key;
            QWidget* expected = c.owner ? r.existing(c.owner) : nullptr;
            EXPECT_EQ(w->parentWidget(), expected) << "owned by " << nameOf(w->parentWidget());
            ASSERT_TRUE(w->windowHandle());
            EXPECT_EQ(w->windowHandle()->transientParent(), expected ? expected->windowHandle() : nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            open(i + 1);
            close();
        };
        if (c.picker) {
            bool waited = false;
            QTimer waiting;
            waiting.setInterval(20);
            QObject::connect(&waiting, &QTimer::timeout, qApp, [&] {
                QWidget* w = r.existing(c.key);
                if (!w || QApplication::activeModalWidget() != w)
                    return;
                waiting.stop();
                waited = true;
                opensAndCloses(w, [w] { static_cast<QDialog*>(w)->accept(); });
            });
            waiting.start();
            EXPECT_TRUE(r.pick(c.key));
            EXPECT_TRUE(waited);
        } else {
            QWidget* w = r.show(c.key);
            ASSERT_TRUE(w);
            opensAndCloses(w, [w] { w->close(); });
        }
        // the window manager's focus order gives the menu window back; tested
        // under a real one
        if (c.owner)
            EXPECT_TRUE(QTest::qWaitFor([asker] { return QApplication::activeWindow() == asker; }))
                << "active after it closed: " << nameOf(QApplication::activeWindow());
    };
    open(0);
    EXPECT_EQ(opened.size(), n);
    setMenuWindow(nullptr);
    r.clearInstances();
}

TEST_F(KwrWindowTest, WaitCursorNestsAndIsRestoredOnEveryPath)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        WaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            WaitCursor arrow(Qt::ArrowCursor);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw Error("stop");
    } catch (const Error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace kwr
