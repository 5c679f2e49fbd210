#include "OwnedWindows.h"

#include "platform/Application.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kwr {

namespace {

// Puts the open windows `owner` owns above it, theirs above them.
void raiseOwned(QWidget* owner)
{
    for (QObject* o : owner->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->isVisible() && isOwnedWindow(w)) {
            w->raise();
            raiseOwned(w);
        }
    }
}

int ownerDepth(const QWidget* w)
{
    int depth = 0;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow())
            ++depth;
    return depth;
}

// Under X11: reads the window manager's stacking each time it changes and
// raises an owned window found below its owner.
class X11Stacking : public QAbstractNativeEventFilter {
public:
    X11Stacking(xcb_connection_t* c) : c_(c)
    {
        static const char name[] = "_NET_CLIENT_LIST_STACKING";
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof name - 1, name), nullptr);
        if (r) {
            atom_ = r->atom;
            std::free(r);
        }
        check_.setSingleShot(true);
        QObject::connect(&check_, &QTimer::timeout, [this] { raiseSunk(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (atom_ == XCB_ATOM_NONE || type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t*>(e)->atom == atom_ && !check_.isActive())
            check_.start(0);  // after the events of this round: one reading for a burst
        return false;
    }

private:
    void raiseSunk()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, root, atom_, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (!r)
            return;
        QHash<WId, int> level;  // bottom to top
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / int(sizeof(xcb_window_t));
        for (int i = 0; i < n; ++i)
            level.insert(ids[i], i);
        std::free(r);
        std::vector<QWidget*> sunk;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !isOwnedWindow(w) || !w->testAttribute(Qt::WA_WState_Created))
                continue;
            const QWidget* owner = w->parentWidget()->window();
            const auto mine = level.constFind(w->winId()), theirs = level.constFind(owner->winId());
            if (mine != level.constEnd() && theirs != level.constEnd() && *mine < *theirs)
                sunk.push_back(w);
        }
        // owners first, so what they own ends on top
        std::stable_sort(sunk.begin(), sunk.end(),
                         [](const QWidget* a, const QWidget* b) { return ownerDepth(a) < ownerDepth(b); });
        for (QWidget* w : sunk) {
            w->raise();
            raiseOwned(w);
        }
        // read again a moment later: the window manager may restack once more
        // for the same click (its focus moving to a modal window), and a
        // window manager that keeps refusing is given up on after a few tries
        tries_ = sunk.empty() ? 0 : tries_ + 1;
        if (!sunk.empty() && tries_ < 5 && !check_.isActive())
            check_.start(50);
    }

    xcb_connection_t* c_;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    QTimer check_;
    int tries_ = 0;
};

class OwnedWindows : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::WindowActivate:
            if (w->isWindow())
                raiseOwned(w);
            break;
        case QEvent::MouseButtonPress:
            if (e->spontaneous())
                raiseOwned(w->window());
            break;
        case QEvent::WindowDeactivate:
            if (w->isWindow())
                deactivated_ = w;
            break;
        case QEvent::Hide:
            // the active window is no longer active as it hides; moving under
            // another owner hides too, but never the active window
            if (isOwnedWindow(w) && deactivated_ == w && !QApplication::activeWindow()) {
                // once the hiding is through, or it takes the activation along
                QTimer::singleShot(0, w->parentWidget()->window(), [owner = w->parentWidget()->window()] {
                    if (owner->isVisible() && !blockedByModal(owner)) {
                        owner->raise();
                        owner->activateWindow();
                    }
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> deactivated_;  // the last window that stopped being active
};

}  // namespace

bool isOwnedWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && w->parentWidget() && type != Qt::Popup && type != Qt::ToolTip
           && type != Qt::SplashScreen && type != Qt::Desktop;
}

void watchOwnedWindows()
{
    static OwnedWindows* watch = nullptr;
    if (watch || !qApp)
        return;
    watch = new OwnedWindows(qApp);
    qApp->installEventFilter(watch);
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        if (xcb_connection_t* c = x11->connection())
            qApp->installNativeEventFilter(new X11Stacking(c));  // lives as long as the program
}

}  // namespace kwr
