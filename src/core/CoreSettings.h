#pragma once

namespace kwr {

// Declares the settings of the console's core (with their defaults).
void declareCoreSettings();

}  // namespace kwr
