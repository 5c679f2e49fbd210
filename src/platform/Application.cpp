#include "Application.h"

#include <QFontMetrics>

#include "data/Error.h"
#include "data/ForcedEndFiles.h"
#include "data/Settings.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QSocketNotifier>
#include <QWindow>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kwr {

namespace {

int g_signalFds[2] = {-1, -1};
volatile sig_atomic_t g_firstSignal = 0;
// read before the handlers are installed, only read by them
unsigned g_watchdogSeconds = kStopWatchdogSeconds;

// Only what is safe in a signal handler: the closing itself runs from the
// event loop, which may be busy; the alarm and a second signal end the
// process even then, taking the running work's temporary files with it.
void onSignal(int sig)
{
    if (g_firstSignal != 0) {
        ForcedEndFiles::removeNow();
        ::_exit(128 + sig);
    }
    g_firstSignal = sig;
    ::alarm(g_watchdogSeconds);
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

void onWatchdog(int)
{
    ForcedEndFiles::removeNow();
    ::_exit(128 + g_firstSignal);
}

// The box a widget is or belongs to (a box's line), in its own window.
QWidget* boxOf(QObject* o)
{
    for (auto* w = qobject_cast<QWidget*>(o); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return w;
    return nullptr;
}

class BoxWheelRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Polish) {
            if (QWidget* box = boxOf(o); box == o && box->focusPolicy() == Qt::WheelFocus)
                box->setFocusPolicy(Qt::StrongFocus);
        } else if (e->type() == QEvent::Wheel) {
            QWidget* box = boxOf(o);
            if (box && !box->hasFocus() && !box->isAncestorOf(QApplication::focusWidget()))
                return true;
        }
        return false;
    }
};

}  // namespace

void keepWheelToFocusedBoxes()
{
    static QPointer<BoxWheelRule> rule;
    if (!rule && qApp) {
        rule = new BoxWheelRule(qApp);
        qApp->installEventFilter(rule);
    }
}

void Application::warmUpFonts()
{
    QFont f = QApplication::font();
    QFontMetrics(f).horizontalAdvance(QStringLiteral("KWR"));
    f.setBold(true);
    QFontMetrics(f).horizontalAdvance(QStringLiteral("KWR"));
}

QString exceptionText(const std::exception& e)
{
    if (auto* k = dynamic_cast<const Error*>(&e))
        return k->message();
    return QString::fromLocal8Bit(e.what());
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    keepWheelToFocusedBoxes();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showError(exceptionText(e));
    } catch (...) {
        showError(QStringLiteral("Eroare necunoscuta."));
    }
    return false;
}

void Application::onTerminationRequest(std::function<void()> action)
{
    onTerminate_ = std::move(action);
    if (g_signalFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    const int watchdog = Settings::instance().number(QStringLiteral("signals/watchdog_s"));
    if (watchdog > 0)
        g_watchdogSeconds = unsigned(watchdog);
    auto* n = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(n, &QSocketNotifier::activated, this, [this] {
        char c;
        [[maybe_unused]] auto r = ::read(g_signalFds[1], &c, 1);
        if (onTerminate_)
            onTerminate_();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
    sa.sa_handler = onWatchdog;
    sigaction(SIGALRM, &sa, nullptr);
}

namespace {

// A window manager cuts a title wider than its window: the box is made at
// least as wide as its title as the title bar shows it, with room for the
// bar's buttons.
void fitTitle(QMessageBox& box)
{
    QString title = box.windowTitle();
    const QString app = QGuiApplication::applicationDisplayName();
    if (!app.isEmpty() && !title.contains(app))
        title += QStringLiteral(" \u2014 ") + app;
    QFont font = QApplication::font();
    font.setBold(true);
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(font).horizontalAdvance(title) + 4 * bar;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int execBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    QPointer<QWidget> owner = boxOwner();
    int answer;
    {
        QMessageBox box(icon, QStringLiteral("KWR System"), text, buttons, owner);
        fitTitle(box);
        answer = box.exec();
    }
    reactivate(owner);
    return answer;
}

}  // namespace

namespace {

// The window whose file dialog closed last, until a window is activated.
QPointer<QWidget> g_fileDialogAsker;

}  // namespace

bool blockedByModal(const QWidget* w)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == modal)
            return false;
    return true;
}

void fileDialogClosed(QWidget* asker)
{
    static bool watching = false;
    if (!watching && qApp) {
        watching = true;
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* now) {
            if (now)
                g_fileDialogAsker = nullptr;
        });
    }
    g_fileDialogAsker = asker;
}

QWidget* dialogOwner()
{
    QWidget* w = QApplication::activeWindow();
    while (w && w->windowType() == Qt::Popup && w->parentWidget())
        w = w->parentWidget()->window();
    if (w && blockedByModal(w))
        w = nullptr;
    // no window is active yet after a file dialog: what follows it is the
    // work of the window that opened it
    if ((!w || !w->isVisible() || w->windowType() == Qt::Popup) && g_fileDialogAsker
        && g_fileDialogAsker->isVisible())
        w = g_fileDialogAsker;
    if (!w || !w->isVisible() || w->windowType() == Qt::Popup)
        w = QApplication::activeModalWidget();
    if (!w && QApplication::focusWidget())
        w = QApplication::focusWidget()->window();
    return w && w->isVisible() ? w : nullptr;
}

QWidget* windowOf(QObject* source)
{
    for (QObject* o = source; o; o = o->parent()) {
        if (!o->isWidgetType())
            continue;
        QWidget* w = static_cast<QWidget*>(o)->window();
        while (w->windowType() == Qt::Popup && w->parentWidget())
            w = w->parentWidget()->window();
        return w;
    }
    return nullptr;
}

QWidget* boxOwner()
{
    // the window whose work the box reports, while it is open and takes input
    QWidget* w = windowOf(MessagesFrom::current());
    if (w && w->isVisible() && w->windowType() != Qt::Popup && !blockedByModal(w))
        return w;
    return dialogOwner();
}

void reactivate(QWidget* owner)
{
    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
}

void MessageBoxSink::show(Kind kind, const QString& text)
{
    execBox(kind == Kind::Error     ? QMessageBox::Critical
            : kind == Kind::Warning ? QMessageBox::Warning
                                    : QMessageBox::Information,
            text, QMessageBox::Ok);
}

bool MessageBoxSink::ask(const QString& text)
{
    return execBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace kwr
