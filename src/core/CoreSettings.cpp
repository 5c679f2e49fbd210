#include "CoreSettings.h"

#include "data/AppPaths.h"
#include "data/Settings.h"

namespace kwr {

void declareCoreSettings()
{
    declarePlatformSettings();
    Settings::declare({"database/password", "pelqir",
                       "Password of the database user kwr (every connection of the console)"});
    Settings::declare({"database/sslmode", "prefer", "sslmode of the PostgreSQL connections"});
    Settings::declare({"startup/default_server", "127.0.0.1",
                       "Database server used when the command line does not give exactly five values"});
    Settings::declare({"startup/check_user", "true",
                       "Refuse to start unless the user code names an active user whose password "
                       "matches the one given"});
    Settings::declare({"connections/password", "",
                       "Password of kwr on the fixed connections below; empty: database/password"});
    Settings::declare({"connections/grid_host", "", "Server of pgConnGrid; empty: startup/default_server"});
    Settings::declare({"connections/grid_port", "5432", "Port of pgConnGrid"});
    Settings::declare({"connections/grid_database", "kwr1", "Database of pgConnGrid"});
    Settings::declare({"connections/mgm_host", "",
                       "Server of the management database kwr_mgm; empty: startup/default_server"});
    Settings::declare({"connections/mgm_port", "5432", "Port of the management database"});
    Settings::declare({"connections/gen_host", "",
                       "Server of the general database kwr_gen; empty: startup/default_server"});
    Settings::declare({"connections/gen_port", "5432", "Port of the general database"});
    Settings::declare({"connections/gen_copy_host", "",
                       "Server of the copy of kwr_gen; empty: startup/default_server"});
    Settings::declare({"connections/gen_copy_port", "5432", "Port of the copy of kwr_gen"});
    Settings::declare({"odbc/command_timeout", "120",
                       "Seconds a statement on the ODBC connections (conKWR, conKwr_mgm) may run; 0: no limit"});
    Settings::declare({"help/host", "", "Host of the maker's help site (the windows' help links)"});
}

}  // namespace kwr
