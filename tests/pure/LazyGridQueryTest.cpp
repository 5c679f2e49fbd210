#include "data/Error.h"
#include "data/grid/LazyGridQuery.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

LazyGridQuery baseQuery()
{
    LazyGridQuery q;
    q.sql = "select * from t where firma = :firma";
    q.params = {{"firma", 7}};
    q.fields = {{"id", QMetaType::fromType<qlonglong>()},
                {"Den", QMetaType::fromType<QString>()},
                {"data", QMetaType::fromType<QDate>()},
                {"activ", QMetaType::fromType<bool>()},
                {"suma", QMetaType::fromType<double>(), true},
                {"x\"y", QMetaType::fromType<QString>()}};
    return q;
}

FilterCondition cond(const char* field, FilterOp op, const QVariant& value = {})
{
    FilterCondition c;
    c.field = field;
    c.op = op;
    c.value = value;
    return c;
}

}  // namespace

// The text the grid reads and an export re-runs, and the values it binds:
// names only from the result and quoted, values and patterns always bound.
TEST(LazyGridQuery, SelectTextAndBoundValues)
{
    const struct {
        const char* what;
        QList<FilterCondition> filter;
        QList<SortKey> sort;
        QStringList groups;
        QStringList columns;
        const char* text;
        QVariantMap bound;  // besides the statement's own
    } cases[] = {
        {"plain", {}, {}, {}, {}, "select q.*\nfrom (select * from t where firma = :firma\n) as q", {}},
        {"like on text, a quote in the pattern stays a value",
         {cond("den", FilterOp::Like, "o'k%")}, {}, {}, {"den", "ID"},
         "select q.\"Den\", q.\"id\"\nfrom (select * from t where firma = :firma\n) as q"
         "\nwhere q.\"Den\"::text ilike :kwr_grid_f1",
         {{"kwr_grid_f1", "o'k%"}}},
        {"like on a date, a flag and a formatted number matches the text shown",
         {cond("data", FilterOp::Like, "01.02%"), cond("activ", FilterOp::Like, "Tr%"),
          cond("suma", FilterOp::Like, "12%")},
         {}, {}, {},
         "select q.*\nfrom (select * from t where firma = :firma\n) as q"
         "\nwhere to_char(q.\"data\", 'DD.MM.YYYY') ilike :kwr_grid_f1"
         "\n  and case when q.\"activ\" then 'True' when not q.\"activ\" then 'False' end ilike :kwr_grid_f2"
         "\n  and q.\"suma\"::text ilike :kwr_grid_f3",
         {{"kwr_grid_f1", "01.02%"}, {"kwr_grid_f2", "Tr%"}, {"kwr_grid_f3", "12%"}}},
        {"equal on a flag from text, null tests, a column not in the result skipped",
         {cond("activ", FilterOp::Equal, "t"), cond("nu_exista", FilterOp::Equal, 1),
          cond("data", FilterOp::IsNull), cond("x\"y", FilterOp::NotNull)},
         {}, {}, {},
         "select q.*\nfrom (select * from t where firma = :firma\n) as q"
         "\nwhere q.\"activ\" = :kwr_grid_f1\n  and q.\"data\" is null\n  and q.\"x\"\"y\" is not null",
         {{"kwr_grid_f1", true}}},
        {"sort, group columns first in the group's direction",
         {}, {{"suma", Qt::DescendingOrder}, {"data", Qt::DescendingOrder}}, {"data"}, {},
         "select q.*\nfrom (select * from t where firma = :firma\n) as q"
         "\norder by q.\"data\" desc nulls last, q.\"suma\" desc nulls last",
         {}},
        {"a quote in a column name is doubled", {}, {{"x\"y", Qt::AscendingOrder}}, {}, {"x\"y"},
         "select q.\"x\"\"y\"\nfrom (select * from t where firma = :firma\n) as q\norder by q.\"x\"\"y\" asc nulls first",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LazyGridQuery q = baseQuery();
        q.filter = c.filter;
        q.sort = c.sort;
        q.groups = c.groups;
        const LazyGridQuery::Statement st = q.select(c.columns);
        EXPECT_EQ(st.text.toStdString(), c.text);
        QVariantMap bound = c.bound;
        bound["firma"] = 7;
        EXPECT_EQ(st.values, bound);
    }
}

// Group levels, rows inside groups and totals share the filter's WHERE.
TEST(LazyGridQuery, GroupsRowsAndTotals)
{
    LazyGridQuery q = baseQuery();
    q.filter = {cond("den", FilterOp::Like, "a%")};
    q.sort = {{"activ", Qt::DescendingOrder}, {"id", Qt::AscendingOrder}};
    q.groups = {"data", "activ"};
    const QString from = "\nfrom (select * from t where firma = :firma\n) as q\nwhere q.\"Den\"::text ilike :kwr_grid_f1";
    const QList<SummaryItem> sums = {{"suma", SummaryKind::Sum},   {"den", SummaryKind::Sum},
                                     {"activ", SummaryKind::Min},  {"activ", SummaryKind::Max},
                                     {"suma", SummaryKind::Avg},   {"den", SummaryKind::Count},
                                     {"nu_exista", SummaryKind::Count}, {"nu_exista", SummaryKind::Max}};
    const QString aggs = "sum(q.\"suma\"), null, bool_and(q.\"activ\"), bool_or(q.\"activ\"), "
                         "avg(q.\"suma\")::float8, count(q.\"Den\"), count(*), null";

    const auto top = q.groupLevel({}, sums);
    EXPECT_EQ(top.text, "select q.\"data\", count(*), " + aggs + from + "\ngroup by q.\"data\"\norder by q.\"data\" asc nulls first");
    EXPECT_EQ(top.values, (QVariantMap{{"firma", 7}, {"kwr_grid_f1", "a%"}}));

    const QDate day(2024, 2, 1);
    const auto inner = q.groupLevel({day}, {});
    EXPECT_EQ(inner.text, "select q.\"activ\", count(*)" + from + "\n  and q.\"data\" is not distinct from :kwr_grid_g1"
                          "\ngroup by q.\"activ\"\norder by q.\"activ\" desc nulls last");
    EXPECT_EQ(inner.values, (QVariantMap{{"firma", 7}, {"kwr_grid_f1", "a%"}, {"kwr_grid_g1", day}}));

    const auto rows = q.rows({day, QVariant()});
    EXPECT_EQ(rows.text, "select q.*" + from + "\n  and q.\"data\" is not distinct from :kwr_grid_g1"
                         "\n  and q.\"activ\" is not distinct from :kwr_grid_g2"
                         "\norder by q.\"activ\" desc nulls last, q.\"id\" asc nulls first");
    EXPECT_EQ(rows.values, (QVariantMap{{"firma", 7}, {"kwr_grid_f1", "a%"}, {"kwr_grid_g1", day}, {"kwr_grid_g2", QVariant()}}));

    const auto totals = q.totals(sums);
    EXPECT_EQ(totals.text, "select count(*), " + aggs + from);
    EXPECT_EQ(totals.values, (QVariantMap{{"firma", 7}, {"kwr_grid_f1", "a%"}}));
}

// A name that is not a column of the result never reaches the text.
TEST(LazyGridQuery, RefusesNamesOutsideTheResult)
{
    LazyGridQuery q = baseQuery();
    EXPECT_THROW(q.select({"id; drop table t"}), Error);
    q.sort = {{"den\" desc, (select 1) --", Qt::AscendingOrder}};
    EXPECT_THROW(q.select(), Error);
    q.sort = {};
    q.groups = {"nu_exista"};
    EXPECT_THROW(q.groupLevel({}, {}), Error);
}
