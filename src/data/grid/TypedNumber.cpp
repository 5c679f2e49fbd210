#include "TypedNumber.h"

#include "data/Error.h"

#include <QLocale>

namespace kwr {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isPoint(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

// The sign, the whole digits and the fraction digits of t; false when t
// is not a number written the one accepted way.
bool split(const QString& t, QString* sign, QString* whole, QString* fraction)
{
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-'))
            *sign = QStringLiteral("-");
        ++i;
    }
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isPoint(c) && !point)
            point = true;
        else if (isAsciiDigit(c))
            (point ? fraction : whole)->append(c);
        else
            return false;
    }
    return !whole->isEmpty() || !fraction->isEmpty();
}

}  // namespace

QVariant typedNumber(const QString& text, const QString& column, bool wholeOnly)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QString sign, whole, fraction;
    if (!split(t, &sign, &whole, &fraction))
        throw Error(QStringLiteral("%1: '%2' nu este un numar valid.").arg(column, t));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (wholeOnly && !fraction.isEmpty())
        throw Error(QStringLiteral("%1: '%2' nu este un numar intreg valid.").arg(column, t));
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = sign + whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

QString numberEditText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    switch (stored.metaType().id()) {
    case QMetaType::Double:
        return QString::number(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
    default:
        return stored.toString();  // integers, and numeric values held as decimal text
    }
}

bool isNumberStart(const QString& text)
{
    static const QStringList starts = {QStringLiteral("-"), QStringLiteral("+"), QStringLiteral(","),
                                       QStringLiteral("."), QStringLiteral("-,"), QStringLiteral("-."),
                                       QStringLiteral("+,"), QStringLiteral("+.")};
    return starts.contains(text.trimmed());
}

}  // namespace kwr
