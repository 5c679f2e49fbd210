#pragma once

#include "ExportSource.h"
#include "data/Error.h"

#include <QString>
#include <atomic>
#include <functional>

namespace kwr {

class Dataset;

// The file formats of the grid export. Every exporter streams its source row
// by row (memory stays flat whatever the row count) into a temporary file
// beside the target and renames it over the target at the end, so a failed
// or cancelled export leaves nothing half-written under the chosen name.
//
//   Xlsx  one worksheet (another one after 1,048,575 rows), bold header row
//         frozen, typed cells: numbers (numeric text included), dates,
//         date-times and times with number formats, booleans; NULL = empty
//         cell; group headings as bold rows with the heading text in the
//         first column.
//   Html  a UTF-8 HTML5 document with one table: header row, one row per
//         record; group headings as a row spanning all columns.
//   Text  UTF-8, one line per record, values separated by TAB, header line
//         first; tabs and line breaks inside a value become blanks so a
//         record stays on one line; group headings as a line of their own,
//         indented two blanks per level.
//   Xml   <export><columns><column name caption type/>...</columns><rows>
//         <row><v>..</v>...</row></rows></export>, one <v> per column in
//         column order (<v null="true"/> for NULL); groups nest as
//         <group level heading>...</group>. Values: ISO dates and times,
//         "." decimals, true/false.
//   Csv   UTF-8, TAB between values, every value in double quotes, a double
//         quote inside a value doubled; header line first; group headings
//         as a one-value line.
// Text, Html and Csv show dates as dd.MM.yyyy and date-times as
// dd.MM.yyyy hh:mm:ss, like the grid; numbers with ".".
enum class ExportFormat { Xlsx, Html, Text, Xml, Csv };

QString formatExtension(ExportFormat f);  // "xlsx", "html", "txt", "xml", "csv"

// A file the export could not create or write.
class FileCreateError : public Error {
public:
    using Error::Error;
};

struct ExportOptions {
    // Called on the exporting thread every progressEvery rows and at the end
    // with the rows written so far.
    std::function<void(qint64 rows)> progress;
    qint64 progressEvery = 1000;
    // Polled before every row; when set the export stops and removes its file.
    const std::atomic<bool>* cancel = nullptr;
    QString title;  // html title, xlsx sheet name (default "Sheet1")
};

struct ExportResult {
    qint64 rows = 0;          // data rows written
    bool cancelled = false;   // nothing is left on disk then
};

// Writes source to path (exactly that name). Throws Error (FileCreateError,
// DbError from a source) after removing its temporary file.
ExportResult exportTo(ExportFormat format, ExportSource& source, const QString& path,
                      const ExportOptions& options = {});

// name with the extension of its last path element (from its last point on)
// replaced by "." + ext, or "." + ext appended when it has none.
QString replaceExtension(const QString& name, const QString& ext);

// Every field and every row of an open dataset as an xlsx workbook (one
// column per field, typed cells); the name gets the extension "xlsx" as
// replaceExtension gives it. Returns the name written.
QString exportDatasetToXlsx(Dataset& dataset, const QString& path);

// The text of a value in the people-facing text formats.
QString exportDisplayText(const QVariant& v);

// The class name of an exception as error messages show it ("FileCreateError").
QString exceptionClassName(const std::exception& e);

}  // namespace kwr
