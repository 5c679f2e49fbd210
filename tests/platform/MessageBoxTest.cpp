#include "platform/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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
