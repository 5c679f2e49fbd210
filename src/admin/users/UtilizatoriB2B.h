#pragma once

#include "masterdata/MasterDefinition.h"
#include "platform/Connection.h"

#include <QVariant>

namespace kwr::admin {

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
