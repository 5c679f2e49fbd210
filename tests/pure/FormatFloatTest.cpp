#include "data/grid/FormatFloat.h"

#include <gtest/gtest.h>

using namespace kwr;

TEST(FormatFloat, DisplayFormatsTable)
{
    const struct {
        const char* format;
        QVariant value;
        const char* expected;
    } cases[] = {
        {",0.00;-,0.00", 1234.5, "1,234.50"},
        {",0.00;-,0.00", -1234.5, "-1,234.50"},
        {",0.00;-,0.00", QString("-1234567.125"), "-1,234,567.13"},  // numeric text, half up
        {",0.00;-,0.00", 0, "0.00"},
        {",0.00;-,0.00", QString("0.004"), "0.00"},
        {",0.00;-,0.00", QString("-0.004"), "0.00"},  // rounds to zero: no sign
        {"0.00", QString("-0.004"), "0.00"},           // no sign on a value rounded to zero
        {"0.00", QString("12.345"), "12.35"},          // exact: never through a double
        {"0.00", QString("99.995"), "100.00"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", 12, "12"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"#.##", QString("0.5"), ".5"},
        {"000", 7, "007"},
        {"0", 2.5, "3"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", -3, "(3.00)"},
        {"\"Total: \"0", 5, "Total: 5"},
        {"", QString("1.5000"), "1.5"},
        {"", -42, "-42"},
        {",0.00", QVariant(), ""},
        {",0", QString("123456789012345678901234.4"), "123,456,789,012,345,678,901,234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.format, c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();

    // the decimal and thousands characters of a locale
    EXPECT_EQ(formatFloat(",0.00", 1234.5, {QLatin1Char(','), QLatin1Char('.')}), "1.234,50");
}

TEST(FormatFloat, DecimalSumsExactly)
{
    Decimal sum;
    for (int i = 0; i < 10; ++i) {
        Decimal d;
        ASSERT_TRUE(Decimal::parse("0.10", &d));
        sum = sum + d;
    }
    EXPECT_EQ(sum.toString(), "1.00");
    Decimal big;
    ASSERT_TRUE(Decimal::parse("-99999999999999999.99", &big));
    EXPECT_EQ((big + big).toString(), "-199999999999999999.98");
    Decimal bad;
    EXPECT_FALSE(Decimal::parse("12a", &bad));
    EXPECT_FALSE(Decimal::parse("", &bad));
}
