#include "AdminWindows.h"

#include "core/menu/WindowRegistry.h"
#include "rights/TfrmDrepturiDetaliate_nou.h"
#include "users/TfrmUtilizatori.h"

namespace kwr::admin {

void registerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.add("Utilizatori", [] { return new TfrmUtilizatori; });
    r.add("Drepturi Detaliate", [] { return new TfrmDrepturiDetaliate_nou; });
}

}  // namespace kwr::admin
