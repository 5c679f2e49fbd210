#include "AdminWindows.h"

#include "admin/backup/TTstBkp.h"
#include "admin/backup/TfrmBackupRestore.h"
#include "core/menu/WindowRegistry.h"

namespace kwr::admin {

void registerWindows()
{
    [[maybe_unused]] WindowRegistry& r = WindowRegistry::instance();
    // One line per window: r.add("Menu code", [] { return new TfrmSomething; });
    r.add("Backup", [] { return new TfrmBackupRestore; });
    r.add("TestareBackup", [] { return new TTstBkp; });
}

}  // namespace kwr::admin
