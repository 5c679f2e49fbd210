#include "XlsxBook.h"

#include "Exporters.h"
#include "ZipWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kwr {

namespace {

constexpr qsizetype kCellMax = 32767;  // characters a cell holds

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string columnName(int col)
{
    std::string s;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

// XML text or attribute value (UTF-8 in, UTF-8 out).
void escape(std::string& b, std::string_view s)
{
    for (char ch : s) {
        switch (ch) {
        case '&': b += "&amp;"; break;
        case '<': b += "&lt;"; break;
        case '>': b += "&gt;"; break;
        case '"': b += "&quot;"; break;
        default: b.push_back(ch);
        }
    }
}

void escape(std::string& b, const QString& s)
{
    const QByteArray u = s.toUtf8();
    escape(b, std::string_view(u.constData(), size_t(u.size())));
}

template <typename T>
void appendNumber(std::string& b, T v)
{
    char tmp[32];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    b.append(tmp, size_t(r.ptr - tmp));
}

bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A cell's text as OOXML keeps it: UTF-8, XML-escaped, CR LF and lone CR as
// LF, control characters as "_xHHHH_", and the "_" of a literal "_xHHHH_"
// escaped so it reads back as written; characters XML cannot carry (lone
// surrogates, U+FFFE, U+FFFF) become U+FFFD.
void appendCellText(std::string& b, const char16_t* p, const char16_t* end)
{
    const size_t at = b.size();
    b.resize(at + size_t(end - p) * 7);
    char* out = b.data() + at;
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (c >= 0x20) {
                switch (c) {
                case u'&': std::memcpy(out, "&amp;", 5); out += 5; continue;
                case u'<': std::memcpy(out, "&lt;", 4); out += 4; continue;
                case u'>': std::memcpy(out, "&gt;", 4); out += 4; continue;
                case u'_':
                    if (end - p >= 6 && p[0] == u'x' && isHex(p[1]) && isHex(p[2]) && isHex(p[3]) && isHex(p[4])
                        && p[5] == u'_') {
                        std::memcpy(out, "_x005F_", 7);
                        out += 7;
                        continue;
                    }
                    break;
                default: break;
                }
                *out++ = char(c);
            } else if (c == u'\t' || c == u'\n') {
                *out++ = char(c);
            } else if (c == u'\r') {
                if (p == end || *p != u'\n')
                    *out++ = '\n';
            } else {
                static const char hex[] = "0123456789ABCDEF";
                std::memcpy(out, "_x00", 4);
                out[4] = hex[c >> 4];
                out[5] = hex[c & 15];
                out[6] = '_';
                out += 7;
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            const char16_t u = QChar::isSurrogate(c) || c >= 0xFFFE ? char16_t(0xFFFD) : c;
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    b.resize(size_t(out - b.data()));
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Excel's stored column width for a width in characters (Calibri 11: seven
// pixels a digit, five of padding), as Excel itself rounds it.
double storedWidth(double chars)
{
    if (chars <= 0)
        return 0;
    const double pixels = chars < 1 ? std::floor(chars * 12 + 0.5) : std::floor(chars * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

std::string systemError(int err)
{
    return std::string(strerror(err));
}

}  // namespace

XlsxBook::XlsxBook(int fd, const QString& target)
    : fd_(fd), target_(target), deflate_([this](const char* d, size_t n) { spill(d, n); }),
      out_(deflate_.buffer())
{
    // the spill file, nameless, beside the target
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    spillFd_ = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spillFd_ < 0) {
        // a file system without O_TMPFILE: a named file, removed at once
        for (int attempt = 0; attempt < 20 && spillFd_ < 0; ++attempt) {
            const QByteArray name = dir + "/.xlsx-spill." +
                                    QByteArray::number(QRandomGenerator::global()->generate(), 16);
            spillFd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (spillFd_ >= 0)
                ::unlink(name.constData());
            else if (errno != EEXIST)
                break;
        }
    }
    if (spillFd_ < 0)
        throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu poate fi creat: %2")
                                  .arg(QDir::toNativeSeparators(target_),
                                       QString::fromStdString(systemError(errno))));
}

XlsxBook::~XlsxBook()
{
    if (spillFd_ >= 0)
        ::close(spillFd_);
}

void XlsxBook::spill(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(spillFd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu a putut fi scris: %2")
                                      .arg(QDir::toNativeSeparators(target_),
                                           QString::fromStdString(systemError(errno))));
        }
        data += n;
        size -= size_t(n);
        spillEnd_ += n;
    }
}

void XlsxBook::addSheet(const QString& name, int columns)
{
    if (open_)
        endSheet();
    Sheet s;
    s.name = name;
    s.spillAt = spillEnd_;
    sheets_.push_back(std::move(s));
    open_ = true;
    rowOpen_ = false;
    columns_ = columns;
    lastRow_ = 0;
    maxCol_ = -1;
    widths_.assign(size_t(qMax(0, columns)), 0.0);
    while (colRefs_.size() < size_t(qMax(0, columns)))
        colRefs_.push_back(columnName(int(colRefs_.size())));
    out_ += "<sheetData>";
}

void XlsxBook::endRow()
{
    if (rowOpen_) {
        out_ += "</row>";
        rowOpen_ = false;
        deflate_.pump();
    }
}

void XlsxBook::row(quint32 r)
{
    endRow();
    const auto res = std::to_chars(rowRef_, rowRef_ + sizeof rowRef_, quint64(r) + 1);
    rowRefLen_ = int(res.ptr - rowRef_);
    out_ += "<row r=\"";
    out_.append(rowRef_, size_t(rowRefLen_));
    out_ += "\">";
    rowOpen_ = true;
    lastRow_ = r;
}

inline void XlsxBook::cellStart(int col, Style style, const char* type)
{
    if (col > maxCol_)
        maxCol_ = col;
    if (size_t(col) >= colRefs_.size())
        while (colRefs_.size() <= size_t(col))
            colRefs_.push_back(columnName(int(colRefs_.size())));
    out_ += "<c r=\"";
    out_ += colRefs_[size_t(col)];
    out_.append(rowRef_, size_t(rowRefLen_));
    out_.push_back('"');
    if (style != Plain) {
        out_ += " s=\"";
        out_.push_back(char('0' + int(style)));
        out_.push_back('"');
    }
    if (type)
        out_ += type;
    out_.push_back('>');
}

void XlsxBook::string(int col, QStringView s, Style style)
{
    if (s.size() > kCellMax)
        s = s.first(kCellMax);
    cellStart(col, style, " t=\"inlineStr\"");
    const char16_t* p = s.utf16();
    const char16_t* end = p + s.size();
    if (!s.isEmpty() && (isBlank(p[0]) || isBlank(end[-1])))
        out_ += "<is><t xml:space=\"preserve\">";
    else
        out_ += "<is><t>";
    appendCellText(out_, p, end);
    out_ += "</t></is></c>";
}

void XlsxBook::number(int col, double v, Style style)
{
    cellStart(col, style, nullptr);
    out_ += "<v>";
    appendNumber(out_, v);
    out_ += "</v></c>";
}

void XlsxBook::integer(int col, qint64 v, Style style)
{
    // beyond 2^53 Excel's doubles cannot hold every integer: rounded as it would
    if (v > (qint64(1) << 53) || v < -(qint64(1) << 53)) {
        number(col, double(v), style);
        return;
    }
    cellStart(col, style, nullptr);
    out_ += "<v>";
    appendNumber(out_, v);
    out_ += "</v></c>";
}

void XlsxBook::boolean(int col, bool v)
{
    cellStart(col, Plain, " t=\"b\"");
    out_ += v ? "<v>1</v></c>" : "<v>0</v></c>";
}

void XlsxBook::setColumnWidth(int col, double chars)
{
    if (col >= 0 && size_t(col) < widths_.size())
        widths_[size_t(col)] = chars;
}

void XlsxBook::endSheet()
{
    endRow();
    out_ += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
    const ParallelDeflate::Piece body = deflate_.finish();

    // what goes before the rows, now that the widths are known
    Sheet& s = sheets_.back();
    std::string h = kXmlHead;
    h += "<worksheet xmlns=\"";
    h += kMainNs;
    h += "\" xmlns:r=\"";
    h += kRelNs;
    h += "\"><dimension ref=\"A1";
    if (maxCol_ > 0 || lastRow_ > 0) {
        h += ':';
        h += columnName(qMax(0, maxCol_));
        appendNumber(h, quint64(lastRow_) + 1);
    }
    h += "\"/><sheetViews><sheetView ";
    if (sheets_.size() == 1)
        h += "tabSelected=\"1\" ";
    h += "workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
         "<selection pane=\"bottomLeft\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    bool cols = false;
    for (size_t c = 0; c < widths_.size(); ++c) {
        if (widths_[c] <= 0)
            continue;
        if (!cols)
            h += "<cols>";
        cols = true;
        h += "<col min=\"";
        appendNumber(h, c + 1);
        h += "\" max=\"";
        appendNumber(h, c + 1);
        h += "\" width=\"";
        appendNumber(h, storedWidth(widths_[c]));
        h += "\" customWidth=\"1\"/>";
    }
    if (cols)
        h += "</cols>";
    const ParallelDeflate::Piece head = ParallelDeflate::deflateOnce(h, false);
    s.head = head.data;
    s.crc = ParallelDeflate::combineCrc(head.crc, body.crc, body.rawSize);
    s.rawSize = head.rawSize + body.rawSize;
    s.size = head.size + body.size;
    s.spillSize = body.size;
    open_ = false;
}

void XlsxBook::finish()
{
    if (open_)
        endSheet();
    const int n = int(sheets_.size());
    ZipWriter zip(fd_, target_);

    std::string x = kXmlHead;
    x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/docProps/app.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (int i = 1; i <= n; ++i) {
        x += "<Override PartName=\"/xl/worksheets/sheet";
        appendNumber(x, i);
        x += ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    x += "</Types>";
    zip.add("[Content_Types].xml", x);

    x = kXmlHead;
    x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/>"
         "<Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
         "Target=\"docProps/app.xml\"/></Relationships>";
    zip.add("_rels/.rels", x);

    x = kXmlHead;
    x += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
         "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
         "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
         "</vt:variant><vt:variant><vt:i4>";
    appendNumber(x, n);
    x += "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"";
    appendNumber(x, n);
    x += "\" baseType=\"lpstr\">";
    for (const Sheet& s : sheets_) {
        x += "<vt:lpstr>";
        escape(x, s.name);
        x += "</vt:lpstr>";
    }
    x += "</vt:vector></TitlesOfParts><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
         "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";
    zip.add("docProps/app.xml", x);

    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    x = kXmlHead;
    x += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    x += now.constData();
    x += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    x += now.constData();
    x += "</dcterms:modified></cp:coreProperties>";
    zip.add("docProps/core.xml", x);

    x = kXmlHead;
    x += "<workbook xmlns=\"";
    x += kMainNs;
    x += "\" xmlns:r=\"";
    x += kRelNs;
    x += "\"><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
         "windowHeight=\"9660\"/></bookViews><sheets>";
    for (int i = 1; i <= n; ++i) {
        x += "<sheet name=\"";
        escape(x, sheets_[size_t(i - 1)].name);
        x += "\" sheetId=\"";
        appendNumber(x, i);
        x += "\" r:id=\"rId";
        appendNumber(x, i);
        x += "\"/>";
    }
    x += "</sheets></workbook>";
    zip.add("xl/workbook.xml", x);

    x = kXmlHead;
    x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 1; i <= n + 1; ++i) {
        x += "<Relationship Id=\"rId";
        appendNumber(x, i);
        if (i <= n) {
            x += "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                 "Target=\"worksheets/sheet";
            appendNumber(x, i);
            x += ".xml\"/>";
        } else {
            x += "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                 "Target=\"styles.xml\"/>";
        }
    }
    x += "</Relationships>";
    zip.add("xl/_rels/workbook.xml.rels", x);

    // the styles' order is XlsxBook::Style
    x = kXmlHead;
    x += "<styleSheet xmlns=\"";
    x += kMainNs;
    x += "\"><numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"dd.mm.yyyy hh:mm:ss\"/>"
         "<numFmt numFmtId=\"166\" formatCode=\"hh:mm:ss\"/></numFmts>"
         "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
         "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
         "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
         "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
    zip.add("xl/styles.xml", x);

    for (int i = 1; i <= n; ++i) {
        const Sheet& s = sheets_[size_t(i - 1)];
        zip.begin("xl/worksheets/sheet" + QByteArray::number(i) + ".xml", s.crc, s.rawSize, s.size);
        zip.write(s.head.data(), s.head.size());
        zip.copyFrom(spillFd_, s.spillAt, qint64(s.spillSize));
    }
    zip.finish();
}

}  // namespace kwr
