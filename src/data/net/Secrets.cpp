#include "Secrets.h"

#include <algorithm>

namespace kwr {

namespace {

// A hexadecimal number of either case, leading zeros allowed when `padded`.
QString hexPattern(uint value, int width = 0, bool padded = false)
{
    QString out = padded ? QStringLiteral("0*") : QString();
    for (QChar c : QString::number(value, 16).rightJustified(width, QLatin1Char('0'))) {
        if (c.isLetter()) {
            out += QLatin1Char('[');
            out += c;
            out += c.toUpper();
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

QString percentBytes(const QByteArray& bytes)
{
    QString out;
    for (char b : bytes)
        out += QLatin1Char('%') + hexPattern(uchar(b), 2);
    return out;
}

QString jsonUnit(char16_t u) { return QStringLiteral("\\\\[uU]") + hexPattern(u, 4); }

// Every way one character of a secret may be written in a text we handle.
QString characterForms(char32_t cp)
{
    const QString ch = QString::fromUcs4(&cp, 1);
    QStringList forms{QRegularExpression::escape(ch), percentBytes(ch.toUtf8())};
    if (cp >= 0x80 && cp < 0x100)
        forms << percentBytes(QByteArray(1, char(cp)));
    if (cp == U' ')
        forms << QStringLiteral("\\+");
    // XML
    forms << QStringLiteral("&#") + QStringLiteral("0*") + QString::number(quint32(cp)) + QLatin1Char(';')
          << QStringLiteral("&#[xX]") + hexPattern(cp, 0, true) + QLatin1Char(';');
    static const QList<QPair<char32_t, const char*>> entities{
        {U'&', "&amp;"}, {U'<', "&lt;"}, {U'>', "&gt;"}, {U'"', "&quot;"}, {U'\'', "&apos;"}};
    for (const auto& [c, entity] : entities)
        if (c == cp)
            forms << QString::fromLatin1(entity);
    // JSON
    static const QList<QPair<char32_t, const char*>> escapes{
        {U'"', "\\\\\""}, {U'\\', "\\\\\\\\"}, {U'/', "\\\\/"}, {U'\b', "\\\\b"},
        {U'\f', "\\\\f"}, {U'\n', "\\\\n"},    {U'\r', "\\\\r"}, {U'\t', "\\\\t"}};
    for (const auto& [c, escape] : escapes)
        if (c == cp)
            forms << QString::fromLatin1(escape);
    if (ch.size() == 1)
        forms << jsonUnit(ch[0].unicode());
    else
        forms << jsonUnit(ch[0].unicode()) + jsonUnit(ch[1].unicode());
    return QStringLiteral("(?:") + forms.join(QLatin1Char('|')) + QLatin1Char(')');
}

// The longest of characterForms(cp) (a character reference without leading
// zeros); each form is ASCII but the character as typed, which has no more
// UTF-8 bytes than its percent-encoding has characters.
qsizetype longestCharacterForm(char32_t cp)
{
    const qsizetype utf8 = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    const qsizetype decimal = 3 + QString::number(quint32(cp)).size();
    const qsizetype hex = 4 + QString::number(quint32(cp), 16).size();
    const qsizetype json = cp > 0xFFFF ? 12 : 6;
    return std::max({3 * utf8, decimal, hex, json});
}

QRegularExpression patternOf(const QString& secret)
{
    QString pattern;
    for (char32_t cp : secret.toUcs4())
        pattern += characterForms(cp);
    QRegularExpression re(pattern);
    re.optimize();
    return re;
}

}  // namespace

Secrets::Secrets(const QStringList& values)
{
    for (const QString& v : values)
        *this << v;
}

Secrets& Secrets::operator<<(const QString& value)
{
    if (value.isEmpty() || values_.contains(value))
        return *this;
    // longer secrets first, so one holding another is masked whole
    const auto at = std::find_if(values_.begin(), values_.end(),
                                 [&](const QString& v) { return v.size() < value.size(); });
    const qsizetype i = at - values_.begin();
    values_.insert(i, value);
    patterns_.insert(i, patternOf(value));
    qsizetype longest = 0;
    for (char32_t cp : value.toUcs4())
        longest += longestCharacterForm(cp);
    longestForm_ = std::max(longestForm_, longest);
    return *this;
}

Secrets& Secrets::operator<<(const Secrets& other)
{
    for (const QString& v : other.values_)
        *this << v;
    return *this;
}

QString Secrets::mask(const QString& text) const { return mask(text, text.size()); }

QString Secrets::mask(const QString& text, qsizetype keep) const
{
    QString out = text;
    qsizetype end = std::clamp<qsizetype>(keep, 0, text.size());  // where the kept part ends in `out`
    for (const QRegularExpression& re : patterns_) {
        QString next;
        next.reserve(out.size());
        qsizetype at = 0;
        qsizetype nextEnd = -1;
        for (auto it = re.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= end)
                break;
            next += QStringView(out).mid(at, m.capturedStart() - at);
            next += QStringLiteral("***");
            at = m.capturedEnd();
            if (at >= end) {
                nextEnd = next.size();  // a secret across the end: kept whole, as ***
                break;
            }
        }
        if (nextEnd < 0)
            nextEnd = next.size() + (end - at);
        next += QStringView(out).mid(at);
        out = std::move(next);
        end = nextEnd;
    }
    out.truncate(end);
    return out;
}

bool Secrets::heldIn(const QString& decoded) const
{
    return std::any_of(values_.begin(), values_.end(), [&](const QString& v) { return decoded.contains(v); });
}

QString Secrets::shownUrl(const QUrl& url) const
{
    auto decoded = [](QString part) { return QUrl::fromPercentEncoding(part.toLatin1()); };
    auto holds = [&](const QString& part) {
        QString plusBlank = part;
        plusBlank.replace(QLatin1Char('+'), QLatin1Char(' '));
        return heldIn(decoded(part)) || heldIn(decoded(plusBlank));
    };
    QUrl bare = url;
    bare.setUserInfo({});
    QString out = url.scheme() + QStringLiteral("://") + bare.authority(QUrl::FullyEncoded);
    QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    for (QString& s : segments)
        if (holds(s))
            s = QStringLiteral("***");
    out += segments.join(QLatin1Char('/'));
    if (url.hasQuery()) {
        QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (QString& item : items) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            if (holds(item.left(eq < 0 ? item.size() : eq)))
                item = QStringLiteral("***");
            else if (eq >= 0 && holds(item.mid(eq + 1)))
                item = item.left(eq + 1) + QStringLiteral("***");
        }
        out += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    return mask(out);
}

}  // namespace kwr
