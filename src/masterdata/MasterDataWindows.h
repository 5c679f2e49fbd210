#pragma once

#include "MasterDefinition.h"
#include "data/Connection.h"

#include <QList>
#include <optional>

namespace kwr::masterdata {

// Every member's definition: geography, currencies and rates, banks,
// accounts and journals, the own company's structure, cost objects and the
// partner classifications.
const QList<Definition>& definitions();
// A member's definition by class name, or none.
const Definition* definition(const QString& className);

// Puts every member in the window registry under its class name.
void registerWindows();

// Whether the own company applies VAT on collection (the latest turnover
// row); nothing when its turnover history is empty.
std::optional<bool> vatOnCollection(Connection& connection);

// Declares the settings of the master-data windows (with their defaults).
void declareSettings();

}  // namespace kwr::masterdata
