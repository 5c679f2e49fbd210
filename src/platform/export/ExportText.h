#pragma once

// Fast text forms of export values, appended to a byte buffer (UTF-8).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace kwr::exporttext {

enum class Style { Display, Iso };

void appendDate(QByteArray& b, QDate d, Style s);
void appendTime(QByteArray& b, QTime t, Style s);
void appendDateTime(QByteArray& b, const QDateTime& dt, Style s);
// Every value kind; NULL appends nothing.
void appendValue(QByteArray& b, const QVariant& v, Style s);

}  // namespace kwr::exporttext
