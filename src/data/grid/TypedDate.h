#pragma once

#include <QDate>
#include <QString>

namespace kwr {

// A date as a user types it, in any box or cell: dd.MM.yyyy, the day and the
// month written with one or two digits ("05.01.2024", "5.1.2024"); spaces
// around it are ignored. An empty text is no date (a null QDate). Anything
// else, an impossible day (31.02.2024) included, throws an Error naming the
// text.
QDate typedDate(const QString& text);

}  // namespace kwr
