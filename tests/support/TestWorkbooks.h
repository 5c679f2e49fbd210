#pragma once

// Workbooks written by the tests themselves: .xlsx through libxlsxwriter,
// .xls through python3's xlwt, .csv by hand.

#include "support/TestFiles.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <stdexcept>
#include <xlsxwriter.h>

namespace kwr::test {

// A number shown through a number format (a format code, or a built-in
// format index when code is empty).
struct Styled {
    double number;
    QString code;
    int index = -1;
};

using Cell = std::variant<std::monostate, QString, double, qint64, bool, QDate, QDateTime, QTime, Styled>;
using Rows = QVector<QVector<Cell>>;

struct SheetData {
    QString name;
    Rows rows;
};

struct XlsxOptions {
    bool constantMemory = false;  // inline strings instead of the shared table
    int activeSheet = 0;
};

inline lxw_datetime toLxw(const QDate& d, const QTime& t = QTime(0, 0))
{
    return lxw_datetime{d.isValid() ? d.year() : 0, d.isValid() ? d.month() : 0, d.isValid() ? d.day() : 0,
                        t.hour(), t.minute(), double(t.second())};
}

inline void writeXlsx(const QString& path, const QVector<SheetData>& sheets, XlsxOptions opt = {})
{
    lxw_workbook_options o{};
    o.constant_memory = opt.constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray p = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(p.constData(), &o);
    if (!wb)
        throw std::runtime_error("workbook_new_opt");
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "dd/mm/yyyy");
    lxw_format* dateTimeFmt = workbook_add_format(wb);
    format_set_num_format(dateTimeFmt, "yyyy-mm-dd hh:mm:ss");
    lxw_format* timeFmt = workbook_add_format(wb);
    format_set_num_format(timeFmt, "hh:mm:ss");
    QHash<QString, lxw_format*> styled;
    for (int s = 0; s < sheets.size(); ++s) {
        const QByteArray name = sheets[s].name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (s == opt.activeSheet)
            worksheet_activate(ws);
        const Rows& rows = sheets[s].rows;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const Cell& cell = rows[r][c];
                if (const auto* v = std::get_if<QString>(&cell))
                    worksheet_write_string(ws, r, c, v->toUtf8().constData(), nullptr);
                else if (const auto* v = std::get_if<double>(&cell))
                    worksheet_write_number(ws, r, c, *v, nullptr);
                else if (const auto* v = std::get_if<qint64>(&cell))
                    worksheet_write_number(ws, r, c, double(*v), nullptr);
                else if (const auto* v = std::get_if<bool>(&cell))
                    worksheet_write_boolean(ws, r, c, *v, nullptr);
                else if (const auto* v = std::get_if<QDate>(&cell)) {
                    lxw_datetime d = toLxw(*v);
                    worksheet_write_datetime(ws, r, c, &d, dateFmt);
                } else if (const auto* v = std::get_if<QDateTime>(&cell)) {
                    lxw_datetime d = toLxw(v->date(), v->time());
                    worksheet_write_datetime(ws, r, c, &d, dateTimeFmt);
                } else if (const auto* v = std::get_if<QTime>(&cell)) {
                    worksheet_write_number(ws, r, c, QTime(0, 0).secsTo(*v) / 86400.0, timeFmt);
                } else if (const auto* v = std::get_if<Styled>(&cell)) {
                    const QString key = v->code + "#" + QString::number(v->index);
                    lxw_format* f = styled.value(key);
                    if (!f) {
                        f = workbook_add_format(wb);
                        if (v->code.isEmpty())
                            format_set_num_format_index(f, uint8_t(v->index));
                        else
                            format_set_num_format(f, v->code.toUtf8().constData());
                        styled.insert(key, f);
                    }
                    worksheet_write_number(ws, r, c, v->number, f);
                }
            }
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw std::runtime_error("workbook_close");
}

inline void writeXlsx(const QString& path, const Rows& rows, const QString& sheet = "Sheet1")
{
    writeXlsx(path, QVector<SheetData>{{sheet, rows}});
}

// Runs a python3 script with arguments, its input on stdin.
inline void runPython(const char* script, const QStringList& args, const QByteArray& input)
{
    QProcess py;
    py.start("/usr/bin/python3", QStringList{"-c", script} + args);
    if (!py.waitForStarted())
        throw std::runtime_error("python3 not started");
    py.write(input);
    py.closeWriteChannel();
    py.waitForFinished(60000);
    if (py.exitCode() != 0)
        throw std::runtime_error(("python3: " + py.readAllStandardError()).toStdString());
}

// .xls through xlwt: dates get the format "YYYY-MM-DD", date-times
// "YYYY-MM-DD HH:MM:SS".
inline void writeXls(const QString& path, const QVector<SheetData>& sheets)
{
    QJsonArray js;
    for (const SheetData& s : sheets) {
        QJsonArray rows;
        for (const auto& row : s.rows) {
            QJsonArray cells;
            for (const Cell& cell : row) {
                QJsonObject o;
                if (const auto* v = std::get_if<QString>(&cell))
                    o = {{"t", "s"}, {"v", *v}};
                else if (const auto* v = std::get_if<double>(&cell))
                    o = {{"t", "n"}, {"v", *v}};
                else if (const auto* v = std::get_if<qint64>(&cell))
                    o = {{"t", "i"}, {"v", *v}};
                else if (const auto* v = std::get_if<bool>(&cell))
                    o = {{"t", "b"}, {"v", *v}};
                else if (const auto* v = std::get_if<QDate>(&cell))
                    o = {{"t", "d"}, {"v", v->toString(Qt::ISODate)}};
                else if (const auto* v = std::get_if<QDateTime>(&cell))
                    o = {{"t", "dt"}, {"v", v->toString("yyyy-MM-ddThh:mm:ss")}};
                cells.append(o);
            }
            rows.append(cells);
        }
        js.append(QJsonObject{{"name", s.name}, {"rows", rows}});
    }
    static const char* script = R"(
import sys, json, datetime, xlwt
data = json.load(sys.stdin)
wb = xlwt.Workbook(encoding='utf-8')
d = xlwt.easyxf(num_format_str='YYYY-MM-DD')
dt = xlwt.easyxf(num_format_str='YYYY-MM-DD HH:MM:SS')
for s in data:
    ws = wb.add_sheet(s['name'])
    for r, row in enumerate(s['rows']):
        for c, cell in enumerate(row):
            t = cell.get('t')
            if t is None: continue
            v = cell['v']
            if t == 'd': ws.write(r, c, datetime.date.fromisoformat(v), d)
            elif t == 'dt': ws.write(r, c, datetime.datetime.fromisoformat(v), dt)
            elif t == 'i': ws.write(r, c, int(v))
            else: ws.write(r, c, v)
wb.save(sys.argv[1])
)";
    runPython(script, {path}, QJsonDocument(js).toJson(QJsonDocument::Compact));
}

// A zip package of the given members (deflated) through python3's zipfile;
// the compressed bytes of the member `spoil` are damaged in their middle.
inline void writeZip(const QString& path, const QVector<QPair<QString, QByteArray>>& members,
                     const QString& spoil = {})
{
    QJsonArray js;
    for (const auto& m : members)
        js.append(QJsonArray{m.first, QString::fromLatin1(m.second.toBase64())});
    static const char* script = R"(
import sys, json, base64, zipfile, struct
members = json.load(sys.stdin)
path, spoil = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in members:
        z.writestr(name, base64.b64decode(data))
if spoil:
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(spoil)
    b = bytearray(open(path, 'rb').read())
    o = info.header_offset
    n, e = struct.unpack('<HH', b[o + 26:o + 30])
    start = o + 30 + n + e
    mid = start + info.compress_size // 2
    for i in range(mid, min(mid + 48, start + info.compress_size)):
        b[i] ^= 0x5A
    open(path, 'wb').write(bytes(b))
)";
    runPython(script, {path, spoil}, QJsonDocument(js).toJson(QJsonDocument::Compact));
}

// The smallest .xlsx around one sheet's XML (the part inside <sheetData>)
// and a shared-string table; `pad` makes every XML part a few kilobytes, so
// that damage to its compressed bytes cannot miss.
inline void writeRawXlsx(const QString& path, const QByteArray& sheetData, const QByteArray& sharedStrings = {},
                         const QString& spoil = {})
{
    QByteArray pad = "<!--";
    for (int i = 0; i < 800; ++i)
        pad += QByteArray::number(i * 7919 % 10007) + ' ';
    pad += "-->";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + pad;
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    writeZip(path,
             {{"_rels/.rels", head + "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel
                                  + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
              {"xl/workbook.xml", head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel.chopped(1)
                                      + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               head + "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel
                   + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel
                   + "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel
                   + "styles\" Target=\"styles.xml\"/></Relationships>"},
              {"xl/styles.xml", head + "<styleSheet xmlns=\"" + main
                                    + "\"><cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs></styleSheet>"},
              {"xl/sharedStrings.xml", head + "<sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"},
              {"xl/worksheets/sheet1.xml",
               head + "<worksheet xmlns=\"" + main + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"}},
             spoil);
}

}  // namespace kwr::test
