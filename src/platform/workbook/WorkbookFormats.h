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

}  // namespace kwr::workbook
