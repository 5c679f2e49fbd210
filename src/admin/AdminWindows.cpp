#include "AdminWindows.h"

#include "core/menu/WindowRegistry.h"

namespace kwr::admin {

void registerWindows()
{
    [[maybe_unused]] WindowRegistry& r = WindowRegistry::instance();
    // One line per window: r.add("Menu code", [] { return new TfrmSomething; });
}

}  // namespace kwr::admin
