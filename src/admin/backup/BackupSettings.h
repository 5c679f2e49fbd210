#pragma once

namespace kwr::admin::backup {

// Declares the settings of the backup and backup-check windows.
void declareSettings();

}  // namespace kwr::admin::backup
