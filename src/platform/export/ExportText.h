#pragma once

// Fast text forms of export values, appended to a byte buffer (UTF-8).
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <string>

namespace kwr::exporttext {

enum class Style { Display, Iso };

// UTF-16 to UTF-8 straight into the buffer; with doubleQuotes every '"' is
// written twice (CSV).
void appendUtf8(std::string& b, const QString& s, bool doubleQuotes = false);
void appendDate(std::string& b, QDate d, Style s);
void appendTime(std::string& b, QTime t, Style s);
void appendDateTime(std::string& b, const QDateTime& dt, Style s);
// Every value kind; NULL appends nothing.
void appendValue(std::string& b, const QVariant& v, Style s);

}  // namespace kwr::exporttext
