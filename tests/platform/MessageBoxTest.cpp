#include "platform/Application.h"
#include "platform/Seams.h"
#include "support/BoxAnswerer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kwr;

// A message box is at least as wide as the title its title bar shows (the
// box's title and the program's name), so the window manager cuts nothing;
// Yes and No still answer the question.
TEST(MessageBoxSinkTest, ABoxIsAtLeastAsWideAsItsTitle)
{
    const QString name = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KWR1 - Tavora Business Suite - Administrare System"));
    MessageBoxSink sink;
    const struct {
        const char* name;
        std::function<bool()> run;
        QMessageBox::StandardButton press;
        bool answer;
    } cases[] = {
        {"information", [&] { sink.show(MessageSink::Kind::Information, "Ok."); return true; }, QMessageBox::Ok, true},
        {"error", [&] { sink.show(MessageSink::Kind::Error, "Eroare."); return true; }, QMessageBox::Ok, true},
        {"question yes", [&] { return sink.ask("Stergeti inregistrarea?"); }, QMessageBox::Yes, true},
        {"question no", [&] { return sink.ask("Stergeti inregistrarea?"); }, QMessageBox::No, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        QString title;
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            width = box->width();
            title = box->windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
            box->button(c.press)->click();
        });
        EXPECT_EQ(c.run(), c.answer);
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title));
    }
    QGuiApplication::setApplicationDisplayName(name);
}

// A box or a file dialog raised without a parent belongs to the active
// window, so the window manager keeps it above that window; once it closes,
// that window is active again.
TEST(MessageBoxSinkTest, ADialogBelongsToTheActiveWindowAndGivesItBackTheActivation)
{
    MessageBoxSink sink;
    QtFileDialogs files;
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"message", [&] { sink.show(MessageSink::Kind::Information, "Export reusit."); }},
        {"question", [&] { sink.ask("Stergeti inregistrarea?"); }},
        {"file to open", [&] { files.openFile(nullptr, QString(), QString(), QString()); }},
        {"file to save", [&] { files.saveFile(nullptr, QString(), QString(), QString()); }},
    };
    QWidget other, window;
    other.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        QPointer<QWidget> owner;
        bool shown = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, qApp, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            shown = true;
            owner = dialog->parentWidget();
            // what the user sees meanwhile may be another window
            other.activateWindow();
            dialog->reject();
        });
        answer.start();
        c.run();
        answer.stop();
        ASSERT_TRUE(shown);
        EXPECT_EQ(owner, &window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    }
}

// A box shown once a file dialog has closed, before any window is active
// again, belongs to the window that opened the file dialog, even when that
// window is one a waiting picker owns; once that window has closed, or
// another has been activated since, the box belongs to the window at work.
TEST(MessageBoxSinkTest, ABoxAfterAFileDialogBelongsToTheWindowThatOpenedIt)
{
    MessageBoxSink sink;
    QtFileDialogs files;
    QDialog picker;
    picker.setObjectName("picker");
    picker.setModal(true);
    QWidget window(&picker, Qt::Dialog);
    window.setObjectName("window");
    const struct {
        const char* name;
        std::function<void()> after;  // between the file dialog and the box
        QWidget* owner;
    } cases[] = {
        {"at once", {}, &window},
        {"its window closed", [&] { window.hide(); }, &picker},
        {"another window activated",
         [&] {
             picker.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
         },
         &picker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker.show();  // waits, as exec() would
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QPointer<QWidget> boxOwner;
        bool asked = false, shown = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, qApp, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                shown = true;
                boxOwner = box->parentWidget();
                box->button(QMessageBox::Ok)->click();
            } else if (dialog && dialog != &picker && !asked) {
                asked = true;
                dialog->reject();
            }
        });
        answer.start();
        files.openFile(nullptr, "Importa Fisier Excel", QString(), QString());
        ASSERT_TRUE(asked);
        if (c.after)
            c.after();
        sink.show(MessageSink::Kind::Error, "Fisierul nu este un registru Excel.");
        answer.stop();
        ASSERT_TRUE(shown);
        EXPECT_EQ(boxOwner.data(), c.owner) << "owned by "
                                            << (boxOwner ? boxOwner->objectName().toStdString() : "none");
        picker.hide();
    }
}

// A box reports the work of a window: it belongs to that window while it is
// open, whichever window is active meanwhile (a backup that ends while the
// user is in the menu); once the window has closed, or while a modal window
// of another waits over it, or when its work is gone, the box belongs to the
// window the user is in.
TEST(MessageBoxSinkTest, ABoxBelongsToTheWindowWhoseWorkItReports)
{
    MessageBoxSink sink;
    QWidget other, work;
    other.setObjectName("other");
    work.setObjectName("work");
    auto* button = new QPushButton(QStringLiteral("BackUp"), &work);
    auto* run = new QObject(button);  // the work, owned by a widget of the window
    auto* popup = new QMenu(button);
    QDialog modal;
    modal.setObjectName("modal");
    modal.setModal(true);
    QPointer<QObject> gone;
    const struct {
        const char* name;
        std::function<QObject*()> source;
        std::function<void()> before;  // once the box's source is named
        bool question;
        QWidget* owner;
    } cases[] = {
        {"the window itself", [&] { return &work; }, {}, false, &work},
        {"a widget in it", [&] { return button; }, {}, false, &work},
        {"an object a widget of it owns", [&] { return run; }, {}, false, &work},
        {"a question of its popup menu", [&] { return popup; }, {}, true, &work},
        {"its window closed", [&] { return run; }, [&] { work.hide(); }, false, &other},
        {"a modal window of another waits", [&] { return run; }, [&] { modal.show(); }, false, &modal},
        {"its work gone", [&] { return gone = new QObject(button); }, [&] { delete gone.data(); }, false, &other},
        {"no work named", [] { return nullptr; }, {}, false, &other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        work.show();
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
        test::BoxAnswerer answer([](QMessageBox* box) { box->reject(); }, true);
        {
            const MessagesFrom reporting(c.source());
            if (c.before)
                c.before();
            if (c.question)
                sink.ask(QStringLiteral("Stergeti inregistrarea?"));
            else
                sink.show(MessageSink::Kind::Information, QStringLiteral("Backup terminat OK!!!"));
        }
        answer.stop();
        modal.hide();
        ASSERT_FALSE(answer.texts.isEmpty());
        EXPECT_EQ(answer.owners[0].data(), c.owner) << "owned by " << answer.ownerName();
    }
}
