#include "data/SqlText.h"
#include "masterdata/orders/OrderSearch.h"
#include "masterdata/partner/PartnerList.h"
#include "support/DatabaseSuite.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

class SearchIndexTest : public test::DatabaseSuite<SearchIndexTest> {
public:
    static constexpr const char* kTag = "searchidx";
};

// The plan of a search's statement, prepared as the dataset holds it and run
// with the literal arguments, under a plan cache mode.
QString plan(Connection& c, const Dataset& ds, const QString& args, const char* cacheMode)
{
    Transaction t(c);
    c.exec(QStringLiteral("set local enable_seqscan = off"));
    c.exec(QStringLiteral("set local plan_cache_mode = %1").arg(QLatin1String(cacheMode)));
    c.exec(QStringLiteral("prepare search as ") + parseNamedParameters(ds.sql(), Placeholder::Dollar).text);
    QSqlQuery q = c.exec(QStringLiteral("explain execute search(%1)").arg(args));
    QString out;
    while (q.next())
        out += q.value(0).toString() + QLatin1Char('\n');
    c.exec(QStringLiteral("deallocate search"));
    return out;
}

// Every search position on every searchable column of the partners and the
// internal orders reaches its trigram index, with the custom plan of the
// pattern given and with the generic plan that knows no pattern.
TEST_F(SearchIndexTest, PartnerAndOrderSearchesUseTheTrigramIndexes)
{
    auto c = test::connect(db_->name());
    PartnerList partners(c.get());
    Dataset orders(c.get());
    struct Case {
        QString index;
        std::function<void(int position)> search;  // sets the dataset's statement
        const Dataset* ds;
        QString args;  // the statement's arguments for a position, %1 the pattern
    };
    const QList<Case> cases{
        {"partener_partener_trgm", [&](int p) { partners.search("partener", p, false, "abc"); },
         partners.dsPartener, "'%1'"},
        {"partener_cod_cci_trgm", [&](int p) { partners.search("cod_cci", p, true, "abc"); },
         partners.dsPartener, "'%1'"},
        {"com_int_com_int_trgm",
         [&](int p) {
             setOrderSearch(orders, {"com_int", "den_comanda"},
                            {.column = "com_int", .where = OrderSearch::Where(p), .text = "abc", .openOnly = false});
         },
         &orders, "'%1'"},
        {"com_int_den_comanda_trgm",
         [&](int p) {
             setOrderSearch(orders, {"com_int", "den_comanda"},
                            {.column = "den_comanda", .where = OrderSearch::Where(p), .text = "abc", .openOnly = true});
         },
         &orders, "'%1', '2025-01-01'"},
    };
    const QStringList patterns{"abc%", "%abc%", "%abc"};
    for (const Case& k : cases)
        for (int position = 0; position < 3; ++position)
            for (const char* mode : {"force_custom_plan", "force_generic_plan"}) {
                SCOPED_TRACE((k.index + " " + patterns[position] + " " + mode).toStdString());
                k.search(position);
                const QString p = plan(*c, *k.ds, k.args.arg(patterns[position]), mode);
                EXPECT_TRUE(p.contains("Index Scan on " + k.index)) << p.toStdString();
            }
}

}  // namespace
