#include "WindowRegistry.h"

#include "core/window/KwrWindow.h"
#include "core/window/WindowPlacement.h"
#include "data/Error.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

namespace kwr {

namespace {

// The modal window that waits while `w` is opened (a picker that opened it),
// or nullptr; never `w` itself or a window that waits on `w`.
QWidget* waitingModal(const QWidget* w)
{
    QWidget* modal = QApplication::activeModalWidget();
    for (const QWidget* p = modal; p; p = p->parentWidget())
        if (p == w)
            return nullptr;
    return modal;
}

const char* const kOwnType = "kwrOwnType";

// Makes `owner` the window's owner (nullptr: a window of its own). A modal
// window blocks every window but its own children, so a window opened from
// a picker must be one to take input; and it is transient for the picker in
// the window system, so the window manager keeps it above the picker
// whatever is clicked (X11 takes WM_TRANSIENT_FOR only from a dialog-type
// window, written as it is mapped). Moving an open window is no opening.
void ownBy(QWidget* w, QWidget* owner, bool ownerKept = true);

// A window owned by a window that may not outlive the exec that shows it
// (a dialog of the caller's own) becomes a window of its own again as that
// owner hides, so it is never deleted with it.
class OwnerWatch : public QObject {
public:
    OwnerWatch(QWidget* w, QWidget* owner) : QObject(w), w_(w), owner_(owner) { owner->installEventFilter(this); }
    ~OwnerWatch() override
    {
        if (owner_)
            owner_->removeEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == owner_ && e->type() == QEvent::Hide) {
            owner_->removeEventFilter(this);
            setParent(nullptr);  // done: a later owner gets a watch of its own
            deleteLater();
            if (w_ && w_->parentWidget() == owner_)
                ownBy(w_, nullptr);
        }
        return false;
    }

private:
    QPointer<QWidget> w_;
    QPointer<QWidget> owner_;
};

void ownBy(QWidget* w, QWidget* owner, bool ownerKept)
{
    if (owner && !ownerKept && !w->findChild<OwnerWatch*>(QString(), Qt::FindDirectChildrenOnly))
        new OwnerWatch(w, owner);
    if (!w->property(kOwnType).isValid())
        w->setProperty(kOwnType, int(w->windowType()));
    const auto type = owner ? Qt::Dialog : Qt::WindowType(w->property(kOwnType).toInt());
    if (w->parentWidget() != owner || w->windowType() != type) {
        const bool shown = w->isVisible();
        const bool placed = w->testAttribute(Qt::WA_Moved);
        const QPoint at = w->geometry().topLeft();
        w->setParent(owner, (w->windowFlags() & ~Qt::WindowType_Mask) | type);
        if (placed)
            moveClientTo(w, at);
        w->createWinId();
        w->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
        if (shown) {
            MovingToOwner moving(w);
            w->show();
        }
    } else if (owner) {
        w->createWinId();
        w->windowHandle()->setTransientParent(owner->windowHandle());
    }
}

}  // namespace

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry r;
    return r;
}

void WindowRegistry::add(const QString& code, Factory factory)
{
    factories_.insert(code, std::move(factory));
}

QWidget* WindowRegistry::make(const QString& code)
{
    auto f = factories_.constFind(code);
    if (f == factories_.constEnd())
        return nullptr;
    QPointer<QWidget>& w = instances_[code];
    if (!w)
        w = (*f)();
    return w;
}

Pickable* WindowRegistry::pickable(const QString& code)
{
    auto* p = dynamic_cast<Pickable*>(make(code));
    if (!p)
        throw Error(QStringLiteral("Fereastra %1 nu exista.").arg(code));
    return p;
}

std::optional<QSqlRecord> WindowRegistry::pick(const QString& code, const PickRequest& request)
{
    Pickable* p = pickable(code);
    // an open one is first closed by its pick, through its own guard
    QWidget* w = instances_.value(code);
    if (!w->isVisible()) {
        QWidget* owner = waitingModal(w);
        ownBy(w, owner, keeps(owner));
    }
    return p->pick(request);
}

QWidget* WindowRegistry::show(const QString& code, const PickRequest& request)
{
    Pickable* p = pickable(code);
    QWidget* w = instances_.value(code);
    // open already under another window: moved above the picker first
    if (QWidget* owner = waitingModal(w); owner || !w->isVisible())
        ownBy(w, owner, keeps(owner));
    p->showWith(request);
    return w;
}

QWidget* WindowRegistry::show(const QString& code)
{
    QWidget* w = make(code);
    if (!w)
        return nullptr;
    if (QWidget* owner = waitingModal(w); owner || !w->isVisible())
        ownBy(w, owner, keeps(owner));
    // back in front also when minimised or behind other windows
    if (w->isMinimized())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool WindowRegistry::keeps(const QWidget* w) const
{
    for (const auto& kept : instances_)
        if (kept == w)
            return true;
    return false;
}

QWidget* WindowRegistry::existing(const QString& code) const
{
    return instances_.value(code);
}

void WindowRegistry::clearInstances()
{
    for (auto& w : instances_)
        delete w.data();
    instances_.clear();
}

}  // namespace kwr
