#include "AdminWindows.h"

#include "admin/imports/TfrmImportArticoleDinExcel.h"
#include "admin/imports/TfrmImportSheet.h"
#include "core/menu/WindowRegistry.h"

namespace kwr::admin {

void registerWindows()
{
    [[maybe_unused]] WindowRegistry& r = WindowRegistry::instance();
    // One line per window: r.add("Menu code", [] { return new TfrmSomething; });
    r.add("Articol", [] { return new TfrmImport_Articole; });
    r.add("Articol (nou)", [] { return new TfrmImportArticoleDinExcel; });
    r.add("Partener", [] { return new TfrmImport_Parteneri; });
}

}  // namespace kwr::admin
