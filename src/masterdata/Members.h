#pragma once

#include "MasterDefinition.h"

#include <QList>

// The members of each family, defined beside their own hooks.
namespace kwr::masterdata {

QList<Definition> geographyMembers();
QList<Definition> currencyMembers();
QList<Definition> financeMembers();

}  // namespace kwr::masterdata
