#pragma once

#include "masterdata/MasterDefinition.h"
#include "data/Connection.h"

#include <QVariant>

// The administration's windows of the master-data pattern: the role list,
// the partner or work-point picker, the B2B users and the per-role column
// visibility, with the rules they keep.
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

// The partner or partner work-point picker `TfrmPartener_si_PL` (dataset
// `dsPartener`): each partner on its own, then its work points; read again
// at each showing.
masterdata::Definition partenerSiPlDefinition();

// The B2B users window `TfrmUtilizatoriB2B` (menu code "Utilizatori B2B"),
// over `dsUserExt`: partners' external accounts, passwords masked.
masterdata::Definition utilizatoriB2BDefinition();

// An account limited to a work point may only name a work point of its own
// partner: throws Error otherwise. A NULL work point (the whole partner)
// always passes.
void checkB2bWorkPoint(Connection& c, const QVariant& partner, const QVariant& workPoint);

}  // namespace kwr::admin
