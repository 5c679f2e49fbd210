#include "FormatFloat.h"

#include <QRegularExpression>
#include <QStringList>

namespace kwr {

// ---- Decimal ---------------------------------------------------------------

static __int128 pow10i(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool Decimal::parse(const QString& text, Decimal* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        ++i;
    }
    __int128 m = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit())
            return false;
        if (digits >= 36)
            return false;
        m = m * 10 + (c.unicode() - '0');
        if (m != 0)
            ++digits;
        if (point)
            ++scale;
    }
    if (digits == 0 && m == 0 && t.size() == (neg ? 1 : 0))
        return false;
    out->mant_ = neg ? -m : m;
    out->scale_ = scale;
    return true;
}

Decimal Decimal::fromVariant(const QVariant& v, bool* ok)
{
    Decimal d;
    bool good = false;
    if (!v.isNull()) {
        switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            good = parse(QString::number(v.toDouble(), 'f', 12), &d);
            break;
        default:
            good = parse(v.toString(), &d);
        }
    }
    if (ok)
        *ok = good;
    return good ? d : Decimal();
}

Decimal Decimal::operator+(const Decimal& o) const
{
    Decimal r;
    r.scale_ = std::max(scale_, o.scale_);
    r.mant_ = mant_ * pow10i(r.scale_ - scale_) + o.mant_ * pow10i(r.scale_ - o.scale_);
    return r;
}

int Decimal::compare(const Decimal& o) const
{
    const int s = std::max(scale_, o.scale_);
    const __int128 a = mant_ * pow10i(s - scale_), b = o.mant_ * pow10i(s - o.scale_);
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString Decimal::toString() const
{
    __int128 m = mant_ < 0 ? -mant_ : mant_;
    QString digits;
    do {
        digits.prepend(QChar('0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    while (digits.size() <= scale_)
        digits.prepend(QLatin1Char('0'));
    if (scale_ > 0)
        digits.insert(digits.size() - scale_, QLatin1Char('.'));
    return (mant_ < 0 ? QStringLiteral("-") : QString()) + digits;
}

// ---- formatting ------------------------------------------------------------

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString& f)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : f) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Rounds an unsigned decimal text "123.456" to n decimals (half away from zero).
QString roundDigits(const QString& plain, int n)
{
    QString ip = plain.section(QLatin1Char('.'), 0, 0);
    QString fp = plain.contains(QLatin1Char('.')) ? plain.section(QLatin1Char('.'), 1) : QString();
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    bool up = fp.size() > n && fp[n].unicode() >= '5';
    fp = fp.left(n).leftJustified(n, QLatin1Char('0'));
    QString all = ip + fp;
    if (up) {
        int i = all.size() - 1;
        while (i >= 0) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
                --i;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    const QString newIp = all.left(all.size() - n);
    return n > 0 ? newIp + QLatin1Char('.') + all.right(n) : newIp;
}

QString applySection(const QString& sec, const QString& absPlain, const NumberSeparators& seps)
{
    // Find the placeholder run: from the first to the last of 0 # . ,
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
            c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    auto literal = [](const QString& s) {
        QString out;
        QChar q;
        for (QChar c : s) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (first < 0)
        return literal(sec);
    const QString pattern = sec.mid(first, last - first + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString ipat = dot < 0 ? pattern : pattern.left(dot);
    const QString fpat = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool grouping = ipat.contains(QLatin1Char(','));
    int minInt = 0;
    {
        const int z = ipat.indexOf(QLatin1Char('0'));
        if (z >= 0)
            for (int i = z; i < ipat.size(); ++i)
                if (ipat[i] == QLatin1Char('0') || ipat[i] == QLatin1Char('#'))
                    ++minInt;
    }
    int minFrac = 0, maxFrac = 0;
    for (QChar c : fpat) {
        if (c == QLatin1Char('0')) {
            ++maxFrac;
            minFrac = maxFrac;
        } else if (c == QLatin1Char('#')) {
            ++maxFrac;
        }
    }
    const QString rounded = roundDigits(absPlain, maxFrac);
    QString ip = rounded.section(QLatin1Char('.'), 0, 0);
    QString fp = maxFrac > 0 ? rounded.section(QLatin1Char('.'), 1) : QString();
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    ip.remove(QRegularExpression(QStringLiteral("^0+")));
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping) {
        for (int i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, seps.thousands);
    }
    QString number = ip;
    if (!fp.isEmpty())
        number += seps.decimal + fp;
    return literal(sec.left(first)) + number + literal(sec.mid(last + 1));
}

bool isZeroText(const QString& plain)
{
    for (QChar c : plain)
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    return true;
}

}  // namespace

QString formatFloat(const QString& format, const QVariant& value, NumberSeparators seps)
{
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const Decimal d = Decimal::fromVariant(value, &ok);
    if (!ok)
        return value.toString();
    QString plain = d.toString();
    const bool neg = plain.startsWith(QLatin1Char('-'));
    const QString absPlain = neg ? plain.mid(1) : plain;
    if (format.isEmpty()) {
        QString s = absPlain;
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        s.replace(QLatin1Char('.'), seps.decimal);
        return neg && !isZeroText(absPlain) ? QLatin1Char('-') + s : s;
    }
    const QStringList secs = sections(format);
    if (isZeroText(absPlain) && secs.size() >= 3 && !secs[2].isEmpty())
        return applySection(secs[2], absPlain, seps);
    auto nonZero = [](const QString& out) {
        for (QChar c : out)
            if (c.isDigit() && c != QLatin1Char('0'))
                return true;
        return false;
    };
    // a negative value that rounds to zero is written as zero, without a sign
    if (neg && secs.size() >= 2 && !secs[1].isEmpty()) {
        const QString out = applySection(secs[1], absPlain, seps);
        if (nonZero(out))
            return out;
    }
    const QString out = applySection(secs[0], absPlain, seps);
    return neg && nonZero(out) ? QLatin1Char('-') + out : out;
}

}  // namespace kwr
