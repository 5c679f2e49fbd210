#include "data/net/OrderedJson.h"

#include <gtest/gtest.h>

namespace kwr::test {

// Members keep the order they came in; strings, numbers and escapes read
// as sent; what is not JSON names its position.
TEST(OrderedJson, KeepsMemberOrderAndValues)
{
    const OrderedJson o = OrderedJson::parse(
        R"( {"z":{"b":1,"a":"x\"\u0219\ud83d\ude00"},"a":[{"id":12.5e1},true,null],"m":-3} )");
    ASSERT_TRUE(o.isObject());
    EXPECT_EQ(o.names, QStringList({"z", "a", "m"}));
    EXPECT_EQ(o.at(0).names, QStringList({"b", "a"}));
    EXPECT_EQ(o.at(0).at(1).text, QString::fromUtf8("x\"ș😀"));
    EXPECT_EQ(o.at(1).items[0].at(0).text, "12.5e1");
    EXPECT_EQ(o.at(1).items[1].text, "true");
    EXPECT_EQ(o.at(1).items[2].type, OrderedJson::Type::Null);
    EXPECT_EQ(o.member("m")->text, "-3");
    EXPECT_EQ(o.member("nu"), nullptr);
    EXPECT_THROW(o.at(3), Error);
    EXPECT_TRUE(OrderedJson::parse("{}").names.isEmpty());

    for (const char* bad : {"", "{", "{\"a\" 1}", "{\"a\":1,}", "[1 2]", "\"x", "{} x", "<html>", "tru"})
        EXPECT_THROW(OrderedJson::parse(bad), Error) << bad;
}

// Written back, a value keeps its members' order, numbers as they came and
// every character a JSON reader gets back unchanged.
TEST(OrderedJson, WritesBackWhatItRead)
{
    const QByteArray text = R"({"z":{"b":1,"a":"x\"\\ș😀\n\u0001"},"a":[{"id":12.5e1},true,null],"m":-3})";
    EXPECT_EQ(OrderedJson::parse(text).toJson(), text);
    const OrderedJson o = OrderedJson::stringObject({{"b", "1"}, {"a", "A&B=\"c\""}});
    EXPECT_EQ(o.toJson(), R"({"b":"1","a":"A&B=\"c\""})");
    EXPECT_EQ(OrderedJson::parse(o.toJson()).at(1).text, "A&B=\"c\"");
}

}  // namespace kwr::test
