#include "core/window/KwrWindow.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <QPushButton>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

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
