#pragma once

#include <QString>

namespace kwr {

// The folder of the running program: where programs shipped beside it live.
QString programFolder();

// Where the console writes its own folders (exports, the default "backup"
// folder), as an absolute path: the setting paths/data_folder, else the
// user's data folder ($XDG_DATA_HOME/kwr-system, else ~/.local/share/kwr-system).
QString dataFolder();

void declarePlatformSettings();

}  // namespace kwr
