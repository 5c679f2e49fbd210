#include "AdminWindows.h"

#include "admin/backup/BackupSettings.h"
#include "admin/backup/TTstBkp.h"
#include "admin/backup/TfrmBackupRestore.h"
#include "admin/rights/TfrmDrepturiDetaliate_nou.h"
#include "admin/transfer/TfrmExportBT.h"
#include "admin/transfer/TfrmImportBT.h"
#include "admin/users/TfrmUtilizatori.h"
#include "core/menu/WindowRegistry.h"

namespace kwr::admin {

void registerWindows()
{
    WindowRegistry& r = WindowRegistry::instance();
    r.add("Utilizatori", [] { return new TfrmUtilizatori; });
    r.add("Drepturi Detaliate", [] { return new TfrmDrepturiDetaliate_nou; });
    r.add("Backup", [] { return new TfrmBackupRestore; });
    r.add("TestareBackup", [] { return new TTstBkp; });
    r.add("Export BT", [] { return new TfrmExportBT; });
    r.add("Import BT", [] { return new TfrmImportBT; });
}

void declareSettings()
{
    backup::declareSettings();
}

}  // namespace kwr::admin
