#pragma once

namespace kwr::admin {

// Puts the administration windows in the menu's window registry, by menu code.
void registerWindows();

}  // namespace kwr::admin
