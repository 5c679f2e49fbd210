#pragma once

#include "data/Connection.h"

namespace kwr::admin {

// The users window's copy: the target gets the source's applications, each
// with write access, and exactly the source's menu entries.
void copyRightsWithWriteAccess(Connection& c, const QString& target, const QString& source);

// The copy window's copy: the same two tables, the source's write flags kept.
void copyAccessRights(Connection& c, const QString& source, const QString& target);

}  // namespace kwr::admin
