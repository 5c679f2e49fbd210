#pragma once

#include <QString>

namespace kwr {

// Points unixODBC at a private odbcinst.ini (before the first ODBC use) that
// registers "PostgreSQL Unicode" with the driver file of the setting
// odbc/driver and CommLog=0, so no per-process log lands in /tmp.
void ensureOdbcConfig();
QString odbcDriverPath();

// An ODBC attribute value, braced when it holds characters the syntax reserves.
QString odbcValue(const QString& value);

}  // namespace kwr
