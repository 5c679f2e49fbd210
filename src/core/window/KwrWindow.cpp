#include "KwrWindow.h"

#include "platform/Application.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

#include <QPushButton>
#include <QToolButton>

namespace kwr {

namespace {
const char* const kMovingToOwner = "kwrMovingToOwner";
}

MovingToOwner::MovingToOwner(QWidget* w) : w_(w)
{
    w_->setProperty(kMovingToOwner, true);
}

MovingToOwner::~MovingToOwner()
{
    w_->setProperty(kMovingToOwner, QVariant());
}

bool MovingToOwner::active(const QWidget* w)
{
    return w->property(kMovingToOwner).toBool();
}

bool guarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showError(exceptionText(e));
    }
    return false;
}

bool guarded(QObject* source, const std::function<void()>& handler)
{
    const MessagesFrom reporting(source);
    return guarded(handler);
}

void keepDefaultButtonOnly(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->window() == dialog && !b->isDefault())
            b->setAutoDefault(false);
}

bool pressFocusedButton(QWidget* window, QKeyEvent* event)
{
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // tool buttons (the navigators') and push buttons other than the
    // default leave Return to their window
    QWidget* focused = window->focusWidget();
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (!button || (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button))
        || button->window() != window || !button->isVisible() || !button->isEnabled())
        return false;
    event->accept();
    button->click();
    return true;
}

bool commitOpenCellEditors(QWidget* window)
{
    for (GridView* view : window->findChildren<GridView*>())
        if (view->window() == window && !view->commitOpenEditor())
            return false;
    return true;
}

}  // namespace kwr
