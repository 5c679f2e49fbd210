#pragma once

#include <QString>
#include <QStringList>

namespace kwr {

// Whether a column holds a password, by its name: it says "parola",
// "password", "passwd" or "psw" anywhere, or "pass" as a word of its own
// (user_pass, pass2, UserPass; not passport or compass). Grids show such a
// column masked and leave it out of the files they write for people.
bool isPasswordColumn(const QString& name);

// The password columns among these names, in their order.
QStringList passwordColumns(const QStringList& names);

}  // namespace kwr
