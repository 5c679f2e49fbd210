#pragma once

#include "data/Messages.h"

#include <QApplication>
#include <functional>

namespace kwr {

inline constexpr unsigned kStopWatchdogSeconds = 5;

// The program's application object: an exception that escapes an event
// handler is shown to the user (with the error's own text) instead of ending
// the process, the way a desktop program reports an unhandled error.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // SIGTERM, SIGINT and SIGHUP run the given action on the event loop (an
    // orderly end). Whatever still runs `signals/watchdog_s` seconds
    // (kStopWatchdogSeconds unless set) after the signal, or when a second one
    // comes, the process ends at once, after removing the files published in
    // ForcedEndFiles.
    void onTerminationRequest(std::function<void()> action);

    // Loads the font database and the default font, plain and bold, which
    // the first window would otherwise wait for.
    static void warmUpFonts();

private:
    std::function<void()> onTerminate_;
};

// The boxes (drop-down lists, spin and date boxes) take the focus by a
// click or Tab, not by the wheel, and the wheel turns only the box that has
// the focus: a wheel passing over a box changes nothing. Installed once, by
// the application object.
void keepWheelToFocusedBoxes();

// The window a dialog shown without a parent belongs to: the active one (a
// popup menu counts as the window it belongs to; one a modal window blocks
// asked for nothing and does not count); while none is active after
// a file dialog, the window that opened the file dialog; else the one
// waiting modally, else the one holding the focus; nullptr when none is
// shown. Its dialog stays above it.
QWidget* dialogOwner();
// A window that a modal window (not its own) blocks: none of its buttons
// asked for anything.
bool blockedByModal(const QWidget* w);
// Notes that the file dialog `asker` opened has closed.
void fileDialogClosed(QWidget* asker);
// Gives a dialog's owner the activation back once the dialog has closed,
// instead of leaving it to whatever the window manager picks.
void reactivate(QWidget* owner);

// The window of `source` (a window, a widget in it or an object a widget
// owns; a popup counts as the window it belongs to); nullptr when none.
QWidget* windowOf(QObject* source);
// The window a message box belongs to: the window whose work it reports
// (MessagesFrom) while that is open and not waiting behind a modal window
// of another; else the dialogOwner().
QWidget* boxOwner();

// Message boxes, each belonging to the boxOwner().
class MessageBoxSink : public MessageSink {
public:
    void show(Kind kind, const QString& text) override;
    bool ask(const QString& text) override;
};

// The text shown for an exception: our errors' own text, else what() .
QString exceptionText(const std::exception& e);

}  // namespace kwr
