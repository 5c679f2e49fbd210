#pragma once

#include <QString>
#include <QVariant>

namespace kwr {

// A number as a user types it, in any cell or box: an optional sign, digits
// and at most one decimal point written "," or "."; spaces around it are
// ignored. No group separators and no exponent, so what was typed never
// changes its magnitude ("1.234" is one and a bit, under any locale).
//
// Returns the value as decimal text ("-0.5", "12"): it reaches SQL as text,
// never through a double. An empty text is NULL (a null QVariant). Anything
// else, and a fraction where whole is asked, throws an Error naming column.
QVariant typedNumber(const QString& text, const QString& column, bool whole = false);

// What a number editor opens with: the stored value without group
// separators or exponent, which typedNumber reads back unchanged.
QString numberEditText(const QVariant& stored);

// A start of a number that is not yet one ("-", ","): typing goes on.
bool isNumberStart(const QString& text);

}  // namespace kwr
