#include "BackupSettings.h"

#include "data/Settings.h"

namespace kwr::admin {

void declareBackupSettings()
{
    Settings::declare({"backup/pg_dump", "",
                       "pg_dump used for backups; empty: pg_dump_programe/pg_dump beside the program, "
                       "else pg_dump on PATH, else /usr/lib/postgresql/15/bin/pg_dump"});
    Settings::declare({"backup/check_folder", "",
                       "Folder the backup check lists; empty: the folder backup under paths/data_folder"});
}

}  // namespace kwr::admin
