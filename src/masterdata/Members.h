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
QList<Definition> companyMembers();
QList<Definition> partnerClassMembers();
QList<Definition> costObjectMembers();
QList<Definition> orderMembers();

// The pickers that other windows of the system provide; until they exist a
// lookup naming them says so when its button is pressed.
inline const QStringList kPendingPickers{QStringLiteral("TfrmPartener")};

}  // namespace kwr::masterdata
