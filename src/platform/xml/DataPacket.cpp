#include "DataPacket.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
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
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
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
        if (!decimalPattern().match(t).hasMatch())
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
    if (xml_.hasError() || file_.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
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
    xml_.setDevice(&file_);
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(1);
    xml_.writeStartDocument(QStringLiteral("1.0"), true);
    xml_.writeStartElement(QStringLiteral("DATAPACKET"));
    xml_.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml_.writeStartElement(QStringLiteral("METADATA"));
    xml_.writeStartElement(QStringLiteral("FIELDS"));
    for (const PacketField& f : fields_) {
        xml_.writeEmptyElement(QStringLiteral("FIELD"));
        xml_.writeAttribute(QStringLiteral("attrname"), f.name);
        xml_.writeAttribute(QStringLiteral("fieldtype"), f.typeName.isEmpty() ? typeNameOf(f.type) : f.typeName);
        if (f.type == PacketType::Text || f.type == PacketType::Binary) {
            xml_.writeAttribute(QStringLiteral("SUBTYPE"), f.subtype.isEmpty()
                                    ? QString(f.type == PacketType::Text ? "Text" : "Binary")
                                    : f.subtype);
        } else {
            if (f.width > 0)
                xml_.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.width));
            if (f.type == PacketType::Fixed)
                xml_.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.decimals));
        }
    }
    xml_.writeEndElement();   // FIELDS
    xml_.writeEmptyElement(QStringLiteral("PARAMS"));
    xml_.writeEndElement();   // METADATA
    xml_.writeStartElement(QStringLiteral("ROWDATA"));
    check();
}

void DataPacketWriter::writeRow(const QVector<QVariant>& values)
{
    xml_.writeEmptyElement(QStringLiteral("ROW"));
    const int n = std::min<int>(values.size(), fields_.size());
    for (int i = 0; i < n; ++i) {
        const QVariant& v = values[i];
        if (v.isNull() || !v.isValid())
            continue;
        const QString text = packetValueText(fields_[i], v);
        // XML 1.0 cannot carry these at all, not even as references: a
        // file holding one would be unreadable at the other site
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            if ((u < 0x20 && u != 0x09 && u != 0x0a && u != 0x0d) || u == 0xfffe || u == 0xffff)
                throw Error(QStringLiteral("Fisierul %1: randul %2, coloana %3 contine caracterul de cod %4, "
                                           "care nu poate fi scris in XML.")
                                .arg(path_)
                                .arg(rows_ + 1)
                                .arg(fields_[i].name)
                                .arg(int(u)));
        }
        xml_.writeAttribute(fields_[i].name, text);
    }
    ++rows_;
    if ((rows_ & 1023) == 0)
        check();
}

void DataPacketWriter::finish()
{
    xml_.writeEndElement();   // ROWDATA
    xml_.writeEndElement();   // DATAPACKET
    xml_.writeEndDocument();
    check();
    if (!file_.flush())
        check();
    file_.close();
    open_ = false;
    if (file_.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Fisierul %1 nu a putut fi scris: %2").arg(path_, file_.errorString()));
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
    inRows_ = done_ = false;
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
}

bool DataPacketReader::next(QVector<QVariant>& row)
{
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
