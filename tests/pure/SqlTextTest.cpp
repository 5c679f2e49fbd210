#include "data/SqlText.h"

#include <gtest/gtest.h>

using namespace kwr;

namespace {

struct Case {
    const char* sql;
    const char* dollar;
    QStringList names;
};

}  // namespace

TEST(SqlText, NamedParametersBecomePositional)
{
    const Case cases[] = {
        {"select * from t where a = :a and b = :b", "select * from t where a = $1 and b = $2", {"a", "b"}},
        {"select :x, :x", "select $1, $2", {"x", "x"}},
        {"select lower(trim(den)):: character varying(200) as den from t where x=:p",
         "select lower(trim(den)):: character varying(200) as den from t where x=$1", {"p"}},
        {"select a::text from t where b=:b", "select a::text from t where b=$1", {"b"}},
        {"select ':notme', \":nor_me\" from t where c = :c", "select ':notme', \":nor_me\" from t where c = $1", {"c"}},
        {"select 'it''s :no' where d=:d", "select 'it''s :no' where d=$1", {"d"}},
        {"-- comment :x\nselect :y", "-- comment :x\nselect $1", {"y"}},
        {"/* :x */ select :y", "/* :x */ select $1", {"y"}},
        {"select $q$ :x $q$, $1, :z", "select $q$ :x $q$, $1, $1", {"z"}},
        {"select 1", "select 1", {}},
        {"where emitent =  :emitent)", "where emitent =  $1)", {"emitent"}},
    };
    for (const Case& c : cases) {
        const ParsedSql p = parseNamedParameters(QString::fromUtf8(c.sql), Placeholder::Dollar);
        EXPECT_EQ(p.text, QString::fromUtf8(c.dollar)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
    EXPECT_EQ(parseNamedParameters("a=:a and b=:b", Placeholder::Question).text, "a=? and b=?");
    EXPECT_EQ(parameterNames("select :pOperator, :pOperator1, :POPERATOR"),
              QStringList({"pOperator", "pOperator1"}));
}

TEST(SqlText, IdentifiersAreQuoted)
{
    EXPECT_EQ(quoteIdentifier("emitent"), "\"emitent\"");
    EXPECT_EQ(quoteIdentifier("a\"; drop table x; --"), "\"a\"\"; drop table x; --\"");
    EXPECT_EQ(quoteQualifiedName("public.Articol"), "\"public\".\"Articol\"");
}

TEST(SqlText, StatementsAreCountedOutsideQuotesAndComments)
{
    const struct {
        const char* sql;
        int count;
    } cases[] = {
        {"select 1", 1},
        {"select 1;", 1},
        {"select 1; select 2", 2},
        {"select ';'; -- ; here\n", 1},
        {"create function f() returns int as $$ select 1; $$ language sql; select f()", 2},
        {"/* ; */ select \"a;b\" from t ;  ", 1},
        {"  ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementCount(c.sql), c.count) << c.sql;
}
