#include "KwrWindow.h"

#include "platform/Application.h"
#include "data/Messages.h"
#include "platform/grid/KwrGrid.h"

namespace kwr {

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

void commitOpenCellEditors(QWidget* window)
{
    for (GridView* view : window->findChildren<GridView*>())
        if (view->window() == window)
            view->commitOpenEditor();
}

}  // namespace kwr
