#pragma once

#include "MasterDefinition.h"

#include <QList>

namespace kwr::masterdata {

// Every member's definition: geography, currencies and rates, banks,
// accounts and journals.
const QList<Definition>& definitions();
// A member's definition by class name, or none.
const Definition* definition(const QString& className);

// Puts every member in the window registry under its class name.
void registerWindows();

// Declares the settings of the master-data windows (with their defaults).
void declareSettings();

}  // namespace kwr::masterdata
