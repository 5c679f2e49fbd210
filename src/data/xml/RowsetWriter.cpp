#include "RowsetWriter.h"

#include "RowsetNames.h"
#include "data/Connection.h"
#include "data/Error.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <QIODevice>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QXmlStreamWriter>
#include <atomic>
#include <libpq-fe.h>

namespace kwr {

namespace {

// PostgreSQL type oids the rowset distinguishes.
enum Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
    kFloat8 = 701, kBpchar = 1042, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestampTz = 1184, kNumeric = 1700,
};

constexpr int kLong = 2147483647;

QString numericText(QString s)
{
    s = s.trimmed();
    if (s.contains('.') && !s.contains('e', Qt::CaseInsensitive)) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    if (s == "-0")
        s = "0";
    return s;
}

QString doubleText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    const double d = v.toDouble();
    if (d == 0 && std::signbit(d))
        return QStringLiteral("-0");   // Qt's number text drops the sign of a zero
    return QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest);
}

QString timeText(const QTime& t)
{
    return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

QString cellTextForMessage(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

// The first character XML 1.0 cannot carry (not even as a reference), or
// -1: control characters other than tab and line breaks, U+FFFE, U+FFFF and
// halves of a pair.
int firstNonXmlCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == 0x09 || c == 0x0A || c == 0x0D)
            continue;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c >= 0xE000 && c <= 0xFFFD)
            continue;
        return c;
    }
    return -1;
}

// A timestamp as the server wrote it, as a wall-clock reading that no zone
// applies to: a time the local zone skips (a daylight-saving gap) is still
// the value stored. Other texts (BC, infinity) come back as text, which the
// writer then names as unwritable.
QVariant wallClock(const char* v, int n)
{
    const QDateTime dt = wallClockText(v, n);
    return dt.isValid() ? QVariant(dt) : QVariant(QString::fromLatin1(v, n));
}

}  // namespace

bool isValidXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // "xml..." is reserved, and "xmlns" would read as a namespace declaration
    if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    auto startChar = [](char32_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
               (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
               (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    };
    auto nameChar = [&](char32_t c) {
        return startChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    };
    const QList<uint> cps = name.toUcs4();
    if (!startChar(cps.first()))
        return false;
    for (uint c : cps)
        if (!nameChar(c))
            return false;
    return true;
}

void assignRowsetAttributeNames(QVector<RowsetColumn>& columns)
{
    QSet<QString> used;
    for (int i = 0; i < columns.size(); ++i) {
        RowsetColumn& c = columns[i];
        QString a = c.name;
        if (!isValidXmlName(a) || used.contains(a)) {
            a = QStringLiteral("c%1").arg(i);
            while (used.contains(a))
                a += '_';
        }
        used.insert(a);
        c.attributeName = a;
    }
}

QVector<RowsetColumn> rowsetColumnsFrom(const QSqlRecord& record)
{
    QVector<RowsetColumn> cols;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        RowsetColumn c;
        c.name = f.name();
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
        const int oid = f.typeID();
QT_WARNING_POP
        switch (oid) {
        case kBool:
            c.type = "boolean";
            c.maxLength = 2;
            c.fixedLength = true;
            break;
        case kInt2:
            c.type = "i2";
            c.maxLength = 2;
            c.precision = 5;
            c.fixedLength = true;
            break;
        case kInt4:
        case kOid:
            c.type = "int";
            c.maxLength = 4;
            c.precision = 10;
            c.fixedLength = true;
            break;
        case kInt8:
            c.type = "i8";
            c.maxLength = 8;
            c.precision = 19;
            c.fixedLength = true;
            break;
        case kFloat4:
        case kFloat8:
            c.type = "r8";
            c.maxLength = 8;
            c.precision = 15;
            c.fixedLength = true;
            break;
        case kNumeric:
            c.type = "number";
            c.dbType = "numeric";
            c.maxLength = 19;
            // numeric without a declared precision: the widest ADO decimal
            c.precision = f.length() > 0 ? f.length() : 28;
            c.scale = f.length() > 0 && f.precision() >= 0 ? f.precision() : 6;
            c.fixedLength = true;
            break;
        case kDate:
            c.type = "date";
            c.maxLength = 6;
            c.fixedLength = true;
            break;
        case kTime:
            c.type = "time";
            c.maxLength = 6;
            c.fixedLength = true;
            break;
        case kTimestamp:
        case kTimestampTz:
            c.type = "dateTime";
            c.dbType = "timestamp";
            c.maxLength = 16;
            c.scale = 0;
            c.precision = 19;
            c.fixedLength = true;
            break;
        case kBytea:
            c.type = "bin.hex";
            c.isLong = true;
            break;
        default:
            c.type = "string";
            if (f.length() > 0 && f.length() < kLong)
                c.maxLength = f.length();
            else
                c.isLong = true;
            c.fixedLength = oid == kBpchar && !c.isLong;
            break;
        }
        cols << c;
    }
    return cols;
}

QString rowsetValueText(const RowsetColumn& c, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    const QString& t = c.type;
    if (t == "boolean") {
        bool b;
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            b = s == "true" || s == "t" || s == "1" || s == "-1" || s == "yes";
        } else {
            b = v.toBool();
        }
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (t == "number")
        return numericText(v.toString());
    if (t == "r8" || t == "r4" || t == "float")
        return doubleText(v);
    if (t == "i2" || t == "int" || t == "i4" || t == "i8" || t == "i1" || t.startsWith("ui")) {
        if (v.typeId() == QMetaType::QString)
            return v.toString().trimmed();
        return QString::number(v.toLongLong());
    }
    if (t == "date") {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!d.isValid())
            throw Error(QStringLiteral("Data '%1' a coloanei %2 nu poate fi scrisa.").arg(v.toString(), c.name));
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (t == "dateTime") {
        const QDateTime d = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        if (!d.isValid())
            throw Error(QStringLiteral("Momentul '%1' al coloanei %2 nu poate fi scris.").arg(v.toString(), c.name));
        return d.date().toString(QStringLiteral("yyyy-MM-dd")) + 'T' + timeText(d.time());
    }
    if (t == "time")
        return timeText(v.toTime());
    if (t == "bin.hex")
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

RowsetWriter::RowsetWriter(QIODevice* device) : device_(device), xml_(std::make_unique<QXmlStreamWriter>(device)) {}

RowsetWriter::~RowsetWriter() = default;

void RowsetWriter::writeSchema(QVector<RowsetColumn> columns)
{
    if (started_)
        throw Error(QStringLiteral("Schema a fost deja scrisa."));
    started_ = true;
    assignRowsetAttributeNames(columns);
    columns_ = std::move(columns);

    QXmlStreamWriter& x = *xml_;
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(-1);  // tabs, as the format's own writer indents
    x.writeNamespace(rowset::kNsS, "s");
    x.writeNamespace(rowset::kNsDt, "dt");
    x.writeNamespace(rowset::kNsRs, "rs");
    x.writeNamespace(rowset::kNsZ, "z");
    x.writeStartElement("xml");
    x.writeStartElement(rowset::kNsS, "Schema");
    x.writeAttribute("id", "RowsetSchema");
    x.writeStartElement(rowset::kNsS, "ElementType");
    x.writeAttribute("name", "row");
    x.writeAttribute("content", "eltOnly");
    x.writeAttribute(rowset::kNsRs, "updatable", "true");
    for (int i = 0; i < columns_.size(); ++i) {
        const RowsetColumn& c = columns_[i];
        x.writeStartElement(rowset::kNsS, "AttributeType");
        x.writeAttribute("name", c.attributeName);
        if (c.attributeName != c.name)
            x.writeAttribute(rowset::kNsRs, "name", c.name);
        x.writeAttribute(rowset::kNsRs, "number", QString::number(i + 1));
        if (c.nullable)
            x.writeAttribute(rowset::kNsRs, "nullable", "true");
        x.writeAttribute(rowset::kNsRs, "writeunknown", "true");
        x.writeEmptyElement(rowset::kNsS, "datatype");
        x.writeAttribute(rowset::kNsDt, "type", c.type);
        if (!c.dbType.isEmpty())
            x.writeAttribute(rowset::kNsRs, "dbtype", c.dbType);
        x.writeAttribute(rowset::kNsDt, "maxLength", QString::number(c.isLong || c.maxLength < 0 ? kLong : c.maxLength));
        if (c.scale >= 0)
            x.writeAttribute(rowset::kNsRs, "scale", QString::number(c.scale));
        if (c.precision >= 0)
            x.writeAttribute(rowset::kNsRs, "precision", QString::number(c.precision));
        if (c.fixedLength)
            x.writeAttribute(rowset::kNsRs, "fixedlength", "true");
        if (c.isLong || c.maxLength < 0)
            x.writeAttribute(rowset::kNsRs, "long", "true");
        x.writeEndElement();  // AttributeType
    }
    x.writeEmptyElement(rowset::kNsS, "extends");
    x.writeAttribute("type", "rs:rowbase");
    x.writeEndElement();  // ElementType
    x.writeEndElement();  // Schema
    x.writeStartElement(rowset::kNsRs, "data");
}

void RowsetWriter::writeRow(const QVariantList& values)
{
    if (!started_ || finished_)
        throw Error(QStringLiteral("Randul nu poate fi scris in afara datelor."));
    QXmlStreamWriter& x = *xml_;
    ++rows_;
    // every value first: a refused one leaves no half row behind
    QStringList texts;
    for (int i = 0; i < columns_.size() && i < values.size(); ++i) {
        QString text;
        try {
            text = rowsetValueText(columns_[i], values[i]);
        } catch (const Error& e) {
            throw Error(QStringLiteral("Randul %1: %2").arg(rows_).arg(e.message()));
        }
        if (const int bad = firstNonXmlCharacter(text); bad >= 0)
            throw Error(QStringLiteral("Randul %1, coloana %2 contine caracterul de cod %3, care nu poate fi scris "
                                       "in XML.")
                            .arg(rows_)
                            .arg(columns_[i].name)
                            .arg(bad));
        texts << std::move(text);
    }
    x.writeEmptyElement(rowset::kNsZ, "row");
    for (int i = 0; i < texts.size(); ++i)
        if (!texts[i].isNull())
            x.writeAttribute(columns_[i].attributeName, texts[i]);
    if (x.hasError())
        throw Error(QStringLiteral("Fisierul nu poate fi scris: %1").arg(device_->errorString()));
}

void RowsetWriter::finish()
{
    if (finished_)
        return;
    if (!started_)
        writeSchema({});
    finished_ = true;
    xml_->writeEndElement();  // rs:data
    xml_->writeEndElement();  // xml
    xml_->writeCharacters("\n");
    if (xml_->hasError())
        throw Error(QStringLiteral("Fisierul nu poate fi scris: %1").arg(device_->errorString()));
}

qint64 writeQueryAsRowset(Connection& connection, const QString& sql, QIODevice* device,
                          const std::function<bool(qint64)>& progress, const RowsetSource& source)
{
    static std::atomic<int> counter{0};
    QString body = sql.trimmed();
    while (body.endsWith(';'))
        body = body.left(body.size() - 1).trimmed();
    const QString cursor = QStringLiteral("kwr_rowset_%1").arg(++counter);

    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction)
        connection.begin();
    qint64 rows = 0;
    try {
        connection.exec(QStringLiteral("declare %1 no scroll cursor for %2").arg(cursor, body));
        RowsetWriter writer(device);
        bool first = true;
        QVector<bool> wall;   // timestamp columns: read as the server's text
        QVector<int> keys;
        for (;;) {
            QSqlQuery q = connection.exec(QStringLiteral("fetch forward 1000 from %1").arg(cursor));
            const QSqlRecord rec = q.record();
            if (first) {
                writer.writeSchema(rowsetColumnsFrom(rec));
                for (int i = 0; i < rec.count(); ++i)
                    wall << (rec.field(i).typeID() == kTimestamp);
                for (const QString& k : source.keyColumns)
                    if (const int i = rec.indexOf(k); i >= 0)
                        keys << i;
                first = false;
            }
            int got = 0;
            const int n = rec.count();
            QVariantList values;
            values.reserve(n);
            while (q.next()) {
                int at = 0;
                const PGresult* res = pgRowResult(q, &at);
                values.clear();
                for (int i = 0; i < n; ++i) {
                    if (wall[i] && res && !PQgetisnull(res, at, i))
                        values << wallClock(PQgetvalue(res, at, i), PQgetlength(res, at, i));
                    else
                        values << q.value(i);
                }
                try {
                    writer.writeRow(values);
                } catch (const Error& e) {
                    if (source.table.isEmpty())
                        throw;
                    // which row of which table: its key as well as its number
                    QStringList key;
                    for (int i : keys)
                        key << rec.fieldName(i) + "=" + (values[i].isNull() ? QStringLiteral("NULL")
                                                                            : cellTextForMessage(values[i]));
                    throw Error(QStringLiteral("Tabela %1%2. %3")
                                    .arg(source.table,
                                         key.isEmpty() ? QString() : " (" + key.join(", ") + ")",
                                         e.message()));
                }
                ++got;
            }
            rows += got;
            if (progress && !progress(rows))
                throw Error(QStringLiteral("Operatie anulata."));
            if (got < 1000)
                break;
        }
        writer.finish();
        connection.exec(QStringLiteral("close %1").arg(cursor));
    } catch (...) {
        if (ownTransaction) {
            try {
                connection.rollback();
            } catch (...) {
            }
        }
        throw;
    }
    if (ownTransaction)
        connection.commit();
    return rows;
}

}  // namespace kwr
