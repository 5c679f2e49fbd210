#include "AdminWindows.h"

#include "audit/TfrmActiuni_doc.h"
#include "audit/TfrmAnalizaModificari.h"
#include "audit/TfrmLog_Actiuni.h"
#include "config/TfrmConfigKWR.h"
#include "config/TfrmSchema_Name.h"
#include "core/menu/WindowRegistry.h"
#include "monitor/TfrmUserActivity.h"
#include "monitor/TfrmUserStat.h"
#include "rights/TfrmDrepturiDetaliate_nou.h"
#include "users/TfrmUtilizatori.h"

namespace kwr::admin {

void registerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.add("Utilizatori", [] { return new TfrmUtilizatori; });
    r.add("Drepturi Detaliate", [] { return new TfrmDrepturiDetaliate_nou; });
    r.add("Configurare KWR", [] { return new TfrmConfigKWR; });
    r.add("Schema Name", [] { return new TfrmSchema_Name; });
    r.add("Vantor", [] { return new TfrmLog_Actiuni; });
    r.add("Blocari/Deblocari Gestionari", [] { return new TfrmActiuni_doc; });
    r.add("Analiza Modificari in Baza de Date", [] { return new TfrmAnalizaModificari; });
    r.add("Statistici Useri", [] { return new TfrmUserStat; });
    r.add("Activitate Useri", [] { return new TfrmUserActivity; });
}

}  // namespace kwr::admin
