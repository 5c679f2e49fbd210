#include "WindowRegistry.h"

#include "data/Error.h"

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
    return pickable(code)->pick(request);
}

QWidget* WindowRegistry::show(const QString& code, const PickRequest& request)
{
    Pickable* p = pickable(code);
    p->showWith(request);
    return instances_.value(code);
}

QWidget* WindowRegistry::show(const QString& code)
{
    QWidget* w = make(code);
    if (!w)
        return nullptr;
    // back in front also when minimised or behind other windows
    if (w->isMinimized())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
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
