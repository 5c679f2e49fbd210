#pragma once

namespace kwr::admin {

// Puts the administration windows in the menu's window registry, by menu code.
void registerWindows();

// Declares the settings of the administration windows (with their defaults).
void declareSettings();

}  // namespace kwr::admin
