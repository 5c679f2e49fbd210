#include "OwnedWindows.h"

#include "platform/Application.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMoveEvent>
#include <QWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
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

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

xcb_connection_t* x11Connection()
{
    if (!qApp)
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The owner's native window, as the window manager should have it.
xcb_window_t ownerId(const QWidget* w)
{
    if (!isOwnedWindow(w))
        return XCB_WINDOW_NONE;
    const QWidget* owner = w->parentWidget()->window();
    return owner->testAttribute(Qt::WA_WState_Created) ? xcb_window_t(owner->internalWinId()) : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t transientFor(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t owner = XCB_WINDOW_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return owner;
}

// Under X11: the window manager keeps each transient window above its owner
// by its own rules. One rule of openbox's buries a modeless window under a
// modal window of its chain as a window below both is raised; such a window
// is put back just above its owner as the stacking is read, never above a
// modal window that waits over that owner. The correcting is bounded: at
// most kRounds readings in a row correct; a window manager that keeps
// refusing (an owner kept above others in a layer of its own) is left alone
// until the stacking shows none buried or one of our windows is shown or
// hidden.
class X11Stacking : public QAbstractNativeEventFilter {
public:
    explicit X11Stacking(xcb_connection_t* c)
        : c_(c),
          atom_(internAtom(c, "_NET_CLIENT_LIST_STACKING")),
          extents_(internAtom(c, "_NET_FRAME_EXTENTS")),
          state_(internAtom(c, "_NET_WM_STATE")),
          hidden_(internAtom(c, "_NET_WM_STATE_HIDDEN")),
          below_(internAtom(c, "_NET_WM_STATE_BELOW")),
          above_(internAtom(c, "_NET_WM_STATE_ABOVE")),
          type_(internAtom(c, "_NET_WM_WINDOW_TYPE")),
          desktop_(internAtom(c, "_NET_WM_WINDOW_TYPE_DESKTOP")),
          dock_(internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK"))
    {
    }

    // A window shown or hidden: a new round of correcting may be due.
    void windowsChanged() { rounds_ = 0; }
    void keepClientAt(QWindow* w, const QPoint& at)
    {
        // one gone before it was managed leaves no place to a later window
        // made at its address
        if (!kept_.contains(w))
            QObject::connect(w, &QObject::destroyed, qApp, [this, w] { kept_.remove(w); });
        kept_.insert(w, Kept{at, ++keptCount_});
    }
    std::optional<QPoint> kept(QWindow* w) const
    {
        const auto it = kept_.constFind(w);
        return it == kept_.constEnd() ? std::nullopt : std::optional<QPoint>(it->at);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (atom_ == XCB_ATOM_NONE || type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if (p->atom == extents_ && extents_ != XCB_ATOM_NONE)
            frameChanged(p->window);
        if (p->atom == atom_ && !queued_) {
            // after the events of this round: one reading for a burst
            queued_ = true;
            QTimer::singleShot(0, qApp, [this] {
                queued_ = false;
                raiseSunk();
            });
        }
        return false;
    }

private:
    static constexpr int kRounds = 10;

    // A frame the window manager sets after the window's last move leaves
    // Qt with the frame it read before (a window placed from it lands off
    // by a title bar): a move to where it is has Qt read it again, once Qt
    // has taken the change.
    // A window managed again with a place to keep is put back there, once;
    // until then the place is the window's, whatever Qt reads meanwhile.
    void frameChanged(xcb_window_t id)
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle() && xcb_window_t(w->winId()) == id) {
                QPointer<QWindow> window(w);
                const auto found = kept_.constFind(w);
                const std::optional<Kept> kept =
                    found == kept_.constEnd() ? std::nullopt : std::optional<Kept>(*found);
                QTimer::singleShot(0, qApp, [this, window, kept] {
                    // none left, or one kept since: that one's managing puts it
                    if (!window || (kept && kept_.value(window).count != kept->count))
                        return;
                    if (kept && window->position() != kept->at)
                        window->setPosition(kept->at);
                    // the widget takes the window's place from it: Qt tells
                    // it only as the window manager answers, which it need
                    // not for a place the frame already has
                    QMoveEvent moved(window->position(), window->position());
                    QCoreApplication::sendEvent(window, &moved);
                    // the place is kept until Qt has it: Qt may read the
                    // window's place wrong while it is being managed
                    if (kept)
                        kept_.remove(window);
                });
            }
    }

    QList<xcb_atom_t> atoms(xcb_window_t w, xcb_atom_t property)
    {
        QList<xcb_atom_t> out;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (r && r->format == 32) {
            const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            out = QList<xcb_atom_t>(a, a + xcb_get_property_value_length(r) / int(sizeof(xcb_atom_t)));
        }
        std::free(r);
        return out;
    }

    // The window manager's layer of a window, as far as it matters here:
    // desktop, kept below, normal, kept above.
    int layer(xcb_window_t w)
    {
        if (atoms(w, type_).contains(desktop_))
            return 0;
        const QList<xcb_atom_t> state = atoms(w, state_);
        return state.contains(below_) ? 1 : state.contains(above_) ? 3 : 2;
    }

    // A window of another program, shown and not a desktop, a panel or kept
    // below, that a window of ours lowered in `ourLayer` would go under.
    bool covers(xcb_window_t w, int ourLayer)
    {
        if (atoms(w, type_).contains(dock_) || atoms(w, state_).contains(hidden_))
            return false;
        return layer(w) >= ourLayer;
    }

    void restack(xcb_window_t w, uint32_t mode)
    {
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    }

    // A modal window of ours that waits over `owner` (opened from it or from
    // a window it opened), other than `w` and what `w` opened.
    static bool modalOver(const QWidget* owner, const QWidget* w)
    {
        for (QWidget* m : QApplication::topLevelWidgets())
            if (m->isVisible() && m->isModal() && isOwnedWindow(m) && waitsOver(m, owner, w))
                return true;
        return false;
    }

    // Whether modal window `m` waits over `owner` (was opened from it or
    // from a window it opened) and was not opened from `w`.
    static bool waitsOver(const QWidget* m, const QWidget* owner, const QWidget* w)
    {
        bool fromOwner = false, fromW = false;
        for (const QWidget* p = m->parentWidget(); p; p = p->parentWidget()) {
            fromW = fromW || p == w;
            fromOwner = fromOwner || p == owner;
        }
        return fromOwner && !fromW;
    }

    // Whether `x` is, or was opened from, a modal window that waits over the
    // owner of `w`.
    static bool fromModalOver(const QWidget* x, const QWidget* w)
    {
        const QWidget* owner = w->parentWidget()->window();
        for (const QWidget* p = x; p; p = p->parentWidget() ? p->parentWidget()->window() : nullptr)
            if (p->isModal() && waitsOver(p, owner, w))
                return true;
        return false;
    }

    // A modeless window of ours above a modal window that waits over its
    // owner: it covers the one window that takes input. Openbox leaves one
    // there as the owner is kept on top with its windows.
    static QWidget* covering(const QHash<xcb_window_t, int>& level)
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        auto levelOf = [&](const QWidget* w) {
            return w->isVisible() && w->testAttribute(Qt::WA_WState_Created)
                       ? level.value(xcb_window_t(w->internalWinId()), -1)
                       : -1;
        };
        for (QWidget* m : windows) {
            const int mine = levelOf(m);
            if (mine < 0 || !m->isModal() || !isOwnedWindow(m))
                continue;
            for (QWidget* w : windows)
                if (w != m && !w->isModal() && isOwnedWindow(w) && levelOf(w) > mine
                    && waitsOver(m, w->parentWidget()->window(), w))
                    return w;
        }
        return nullptr;
    }

    // Puts `w` just above its owner where raising cannot: openbox keeps the
    // modal windows of a chain above its modeless ones, and raises a modal
    // window's chain from its first modeless owner. A window lowered goes to
    // the bottom with its owners right under it; the windows of ours that
    // were under it go back under them, each lowered from the top down,
    // but for a modal window that waits over its owner (and what that
    // opened), which stays above it. Over a window of another program that
    // would then cover the chain, nothing is done: the modal window stays
    // on top. True when done.
    bool placeAboveOwner(QWidget* w, const QList<xcb_window_t>& stacking, const QHash<xcb_window_t, QWidget*>& ours)
    {
        const xcb_window_t id = xcb_window_t(w->internalWinId());
        QList<xcb_window_t> under;  // bottom to top
        QList<xcb_window_t> lowered;
        for (const QWidget* p = w; p; p = p->parentWidget() ? p->parentWidget()->window() : nullptr)
            lowered << xcb_window_t(p->internalWinId());
        int lowest = 3;
        for (xcb_window_t l : lowered)
            if (stacking.contains(l))
                lowest = std::min(lowest, layer(l));
        for (xcb_window_t s : stacking) {
            if (s == id)
                break;
            if (lowered.contains(s))
                continue;
            if (!ours.contains(s) && covers(s, lowest))
                return false;
            if (ours.contains(s) && !fromModalOver(ours.value(s), w))
                under << s;
        }
        restack(id, XCB_STACK_MODE_BELOW);
        for (auto it = under.crbegin(); it != under.crend(); ++it)
            restack(*it, XCB_STACK_MODE_BELOW);
        xcb_flush(c_);
        return true;
    }

    void raiseSunk()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, root, atom_, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (!r)
            return;
        QHash<xcb_window_t, int> level;  // bottom to top
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / int(sizeof(xcb_window_t));
        const QList<xcb_window_t> stacking(ids, ids + n);
        std::free(r);
        for (int i = 0; i < n; ++i)
            level.insert(stacking[i], i);
        QHash<xcb_window_t, QWidget*> ours;
        std::vector<QWidget*> sunk;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->testAttribute(Qt::WA_WState_Created))
                continue;
            ours.insert(xcb_window_t(w->internalWinId()), w);
            if (!isOwnedWindow(w))
                continue;
            const xcb_window_t owner = ownerId(w);
            const auto mine = level.constFind(xcb_window_t(w->internalWinId())), theirs = level.constFind(owner);
            if (mine != level.constEnd() && theirs != level.constEnd() && *mine < *theirs)
                sunk.push_back(w);
        }
        QWidget* above = sunk.empty() ? covering(level) : nullptr;
        if (sunk.empty() && !above) {
            rounds_ = 0;
            return;
        }
        if (++rounds_ > kRounds)
            return;
        // lowered as a buried one is: the modal window stays above it
        if (above) {
            placeAboveOwner(above, stacking, ours);
            return;
        }
        // owners first: each raise brings what the window owns along
        std::stable_sort(sunk.begin(), sunk.end(),
                         [](const QWidget* a, const QWidget* b) { return ownerDepth(a) < ownerDepth(b); });
        for (QWidget* w : sunk) {
            // a window the window manager does not know as its owner's is
            // told first, so that it keeps it above from now on
            if (transientFor(c_, xcb_window_t(w->internalWinId())) != ownerId(w))
                tellOwner(w);
            // a modeless window raised goes to the top of the stack: above
            // a modal window over its owner it covers the one window that
            // takes input; a modal one raised takes its whole chain along,
            // itself still under its owner
            if (!w->isModal() && !modalOver(w->parentWidget()->window(), w)) {
                w->raise();
                continue;
            }
            // the next reading sees what this one did
            if (placeAboveOwner(w, stacking, ours))
                return;
        }
    }

    xcb_connection_t* c_;
    xcb_atom_t atom_;
    xcb_atom_t extents_;
    xcb_atom_t state_, hidden_, below_, above_;
    xcb_atom_t type_, desktop_, dock_;
    struct Kept {
        QPoint at;
        quint64 count = 0;  // which keeping of the window it is
    };
    QHash<QWindow*, Kept> kept_;  // places to keep as windows are managed again
    quint64 keptCount_ = 0;
    bool queued_ = false;
    int rounds_ = 0;  // readings in a row that corrected buried windows
};

X11Stacking* g_stacking = nullptr;

class OwnedWindows : public QObject {
public:
    OwnedWindows(QObject* parent, bool x11) : QObject(parent), x11_(x11) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (g_stacking && w->isWindow() && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
            g_stacking->windowsChanged();
        if (e->type() == QEvent::Show && w->isWindow())
            ++shown_;
        switch (e->type()) {
        case QEvent::WindowActivate:
            if (w->isWindow() && !x11_)
                raiseOwned(w);
            break;
        case QEvent::MouseButtonPress:
            if (e->spontaneous() && !x11_)
                raiseOwned(w->window());
            break;
        case QEvent::WinIdChange:
            // made anew: what it owns is told its new native window
            if (x11_ && w->isWindow() && w->internalWinId())
                for (QObject* o : w->children())
                    if (auto* owned = qobject_cast<QWidget*>(o); owned && owned->isVisible() && isOwnedWindow(owned))
                        tellOwner(owned);
            break;
        case QEvent::WindowDeactivate:
            if (w->isWindow())
                deactivated_ = w;
            break;
        case QEvent::Hide:
            // the active window is no longer active as it hides; moving under
            // another owner hides too, but never the active window; one
            // minimised goes with its owner (the window system's hiding)
            if (!e->spontaneous() && isOwnedWindow(w) && deactivated_ == w && !QApplication::activeWindow()) {
                // once the hiding is through, or it takes the activation along;
                // not over a window opened meanwhile
                QTimer::singleShot(0, w->parentWidget()->window(), [this, owner = w->parentWidget()->window(),
                                                                   shown = shown_] {
                    if (shown == shown_ && owner->isVisible() && !blockedByModal(owner)) {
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
    const bool x11_;                 // the window manager keeps owned windows above
    quint64 shown_ = 0;              // windows shown so far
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
    xcb_connection_t* c = x11Connection();
    watch = new OwnedWindows(qApp, c != nullptr);
    qApp->installEventFilter(watch);
    if (c) {
        g_stacking = new X11Stacking(c);  // lives as long as the program
        qApp->installNativeEventFilter(g_stacking);
    }
}

void keepClientAt(QWidget* w, const QPoint& at)
{
    if (g_stacking && w->windowHandle())
        g_stacking->keepClientAt(w->windowHandle(), at);
}

QPoint clientPlace(const QWidget* w)
{
    QWindow* window = w->windowHandle();
    if (window && g_stacking)
        if (const std::optional<QPoint> at = g_stacking->kept(window))
            return *at;
    return window && window->handle() ? window->position() : w->geometry().topLeft();
}

void tellOwner(QWidget* w)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t id = xcb_window_t(w->internalWinId());
    if (const xcb_window_t owner = ownerId(w))
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    else
        xcb_delete_property(c, id, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(c);
}

}  // namespace kwr
