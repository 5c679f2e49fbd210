#pragma once

#include <QString>
#include <QVariant>

namespace kwr {

// Number display formats of the grid's summaries and columns, written as
// the suite writes them: "0", "#", ".", "," placeholders, up to three
// sections "positive;negative;zero", text in quotes taken literally. With a
// negative section the value is written without its sign (the section
// carries its own "-"). An empty format gives the plain number.
struct NumberSeparators {
    QChar decimal = QLatin1Char('.');
    QChar thousands = QLatin1Char(',');
};

QString formatFloat(const QString& format, const QVariant& value, NumberSeparators seps = {});

// An exact decimal (up to 36 significant digits) for summing numeric values
// that arrive as text: sums never pass through a double.
class Decimal {
public:
    Decimal() = default;
    static bool parse(const QString& text, Decimal* out);
    static Decimal fromVariant(const QVariant& v, bool* ok = nullptr);
    Decimal operator+(const Decimal& o) const;
    int compare(const Decimal& o) const;
    QString toString() const;  // plain "-123.45"
    double toDouble() const { return toString().toDouble(); }
    bool isNegative() const { return mant_ < 0; }

private:
    __int128 mant_ = 0;
    int scale_ = 0;
};

}  // namespace kwr
