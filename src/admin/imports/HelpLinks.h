#pragma once

#include <QString>

namespace kwr::admin {

// Declares the settings of the import windows (idempotent).
void declareImportSettings();

// The address of a file in the suite maker's help folder "help_kwr".
QString helpUrl(const QString& file);

// Opens a help address with the desktop's handler for web addresses.
void openHelp(const QString& file);

}  // namespace kwr::admin
