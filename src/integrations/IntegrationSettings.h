#pragma once

namespace kwr::integrations {

// The settings of the service integrations (addresses, namespaces, folders).
void declareSettings();

}  // namespace kwr::integrations
