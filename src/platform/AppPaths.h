#pragma once

#include <QString>

namespace kwr {

// The folder of the running program: where programs shipped beside it live.
QString programFolder();

// Where the console writes its own folders (exports, the default "backup"
// folder): the setting paths/data_folder, else the program folder when it
// is writable, else the user's data folder.
QString dataFolder();

void declarePlatformSettings();

}  // namespace kwr
