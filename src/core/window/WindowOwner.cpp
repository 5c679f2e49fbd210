#include "WindowOwner.h"

#include "core/window/KwrWindow.h"
#include "core/window/WindowPlacement.h"
#include "platform/Application.h"
#include "platform/OwnedWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace kwr {

namespace {

const char* const kOwnType = "kwrOwnType";

// A window closes as the program hides it. A minimise hides it too, from the
// window system (it takes the windows it owns along and brings them back),
// and a window moving under another owner is hidden only to be shown again.
bool closing(QObject* o, QEvent* e)
{
    return e->type() == QEvent::Hide && !e->spontaneous() && o->isWidgetType()
           && !MovingToOwner::active(static_cast<QWidget*>(o));
}

void moveToOwner(QWidget* w, QWidget* owner, bool ownerKept, bool left);

// Gives a window back to itself as its owner closes (see setOwner).
class OwnerWatch : public QObject {
public:
    OwnerWatch(QWidget* w, QWidget* owner) : QObject(w), w_(w), owner_(owner) { owner->installEventFilter(this); }
    ~OwnerWatch() override
    {
        if (owner_)
            owner_->removeEventFilter(this);
    }
    const QWidget* owner() const { return owner_; }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == owner_ && closing(o, e)) {
            owner_->removeEventFilter(this);
            setParent(nullptr);  // done: a later owner gets a watch of its own
            deleteLater();
            if (w_ && w_->parentWidget() == owner_)
                moveToOwner(w_, nullptr, true, true);
        }
        return false;
    }

private:
    QPointer<QWidget> w_;
    QPointer<QWidget> owner_;
};

void watchOwner(QWidget* w, QWidget* owner, bool ownerKept)
{
    OwnerWatch* watch = nullptr;
    for (QObject* o : w->children())  // no meta-object of its own: findChild would take any child
        if (auto* found = dynamic_cast<OwnerWatch*>(o))
            watch = found;
    if (watch && (ownerKept || watch->owner() != owner)) {
        delete watch;
        watch = nullptr;
    }
    if (owner && !ownerKept && !watch)
        new OwnerWatch(w, owner);
}

// The nearest shown window above `w` in its chain of owners.
QWidget* shownAsker(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        p = p->window();
        if (p->isVisible())
            return p;
    }
    return nullptr;
}

// A window that closes leaves the windows it owns open (one may hold an
// unsaved row): they move to the window that asked for it, above it, or
// become windows of their own. They move as it hides, while its native
// window still exists, so nothing stays transient for a window that is gone.
class ClosingOwner : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!closing(o, e))
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || w->isMinimized())
            return false;
        QList<QPointer<QWidget>> owned;
        for (QObject* c : w->children())
            if (auto* cw = qobject_cast<QWidget*>(c); cw && cw->isVisible() && isOwnedWindow(cw))
                owned << cw;
        if (owned.isEmpty())
            return false;
        QWidget* asker = shownAsker(w);
        for (const QPointer<QWidget>& cw : owned) {
            if (!cw || cw->parentWidget() != w)
                continue;
            // shown again where it was, without taking the activation from
            // the window that gets it back
            const bool quiet = cw->testAttribute(Qt::WA_ShowWithoutActivating);
            cw->setAttribute(Qt::WA_ShowWithoutActivating, true);
            moveToOwner(cw, asker, false, true);
            cw->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
            cw->raise();
        }
        return false;
    }
};

void watchClosingOwners()
{
    static ClosingOwner* watch = nullptr;
    if (watch || !qApp)
        return;
    watch = new ClosingOwner(qApp);
    qApp->installEventFilter(watch);
}

}  // namespace

QWidget* askingWindow(const QWidget* w)
{
    QWidget* asker = dialogOwner();
    if (!asker || asker == menuWindow())
        return nullptr;
    for (const QWidget* p = asker; p; p = p->parentWidget())
        if (p == w)
            return nullptr;
    return asker;
}

namespace {

// A modal window blocks every window but its own children, so a window
// opened from a picker must be one to take input. X11 takes WM_TRANSIENT_FOR
// only from a dialog-type window, written as it is mapped. A window left
// without an owner (`left`: its owner closed) is an ordinary window: as a
// dialog of no window the window manager would keep it above every window
// of the program.
void moveToOwner(QWidget* w, QWidget* owner, bool ownerKept, bool left)
{
    watchOwnedWindows();
    watchClosingOwners();
    watchOwner(w, owner, ownerKept);
    if (!w->property(kOwnType).isValid())
        w->setProperty(kOwnType, int(w->windowType()));
    const auto type = owner ? Qt::Dialog : left ? Qt::Window : Qt::WindowType(w->property(kOwnType).toInt());
    if (w->parentWidget() != owner || w->windowType() != type) {
        const bool shown = w->isVisible();
        const bool placed = w->testAttribute(Qt::WA_Moved);
        const QPoint at = clientPlace(w);
        MovingToOwner moving(w);
        w->setParent(owner, (w->windowFlags() & ~Qt::WindowType_Mask) | type);
        w->createWinId();
        // it stays where it is: its client area where it was (a move would
        // take the frame Qt last knew, which a native window made anew does
        // not have), also once the window manager manages it again
        if (placed) {
            const bool resized = w->testAttribute(Qt::WA_Resized);
            w->setGeometry(QRect(at, w->size()));
            w->setAttribute(Qt::WA_Resized, resized);
        }
        w->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
        if (shown) {
            w->show();
            if (placed)
                keepClientAt(w, at);
        }
        tellOwner(w);
    } else if (owner) {
        w->createWinId();
        w->windowHandle()->setTransientParent(owner->windowHandle());
    }
}

}  // namespace

void setOwner(QWidget* w, QWidget* owner, bool ownerKept)
{
    moveToOwner(w, owner, ownerKept, false);
}

}  // namespace kwr
