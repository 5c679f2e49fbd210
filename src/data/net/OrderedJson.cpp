#include "OrderedJson.h"

#include "data/net/RemoteLimits.h"

#include <QRegularExpression>

namespace kwr {

namespace {

class Parser {
public:
    explicit Parser(const QByteArray& s) : s_(s) {}

    OrderedJson document()
    {
        OrderedJson v = value(1);
        blanks();
        if (p_ != s_.size())
            fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw Error(QStringLiteral("Raspuns JSON invalid la pozitia %1: %2")
                        .arg(QString::number(p_), QLatin1String(what)));
    }
    void blanks()
    {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r'))
            ++p_;
    }
    bool take(char c)
    {
        blanks();
        if (p_ < s_.size() && s_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(char c, const char* what)
    {
        if (!take(c))
            fail(what);
    }

    OrderedJson value(int depth)
    {
        if (depth > kRemoteNestingLimit)
            fail("nested too deep");
        blanks();
        if (p_ >= s_.size())
            fail("value expected");
        OrderedJson v;
        const char c = s_[p_];
        if (c == '{') {
            ++p_;
            v.type = OrderedJson::Type::Object;
            if (take('}'))
                return v;
            do {
                blanks();
                if (p_ >= s_.size() || s_[p_] != '"')
                    fail("member name expected");
                v.names << string();
                expect(':', "':' expected");
                v.items << value(depth + 1);
            } while (take(','));
            expect('}', "'}' expected");
        } else if (c == '[') {
            ++p_;
            v.type = OrderedJson::Type::Array;
            if (take(']'))
                return v;
            do
                v.items << value(depth + 1);
            while (take(','));
            expect(']', "']' expected");
        } else if (c == '"') {
            v.type = OrderedJson::Type::String;
            v.text = string();
        } else if (s_.mid(p_, 4) == "true" || s_.mid(p_, 5) == "false") {
            v.type = OrderedJson::Type::Bool;
            v.text = c == 't' ? QStringLiteral("true") : QStringLiteral("false");
            p_ += c == 't' ? 4 : 5;
        } else if (s_.mid(p_, 4) == "null") {
            p_ += 4;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = p_;
            while (p_ < s_.size() && QByteArrayView("+-.eE0123456789").contains(s_[p_]))
                ++p_;
            bool ok = false;
            QByteArray(s_.mid(start, p_ - start)).toDouble(&ok);
            if (!ok)
                fail("bad number");
            v.type = OrderedJson::Type::Number;
            v.text = QString::fromLatin1(s_.mid(start, p_ - start));
        } else {
            fail("value expected");
        }
        return v;
    }

    int hex4()
    {
        if (p_ + 4 > s_.size())
            fail("bad \\u escape");
        bool ok = false;
        const int u = s_.mid(p_, 4).toInt(&ok, 16);
        if (!ok)
            fail("bad \\u escape");
        p_ += 4;
        return u;
    }

    QString string()
    {
        ++p_;  // the opening quote
        QByteArray raw;
        QString out;
        auto flush = [&] {
            out += QString::fromUtf8(raw);
            raw.clear();
        };
        while (true) {
            if (p_ >= s_.size())
                fail("unterminated string");
            const char c = s_[p_++];
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in string");
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (p_ >= s_.size())
                fail("unterminated string");
            const char e = s_[p_++];
            switch (e) {
            case '"': raw += '"'; break;
            case '\\': raw += '\\'; break;
            case '/': raw += '/'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'u': {
                flush();
                const int u = hex4();
                if (u >= 0xD800 && u <= 0xDBFF && s_.mid(p_, 2) == "\\u") {
                    p_ += 2;
                    const int low = hex4();
                    out += QChar(char16_t(u));
                    out += QChar(char16_t(low));
                } else {
                    out += QChar(char16_t(u));
                }
                break;
            }
            default: fail("bad escape");
            }
        }
        flush();
        return out;
    }

    const QByteArray& s_;
    qsizetype p_ = 0;
};

}  // namespace

OrderedJson OrderedJson::parse(const QByteArray& json) { return Parser(json).document(); }

const OrderedJson* OrderedJson::member(const QString& name) const
{
    const qsizetype i = names.indexOf(name);
    return type == Type::Object && i >= 0 ? &items[i] : nullptr;
}

const OrderedJson& OrderedJson::at(int n) const
{
    if (type != Type::Object || n < 0 || n >= items.size())
        throw Error(QStringLiteral("Raspunsul JSON nu are membrul %1.").arg(n + 1));
    return items[n];
}

namespace {

void quote(QByteArray& out, const QString& s)
{
    QString t;
    t.reserve(s.size() + 2);
    t += QLatin1Char('"');
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '"': t += QLatin1String("\\\""); break;
        case '\\': t += QLatin1String("\\\\"); break;
        case '\n': t += QLatin1String("\\n"); break;
        case '\r': t += QLatin1String("\\r"); break;
        case '\t': t += QLatin1String("\\t"); break;
        default:
            if (c < 0x20)
                t += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                t += ch;
        }
    }
    t += QLatin1Char('"');
    out += t.toUtf8();
}

void write(QByteArray& out, const OrderedJson& v)
{
    switch (v.type) {
    case OrderedJson::Type::Null: out += "null"; break;
    case OrderedJson::Type::Bool:
    case OrderedJson::Type::Number: out += v.text.toLatin1(); break;
    case OrderedJson::Type::String: quote(out, v.text); break;
    case OrderedJson::Type::Array:
        out += '[';
        for (qsizetype i = 0; i < v.items.size(); ++i) {
            if (i)
                out += ',';
            write(out, v.items[i]);
        }
        out += ']';
        break;
    case OrderedJson::Type::Object:
        out += '{';
        for (qsizetype i = 0; i < v.items.size(); ++i) {
            if (i)
                out += ',';
            quote(out, v.names.value(i));
            out += ':';
            write(out, v.items[i]);
        }
        out += '}';
        break;
    }
}

}  // namespace

QByteArray OrderedJson::toJson() const
{
    QByteArray out;
    write(out, *this);
    return out;
}

OrderedJson OrderedJson::string(const QString& s)
{
    OrderedJson v;
    v.type = Type::String;
    v.text = s;
    return v;
}

OrderedJson OrderedJson::stringObject(const QList<QPair<QString, QString>>& members)
{
    OrderedJson o;
    o.type = Type::Object;
    for (const auto& [name, value] : members) {
        o.names << name;
        o.items << string(value);
    }
    return o;
}

namespace {

QString typeText(const OrderedJson& v)
{
    switch (v.type) {
    case OrderedJson::Type::Null: return QStringLiteral("null");
    case OrderedJson::Type::Bool: return v.text;
    case OrderedJson::Type::Number: return QStringLiteral("un numar");
    case OrderedJson::Type::String:
        return v.text.trimmed().isEmpty() ? QStringLiteral("un text gol") : QStringLiteral("un text");
    case OrderedJson::Type::Array: return QStringLiteral("o lista");
    case OrderedJson::Type::Object: return QStringLiteral("un obiect");
    }
    return {};
}

}  // namespace

void JsonReply::missing(const QString& path) const
{
    throw Error(QStringLiteral("Raspunsul %1 nu are membrul %2.").arg(service_, path));
}

void JsonReply::wrongType(const OrderedJson& v, const QString& path, const QString& expected) const
{
    throw Error(QStringLiteral("Raspunsul %1: membrul %2 trebuie sa fie %3, nu %4.")
                    .arg(service_, path, expected, typeText(v)));
}

const OrderedJson* JsonReply::find(const QString& path) const
{
    static const QRegularExpression step(QStringLiteral("([^.\\[\\]]+)|\\[(\\d+)\\]"));
    const OrderedJson* at = &root_;
    QString walked;
    for (auto m = step.globalMatch(path); m.hasNext();) {
        const QRegularExpressionMatch s = m.next();
        if (s.hasCaptured(1)) {
            if (!at->isObject())
                wrongType(*at, walked.isEmpty() ? QStringLiteral("(radacina)") : walked, QStringLiteral("un obiect"));
            at = at->member(s.captured(1));
            walked += (walked.isEmpty() ? QString() : QStringLiteral(".")) + s.captured(1);
        } else {
            if (!at->isArray())
                wrongType(*at, walked, QStringLiteral("o lista"));
            const qsizetype n = s.captured(2).toLongLong();
            at = n < at->items.size() ? &at->items[n] : nullptr;
            walked += s.captured(0);
        }
        if (!at || at->type == OrderedJson::Type::Null)
            return nullptr;
    }
    return at;
}

const OrderedJson& JsonReply::value(const QString& path) const
{
    const OrderedJson* v = find(path);
    if (!v)
        missing(path);
    return *v;
}

const OrderedJson& JsonReply::object(const QString& path) const { return object(value(path), path); }

const OrderedJson& JsonReply::object(const OrderedJson& v, const QString& path) const
{
    if (!v.isObject())
        wrongType(v, path, QStringLiteral("un obiect"));
    return v;
}

const OrderedJson& JsonReply::array(const QString& path) const
{
    const OrderedJson& v = value(path);
    if (!v.isArray())
        wrongType(v, path, QStringLiteral("o lista"));
    return v;
}

QString JsonReply::text(const QString& path) const { return text(value(path), path); }

QString JsonReply::text(const OrderedJson& v, const QString& path) const
{
    if (v.type == OrderedJson::Type::Number || (v.type == OrderedJson::Type::String && !v.text.trimmed().isEmpty()))
        return v.text;
    wrongType(v, path, QStringLiteral("un text sau un numar"));
}

QString JsonReply::string(const QString& path) const { return string(value(path), path); }

QString JsonReply::string(const OrderedJson& v, const QString& path) const
{
    if (v.type == OrderedJson::Type::String && !v.text.trimmed().isEmpty())
        return v.text;
    wrongType(v, path, QStringLiteral("un text"));
}

QString JsonReply::optionalText(const QString& path) const
{
    const OrderedJson* v = find(path);
    if (!v)
        return {};
    if (v->type != OrderedJson::Type::String && v->type != OrderedJson::Type::Number)
        wrongType(*v, path, QStringLiteral("un text sau un numar"));
    return v->text;
}

}  // namespace kwr
