#include "KwrWindow.h"

#include "platform/Application.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

#include <QPushButton>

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

bool commitOpenCellEditors(QWidget* window)
{
    for (GridView* view : window->findChildren<GridView*>())
        if (view->window() == window && !view->commitOpenEditor())
            return false;
    return true;
}

}  // namespace kwr
