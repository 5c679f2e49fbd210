#include "AdminWindows.h"

#include "admin/audit/TfrmActiuni_doc.h"
#include "admin/audit/TfrmAnalizaModificari.h"
#include "admin/audit/TfrmLog_Actiuni.h"
#include "admin/backup/BackupSettings.h"
#include "admin/backup/TTstBkp.h"
#include "admin/backup/TfrmBackupRestore.h"
#include "admin/exchange/TfrmActiuniBD.h"
#include "admin/exchange/TfrmExportPL.h"
#include "admin/exchange/Tfrm_ImportPL.h"
#include "admin/imports/TfrmImportArticoleDinExcel.h"
#include "admin/imports/TfrmImportSheet.h"
#include "admin/config/TfrmConfigKWR.h"
#include "admin/config/TfrmSchema_Name.h"
#include "admin/monitor/TfrmUserActivity.h"
#include "admin/monitor/TfrmUserStat.h"
#include "admin/rights/TfrmDrepturiDetaliate_nou.h"
#include "admin/transfer/TfrmExportBT.h"
#include "admin/viewer/TfrmExportTable.h"
#include "admin/transfer/TfrmImportBT.h"
#include "admin/users/UserMembers.h"
#include "admin/users/TfrmUtilizatori.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterWindow.h"

namespace kwr::admin {

void registerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.add("Utilizatori", [] { return new TfrmUtilizatori; });
    r.add("Drepturi Detaliate", [] { return new TfrmDrepturiDetaliate_nou; });
    r.add("Backup", [] { return new TfrmBackupRestore; });
    r.add("TestareBackup", [] { return new TTstBkp; });
    r.add("Export", [] { return new TfrmExportPL; });
    r.add("Import", [] { return new Tfrm_ImportPL; });
    r.add("Actiuni", [] { return new TfrmActiuniBD; });
    r.add("Export BT", [] { return new TfrmExportBT; });
    r.add("Import BT", [] { return new TfrmImportBT; });
    r.add("Articol", [] { return new TfrmImport_Articole; });
    r.add("Articol (nou)", [] { return new TfrmImportArticoleDinExcel; });
    r.add("Partener", [] { return new TfrmImport_Parteneri; });
    r.add("Configurare KWR", [] { return new TfrmConfigKWR; });
    r.add("Schema Name", [] { return new TfrmSchema_Name; });
    r.add("Vantor", [] { return new TfrmLog_Actiuni; });
    r.add("Blocari/Deblocari Gestionari", [] { return new TfrmActiuni_doc; });
    r.add("Analiza Modificari in Baza de Date", [] { return new TfrmAnalizaModificari; });
    r.add("Statistici Useri", [] { return new TfrmUserStat; });
    r.add("Activitate Useri", [] { return new TfrmUserActivity; });
    r.add("Export Data", [] { return new TfrmExportTable; });
    // windows of the master-data pattern: the two pickers by class name, the
    // two functions by menu code
    const std::pair<QString, masterdata::Definition> members[] = {
        {"Tfrmrol_win", rolWinDefinition()},
        {"TfrmPartener_si_PL", partenerSiPlDefinition()},
        {"Utilizatori B2B", utilizatoriB2BDefinition()},
        {"Personalizare Preluare Documente", personalizareDefinition()},
    };
    for (const auto& [code, def] : members)
        r.add(code, [def] { return new masterdata::MasterWindow(def); });
}

void declareSettings()
{
    declareBackupSettings();
}

}  // namespace kwr::admin
