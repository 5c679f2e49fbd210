#pragma once

#include "MasterDefinition.h"

#include <QList>

// The members of each family, defined beside their own hooks.
namespace kwr::masterdata {

// The inactive-row column as every member shows it.
inline const ColumnSpec kInactiv{.field = "discontinued", .caption = "Inactiv"};

QList<Definition> geographyMembers();
QList<Definition> currencyMembers();
QList<Definition> financeMembers();

}  // namespace kwr::masterdata
