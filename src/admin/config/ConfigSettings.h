#pragma once

namespace kwr::admin {

// Settings of the configuration windows (the help site's host).
void declareConfigSettings();

}  // namespace kwr::admin
