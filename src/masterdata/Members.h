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
QList<Definition> partnerDetailMembers();

// Warns when a bank account typed into cont_banca is not a valid IBAN; the
// value stays.
void warnOnInvalidIban(Dataset& ds);
// Appends a turnover change to the action log (in the change's transaction):
// the note is notePrefix, the date as dd.MM.yyyy, the flag and the amount.
void auditTurnover(Dataset& d, const QString& action, const QString& notePrefix = {});

// Pickers that are windows of their own rather than member definitions (the
// partner list with its search): lookups reach them through the registry.
inline const QStringList kOwnWindowPickers{QStringLiteral("TfrmPartener")};

}  // namespace kwr::masterdata
