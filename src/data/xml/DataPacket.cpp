#include "DataPacket.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QStringDecoder>
#include <algorithm>
#include <QTime>

namespace kwr {

namespace {

// PostgreSQL type oids the exchanged tables use.
enum PgOid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184, TimetzOid = 1266, NumericOid = 1700,
};

QString typeNameOf(PacketType t)
{
    switch (t) {
    case PacketType::String: return "string";
    case PacketType::StringUni: return "string.uni";
    case PacketType::I2: return "i2";
    case PacketType::I4: return "i4";
    case PacketType::I8: return "i8";
    case PacketType::R8: return "r8";
    case PacketType::Fixed: return "fixed";
    case PacketType::Boolean: return "boolean";
    case PacketType::Date: return "date";
    case PacketType::Time: return "time";
    case PacketType::DateTime: return "SQLdateTime";
    case PacketType::Text:
    case PacketType::Binary: return "bin.hex";
    }
    return "string.uni";
}

PacketType typeFromName(const QString& name, const QString& subtype)
{
    const QString n = name.trimmed().toLower();
    if (n == "string") return PacketType::String;
    if (n == "string.uni") return PacketType::StringUni;
    if (n == "i1" || n == "i2" || n == "ui1" || n == "ui2") return PacketType::I2;
    if (n == "i4" || n == "ui4") return PacketType::I4;
    if (n == "i8" || n == "ui8") return PacketType::I8;
    if (n == "r8" || n == "r4") return PacketType::R8;
    if (n == "fixed" || n == "fixedfmt") return PacketType::Fixed;
    if (n == "boolean") return PacketType::Boolean;
    if (n == "date") return PacketType::Date;
    if (n == "time") return PacketType::Time;
    if (n == "datetime" || n == "sqldatetime") return PacketType::DateTime;
    if (n == "bin.hex") {
        const QString s = subtype.trimmed().toLower();
        if (s == "text" || s == "widetext" || s == "formatted" || s == "formattedtext")
            return PacketType::Text;
        return PacketType::Binary;
    }
    return PacketType::Text;   // unknown types are read as text
}

const QRegularExpression& decimalPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return re;
}

// The decimal pattern for plain ASCII text, without the pattern engine.
bool isAsciiDecimal(QStringView s)
{
    const qsizetype n = s.size();
    qsizetype i = 0, whole = 0, part = 0;
    auto digit = [&](qsizetype k) { return k < n && s[k].unicode() >= u'0' && s[k].unicode() <= u'9'; };
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    while (digit(i))
        ++i, ++whole;
    if (i < n && s[i] == u'.') {
        ++i;
        while (digit(i))
            ++i, ++part;
    }
    if (whole == 0 && part == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

int digits(QStringView s, qsizetype from, qsizetype n)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyyMMdd" (the packet's form) or "yyyy-MM-dd".
bool parseDate(QStringView s, QDate* out)
{
    int y, m, d;
    if (s.size() == 8) {
        y = digits(s, 0, 4), m = digits(s, 4, 2), d = digits(s, 6, 2);
    } else if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
        y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    } else {
        return false;
    }
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return false;
    *out = QDate(y, m, d);
    return true;
}

// "hh:mm:ss", "hh:mm:sszzz" (the packet's form) or "hh:mm:ss.zzz".
bool parseTime(QStringView s, QTime* out)
{
    if (s.size() < 8 || s[2] != u':' || s[5] != u':')
        return false;
    const int h = digits(s, 0, 2), m = digits(s, 3, 2), sec = digits(s, 6, 2);
    if (h < 0 || m < 0 || sec < 0)
        return false;
    int ms = 0;
    QStringView rest = s.mid(8);
    if (rest.startsWith(u'.') || rest.startsWith(u','))
        rest = rest.mid(1);
    if (!rest.isEmpty()) {
        for (QChar c : rest)
            if (!c.isDigit())
                return false;
        int scale = 100;
        for (qsizetype i = 0; i < rest.size() && i < 3; ++i, scale /= 10)
            ms += (rest[i].unicode() - u'0') * scale;
    }
    if (!QTime::isValid(h, m, sec, ms))
        return false;
    *out = QTime(h, m, sec, ms);
    return true;
}

bool parseDateTime(QStringView s, QDateTime* out)
{
    qsizetype sep = s.indexOf(u'T');
    if (sep < 0)
        sep = s.indexOf(u' ');
    QDate d;
    QTime t(0, 0);
    if (sep < 0) {
        if (!parseDate(s, &d))
            return false;
    } else if (!parseDate(s.left(sep), &d) || !parseTime(s.mid(sep + 1), &t)) {
        return false;
    }
    *out = QDateTime(d, t);
    return true;
}

QString timeText(const QTime& t)
{
    return QString::asprintf("%02d:%02d:%02d%03d", t.hour(), t.minute(), t.second(), t.msec());
}

QString dateText(const QDate& d)
{
    return QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day());
}

QString doubleText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();   // the driver's exact text
    const double d = v.toDouble();
    if (d == 0 && std::signbit(d))
        return QStringLiteral("-0");   // Qt's number text drops the sign of a zero
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

PacketField PacketField::make(const QString& name, PacketType type, int width, int decimals)
{
    PacketField f;
    f.name = name;
    f.type = type;
    f.typeName = typeNameOf(type);
    f.width = width;
    f.decimals = decimals;
    if (type == PacketType::Text)
        f.subtype = "Text";
    else if (type == PacketType::Binary)
        f.subtype = "Binary";
    return f;
}

PacketField packetFieldForPg(const QString& name, int oid, int typmod)
{
    switch (oid) {
    case BoolOid: return PacketField::make(name, PacketType::Boolean);
    case Int2Oid: return PacketField::make(name, PacketType::I2);
    case Int4Oid: return PacketField::make(name, PacketType::I4);
    case Int8Oid:
    case OidOid: return PacketField::make(name, PacketType::I8);
    case Float4Oid:
    case Float8Oid: return PacketField::make(name, PacketType::R8);
    case NumericOid:
        if (typmod >= 4)
            return PacketField::make(name, PacketType::Fixed, ((typmod - 4) >> 16) & 0xffff, (typmod - 4) & 0xffff);
        return PacketField::make(name, PacketType::Fixed, 32, 8);
    case DateOid: return PacketField::make(name, PacketType::Date);
    case TimeOid:
    case TimetzOid: return PacketField::make(name, PacketType::Time);
    case TimestampOid:
    case TimestamptzOid: return PacketField::make(name, PacketType::DateTime);
    case VarcharOid:
    case BpcharOid:
        if (typmod > 4)
            return PacketField::make(name, PacketType::StringUni, 2 * (typmod - 4));
        return PacketField::make(name, PacketType::Text);
    case ByteaOid: return PacketField::make(name, PacketType::Binary);
    default: return PacketField::make(name, PacketType::Text);
    }
}

PacketField packetFieldForSql(const QSqlField& f)
{
    const int oid = f.typeID();
    int typmod = -1;
    if (oid == NumericOid && f.length() > 0 && f.precision() >= 0)
        typmod = ((f.length() << 16) | f.precision()) + 4;
    else if ((oid == VarcharOid || oid == BpcharOid) && f.length() > 0)
        typmod = f.length() + 4;
    return packetFieldForPg(f.name(), oid, typmod);
}

QString packetValueText(const PacketField& f, const QVariant& v)
{
    switch (f.type) {
    case PacketType::Boolean: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case PacketType::I2:
    case PacketType::I4:
    case PacketType::I8: return QString::number(v.toLongLong());
    case PacketType::R8: return doubleText(v);
    case PacketType::Fixed: return doubleText(v);
    case PacketType::Date: return dateText(v.toDate());
    case PacketType::Time: return timeText(v.toTime());
    case PacketType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dateText(dt.date()) + u'T' + timeText(dt.time());
    }
    case PacketType::Binary: return QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
    }
}

QVariant packetValueFromText(const PacketField& f, const QString& text)
{
    auto bad = [&]() -> Error {
        return Error(QStringLiteral("valoarea \"%1\" a coloanei %2 nu este de tipul %3")
                         .arg(text.left(60), f.name, f.typeName));
    };
    switch (f.type) {
    case PacketType::Boolean: {
        const QString t = text.trimmed().toLower();
        if (t == "true" || t == "1" || t == "-1" || t == "yes")
            return true;
        if (t == "false" || t == "0" || t == "no")
            return false;
        throw bad();
    }
    case PacketType::I2:
    case PacketType::I4:
    case PacketType::I8: {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw bad();
        return n;
    }
    case PacketType::R8: {
        const QString t = text.trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
        if (t.compare("NaN", Qt::CaseInsensitive) == 0 || t.contains("inf", Qt::CaseInsensitive))
            return t;   // kept as the server writes it
        throw bad();
    }
    case PacketType::Fixed: {
        const QString t = text.trimmed();
        if (!isAsciiDecimal(t) && !decimalPattern().match(t).hasMatch())
            throw bad();
        return t;
    }
    case PacketType::Date: {
        QDate d;
        QDateTime dt;
        if (parseDate(text.trimmed(), &d))
            return d;
        if (parseDateTime(text.trimmed(), &dt))
            return dt.date();
        throw bad();
    }
    case PacketType::Time: {
        QTime t;
        if (!parseTime(text.trimmed(), &t))
            throw bad();
        return t;
    }
    case PacketType::DateTime: {
        QDateTime dt;
        if (!parseDateTime(text.trimmed(), &dt))
            throw bad();
        return dt;
    }
    case PacketType::Binary: {
        const QByteArray raw = text.trimmed().toLatin1();
        for (char c : raw)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                throw bad();
        if (raw.size() % 2)
            throw bad();
        return QByteArray::fromHex(raw);
    }
    default: return text;
    }
}

// ---- writer ----

DataPacketWriter::~DataPacketWriter()
{
    if (open_)
        file_.close();
}

void DataPacketWriter::check()
{
    if (file_.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
}

void DataPacketWriter::flush()
{
    if (buf_.isEmpty())
        return;
    if (file_.write(buf_) != buf_.size())
        throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
    buf_.clear();
}

void DataPacketWriter::open(const QString& path, const QList<PacketField>& fields)
{
    path_ = path;
    fields_ = fields;
    rows_ = 0;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Fisierul %1 nu a putut fi creat: %2").arg(path, file_.errorString()));
    open_ = true;

    // The metadata and the frame come from the stream writer itself, once
    // with no rows and once with one empty row that marks where rows go;
    // the rows are then written straight into the buffer.
    auto document = [&](bool withRow) {
        QByteArray out;
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("DATAPACKET"));
        xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
        xml.writeStartElement(QStringLiteral("METADATA"));
        xml.writeStartElement(QStringLiteral("FIELDS"));
        for (const PacketField& f : fields_) {
            xml.writeEmptyElement(QStringLiteral("FIELD"));
            xml.writeAttribute(QStringLiteral("attrname"), f.name);
            xml.writeAttribute(QStringLiteral("fieldtype"), f.typeName.isEmpty() ? typeNameOf(f.type) : f.typeName);
            if (f.type == PacketType::Text || f.type == PacketType::Binary) {
                xml.writeAttribute(QStringLiteral("SUBTYPE"), f.subtype.isEmpty()
                                       ? QString(f.type == PacketType::Text ? "Text" : "Binary")
                                       : f.subtype);
            } else {
                if (f.width > 0)
                    xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.width));
                if (f.type == PacketType::Fixed)
                    xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.decimals));
            }
        }
        xml.writeEndElement();   // FIELDS
        xml.writeEmptyElement(QStringLiteral("PARAMS"));
        xml.writeEndElement();   // METADATA
        xml.writeStartElement(QStringLiteral("ROWDATA"));
        if (withRow)
            xml.writeEmptyElement(QStringLiteral("ROW"));
        xml.writeEndElement();   // ROWDATA
        xml.writeEndElement();   // DATAPACKET
        xml.writeEndDocument();
        if (xml.hasError())
            throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
        return out;
    };
    empty_ = document(false);
    const QByteArray framed = document(true);
    const qsizetype at = framed.indexOf("<ROW/>");
    const qsizetype lineStart = framed.lastIndexOf('\n', at);
    head_ = framed.left(at);
    tail_ = framed.mid(at + 6);
    rowSeparator_ = framed.mid(lineStart, at - lineStart);
    attrStart_.clear();
    for (const PacketField& f : fields_)
        attrStart_ << ' ' + f.name.toUtf8() + "=\"";
    buf_.clear();
    buf_.reserve(1 << 17);
}

void DataPacketWriter::beginRow()
{
    buf_ += rows_ == 0 ? head_ : rowSeparator_;
    buf_ += "<ROW";
}

void DataPacketWriter::writeText(int field, const char* p, qsizetype n)
{
    buf_ += attrStart_[field];
    const char* end = p + n;
    const char* run = p;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char* rep = nullptr;
        if (c >= 0x3f) {
            // U+FFFE and U+FFFF (EF BF BE/BF) are no XML characters
            if (c == 0xef && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xbf
                && (static_cast<unsigned char>(p[2]) & 0xfe) == 0xbe) {
                const int u = 0xff00 | (static_cast<unsigned char>(p[2]) & 0x3f) | 0xc0;
                throw Error(QStringLiteral("Fisierul %1: randul %2, coloana %3 contine caracterul de cod %4, "
                                           "care nu poate fi scris in XML.")
                                .arg(path_)
                                .arg(rows_ + 1)
                                .arg(fields_[field].name)
                                .arg(u));
            }
            continue;
        }
        switch (c) {
        case '"': rep = "&quot;"; break;
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': rep = "&gt;"; break;
        case '\t': rep = "&#9;"; break;
        case '\n': rep = "&#10;"; break;
        case '\r': rep = "&#13;"; break;
        default:
            if (c < 0x20)
                // XML 1.0 cannot carry these at all, not even as references: a
                // file holding one would be unreadable at the other site
                throw Error(QStringLiteral("Fisierul %1: randul %2, coloana %3 contine caracterul de cod %4, "
                                           "care nu poate fi scris in XML.")
                                .arg(path_)
                                .arg(rows_ + 1)
                                .arg(fields_[field].name)
                                .arg(int(c)));
            continue;
        }
        buf_.append(run, p - run);
        buf_ += rep;
        run = p + 1;
    }
    buf_.append(run, end - run);
    buf_ += '"';
}

void DataPacketWriter::writeValue(int field, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return;
    const QString text = packetValueText(fields_[field], v);
    // a lone surrogate has no UTF-8 form: the stream writer failed on it
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
    }
    const QByteArray utf8 = text.toUtf8();
    writeText(field, utf8.constData(), utf8.size());
}

void DataPacketWriter::endRow()
{
    buf_ += "/>";
    ++rows_;
    if (buf_.size() >= (1 << 16))
        flush();
}

void DataPacketWriter::writeRow(const QVector<QVariant>& values)
{
    beginRow();
    const int n = std::min<int>(values.size(), fields_.size());
    for (int i = 0; i < n; ++i)
        writeValue(i, values[i]);
    endRow();
}

void DataPacketWriter::finish()
{
    buf_ += rows_ == 0 ? empty_ : tail_;
    flush();
    if (!file_.flush())
        check();
    file_.close();
    open_ = false;
    if (file_.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
}

// ---- row scanner ----

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '-' || c == ':';
}

void appendUtf8(QByteArray& out, uint cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

}  // namespace

void DataPacketReader::startScan()
{
    fast_ = false;
    if (!inRows_ || done_)
        return;
    // The header again as bytes: plain ASCII, UTF-8, no comments or
    // declarations, and the reader's ROWDATA is the first one written
    const qint64 offset = xml_.characterOffset();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray head = f.read(std::max<qint64>(offset + 1, 1 << 16));
    const qsizetype r = head.indexOf("<ROWDATA>");
    if (r < 0 || r + 9 != offset || !head.startsWith("<?xml "))
        return;
    const qsizetype declEnd = head.indexOf("?>");
    if (declEnd < 0 || declEnd > r)
        return;
    const QByteArray decl = head.left(declEnd).toLower();
    if (decl.contains("encoding") && !decl.contains("encoding=\"utf-8\"") && !decl.contains("encoding='utf-8'"))
        return;
    for (qsizetype i = 0; i < r; ++i)
        if (static_cast<unsigned char>(head[i]) >= 0x80)
            return;
    const QByteArray before = head.mid(declEnd, r - declEnd);
    if (before.contains("<!") || before.contains("<?"))
        return;
    if (!file_->seek(r + 9))
        return;
    buf_.clear();
    pos_ = 0;
    eof_ = false;
    seen_.fill(false, fields_.size());
    names_.clear();
    for (const PacketField& pf : fields_)
        names_ << pf.name.toUtf8();
    fast_ = true;
}

void DataPacketReader::toLenient()
{
    // the stream reader reads the file anew and passes the rows already given
    fast_ = false;
    buf_ = QByteArray();
    file_->seek(0);
    xml_.clear();
    xml_.setDevice(file_.get());
    bool found = false;
    while (!xml_.atEnd()) {
        if (xml_.readNext() == QXmlStreamReader::StartElement
            && xml_.name().compare(u"ROWDATA", Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    }
    for (qint64 k = 0; found && k < elementNo_ && !xml_.atEnd();) {
        if (xml_.readNext() == QXmlStreamReader::StartElement) {
            if (xml_.name().compare(u"ROW", Qt::CaseInsensitive) == 0)
                ++k;
            xml_.skipCurrentElement();
        }
    }
}

DataPacketReader::Scan DataPacketReader::scanRow(QVector<QVariant>& row)
{
    const char* b = buf_.constData();
    const qsizetype e = buf_.size();
    qsizetype p = pos_;
    while (p < e && isSpace(b[p]))
        ++p;
    if (p + 10 > e)
        return Scan::More;
    if (b[p] != '<')
        return Scan::Other;
    if (b[p + 1] == '/') {
        // the end: only the closing tags may follow
        if (!eof_)
            return buf_.size() - p > (1 << 16) ? Scan::Other : Scan::More;
        QByteArrayView rest(b + p, e - p);
        if (!rest.startsWith("</ROWDATA>"))
            return Scan::Other;
        return rest.sliced(10).toByteArray().trimmed() == "</DATAPACKET>" ? Scan::End : Scan::Other;
    }
    if (qstrncmp(b + p, "<ROW", 4) != 0 || (!isSpace(b[p + 4]) && b[p + 4] != '/'))
        return Scan::Other;
    p += 4;
    pending_.clear();
    auto more = [&]() {
        for (const auto& pe : pending_)
            seen_[pe.first] = false;
        return Scan::More;
    };
    for (;;) {
        const qsizetype gap = p;
        while (p < e && isSpace(b[p]))
            ++p;
        if (p + 1 >= e)
            return more();
        if (b[p] == '/') {
            if (b[p + 1] != '>')
                return Scan::Other;
            p += 2;
            break;
        }
        if (p == gap)
            return Scan::Other;   // attributes need a space between them, '>' opens content
        const qsizetype nameStart = p;
        while (p < e && isNameChar(b[p]))
            ++p;
        const qsizetype nameEnd = p;
        while (p < e && isSpace(b[p]))
            ++p;
        if (p >= e)
            return more();
        if (nameEnd == nameStart || b[p] != '=')
            return Scan::Other;
        ++p;
        while (p < e && isSpace(b[p]))
            ++p;
        if (p >= e)
            return more();
        if (b[p] != '"')
            return Scan::Other;
        ++p;
        const QByteArrayView name(b + nameStart, nameEnd - nameStart);
        const int k = pending_.size();
        if (hint_.size() <= k)
            hint_.resize(k + 1, -1);
        int idx = -1;
        if (hint_[k] >= 0 && names_[hint_[k]] == name)
            idx = hint_[k];
        for (int i = 0; idx < 0 && i < fields_.size(); ++i)
            if (names_[i] == name)
                idx = i;
        if (idx < 0 || seen_[idx])
            return Scan::Other;   // RowState, unknown or repeated attributes
        hint_[k] = idx;
        seen_[idx] = true;
        pending_.append({idx, QByteArray()});
        QByteArray& v = pending_.last().second;
        bool ascii = true;
        qsizetype run = p;
        for (;;) {
            if (p >= e)
                return more();
            const unsigned char c = static_cast<unsigned char>(b[p]);
            if (c == '"') {
                v.append(b + run, p - run);
                ++p;
                break;
            }
            if (c == '<' || c < 0x20 || c == 0x7f)
                return Scan::Other;   // raw line ends are normalised by the reader
            if (c >= 0x80) {
                ascii = false;
                ++p;
                continue;
            }
            if (c != '&') {
                ++p;
                continue;
            }
            v.append(b + run, p - run);
            const qsizetype semi = QByteArrayView(b + p, std::min<qsizetype>(e - p, 12)).indexOf(';');
            if (semi < 0)
                return e - p < 12 ? more() : Scan::Other;
            const QByteArrayView ent(b + p + 1, semi - 1);
            if (ent == "lt") v += '<';
            else if (ent == "gt") v += '>';
            else if (ent == "amp") v += '&';
            else if (ent == "quot") v += '"';
            else if (ent == "apos") v += '\'';
            else if (ent.size() >= 2 && ent[0] == '#') {
                bool ok = false;
                const uint cp = ent[1] == 'x' ? ent.sliced(2).toByteArray().toUInt(&ok, 16)
                                              : ent.sliced(1).toByteArray().toUInt(&ok, 10);
                const bool digitsOnly = std::all_of(ent.begin() + (ent[1] == 'x' ? 2 : 1), ent.end(), [&](char ch) {
                    return (ch >= '0' && ch <= '9') || (ent[1] == 'x' && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')));
                });
                if (!ok || !digitsOnly
                    || !(cp == 9 || cp == 10 || cp == 13 || (cp >= 0x20 && cp < 0x7f)))
                    return Scan::Other;   // rare: left to the reader
                appendUtf8(v, cp);
            } else {
                return Scan::Other;
            }
            p += semi + 1;
            run = p;
        }
        if (!ascii) {
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = dec(v);
            if (dec.hasError())
                return Scan::Other;
            for (QChar ch : text)
                if (ch.unicode() >= 0x7f && (ch.unicode() < 0xa0 || ch.unicode() >= 0xfffe))
                    return Scan::Other;
        }
    }
    // the whole row is here: now it counts
    pos_ = p;
    ++elementNo_;
    ++rowNo_;
    row.fill(QVariant(), fields_.size());
    for (const auto& [idx, bytes] : pending_)
        seen_[idx] = false;
    for (const auto& [idx, bytes] : pending_) {
        try {
            row[idx] = packetValueFromText(fields_[idx], QString::fromUtf8(bytes));
        } catch (const Error& e) {
            fail(QStringLiteral("randul %1: %2").arg(rowNo_).arg(e.message()));
        }
    }
    return Scan::Row;
}

// ---- reader ----

void DataPacketReader::fail(const QString& what) const
{
    throw Error(QStringLiteral("Fisierul %1: %2").arg(path_, what));
}

int DataPacketReader::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataPacketReader::open(const QString& path)
{
    path_ = path;
    fields_.clear();
    rowNo_ = elementNo_ = 0;
    inRows_ = done_ = fast_ = false;
    file_ = std::make_unique<QFile>(path);
    if (!file_->open(QIODevice::ReadOnly))
        fail(QStringLiteral("nu poate fi citit (%1)").arg(file_->errorString()));
    xml_.clear();
    xml_.setDevice(file_.get());

    auto xmlError = [&]() {
        if (file_->size() == 0)
            fail(QStringLiteral("nu este un pachet de date (fisierul este gol)"));
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(QStringLiteral("este incomplet: se termina la linia %1, inainte de randuri").arg(xml_.lineNumber()));
        fail(QStringLiteral("nu este un pachet de date XML valid (linia %1: %2)")
                 .arg(xml_.lineNumber())
                 .arg(xml_.errorString()));
    };
    auto notPacket = [&]() {
        if (xml_.hasError())
            xmlError();
        fail(QStringLiteral("nu este un pachet de date (lipseste elementul DATAPACKET)"));
    };
    if (!xml_.readNextStartElement() || xml_.name().compare(u"DATAPACKET", Qt::CaseInsensitive) != 0)
        notPacket();

    bool sawFields = false;
    // Walks METADATA (fields, params) until ROWDATA starts.
    while (!xml_.atEnd()) {
        const auto tok = xml_.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            const auto name = xml_.name();
            if (name.compare(u"ROWDATA", Qt::CaseInsensitive) == 0) {
                inRows_ = true;
                break;
            }
            if (name.compare(u"FIELDS", Qt::CaseInsensitive) == 0) {
                sawFields = true;
                continue;
            }
            if (name.compare(u"FIELD", Qt::CaseInsensitive) == 0) {
                QString attr, type, width, decimals, subtype;
                for (const QXmlStreamAttribute& a : xml_.attributes()) {
                    const auto n = a.name();
                    if (n.compare(u"attrname", Qt::CaseInsensitive) == 0) attr = a.value().toString();
                    else if (n.compare(u"fieldtype", Qt::CaseInsensitive) == 0) type = a.value().toString();
                    else if (n.compare(u"WIDTH", Qt::CaseInsensitive) == 0) width = a.value().toString();
                    else if (n.compare(u"DECIMALS", Qt::CaseInsensitive) == 0) decimals = a.value().toString();
                    else if (n.compare(u"SUBTYPE", Qt::CaseInsensitive) == 0) subtype = a.value().toString();
                }
                if (attr.isEmpty())
                    fail(QStringLiteral("un camp (FIELD) fara nume (attrname)"));
                PacketField f;
                f.name = attr;
                f.typeName = type;
                f.subtype = subtype;
                f.type = typeFromName(type, subtype);
                f.width = width.toInt();
                f.decimals = decimals.toInt();
                fields_ << f;
                xml_.skipCurrentElement();   // nested field lists are not ours
                continue;
            }
            if (name.compare(u"METADATA", Qt::CaseInsensitive) == 0)
                continue;
            xml_.skipCurrentElement();   // PARAMS, CHANGE_LOG and other metadata
        } else if (tok == QXmlStreamReader::EndElement
                   && xml_.name().compare(u"DATAPACKET", Qt::CaseInsensitive) == 0) {
            done_ = true;   // a packet without rows
            break;
        }
    }
    if (xml_.hasError())
        xmlError();
    if (!sawFields)
        fail(QStringLiteral("nu este un pachet de date (lipseste lista de campuri FIELDS)"));
    if (!inRows_ && !done_)
        fail(QStringLiteral("este incomplet (se termina inainte de randuri)"));
    startScan();
}

bool DataPacketReader::next(QVector<QVariant>& row)
{
    while (fast_) {
        const Scan s = scanRow(row);
        if (s == Scan::Row)
            return true;
        if (s == Scan::End) {
            fast_ = false;
            inRows_ = false;
            done_ = true;
            return false;
        }
        if (s == Scan::More && !eof_) {
            buf_.remove(0, pos_);
            pos_ = 0;
            const QByteArray more = file_->read(1 << 18);
            if (more.isEmpty())
                eof_ = true;
            buf_ += more;
            continue;
        }
        toLenient();
    }
    while (inRows_ && !xml_.atEnd()) {
        const auto tok = xml_.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (xml_.name().compare(u"ROW", Qt::CaseInsensitive) != 0) {
                xml_.skipCurrentElement();
                continue;
            }
            ++elementNo_;
            const QXmlStreamAttributes attrs = xml_.attributes();
            bool deleted = false;
            for (const QXmlStreamAttribute& a : attrs)
                if (a.name().compare(u"RowState", Qt::CaseInsensitive) == 0)
                    deleted = (a.value().toInt() & 2) != 0;
            xml_.skipCurrentElement();
            if (deleted)
                continue;
            ++rowNo_;
            row.fill(QVariant(), fields_.size());
            if (hint_.size() < attrs.size())
                hint_.resize(attrs.size(), -1);
            for (qsizetype k = 0; k < attrs.size(); ++k) {
                const QXmlStreamAttribute& a = attrs[k];
                const QStringView n = a.name();
                // writers keep one attribute order: try last row's match first
                int idx = hint_[k] >= 0 && fields_[hint_[k]].name == n ? hint_[k] : -1;
                for (int i = 0; idx < 0 && i < fields_.size(); ++i)
                    if (fields_[i].name == n)
                        idx = i;
                hint_[k] = idx;
                if (idx < 0)
                    idx = fieldIndex(n.toString());
                if (idx < 0)
                    continue;   // RowState and attributes of no declared field
                try {
                    row[idx] = packetValueFromText(fields_[idx], a.value().toString());
                } catch (const Error& e) {
                    fail(QStringLiteral("randul %1: %2").arg(rowNo_).arg(e.message()));
                }
            }
            if (xml_.hasError())
                break;
            return true;
        }
        if (tok == QXmlStreamReader::EndElement && xml_.name().compare(u"ROWDATA", Qt::CaseInsensitive) == 0) {
            inRows_ = false;
            break;
        }
    }
    if (!xml_.hasError() && !done_) {
        // the rest of the document must be there too: a cut file is no packet
        while (!xml_.atEnd())
            xml_.readNext();
    }
    if (xml_.hasError())
        fail(QStringLiteral("este incomplet sau deteriorat dupa randul %1 (linia %2: %3)")
                 .arg(rowNo_)
                 .arg(xml_.lineNumber())
                 .arg(xml_.errorString()));
    done_ = true;
    return false;
}

}  // namespace kwr
