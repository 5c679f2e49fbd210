#pragma once

// The readers behind Workbook::open (one per file format).

#include "Workbook.h"

namespace kwr::workbook {

std::unique_ptr<Workbook> openXls(const QString& path);
std::unique_ptr<Workbook> openXlsx(const QString& path);
std::unique_ptr<Workbook> openCsv(const QString& path);

// Excel's serial day number (1900 or 1904 system) as a date and time,
// rounded to the second.
// Its time is a wall-clock reading kept as UTC (no zone applies).
QDateTime serialToDateTime(double serial, bool date1904);
QDate serialToDate(double serial, bool date1904);

// The text in a single-byte code page (iconv's name, "windows-1250") for
// files meant for Windows programs, or UTF-8 when the page says so. A
// character the page cannot hold is an error naming it, never a silent "?".
QByteArray encodeCodePage(const QString& text, const QString& page);

}  // namespace kwr::workbook
