#include "WindowRegistry.h"

#include "core/window/WindowOwner.h"
#include "platform/Application.h"
#include "data/Error.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

namespace kwr {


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
    QPointer<QWidget> asker = askingWindow(w);
    if (!w->isVisible())
        setOwner(w, asker, keeps(asker));
    std::optional<QSqlRecord> chosen = p->pick(request);
    // the window that asked takes the keyboard again, not whatever the
    // window manager picks
    reactivate(asker);
    return chosen;
}

QWidget* WindowRegistry::show(const QString& code, const PickRequest& request)
{
    Pickable* p = pickable(code);
    QWidget* w = instances_.value(code);
    // open already under another window: moved above the asking one first
    if (QWidget* owner = askingWindow(w); owner || !w->isVisible())
        setOwner(w, owner, keeps(owner));
    p->showWith(request);
    return w;
}

QWidget* WindowRegistry::show(const QString& code)
{
    QWidget* w = make(code);
    if (!w)
        return nullptr;
    if (QWidget* owner = askingWindow(w); owner || !w->isVisible())
        setOwner(w, owner, keeps(owner));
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
