#include "Exporters.h"

#include "DatasetExportSource.h"
#include "ExportText.h"
#include "FileFeeder.h"
#include "XlsxBook.h"
#include "data/ForcedEndFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace kwr {

namespace exporttext {

namespace {

inline char* digits2(char* o, int v)
{
    *o++ = char('0' + v / 10);
    *o++ = char('0' + v % 10);
    return o;
}

inline char* digits4(char* o, int v)
{
    if (v < 0 || v > 9999)
        return std::to_chars(o, o + 12, v).ptr;
    *o++ = char('0' + v / 1000);
    *o++ = char('0' + v / 100 % 10);
    *o++ = char('0' + v / 10 % 10);
    *o++ = char('0' + v % 10);
    return o;
}

}  // namespace

char* putUtf8(char* out, QStringView s, bool doubleQuotes)
{
    const char16_t* p = s.utf16();
    const char16_t* end = p + s.size();
    while (p < end) {
        // four ASCII characters at a time while there is no quote among them
        while (end - p >= 4) {
            quint64 x;
            std::memcpy(&x, p, 8);
            const quint64 q = x ^ 0x0022002200220022ULL;
            if ((x & 0xFF80FF80FF80FF80ULL)
                || (doubleQuotes && ((q - 0x0001000100010001ULL) & ~q & 0x8000800080008000ULL)))
                break;
            const quint32 four = quint32((x & 0xFF) | ((x >> 8) & 0xFF00) | ((x >> 16) & 0xFF0000)
                                         | ((x >> 24) & 0xFF000000));
            std::memcpy(out, &four, 4);
            out += 4;
            p += 4;
        }
        if (p == end)
            break;
        const char16_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
            if (doubleQuotes && c == u'"')
                *out++ = '"';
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
            // a lone surrogate becomes the replacement character
            const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

void appendUtf8(std::string& b, const QString& s, bool doubleQuotes)
{
    const size_t at = b.size();
    b.resize(at + size_t(s.size()) * 3);
    b.resize(size_t(putUtf8(b.data() + at, s, doubleQuotes) - b.data()));
}

char* putDate(char* o, QDate d, Style s)
{
    if (!d.isValid())
        return o;
    int y, m, day;
    d.getDate(&y, &m, &day);
    if (s == Style::Display) {
        o = digits2(o, day);
        *o++ = '.';
        o = digits2(o, m);
        *o++ = '.';
        return digits4(o, y);
    }
    o = digits4(o, y);
    *o++ = '-';
    o = digits2(o, m);
    *o++ = '-';
    return digits2(o, day);
}

char* putTime(char* o, QTime t, Style s)
{
    if (!t.isValid())
        return o;
    o = digits2(o, t.hour());
    *o++ = ':';
    o = digits2(o, t.minute());
    *o++ = ':';
    o = digits2(o, t.second());
    if (s == Style::Iso && t.msec() != 0) {
        const int ms = t.msec();
        *o++ = '.';
        *o++ = char('0' + ms / 100);
        *o++ = char('0' + ms / 10 % 10);
        *o++ = char('0' + ms % 10);
    }
    return o;
}

char* putDateTime(char* o, const QDateTime& dt, Style s)
{
    if (!dt.isValid())
        return o;
    o = putDate(o, dt.date(), s);
    *o++ = s == Style::Display ? ' ' : 'T';
    return putTime(o, dt.time(), s);
}

char* putScalar(char* o, const QVariant& v, Style s)
{
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
        return std::to_chars(o, o + kScalarMax, v.toLongLong()).ptr;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return std::to_chars(o, o + kScalarMax, v.toULongLong()).ptr;
    case QMetaType::Double:
    case QMetaType::Float: {
        const QByteArray n = QByteArray::number(v.toDouble(), 'g', 15);
        std::memcpy(o, n.constData(), size_t(n.size()));
        return o + n.size();
    }
    case QMetaType::QDate:
        return putDate(o, *static_cast<const QDate*>(v.constData()), s);
    case QMetaType::QDateTime:
        return putDateTime(o, *static_cast<const QDateTime*>(v.constData()), s);
    case QMetaType::QTime:
        return putTime(o, *static_cast<const QTime*>(v.constData()), s);
    case QMetaType::Bool: {
        const char* t = v.toBool() ? (s == Style::Display ? "True" : "true") : (s == Style::Display ? "False" : "false");
        const size_t n = std::strlen(t);
        std::memcpy(o, t, n);
        return o + n;
    }
    default:
        return nullptr;
    }
}

void appendDate(std::string& b, QDate d, Style s)
{
    char tmp[kScalarMax];
    b.append(tmp, size_t(putDate(tmp, d, s) - tmp));
}

void appendTime(std::string& b, QTime t, Style s)
{
    char tmp[kScalarMax];
    b.append(tmp, size_t(putTime(tmp, t, s) - tmp));
}

void appendDateTime(std::string& b, const QDateTime& dt, Style s)
{
    char tmp[kScalarMax];
    b.append(tmp, size_t(putDateTime(tmp, dt, s) - tmp));
}

void appendValue(std::string& b, const QVariant& v, Style s)
{
    if (v.isNull())
        return;
    char tmp[kScalarMax];
    if (const char* end = putScalar(tmp, v, s)) {
        b.append(tmp, size_t(end - tmp));
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString:
        appendUtf8(b, *static_cast<const QString*>(v.constData()));
        return;
    case QMetaType::QByteArray:
        b += v.toByteArray().toHex().toStdString();
        return;
    default:
        appendUtf8(b, v.toString());
    }
}

}  // namespace exporttext

using exporttext::Style;

QString formatExtension(ExportFormat f)
{
    switch (f) {
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    case ExportFormat::Html: return QStringLiteral("html");
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Xml: return QStringLiteral("xml");
    case ExportFormat::Csv: return QStringLiteral("csv");
    }
    return {};
}

QString replaceExtension(const QString& name, const QString& ext)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? name.left(dot) : name;
    return stem + QLatin1Char('.') + ext;
}

QString exportDisplayText(const QVariant& v)
{
    std::string b;
    exporttext::appendValue(b, v, Style::Display);
    return QString::fromStdString(b);
}

QString exceptionClassName(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && d ? d : mangled);
    std::free(d);
    const int colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

// A file beside the target that takes the export and is renamed over the
// target at the end; removed when the export does not get that far.
class TempTarget {
public:
    explicit TempTarget(const QString& target) : target_(QFileInfo(target).absoluteFilePath())
    {
        const QFileInfo fi(target_);
        if (fi.isDir())
            throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu poate fi creat: este un director.")
                                      .arg(QDir::toNativeSeparators(target_)));
        for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
            temp_ = fi.absolutePath() + QStringLiteral("/.%1.%2.part")
                        .arg(fi.fileName())
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            fd_ = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu poate fi creat: %2")
                                      .arg(QDir::toNativeSeparators(target_), systemError(errno)));
        onForcedEnd_ = ForcedEndFiles::publish(temp_, ForcedEndFiles::Kind::File);
    }
    ~TempTarget()
    {
        closeFd();
        if (!committed_)
            ::unlink(QFile::encodeName(temp_).constData());
    }
    int fd() const { return fd_; }
    const QString& tempPath() const { return temp_; }
    const QString& target() const { return target_; }

    void closeFd()
    {
        if (fd_ >= 0) {
            const int rc = ::close(fd_);
            fd_ = -1;
            if (rc != 0)
                throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu a putut fi scris: %2")
                                          .arg(QDir::toNativeSeparators(target_), systemError(errno)));
        }
    }
    void commit()
    {
        closeFd();
        if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
            throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu poate fi inlocuit: %2")
                                      .arg(QDir::toNativeSeparators(target_), systemError(errno)));
        committed_ = true;
        onForcedEnd_.withdraw();
    }

private:
    QString target_;
    QString temp_;
    ForcedEndFiles::Entry onForcedEnd_;  // withdrawn after the unlink or rename
    int fd_ = -1;
    bool committed_ = false;
};

class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual void begin() = 0;
    virtual void heading(const ExportRow& r) = 0;
    virtual void row(const ExportRow& r) = 0;
    virtual void finish() = 0;  // everything written; the temp file is complete
};

// Text formats: one byte buffer handed to the file's writing thread in big
// blocks.
class BufferedWriter : public RowWriter {
public:
    BufferedWriter(TempTarget& t, const QList<ExportColumn>& cols) : cols_(cols), file_(t.fd(), t.target())
    {
        buf_.reserve(kFlushAt + 64 * 1024);
    }

protected:
    void maybeFlush()
    {
        if (buf_.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        file_.put(buf_);
        if (buf_.capacity() < kFlushAt)
            buf_.reserve(kFlushAt + 64 * 1024);
    }
    void finish() override
    {
        flush();
        file_.finish();
    }

    static constexpr size_t kFlushAt = 1 << 20;
    QList<ExportColumn> cols_;
    FileFeeder file_;
    std::string buf_;
    std::string scratch_;
};

// TAB between values, each value in double quotes, quotes inside doubled.
class CsvWriter : public BufferedWriter {
public:
    using BufferedWriter::BufferedWriter;
    void begin() override
    {
        for (int i = 0; i < cols_.size(); ++i) {
            char* o = room(size_t(cols_[i].caption.size()) * 3 + 3);
            if (i)
                *o++ = '\t';
            used(quoted(o, cols_[i].caption));
        }
        used(newline(room(1)));
    }
    void heading(const ExportRow& r) override
    {
        char* o = room(size_t(r.headingText.size()) * 3 + 3);
        o = quoted(o, r.headingText);
        used(newline(o));
        if (used_ >= kFlushAt)
            spill();
    }
    void row(const ExportRow& r) override
    {
        const int n = int(cols_.size());
        const int have = int(qMin<qsizetype>(n, r.values.size()));
        // the most this row can take: 3 bytes a UTF-16 unit (a doubled quote
        // included), a number or date at most kScalarMax
        size_t bound = size_t(n) * 3 + 1;
        for (int i = 0; i < have; ++i) {
            const QVariant& v = r.values[i];
            const int id = v.metaType().id();
            if (id == QMetaType::QString)
                bound += size_t(static_cast<const QString*>(v.constData())->size()) * 3;
            else if (id == QMetaType::QByteArray || id >= QMetaType::User)
                bound += other(i, v);
            else
                bound += exporttext::kScalarMax;
        }
        char* o = room(bound);
        for (int i = 0; i < n; ++i) {
            if (i)
                *o++ = '\t';
            *o++ = '"';
            if (i < have) {
                const QVariant& v = r.values[i];
                const int id = v.metaType().id();
                if (id == QMetaType::QString) {
                    o = exporttext::putUtf8(o, *static_cast<const QString*>(v.constData()), true);
                } else if (id == QMetaType::QByteArray || id >= QMetaType::User) {
                    for (char c : others_[size_t(i)]) {
                        if (c == '"')
                            *o++ = '"';
                        *o++ = c;
                    }
                } else if (!v.isNull()) {
                    // numbers, dates and booleans hold no quotes
                    if (char* end = exporttext::putScalar(o, v, Style::Display))
                        o = end;
                }
            }
            *o++ = '"';
        }
        used(newline(o));
        if (used_ >= kFlushAt)
            spill();
    }
    void finish() override
    {
        spill();
        file_.finish();
    }

private:
    // The buffer keeps its full size; used_ marks the end of the text, so
    // making room for a row costs nothing until the buffer is full.
    char* room(size_t n)
    {
        if (used_ + n > out_.size()) {
            spill();
            if (n > out_.size())
                out_.resize(n + kSlack);
        }
        return out_.data() + used_;
    }
    void used(char* end) { used_ = size_t(end - out_.data()); }
    void spill()
    {
        out_.resize(used_);
        file_.put(out_);
        out_.resize(kFlushAt + kSlack);
        used_ = 0;
    }
    static char* newline(char* o)
    {
        *o++ = '\n';
        return o;
    }
    static char* quoted(char* o, const QString& s)
    {
        *o++ = '"';
        o = exporttext::putUtf8(o, s, true);
        *o++ = '"';
        return o;
    }
    // bytes and values of other kinds, as text first
    size_t other(int i, const QVariant& v)
    {
        if (others_.size() <= size_t(i))
            others_.resize(size_t(i) + 1);
        std::string& s = others_[size_t(i)];
        s.clear();
        exporttext::appendValue(s, v, Style::Display);
        return s.size() * 2;
    }

    static constexpr size_t kSlack = 64 * 1024;
    std::string out_;
    size_t used_ = 0;
    std::vector<std::string> others_;
};

// TAB-separated lines; a value never breaks its line.
class TextWriter : public BufferedWriter {
public:
    using BufferedWriter::BufferedWriter;
    void begin() override
    {
        for (int i = 0; i < cols_.size(); ++i) {
            if (i)
                buf_.push_back('\t');
            scratch_.clear();
            exporttext::appendUtf8(scratch_, cols_[i].caption);
            plain();
        }
        buf_.push_back('\n');
    }
    void heading(const ExportRow& r) override
    {
        buf_.append(size_t(2 * qMax(0, r.level)), ' ');
        scratch_.clear();
        exporttext::appendUtf8(scratch_, r.headingText);
        plain();
        buf_.push_back('\n');
        maybeFlush();
    }
    void row(const ExportRow& r) override
    {
        for (int i = 0; i < cols_.size(); ++i) {
            if (i)
                buf_.push_back('\t');
            if (i < r.values.size()) {
                scratch_.clear();
                exporttext::appendValue(scratch_, r.values[i], Style::Display);
                plain();
            }
        }
        buf_.push_back('\n');
        maybeFlush();
    }

private:
    void plain()
    {
        for (char c : scratch_)
            buf_.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    }
};

void appendXmlEscaped(std::string& b, const std::string& s, bool attribute)
{
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': b += "&amp;"; break;
        case '<': b += "&lt;"; break;
        case '>': b += "&gt;"; break;
        case '"':
            if (attribute)
                b += "&quot;";
            else
                b.push_back(ch);
            break;
        case '\r': b += "&#13;"; break;
        case '\n':
            if (attribute)
                b += "&#10;";
            else
                b.push_back(ch);
            break;
        case '\t':
            if (attribute)
                b += "&#9;";
            else
                b.push_back(ch);
            break;
        default:
            // other control characters cannot appear in XML 1.0
            if (c >= 0x20)
                b.push_back(ch);
        }
    }
}

void appendXmlEscaped(std::string& b, const QString& s, bool attribute)
{
    std::string u;
    exporttext::appendUtf8(u, s);
    appendXmlEscaped(b, u, attribute);
}

const char* kindName(CellKind k)
{
    switch (k) {
    case CellKind::Text: return "text";
    case CellKind::Integer: return "integer";
    case CellKind::Number: return "number";
    case CellKind::Date: return "date";
    case CellKind::DateTime: return "datetime";
    case CellKind::Time: return "time";
    case CellKind::Boolean: return "boolean";
    }
    return "text";
}

class HtmlWriter : public BufferedWriter {
public:
    HtmlWriter(TempTarget& t, const QList<ExportColumn>& cols, const QString& title)
        : BufferedWriter(t, cols), title_(title) {}
    void begin() override
    {
        buf_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
        appendXmlEscaped(buf_, title_, false);
        buf_ += "</title>\n<style>\n"
                "table{border-collapse:collapse;font-family:Tahoma,sans-serif;font-size:9pt}\n"
                "th,td{border:1px solid #a0a0a0;padding:1px 4px;vertical-align:top;white-space:pre-wrap}\n"
                "th{background:#e8e8e8}\n"
                "td.n{text-align:right}\n"
                "tr.g td{background:#f4f4f4;font-weight:bold}\n"
                "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>";
        for (const ExportColumn& c : cols_) {
            buf_ += "<th>";
            appendXmlEscaped(buf_, c.caption, false);
            buf_ += "</th>";
        }
        buf_ += "</tr>\n</thead>\n<tbody>\n";
    }
    void heading(const ExportRow& r) override
    {
        buf_ += "<tr class=\"g\"><td colspan=\"";
        buf_ += std::to_string(qMax<qsizetype>(1, cols_.size()));
        buf_ += "\" style=\"padding-left:";
        buf_ += std::to_string(4 + 16 * qMax(0, r.level));
        buf_ += "px\">";
        appendXmlEscaped(buf_, r.headingText, false);
        buf_ += "</td></tr>\n";
        maybeFlush();
    }
    void row(const ExportRow& r) override
    {
        buf_ += "<tr>";
        for (int i = 0; i < cols_.size(); ++i) {
            const CellKind k = cols_[i].kind;
            buf_ += k == CellKind::Integer || k == CellKind::Number ? "<td class=\"n\">" : "<td>";
            if (i < r.values.size()) {
                scratch_.clear();
                exporttext::appendValue(scratch_, r.values[i], Style::Display);
                appendXmlEscaped(buf_, scratch_, false);
            }
            buf_ += "</td>";
        }
        buf_ += "</tr>\n";
        maybeFlush();
    }
    void finish() override
    {
        buf_ += "</tbody>\n</table>\n</body>\n</html>\n";
        BufferedWriter::finish();
    }

private:
    QString title_;
};

class XmlWriter : public BufferedWriter {
public:
    using BufferedWriter::BufferedWriter;
    void begin() override
    {
        buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export>\n <columns>\n";
        for (const ExportColumn& c : cols_) {
            buf_ += "  <column name=\"";
            appendXmlEscaped(buf_, c.name, true);
            buf_ += "\" caption=\"";
            appendXmlEscaped(buf_, c.caption, true);
            buf_ += "\" type=\"";
            buf_ += kindName(c.kind);
            buf_ += "\"/>\n";
        }
        buf_ += " </columns>\n <rows>\n";
    }
    void heading(const ExportRow& r) override
    {
        const int level = qMax(0, r.level);
        while (!open_.isEmpty() && open_.last() >= level) {
            open_.removeLast();
            buf_ += "</group>\n";
        }
        open_.append(level);
        buf_ += "<group level=\"";
        buf_ += std::to_string(level);
        buf_ += "\" heading=\"";
        appendXmlEscaped(buf_, r.headingText, true);
        buf_ += "\">\n";
        maybeFlush();
    }
    void row(const ExportRow& r) override
    {
        buf_ += "  <row>";
        for (int i = 0; i < cols_.size(); ++i) {
            if (i >= r.values.size() || r.values[i].isNull()) {
                buf_ += "<v null=\"true\"/>";
                continue;
            }
            buf_ += "<v>";
            scratch_.clear();
            exporttext::appendValue(scratch_, r.values[i], Style::Iso);
            appendXmlEscaped(buf_, scratch_, false);
            buf_ += "</v>";
        }
        buf_ += "</row>\n";
        maybeFlush();
    }
    void finish() override
    {
        while (!open_.isEmpty()) {
            open_.removeLast();
            buf_ += "</group>\n";
        }
        buf_ += " </rows>\n</export>\n";
        BufferedWriter::finish();
    }

private:
    QList<int> open_;
};

// Excel's serial day of a date (1 = 1900-01-01, counting its phantom leap
// day); false for dates before 1900-03-01, which the serial cannot show.
bool excelSerial(QDate d, double* serial)
{
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    if (!d.isValid() || d < QDate(1900, 3, 1) || d.year() > 9999)
        return false;
    *serial = double(d.toJulianDay() - base);
    return true;
}

double dayFraction(QTime t)
{
    return t.msecsSinceStartOfDay() / 86400000.0;
}

class XlsxWriter : public RowWriter {
public:
    XlsxWriter(TempTarget& t, const QList<ExportColumn>& cols, const QString& title)
        : cols_(cols), title_(title), widths_(cols.size(), 0), book_(t.fd(), t.target())
    {
        for (int i = 0; i < cols_.size(); ++i)
            widths_[i] = int(cols_[i].caption.size());
    }

    void begin() override { newSheet(); }

    void heading(const ExportRow& r) override
    {
        nextRow();
        QString text = QString(2 * qMax(0, r.level), QLatin1Char(' ')) + r.headingText;
        writeString(0, text, XlsxBook::Bold);
    }

    void row(const ExportRow& r) override
    {
        nextRow();
        const int n = int(qMin(cols_.size(), r.values.size()));
        for (int c = 0; c < n; ++c)
            cell(c, r.values[c]);
    }

    void finish() override
    {
        applyWidths();
        book_.finish();
    }

private:
    static constexpr quint32 kRowMax = 1048576;  // rows a sheet holds

    void newSheet()
    {
        if (sheets_ > 0)
            applyWidths();
        ++sheets_;
        QString name = title_;
        static const QString bad = QStringLiteral("[]:*?/\\");
        for (QChar& ch : name)
            if (bad.contains(ch))
                ch = QLatin1Char('_');
        name = name.trimmed().left(28);
        if (name.isEmpty())
            name = QStringLiteral("Sheet");
        if (sheets_ > 1 || title_.trimmed().isEmpty())
            name += QString::number(sheets_);
        book_.addSheet(name, int(cols_.size()));
        row_ = 0;
        book_.row(0);
        for (int c = 0; c < cols_.size(); ++c)
            book_.string(c, cols_[c].caption, XlsxBook::Bold);
    }

    void nextRow()
    {
        if (row_ + 1 >= kRowMax)
            newSheet();
        book_.row(++row_);
    }

    void applyWidths()
    {
        for (int c = 0; c < cols_.size(); ++c)
            book_.setColumnWidth(c, cols_[c].width > 0 ? cols_[c].width : qBound(6, widths_[c] + 2, 60));
    }

    void note(int c, int len)
    {
        if (len > widths_[c])
            widths_[c] = len;
    }

    void writeString(int c, const QString& s, XlsxBook::Style f = XlsxBook::Plain)
    {
        book_.string(c, s, f);
        note(c, int(qMin<qsizetype>(s.size(), 60)));
    }

    void number(int c, double v, XlsxBook::Style f, int width)
    {
        book_.number(c, v, f);
        note(c, width);
    }

    static int digits(qint64 v)
    {
        char tmp[24];
        return int(std::to_chars(tmp, tmp + sizeof tmp, v).ptr - tmp);
    }

    // numeric columns arrive as text: written as numbers when they parse
    bool numericText(int c, const QString& s)
    {
        const qsizetype n = s.size();
        if (n == 0 || n > 64)
            return false;
        char a[64];
        const QChar* p = s.constData();
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i].unicode() >= 0x80)
                return false;
            a[i] = char(p[i].unicode());
        }
        double d = 0;
        const auto res = std::from_chars(a, a + n, d);
        if (res.ec != std::errc() || res.ptr != a + n || !std::isfinite(d))
            return false;
        number(c, d, XlsxBook::Plain, int(n));
        return true;
    }

    void cell(int c, const QVariant& v)
    {
        if (v.isNull())
            return;
        switch (v.metaType().id()) {
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            const CellKind k = cols_[c].kind;
            if ((k == CellKind::Number || k == CellKind::Integer) && numericText(c, s))
                return;
            writeString(c, s);
            return;
        }
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong: {
            const qint64 i = v.toLongLong();
            book_.integer(c, i);
            note(c, digits(i));
            return;
        }
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
            number(c, v.toDouble(), XlsxBook::Plain, int(v.toString().size()));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            if (std::isfinite(v.toDouble()))
                number(c, v.toDouble(), XlsxBook::Plain, 12);
            else
                writeString(c, v.toString());
            return;
        case QMetaType::Bool:
            book_.boolean(c, v.toBool());
            note(c, 5);
            return;
        case QMetaType::QDate: {
            double s;
            if (excelSerial(*static_cast<const QDate*>(v.constData()), &s))
                number(c, s, XlsxBook::Date, 10);
            else
                writeString(c, exportDisplayText(v));
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
            double s;
            if (excelSerial(dt.date(), &s))
                number(c, s + dayFraction(dt.time()), XlsxBook::DateTime, 19);
            else
                writeString(c, exportDisplayText(v));
            return;
        }
        case QMetaType::QTime:
            number(c, dayFraction(v.toTime()), XlsxBook::Time, 8);
            return;
        default:
            writeString(c, exportDisplayText(v));
        }
    }

    QList<ExportColumn> cols_;
    QString title_;
    QVector<int> widths_;
    XlsxBook book_;
    quint32 row_ = 0;
    int sheets_ = 0;
};

std::unique_ptr<RowWriter> makeWriter(ExportFormat f, TempTarget& t, const QList<ExportColumn>& cols,
                                      const QString& title)
{
    switch (f) {
    case ExportFormat::Xlsx: return std::make_unique<XlsxWriter>(t, cols, title);
    case ExportFormat::Html: return std::make_unique<HtmlWriter>(t, cols, title);
    case ExportFormat::Text: return std::make_unique<TextWriter>(t, cols);
    case ExportFormat::Xml: return std::make_unique<XmlWriter>(t, cols);
    case ExportFormat::Csv: return std::make_unique<CsvWriter>(t, cols);
    }
    throw Error(QStringLiteral("Format de export necunoscut."));
}

}  // namespace

ExportResult exportTo(ExportFormat format, ExportSource& source, const QString& path,
                      const ExportOptions& options)
{
    const QList<ExportColumn> cols = source.columns();
    TempTarget target(path);
    QString title = options.title;
    if (title.isEmpty() && format == ExportFormat::Html)
        title = QFileInfo(path).completeBaseName();
    std::unique_ptr<RowWriter> writer = makeWriter(format, target, cols, title);
    writer->begin();

    ExportResult result;
    const qint64 every = qMax<qint64>(1, options.progressEvery);
    bool stopped = false;
    const bool complete = source.forEachRow([&](const ExportRow& r) {
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        if (r.groupHeading) {
            writer->heading(r);
            return true;
        }
        writer->row(r);
        ++result.rows;
        if (options.progress && result.rows % every == 0)
            options.progress(result.rows);
        return true;
    });
    if (!complete || stopped) {
        result.cancelled = true;
        return result;  // the writer and the temporary file go away unwritten
    }
    writer->finish();
    writer.reset();
    target.commit();
    if (options.progress)
        options.progress(result.rows);
    return result;
}

QString exportDatasetToXlsx(Dataset& dataset, const QString& path)
{
    const QString name = replaceExtension(path, QStringLiteral("xlsx"));
    DatasetExportSource source(dataset);
    exportTo(ExportFormat::Xlsx, source, name);
    return name;
}

}  // namespace kwr
