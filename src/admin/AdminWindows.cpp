#include "AdminWindows.h"

#include "admin/exchange/ExchangeWindows.h"
#include "core/menu/WindowRegistry.h"

namespace kwr::admin {

void registerWindows()
{
    [[maybe_unused]] WindowRegistry& r = WindowRegistry::instance();
    // One line per window: r.add("Menu code", [] { return new TfrmSomething; });
    r.add("Export", [] { return new exchange::TfrmExportPL; });
    r.add("Import", [] { return new exchange::Tfrm_ImportPL; });
    r.add("Actiuni", [] { return new exchange::TfrmActiuniBD; });
}

}  // namespace kwr::admin
