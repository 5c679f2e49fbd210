#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "masterdata/filters/ReportFilters.h"
#include "masterdata/filters/TfrmMultiSelect.h"
#include "platform/grid/ClientGridModel.h"
#include "platform/grid/KwrGrid.h"
#include "support/ConsoleSuite.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

// Report sources over the demo data that read the period row, as the
// suite's report views do.
const char* kViews = R"(
create view test_raport as
select p.partener, p.gr_partener,
       case when p.gr_partener = 'Distribuitori' then 'Producție' else 'Atelier 1' end as loc,
       null::varchar as tip_doc_factura, d.data_incep
from partener p cross join data_list d;
create view test_raport_articol as
select a.articol, a.grupa_articol, p.partener, d.data_incep
from articol a cross join partener p cross join data_list d;
create view test_raport_comisionar as
select e.emitent as comisionar, d.data_incep from emitent e cross join data_list d;
)";

using Script = std::map<PickerKind, std::optional<QStringList>>;  // nullopt: cancelled

class FilterTest : public test::ConsoleSuite<FilterTest> {
public:
    static constexpr const char* kTag = "filters";

protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite::SetUpTestSuite();
        auto c = test::connect(db_->name());
        c->execScript(QString::fromUtf8(kViews));
        c->exec("insert into gr_partener (gr_partener, gr_partener_den) values ('Distribuitori', 'Distribuitori')");
        c->exec("update emitent set este_comisionar = (emitent = 'KWR')");
    }
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        ds = std::make_unique<Dataset>(dmKWR->conKWR);
    }
    void TearDown() override
    {
        setPickerShow({});
        ConsoleSuite::TearDown();
    }

    // Each list shown ticks the script's keys and accepts, or is cancelled.
    void script(const Script& s)
    {
        shown.clear();
        setPickerShow([this, s](MultiSelectList& l) {
            shown << l.setup().className;
            const auto it = s.find(l.setup().kind);
            if (it == s.end() || !it->second)
                return false;
            for (const QString& k : *it->second)
                EXPECT_TRUE(l.setTicked(k)) << k.toStdString();
            l.accept();
            accepted[l.setup().kind] = {l.vPartener, l.vGrPartener};
            return true;
        });
    }

    ReportArgs args(const QString& source, const QString& column, const QString& vview)
    {
        ReportArgs a;
        a.vview = vview;
        a.vsql = QStringLiteral("select %1%2 from %3 %4").arg(vview.isEmpty() ? "" : vview + ".", column, source, vview);
        a.vorder = QStringLiteral("order by 1");
        a.vds = ds.get();
        a.vdata_incep = QDate(2024, 1, 1);
        a.vdata_sf = QDate(2024, 12, 31);
        return a;
    }

    QStringList rows() const
    {
        QStringList out;
        if (!ds->isOpen())
            return out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->value(r, 0).toString();
        return out;
    }

    QStringList expected(const QString& sql) { return test::firstColumn(*check, sql); }

    // No scratch table is left behind, on either connection.
    void expectNoScratchTables()
    {
        for (const char* t : {"temp_partener_listare", "temp_grupe_partener_listare"})
            EXPECT_TRUE(check->scalar(QStringLiteral("select to_regclass('%1')").arg(t)).isNull()) << t;
        for (const char* t : {"temp_loc_listare", "temp_articol_listare", "temp_grupe_articol_listare",
                              "temp_comisionar_listare"})
            EXPECT_TRUE(dmKWR->conKWR->scalar(QStringLiteral("select to_regclass('pg_temp.%1')::text").arg(t)).isNull())
                << t;
    }

    std::unique_ptr<Dataset> ds;
    QStringList shown;
    std::map<PickerKind, std::pair<QString, QString>> accepted;
};

const QString kAlfa = QStringLiteral("Alfa Distribuție SRL");
const QString kObrien = QStringLiteral("O'Brien Trading Ltd");
const QString kSerban = QStringLiteral("Șerban Impex SRL");

TEST_F(FilterTest, PartnerAndGroupBuildersByChoiceAndCancel)
{
    struct Case {
        const char* name;
        bool chp, chgrp;
        QString reportCode, vview;
        Script script;
        bool opened;
        QString expectedSql;  // the rows the report should hold
    };
    const QList<Case> cases{
        {"partners ticked, apostrophe", true, false, "", "r",
         {{PickerKind::Partner, QStringList{kObrien, kAlfa}}}, true,
         "select partener from test_raport where partener in ('Alfa Distribuție SRL', 'O''Brien Trading Ltd') order by 1"},
        {"nothing ticked matches nothing", true, false, "", "", {{PickerKind::Partner, QStringList{}}}, true,
         "select 1 where false"},
        {"partner list cancelled", true, false, "", "", {{PickerKind::Partner, std::nullopt}}, false, ""},
        {"group ticked", false, true, "", "r", {{PickerKind::PartnerGroup, QStringList{"Distribuitori"}}}, true,
         "select partener from test_raport where gr_partener = 'Distribuitori' order by 1"},
        {"no group ticked", false, true, "", "", {{PickerKind::PartnerGroup, QStringList{}}}, true,
         "select 1 where false"},
        {"group then partner", true, true, "", "r",
         {{PickerKind::PartnerGroup, QStringList{"Distribuitori"}}, {PickerKind::Partner, QStringList{kSerban}}}, true,
         "select 'Șerban Impex SRL'"},
        {"group then partner cancelled", true, true, "", "",
         {{PickerKind::PartnerGroup, QStringList{"Distribuitori"}}, {PickerKind::Partner, std::nullopt}}, false, ""},
        {"converted partners as groups", false, true, "CLBalDGrup", "r",
         {{PickerKind::PartnerGroup, QStringList{kAlfa}}}, true,
         "select partener_vechi from partener_conversie where partener_nou = 'Alfa Distribuție SRL'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.script);
        vFilterMark = "old";
        ReportArgs a = args("test_raport", "partener", c.vview);
        a.reportCode = c.reportCode;
        const bool opened = reportFilters().CreateSql("true", c.chp, c.chgrp, a);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(ds->isOpen(), c.opened);
        EXPECT_EQ(vFilterMark, c.opened ? "(F)" : "");
        if (c.opened)
            EXPECT_EQ(rows(), expected(c.expectedSql));
        expectNoScratchTables();
    }
    // the ticked keys as one SQL list, quoted, in key order
    script({{PickerKind::Partner, QStringList{kObrien, kAlfa}}});
    ReportArgs a = args("test_raport", "partener", "");
    ASSERT_TRUE(reportFilters().CreateSql("true", true, false, a));
    EXPECT_EQ(accepted[PickerKind::Partner].first, "'Alfa Distribuție SRL','O''Brien Trading Ltd'");
    // the report read the period written with its opening
    EXPECT_EQ(check->scalar("select data_sf from data_list").toDate(), QDate(2024, 12, 31));
}

TEST_F(FilterTest, TheLocationBuilderNeverLeavesABrokenClause)
{
    struct Case {
        const char* name;
        bool chp, chgrp, chloc;
        QString reportCode;
        Script script;
        QString expectedSql;
        QString mark;
    };
    const QList<Case> cases{
        {"partner and location", true, false, true, "",
         {{PickerKind::Partner, QStringList{kAlfa, kObrien}}, {PickerKind::Location, QStringList{"Producție"}}},
         "select 'Alfa Distribuție SRL'", "(F)"},
        {"location cancelled keeps the partner", true, false, true, "",
         {{PickerKind::Partner, QStringList{kObrien}}, {PickerKind::Location, std::nullopt}},
         "select 'O''Brien Trading Ltd'", "(F)"},
        {"every list cancelled", true, false, true, "", {}, "select partener from test_raport order by 1", ""},
        {"group cancelled, location ticked", true, true, true, "", {{PickerKind::Location, QStringList{"Producție"}}},
         "select partener from test_raport where loc = 'Producție' order by 1", "(F)"},
        {"group without partners", false, true, false, "", {{PickerKind::PartnerGroup, QStringList{"Distribuitori"}}},
         "select partener from test_raport where gr_partener = 'Distribuitori' order by 1", "(F)"},
        {"uninvoiced, all cancelled", false, false, true, "CLAvExpNefacturate", {},
         "select partener from test_raport order by 1", ""},
        {"uninvoiced, location ticked", false, false, true, "CLAvExpNefacturate",
         {{PickerKind::Location, QStringList{"Atelier 1"}}},
         "select partener from test_raport where loc = 'Atelier 1' order by 1", "(F)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(c.script);
        ReportArgs a = args("test_raport", "partener", "r");
        a.reportCode = c.reportCode;
        a.vwhere = "where this_is_replaced";
        EXPECT_TRUE(reportFilters().CreateSql1("true", c.chp, c.chgrp, c.chloc, a));
        EXPECT_EQ(rows(), expected(c.expectedSql));
        EXPECT_EQ(vFilterMark, c.mark);
        expectNoScratchTables();
    }
}

TEST_F(FilterTest, ArticleAgentAndPartnerArticleBuilders)
{
    {
        SCOPED_TRACE("article");
        script({{PickerKind::Article, QStringList{"Surub M6"}}});
        ReportArgs a = args("articol", "articol", "");
        a.vwhere = "where true";
        ASSERT_TRUE(reportFilters().CreateSqlArticol("true", true, false, a));
        EXPECT_EQ(rows(), QStringList{"Surub M6"});
    }
    {
        SCOPED_TRACE("article group");
        script({{PickerKind::ArticleGroup, QStringList{"Vopsele"}}});
        ReportArgs a = args("articol", "articol", "x");
        ASSERT_TRUE(reportFilters().CreateSqlArticol("", false, true, a));
        EXPECT_EQ(rows(), expected("select articol from articol where grupa_articol = 'Vopsele' order by 1"));
    }
    {
        SCOPED_TRACE("group, then articles of it");
        script({{PickerKind::ArticleGroup, QStringList{"Feronerie"}}, {PickerKind::Article, QStringList{"Surub M6"}}});
        ReportArgs a = args("articol", "articol", "");
        ASSERT_TRUE(reportFilters().CreateSqlArticol("cod_art is not null", true, true, a));
        EXPECT_EQ(rows(), QStringList{"Surub M6"});
        script({{PickerKind::ArticleGroup, std::nullopt}});
        EXPECT_FALSE(reportFilters().CreateSqlArticol("true", true, true, a));
        EXPECT_FALSE(ds->isOpen());
    }
    {
        SCOPED_TRACE("partner and article");
        script({{PickerKind::Partner, QStringList{kAlfa}}, {PickerKind::Article, QStringList{"Surub M6"}}});
        ReportArgs a = args("test_raport_articol", "partener || '/' || articol", "");
        ASSERT_TRUE(reportFilters().CreateSqlPartenerArticol("true", true, true, a));
        EXPECT_EQ(rows(), QStringList{kAlfa + "/Surub M6"});
        // the partner list showed its own rows: every active partner
        EXPECT_EQ(shown, (QStringList{"TfrmPartener_select", "TfrmArticol_Select"}));
        script({{PickerKind::Partner, QStringList{kAlfa}}});
        ASSERT_TRUE(reportFilters().CreateSqlPartenerArticol("true", false, true, a));
        EXPECT_EQ(rows().size(), check->scalar("select count(*) from articol").toInt());
    }
    {
        SCOPED_TRACE("commission agents");
        script({{PickerKind::Agent, QStringList{"KWR"}}});
        ReportArgs a = args("test_raport_comisionar", "comisionar", "c");
        ASSERT_TRUE(reportFilters().CreateSqlComisionar("", true, a));
        EXPECT_EQ(rows(), QStringList{"KWR"});
        script({});
        EXPECT_FALSE(reportFilters().CreateSqlComisionar("", true, a));
    }
    expectNoScratchTables();
    // a statement the server refuses: its error, no report, no list left
    script({{PickerKind::Agent, QStringList{"KWR"}}});
    ReportArgs refused = args("test_raport_comisionar", "no_such_column", "");
    EXPECT_THROW(reportFilters().CreateSqlComisionar("", true, refused), DbError);
    EXPECT_FALSE(ds->isOpen());
    EXPECT_EQ(vFilterMark, "");
    expectNoScratchTables();
    // a report source that is no name is refused before anything runs
    script({{PickerKind::Agent, QStringList{"KWR"}}});
    ReportArgs bad = args("test_raport_comisionar", "comisionar", "");
    bad.vview = "c; drop table emitent";
    EXPECT_THROW(reportFilters().CreateSqlComisionar("", true, bad), Error);
}

TEST_F(FilterTest, TwoConsolesNeverShareAList)
{
    auto pg2 = dmKWR->pgConn->clone("pg2");
    auto odbc2 = dmKWR->conKWR->clone("odbc2");
    ReportFilters other(pg2.get(), odbc2.get());
    Dataset ds2(odbc2.get());
    QString refused;
    setPickerShow([&](MultiSelectList& l) {
        if (&l == &reportFilters().picker(PickerKind::Partner)) {
            // while this console's list is open, the other one is refused
            ReportArgs b = args("test_raport", "partener", "");
            b.vds = &ds2;
            try {
                other.CreateSql("true", true, false, b);
            } catch (const Error& e) {
                refused = e.message();
            }
            l.setTicked(kAlfa);
        }
        l.accept();
        return true;
    });
    ReportArgs a = args("test_raport", "partener", "");
    ASSERT_TRUE(reportFilters().CreateSql("true", true, false, a));
    EXPECT_TRUE(refused.contains("temp_partener_listare")) << refused.toStdString();
    EXPECT_EQ(rows(), QStringList{kAlfa});
    EXPECT_FALSE(ds2.isOpen());
    // once the first is done the second has the list to itself
    ReportArgs b = args("test_raport", "partener", "");
    b.vds = &ds2;
    b.vdata_sf = QDate(2030, 1, 1);
    EXPECT_TRUE(other.CreateSql("true", true, false, b));
    EXPECT_EQ(ds2.recordCount(), 0);
    EXPECT_EQ(check->scalar("select data_sf from data_list").toDate(), QDate(2030, 1, 1));
}

TEST_F(FilterTest, WithoutAPeriodRowNoReportOpens)
{
    script({});
    check->exec("create temp table keep as select * from data_list");
    check->exec("delete from data_list");
    ReportArgs a = args("test_raport", "partener", "");
    try {
        reportFilters().CreateSql("true", false, false, a);
        ADD_FAILURE() << "opened without a period row";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("data_list")) << e.message().toStdString();
    }
    EXPECT_FALSE(ds->isOpen());
    check->exec("insert into data_list select * from keep");
}

TEST_F(FilterTest, AcceptaTakesTheTicksNotTheCurrentRow)
{
    MultiSelectList& groups = reportFilters().picker(PickerKind::PartnerGroup);
    groups.prepare();
    groups.vGrupaPartener = "stale";
    QTimer::singleShot(0, qApp, [&] {
        auto* w = qobject_cast<TfrmMultiSelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        Dataset* l = groups.list();
        ASSERT_TRUE(l->locate("gr_partener", "Retail"));
        l->edit();
        l->setValue("da_nu_listare", true);
        l->post();
        ASSERT_TRUE(l->locate("gr_partener", "En-gros"));
        l->edit();
        l->setValue("da_nu_listare", true);  // still being edited when "Accepta" is pressed
        w->btnAccepta->click();
    });
    EXPECT_TRUE(showPicker(groups));
    EXPECT_EQ(groups.vGrPartener, "'En-gros','Retail'");
    EXPECT_EQ(groups.vGrupaPartener, "'Clienți en-gros','Clienți retail'");
    groups.drop();
    EXPECT_TRUE(check->scalar("select to_regclass('temp_grupe_partener_listare')").isNull());
}

// A filled list is indexed by its key for the ticks: by a primary key when
// its statement reads one, by a plain index when its keys may repeat or the
// primary key is refused, and the list still takes ticks either way.
TEST_F(FilterTest, AFilledListIsIndexedByItsKey)
{
    const QString repeated = "select gr_partener, gr_partener_den as grupa_partener, cast(false as bool) as "
                             "da_nu_listare from gr_partener union all select gr_partener, gr_partener_den, false "
                             "from gr_partener";
    struct Case {
        const char* name;
        PickerKind kind;
        PickerShowing showing;
        QString tick;
        QString expectedIndex;
        QStringList expectedKeys;
    };
    const QList<Case> cases{
        {"shared list", PickerKind::Partner, {}, kAlfa, "primary", {kAlfa}},
        {"temporary list", PickerKind::Location, {}, "Atelier 1", "primary", {"Atelier 1"}},
        {"repeated keys", PickerKind::PartnerGroup, {repeated, {}}, "Retail", "plain", {"Retail", "Retail"}},
        {"repeated keys said unique: the primary key is refused", PickerKind::PartnerGroup, {repeated, {}, true},
         "Retail", "plain", {"Retail", "Retail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiSelectList& l = reportFilters().picker(c.kind);
        l.prepare(c.showing);
        const QString table = (l.setup().shared ? "" : "pg_temp.") + l.setup().table;
        EXPECT_EQ(l.connection()
                      ->scalar("select string_agg(case when i.indisprimary then 'primary' else 'plain' end, ',') "
                               "from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                               "and a.attnum = i.indkey[0] where i.indrelid = to_regclass(:t) and a.attname = :k",
                               {{"t", table}, {"k", l.setup().key}})
                      .toString(),
                  c.expectedIndex);
        EXPECT_TRUE(l.setTicked(c.tick));
        l.accept();
        EXPECT_EQ(l.keys(), c.expectedKeys);
        l.drop();
    }
    expectNoScratchTables();
}

}  // namespace

namespace {

QStringList gridKeys(TfrmMultiSelect* w, const QString& field)
{
    ClientGridModel* m = w->cxGrid1->clientModel();
    QStringList out;
    for (const QModelIndex& i : m->dataRowsInViewOrder())
        out << m->rowValues(i).value(m->fieldIndex(field)).toString();
    return out;
}

TEST_F(FilterTest, SearchBoxesAndSelectieMultipla)
{
    MultiSelectList& articles = reportFilters().picker(PickerKind::Article);
    articles.prepare();
    QTimer::singleShot(0, qApp, [&] {
        auto* w = qobject_cast<TfrmMultiSelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), "TfrmArticol_Select");
        w->cxComboBox1->setCurrentText("CodArticol");
        w->cxTextEdit1->setText("va");  // the code of "Vopsea alba 5L", not a name
        EXPECT_EQ(gridKeys(w, "articol"), QStringList{"Vopsea alba 5L"});
        w->cxComboBox1->setCurrentText("Articol");
        EXPECT_EQ(gridKeys(w, "articol"), QStringList{});
        w->reject();
    });
    EXPECT_FALSE(showPicker(articles));
    articles.drop();

    MultiSelectList& partners = reportFilters().picker(PickerKind::Partner);
    partners.prepare();
    QTimer::singleShot(0, qApp, [&] {
        auto* w = qobject_cast<TfrmMultiSelect*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        w->cxTextEdit1->setText(" del");  // trimmed for the filter
        EXPECT_EQ(gridKeys(w, "partener"), (QStringList{"Delta 50% Discount SRL", "Delta_Prim SRL"}));
        w->cxTextEdit1->clear();
        w->btnSelectieMultipla->click();  // an empty box ticks every row
        w->btnAccepta->click();
    });
    EXPECT_TRUE(showPicker(partners));
    EXPECT_EQ(partners.keys(), expected("select partener from partener where not discontinued order by partener"));
    EXPECT_EQ(partners.list()->sql().simplified(), "select * from temp_partener_listare where da_nu_listare");
    partners.drop();
    expectNoScratchTables();
}

}  // namespace
