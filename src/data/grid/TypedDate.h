#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kwr {

// A date as a user types it, in any box or cell: dd.MM.yyyy, the day and the
// month written with one or two digits ("05.01.2024", "5.1.2024"); spaces
// around it are ignored. An empty text is no date (a null QDate). Anything
// else, an impossible day (31.02.2024) included, throws an Error naming the
// text.
QDate typedDate(const QString& text);

// A date and time typed the same way: the date as above, then optionally
// HH:mm or HH:mm:ss (the hour with one or two digits, a space between);
// a bare date is its midnight. The wall-clock time typed is carried as UTC,
// so no time zone of the machine moves it on its way to the database (the
// console's date-time columns hold wall-clock time). An empty text is no
// value (a null QDateTime); anything else throws an Error naming the text.
QDateTime typedDateTime(const QString& text);

}  // namespace kwr
