#pragma once

// Fast text forms of export values, appended to a byte buffer (UTF-8).
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QStringView>
#include <QVariant>
#include <string>

namespace kwr::exporttext {

enum class Style { Display, Iso };

// UTF-16 to UTF-8 straight into the buffer; with doubleQuotes every '"' is
// written twice (CSV).
void appendUtf8(std::string& b, const QString& s, bool doubleQuotes = false);
// The same at out, which has room for 3 bytes per UTF-16 unit of s; returns
// the end of what it wrote.
char* putUtf8(char* out, QStringView s, bool doubleQuotes = false);

// Numbers, dates, times and booleans at o (room for kScalarMax bytes);
// returns the end, or nullptr for another kind of value (text, bytes).
constexpr size_t kScalarMax = 48;
char* putScalar(char* o, const QVariant& v, Style s);
char* putDate(char* o, QDate d, Style s);
char* putTime(char* o, QTime t, Style s);
char* putDateTime(char* o, const QDateTime& dt, Style s);
void appendDate(std::string& b, QDate d, Style s);
void appendTime(std::string& b, QTime t, Style s);
void appendDateTime(std::string& b, const QDateTime& dt, Style s);
// Every value kind; NULL appends nothing.
void appendValue(std::string& b, const QVariant& v, Style s);

}  // namespace kwr::exporttext
