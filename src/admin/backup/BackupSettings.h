#pragma once

namespace kwr::admin {

// Declares the settings of the backup and backup-check windows.
void declareBackupSettings();

}  // namespace kwr::admin
