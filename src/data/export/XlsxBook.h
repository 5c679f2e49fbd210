#pragma once

#include "ParallelDeflate.h"

#include <QString>
#include <QStringView>
#include <charconv>
#include <string>
#include <vector>

namespace kwr {

// An xlsx workbook streamed row by row into an open file: one or more
// worksheets of typed cells (inline strings, numbers, booleans) in a few
// fixed styles. The sheet XML is deflated on worker threads as it is made
// and parked, compressed, in a spill file beside the target (the column
// widths, which go before the rows, are known only at the sheet's end);
// finish() writes the whole package into the file. Memory stays flat.
// Write failures throw FileCreateError naming `target`.
class XlsxBook {
public:
    enum Style { Plain = 0, Bold = 1, Date = 2, DateTime = 3, Time = 4 };

    XlsxBook(int fd, const QString& target);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    // Ends the sheet before; the new one has its first row frozen.
    void addSheet(const QString& name, int columns);
    // Starts row r (0-based; rows come in ascending order).
    void row(quint32 r);
    // Cells of the current row, columns in ascending order. A string with
    // more than 32,767 characters is cut there.
    void string(int col, QStringView s, Style style = Plain);
    void number(int col, double v, Style style = Plain);
    void integer(int col, qint64 v, Style style = Plain);
    void boolean(int col, bool v);
    // Width in characters of a column of the current sheet.
    void setColumnWidth(int col, double chars);
    // Everything into the file (which stays open).
    void finish();

private:
    struct Sheet {
        QString name;
        std::string head;  // deflated start of the sheet, up to <sheetData>
        quint32 crc = 0;
        quint64 rawSize = 0, size = 0;
        qint64 spillAt = 0;  // the rest, deflated, in the spill file
        quint64 spillSize = 0;
    };

    void cellStart(int col, Style style, const char* type);
    void endSheet();
    void endRow();
    void spill(const char* data, size_t size);

    int fd_;
    QString target_;
    int spillFd_ = -1;
    qint64 spillEnd_ = 0;
    ParallelDeflate deflate_;
    std::string& out_;  // the sheet XML in the making (deflate_'s buffer)
    std::vector<Sheet> sheets_;
    bool open_ = false;     // a sheet is being written
    bool rowOpen_ = false;
    int columns_ = 0;
    quint32 lastRow_ = 0;
    int maxCol_ = -1;
    char rowRef_[12];
    int rowRefLen_ = 0;
    std::vector<std::string> colRefs_;
    std::vector<double> widths_;
};

}  // namespace kwr
