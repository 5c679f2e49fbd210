#pragma once

#include <QString>

namespace kwr {

// The folder of the running program: where programs shipped beside it live.
QString programFolder();

// Where the console writes its own folders (exports, the default "backup"
// folder), as an absolute path: the setting paths/data_folder, else the
// user's data folder ($XDG_DATA_HOME/kwr-system, else ~/.local/share/kwr-system).
QString dataFolder();

// The user's private runtime folder, home of the single-copy lock and of the
// files that hold a secret for a moment: $XDG_RUNTIME_DIR, else
// <tmp>/kwr-runtime-<uid>, made 0700. Empty when that folder is not a real
// folder of this user.
QString runtimeFolder();

// <tmp>/kwr-runtime-<uid>, the runtime folder without $XDG_RUNTIME_DIR (not
// checked: for messages).
QString fallbackRuntimeFolder();

void declarePlatformSettings();

}  // namespace kwr
