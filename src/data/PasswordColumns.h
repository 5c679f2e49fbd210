#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace kwr {

// Whether a column holds a password, by its name: it says "parola",
// "password", "passwd" or "psw" anywhere, or "pass" as a word of its own
// (user_pass, pass2, UserPass; not passport or compass). Only text holds a
// password: a column of another type (data_parola, a date; a number of
// characters) never does; a type not known leaves it to the name. Grids
// show such a column masked and leave it out of the files they write for
// people.
bool isPasswordColumn(const QString& name, QMetaType type = {});

// The password columns among these names, in their order.
QStringList passwordColumns(const QStringList& names);

}  // namespace kwr
