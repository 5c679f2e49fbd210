#include "AdminWindows.h"

#include "core/menu/WindowRegistry.h"
#include "transfer/TfrmExportBT.h"
#include "transfer/TfrmImportBT.h"

namespace kwr::admin {

void registerWindows()
{
    [[maybe_unused]] WindowRegistry& r = WindowRegistry::instance();
    // One line per window: r.add("Menu code", [] { return new TfrmSomething; });
    r.add("Export BT", [] { return new TfrmExportBT; });
    r.add("Import BT", [] { return new TfrmImportBT; });
}

}  // namespace kwr::admin
