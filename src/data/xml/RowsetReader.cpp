#include "RowsetReader.h"

#include "RowsetNames.h"
#include "data/Error.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <limits>

namespace kwr {

namespace {

// Attribute by namespace, falling back to the usual prefix (files written
// without namespace declarations still read).
QString attr(const QXmlStreamAttributes& a, const char* ns, const char* prefixed, const char* local)
{
    if (a.hasAttribute(QLatin1String(ns), QLatin1String(local)))
        return a.value(QLatin1String(ns), QLatin1String(local)).toString();
    for (const QXmlStreamAttribute& x : a)
        if (x.qualifiedName() == QLatin1String(prefixed))
            return x.value().toString();
    return {};
}

QTime parseTime(QStringView s, bool* ok)
{
    // hh:mm:ss with an optional fraction of any length
    const int dot = s.indexOf('.');
    QTime t = QTime::fromString(s.left(dot < 0 ? s.size() : dot).toString(), QStringLiteral("hh:mm:ss"));
    if (t.isValid() && dot >= 0) {
        const QString frac = (s.mid(dot + 1).toString() + "000").left(3);
        bool fracOk = false;
        const int ms = frac.toInt(&fracOk);
        if (!fracOk)
            t = QTime();
        else
            t = t.addMSecs(ms);
    }
    *ok = t.isValid();
    return t;
}

}  // namespace

RowsetReader::RowsetReader(QIODevice* device, const QString& source)
    : device_(device), source_(source), xml_(std::make_unique<QXmlStreamReader>(device))
{
}

RowsetReader::~RowsetReader() = default;

void RowsetReader::fail(const QString& why) const
{
    const QString where = source_.isEmpty() ? QString() : QStringLiteral(" %1").arg(source_);
    throw Error(QStringLiteral("Fisierul%1 nu este un rowset XML valid (linia %2): %3")
                    .arg(where)
                    .arg(xml_->lineNumber())
                    .arg(why));
}

QStringList RowsetReader::columnNames() const
{
    QStringList n;
    for (const RowsetColumn& c : columns_)
        n << c.name;
    return n;
}

void RowsetReader::open()
{
    QXmlStreamReader& x = *xml_;
    // the root
    while (!x.atEnd() && !x.isStartElement())
        x.readNext();
    if (x.hasError())
        fail(x.errorString());
    if (!x.isStartElement() || x.name() != QLatin1String("xml"))
        fail(QStringLiteral("elementul radacina nu este <xml>"));

    bool schema = false;
    RowsetColumn* current = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            const QXmlStreamAttributes a = x.attributes();
            if (n == QLatin1String("Schema")) {
                schema = true;
            } else if (n == QLatin1String("AttributeType") && schema) {
                RowsetColumn c;
                c.attributeName = a.value(QLatin1String("name")).toString();
                c.name = attr(a, rowset::kNsRs, "rs:name", "name");
                if (c.name.isEmpty())
                    c.name = c.attributeName;
                if (c.attributeName.isEmpty())
                    fail(QStringLiteral("o coloana nu are nume"));
                c.nullable = attr(a, rowset::kNsRs, "rs:nullable", "nullable").compare("true", Qt::CaseInsensitive) == 0;
                const QString inlineType = attr(a, rowset::kNsDt, "dt:type", "type");
                c.type = inlineType.isEmpty() ? QStringLiteral("string") : inlineType;
                byAttribute_.insert(c.attributeName, int(columns_.size()));
                columns_ << c;
                current = &columns_.last();
            } else if (n == QLatin1String("datatype") && current) {
                const QString t = attr(a, rowset::kNsDt, "dt:type", "type");
                if (!t.isEmpty())
                    current->type = t;
                current->dbType = attr(a, rowset::kNsRs, "rs:dbtype", "dbtype");
                bool ok = false;
                const int len = attr(a, rowset::kNsDt, "dt:maxLength", "maxLength").toInt(&ok);
                current->maxLength = ok ? len : -1;
                const int p = attr(a, rowset::kNsRs, "rs:precision", "precision").toInt(&ok);
                current->precision = ok ? p : -1;
                const int s = attr(a, rowset::kNsRs, "rs:scale", "scale").toInt(&ok);
                current->scale = ok ? s : -1;
                current->fixedLength = attr(a, rowset::kNsRs, "rs:fixedlength", "fixedlength") == QLatin1String("true");
                current->isLong = attr(a, rowset::kNsRs, "rs:long", "long") == QLatin1String("true");
            } else if (n == QLatin1String("data")) {
                if (!schema)
                    fail(QStringLiteral("lipseste schema"));
                inData_ = true;
                return;
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("AttributeType"))
                current = nullptr;
            else if (x.name() == QLatin1String("xml"))
                break;
        }
    }
    if (x.hasError())
        fail(x.errorString());
    if (!schema)
        fail(QStringLiteral("lipseste schema"));
    // a schema without a data part: no rows
    done_ = true;
}

QVariant RowsetReader::parseValue(const RowsetColumn& c, const QString& text, bool* ok)
{
    *ok = true;
    const QString& t = c.type;
    const QString s = text.trimmed();
    if (t == "boolean") {
        const QString l = s.toLower();
        if (l == "true" || l == "1" || l == "-1")
            return true;
        if (l == "false" || l == "0")
            return false;
        *ok = false;
        return {};
    }
    if (t == "i1" || t == "i2" || t == "i4" || t == "int" || t == "i8" || t.startsWith("ui")) {
        const qlonglong v = s.toLongLong(ok);
        return *ok ? QVariant(v) : QVariant();
    }
    if (t == "number" || t == "fixed.14.4" || t == "decimal") {
        // kept as text: numeric travels without a double in between
        static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        *ok = re.match(s).hasMatch() || s == QLatin1String("NaN");
        return *ok ? QVariant(s) : QVariant();
    }
    if (t == "r8" || t == "r4" || t == "float") {
        const double d = s.toDouble(ok);
        if (!*ok) {
            if (s == QLatin1String("Infinity") || s == QLatin1String("INF")) {
                *ok = true;
                return std::numeric_limits<double>::infinity();
            }
            if (s == QLatin1String("-Infinity") || s == QLatin1String("-INF")) {
                *ok = true;
                return -std::numeric_limits<double>::infinity();
            }
            if (s == QLatin1String("NaN")) {
                *ok = true;
                return std::numeric_limits<double>::quiet_NaN();
            }
            return {};
        }
        return d;
    }
    if (t == "date") {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        *ok = d.isValid() && (s.size() == 10 || s.at(10) == 'T' || s.at(10) == ' ');
        return *ok ? QVariant(d) : QVariant();
    }
    if (t == "dateTime" || t == "dateTime.tz") {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) {
            *ok = false;
            return {};
        }
        if (s.size() == 10)
            return QDateTime(d, QTime(0, 0));
        if (s.at(10) != 'T' && s.at(10) != ' ') {
            *ok = false;
            return {};
        }
        QStringView rest = QStringView(s).mid(11);
        // an offset or Z at the end is not kept: the value is the wall-clock time written
        int cut = rest.size();
        for (int i = 8; i < rest.size(); ++i)
            if (rest.at(i) == 'Z' || rest.at(i) == '+' || rest.at(i) == '-') {
                cut = i;
                break;
            }
        const QTime tm = parseTime(rest.left(cut), ok);
        return *ok ? QVariant(QDateTime(d, tm)) : QVariant();
    }
    if (t == "time") {
        const QTime tm = parseTime(QStringView(s), ok);
        return *ok ? QVariant(tm) : QVariant();
    }
    if (t == "bin.hex" || t == "bin.base64") {
        if (t == "bin.base64")
            return QByteArray::fromBase64(s.toLatin1());
        static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
        *ok = hex.match(s).hasMatch();
        return *ok ? QVariant(QByteArray::fromHex(s.toLatin1())) : QVariant();
    }
    return text;  // string and every type not known: text as written
}

bool RowsetReader::next(QVariantList& values)
{
    if (!inData_ && !done_)
        open();
    if (done_)
        return false;
    QXmlStreamReader& x = *xml_;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            if (n == QLatin1String("delete") || n == QLatin1String("original")) {
                ++skipDepth_;
                continue;
            }
            if (n != QLatin1String("row") || skipDepth_ > 0)
                continue;
            ++rowNumber_;
            values = QVariantList(columns_.size());
            for (int i = 0; i < columns_.size(); ++i)
                values[i] = QVariant();
            for (const QXmlStreamAttribute& a : x.attributes()) {
                if (!a.namespaceUri().isEmpty())
                    continue;
                const auto it = byAttribute_.constFind(a.name().toString());
                if (it == byAttribute_.constEnd())
                    continue;
                const RowsetColumn& c = columns_[*it];
                bool ok = false;
                const QVariant v = parseValue(c, a.value().toString(), &ok);
                if (!ok)
                    fail(QStringLiteral("randul %1, coloana %2: valoarea '%3' nu este de tipul %4")
                             .arg(rowNumber_)
                             .arg(c.name, a.value().toString(), c.type));
                values[*it] = v;
            }
            return true;
        }
        if (x.isEndElement()) {
            const auto n = x.name();
            if (n == QLatin1String("delete") || n == QLatin1String("original"))
                --skipDepth_;
            else if (n == QLatin1String("data")) {
                done_ = true;
                return false;
            }
        }
    }
    if (x.hasError())
        fail(x.errorString());
    fail(QStringLiteral("fisierul se termina inainte de sfarsitul datelor"));
}

}  // namespace kwr
