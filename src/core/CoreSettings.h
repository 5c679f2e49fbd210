#pragma once

namespace kwr::core {

// Declares the settings of the console's core (with their defaults).
void declareSettings();

}  // namespace kwr::core
