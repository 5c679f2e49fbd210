#include "KwrWindow.h"

#include "platform/Application.h"
#include "data/Messages.h"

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

}  // namespace kwr
