#pragma once

#include "masterdata/MasterDefinition.h"
#include "platform/Connection.h"

namespace kwr::admin {

// The role list and role picker `Tfrmrol_win` (dataset `dsrol_win`): a role
// still named by users or per-role column rows is not deleted.
masterdata::Definition rolWinDefinition();

// Throws Error saying where `role` is used (users, per-role column rows);
// nothing when it is used nowhere.
void checkRoleUnused(Connection& c, const QString& role);

// The per-role column visibility window `TfrmPersonalizare`, over
// `dsrol_forma_tabela_col`, with "Duplicare Inregistrare" and "Copiere
// Personalizare pentru Alt Rol".
masterdata::Definition personalizareDefinition();

// Gives role `to` exactly the column rows of role `from` (its own rows are
// replaced), in one transaction. Refuses a missing role and a copy onto
// the same role: either would only empty a role.
void copyRoleColumns(Connection& c, const QString& from, const QString& to);

}  // namespace kwr::admin
