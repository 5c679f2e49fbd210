#include "support/ConsoleSuite.h"
#include "support/FakeHttpServer.h"

#include "integrations/TfrmProcedures.h"
#include "integrations/soap/VDNP_WS.h"

#include <QThread>
#include <atomic>

namespace kwr::test {

using integrations::TfrmProcedures;
using Row = FakeSoapService::DataSetRow;

namespace {

Row stimaRow(const QString& cont, const QString& nume, const QString& sursa, double base)
{
    Row r{{"cont", cont}, {"cont_nume", nume}, {"sursa_nume", sursa}};
    int i = 0;
    for (const char* dir : {"intrari", "iesiri"})
        for (const char* who : {"pf", "pj"})
            for (const char* cur : {"lei", "usd", "euro"})
                r.append({QStringLiteral("%1_%2_%3").arg(dir, cur, who), QString::number(base + i++)});
    return r;
}

}  // namespace

// The two reports fetched from a fake vendor service that answers .NET
// DataSet diffgrams, stored in the named table whole or not at all.
class StimaImport : public ConsoleSuite<StimaImport> {
public:
    static constexpr const char* kTag = "stima_import";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        server = std::make_unique<FakeHttpServer>();
        service = std::make_unique<FakeSoapService>(*server, integrations::VDNP_WSSoap::binding());
        service->answer = [this](const QString& op, const SoapNode&) {
            const auto& rows = op == QLatin1String("Get_R38") ? r38 : r39;
            if (op == QLatin1String("Get_R39") && r39Fault)
                return service->fault("Server", "R39 indisponibil");
            return service->result(op, op + "Result", FakeSoapService::dataSetXml(rows, withDataSet));
        };
        check->exec("update web_service set wsdl_address = :a where web_service = 'StimaSoft R38R39'",
                    {{"a", server->url("/VDNP_WS.asmx").toString()}});
        proc = std::make_unique<TfrmProcedures>();
        r38 = {stimaRow(" 401 ", "  Furnizori d'import ", " R38 ", 1)};
        r39 = {stimaRow("5121", "Banca", "R39", 100), stimaRow("5124", "Banca valuta", "R39", 200)};
    }

    // The table's rows as text, in insertion order.
    QStringList tableRows(const QString& table)
    {
        QStringList out;
        auto q = check->exec("select stima_cont || '|' || stima_cont_nume || '|' || stima_sursa || '|' "
                             "|| intrari_lei_pf || '|' || intrari_eur_pf || '|' || iesiri_eur_pj || '|' "
                             "|| data_end from " + table + " order by ctid");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The import of `table` while a second session's transaction holds what
    // `hold` takes: once the console's session waits for a lock, that
    // session runs `then` and commits. The import's error text, or
    // "<imported>".
    QString importWhileHeld(const QString& table, const QString& hold, const QString& then)
    {
        const QVariant pid = dmKWR->pgConn->scalar("select pg_backend_pid()");
        std::atomic<bool> holding = false, done = false, waited = false;
        QString holderError;
        std::unique_ptr<QThread> holder(QThread::create([&] {
            try {
                auto c = connect(db_->name());
                Transaction t(*c);
                c->execScript(hold);
                holding = true;
                while (!done && !waited) {
                    waited = c->scalar("select count(*) > 0 from pg_locks where pid = :pid and not granted",
                                       {{"pid", pid}})
                                 .toBool();
                    if (!waited)
                        QThread::msleep(10);
                }
                if (waited) {
                    c->execScript(then);
                    t.commit();
                }
            } catch (const Error& e) {
                holderError = e.message();
            }
            holding = true;
        }));
        holder->start();
        while (!holding)
            QThread::msleep(5);
        QString result = QStringLiteral("<imported>");
        try {
            proc->StimaGetR38R39(QDate(2024, 7, 31), table);
        } catch (const Error& e) {
            result = e.message();
        }
        done = true;
        holder->wait();
        EXPECT_TRUE(holderError.isEmpty()) << qPrintable(holderError);
        EXPECT_TRUE(waited) << "the import did not wait for the second session";
        return result;
    }

    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<FakeSoapService> service;
    std::unique_ptr<TfrmProcedures> proc;
    QList<Row> r38, r39;
    bool withDataSet = true;
    bool r39Fault = false;
};

// A good pair lands R38 rows first, then R39, with the end date; cont and
// sursa trimmed, the account name (apostrophe, blanks) kept as received; the
// name folds to lower case like an unquoted name, so reports find it.
TEST_F(StimaImport, StoresBothReportsInTheNamedTable)
{
    proc->StimaGetR38R39(QDate(2024, 6, 30), "public.Stima_R38R39");
    EXPECT_TRUE(service->problems.isEmpty()) << service->problems.join('\n').toStdString();
    ASSERT_EQ(service->calls.size(), 2);
    EXPECT_EQ(service->calls[0].name, "Get_R38");
    EXPECT_EQ(service->calls[1].name, "Get_R39");
    EXPECT_TRUE(service->calls[0].childText("dataEnd").startsWith("2024-06-30T00:00:00"));
    EXPECT_EQ(tableRows("stima_r38r39"),
              (QStringList{"401|  Furnizori d'import |R38|1|3|12|2024-06-30", "5121|Banca|R39|100|102|111|2024-06-30",
                           "5124|Banca valuta|R39|200|202|211|2024-06-30"}));
    EXPECT_TRUE(sink.texts.isEmpty());

    // a second import replaces the rows; an empty data set adds none
    r38.clear();
    proc->StimaGetR38R39(QDate(2024, 7, 31), "Stima_R38R39");
    EXPECT_EQ(tableRows("stima_r38r39"), (QStringList{"5121|Banca|R39|100|102|111|2024-07-31",
                                                      "5124|Banca valuta|R39|200|202|211|2024-07-31"}));
}

// Each failure leaves the earlier table as it was: a reply without a data
// set (shown), an absent amount (the insert fails), a fault in the second
// reply (raised), a name that is no identifier (refused before any call).
TEST_F(StimaImport, AFailedImportLeavesTheEarlierTableWhole)
{
    proc->StimaGetR38R39(QDate(2024, 6, 30), "stima_keep");
    const QStringList before = tableRows("stima_keep");
    ASSERT_EQ(before.size(), 3);

    withDataSet = false;
    proc->StimaGetR38R39(QDate(2024, 7, 31), "stima_keep");
    EXPECT_EQ(sink.texts, QStringList{"NewDataSet"});
    EXPECT_EQ(tableRows("stima_keep"), before);
    withDataSet = true;

    Row broken = stimaRow("402", "Clienti", "R38", 5);
    broken.removeIf([](const auto& p) { return p.first == "intrari_usd_pj"; });
    r38 = {stimaRow("401", "Furnizori", "R38", 1), broken};
    EXPECT_THROW(proc->StimaGetR38R39(QDate(2024, 7, 31), "stima_keep"), DbError);
    EXPECT_EQ(tableRows("stima_keep"), before);

    r38 = {stimaRow("401", "Furnizori", "R38", 1)};
    r39Fault = true;
    try {
        proc->StimaGetR38R39(QDate(2024, 7, 31), "stima_keep");
        ADD_FAILURE() << "a fault in the R39 reply must raise";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.message(), "R39 indisponibil");
    }
    EXPECT_EQ(tableRows("stima_keep"), before);

    const int calls = service->calls.size();
    for (const char* bad : {"stima_keep; drop table doc", "a.b.c", "\"stima_keep\"", "", "1abc"})
        EXPECT_THROW(proc->StimaGetR38R39(QDate(2024, 7, 31), bad), Error) << bad;
    EXPECT_EQ(service->calls.size(), calls);
    EXPECT_EQ(tableRows("stima_keep"), before);
}

// The work table is dropped and made anew only when it is absent or is one:
// an ordinary table with exactly the sixteen columns, names, types with
// lengths and order. Any other relation of that name is refused naming it,
// before either call, and stays as it was.
TEST_F(StimaImport, OnlyAWorkTableIsReplaced)
{
    const QString columns = "stima_cont varchar(20), stima_cont_nume varchar(500), stima_sursa varchar(100), "
                            "intrari_lei_pf float8, intrari_usd_pf float8, intrari_eur_pf float8, "
                            "intrari_lei_pj float8, intrari_usd_pj float8, intrari_eur_pj float8, "
                            "iesiri_lei_pf float8, iesiri_usd_pf float8, iesiri_eur_pf float8, "
                            "iesiri_lei_pj float8, iesiri_usd_pj float8, iesiri_eur_pj float8, data_end date";
    struct Case {
        const char* name;
        QString table;
        QString create;  // made first; empty: absent
        bool replaced;
    };
    QString reordered = columns;
    reordered.replace("intrari_lei_pf float8, intrari_usd_pf float8", "intrari_usd_pf float8, intrari_lei_pf float8");
    const Case cases[] = {
        {"absent", "stima_new", {}, true},
        {"a work table", "stima_old", "create table stima_old (" + columns + ")", true},
        {"a work table in a schema", "kwr_stima.r", "create schema kwr_stima; create table kwr_stima.r (" + columns + ")",
         true},
        {"the partner table", "partener", {}, false},
        {"the firms table", "public.emitent", {}, false},
        {"a view of those columns", "stima_view",
         "create view stima_view as select * from stima_old", false},
        {"a longer column", "stima_len", "create table stima_len (" + QString(columns).replace("(20)", "(30)") + ")",
         false},
        {"another type", "stima_type",
         "create table stima_type (" + QString(columns).replace("data_end date", "data_end timestamp") + ")", false},
        {"a column missing", "stima_less",
         "create table stima_less (" + QString(columns).remove(", data_end date") + ")", false},
        {"a column more", "stima_more", "create table stima_more (" + columns + ", extra int)", false},
        {"a column renamed", "stima_name",
         "create table stima_name (" + QString(columns).replace("stima_sursa", "sursa") + ")", false},
        {"columns reordered", "stima_order", "create table stima_order (" + reordered + ")", false},
    };
    // what a relation is: kind, columns with types, rows
    const auto shape = [&](const QString& table) {
        return check->scalar("select c.relkind::text || ':' || (select string_agg(attname || ' ' || "
                             "format_type(atttypid, atttypmod), ',' order by attnum) from pg_attribute "
                             "where attrelid = c.oid and attnum > 0 and not attisdropped) from pg_class c "
                             "where c.oid = to_regclass(:t)",
                             {{"t", table}})
                   .toString()
            + ':' + (check->scalar("select to_regclass(:t) is null", {{"t", table}}).toBool()
                         ? QStringLiteral("-")
                         : check->scalar("select count(*) from " + table).toString());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.create.isEmpty())
            check->execScript(c.create);
        const QString before = shape(c.table);
        const int calls = service->calls.size();
        try {
            proc->StimaGetR38R39(QDate(2024, 6, 30), c.table);
            EXPECT_TRUE(c.replaced) << "replaced";
            EXPECT_EQ(tableRows(c.table).size(), 3);
        } catch (const Error& e) {
            EXPECT_FALSE(c.replaced) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains("\"" + c.table + "\" nu este o tabela de lucru R38/R39"))
                << qPrintable(e.message());
            EXPECT_EQ(service->calls.size(), calls);
            EXPECT_EQ(shape(c.table), before);
        }
    }

    // a good reply lands only in a work table
    const QString env = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                        "<Get_R38Response><Get_R38Result>" + FakeSoapService::dataSetXml(r38)
        + "</Get_R38Result></Get_R38Response></soap:Body></soap:Envelope>";
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(env, true));
    for (const char* table : {"emitent", "stima_view", "stima_less", "stima_absent"}) {
        const QString before = shape(table);
        EXPECT_THROW(proc->VDNP_Stima_UmplereTabelaTemp(doc, table, QDate(2024, 1, 1)), Error) << table;
        EXPECT_EQ(shape(table), before) << table;
    }
    proc->VDNP_Stima_UmplereTabelaTemp(doc, "stima_old", QDate(2024, 1, 1));
    EXPECT_EQ(tableRows("stima_old").size(), 4);

    // changed between the calls and the refill: refused in the refill's
    // transaction, left as it was then
    const int calls = service->calls.size();
    service->answer = [&](const QString& op, const SoapNode&) {
        if (op == QLatin1String("Get_R39"))
            check->exec("alter table stima_new add column extra int");
        return service->result(op, op + "Result", FakeSoapService::dataSetXml(op == "Get_R38" ? r38 : r39));
    };
    try {
        proc->StimaGetR38R39(QDate(2024, 7, 31), "stima_new");
        ADD_FAILURE() << "a changed table was replaced";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("\"stima_new\" nu este o tabela de lucru")) << qPrintable(e.message());
    }
    EXPECT_EQ(service->calls.size(), calls + 2);
    EXPECT_EQ(check->scalar("select count(*) from stima_new where data_end = '2024-06-30'").toInt(), 3);
}

// Another session's hold on the work table's name or on the table makes the
// import wait; what that session leaves there when it lets go is checked
// as the import finds it then: a table made or swapped in meanwhile with
// another shape is refused and stays as it was, a work table is replaced.
TEST_F(StimaImport, ASecondSessionsHoldMakesTheImportWait)
{
    const QString columns = QString::fromLatin1(
        "stima_cont varchar(20), stima_cont_nume varchar(500), stima_sursa varchar(100), "
        "intrari_lei_pf float8, intrari_usd_pf float8, intrari_eur_pf float8, intrari_lei_pj float8, "
        "intrari_usd_pj float8, intrari_eur_pj float8, iesiri_lei_pf float8, iesiri_usd_pf float8, "
        "iesiri_eur_pf float8, iesiri_lei_pj float8, iesiri_usd_pj float8, iesiri_eur_pj float8, data_end date");
    check->execScript("create schema kwr_race; create table stima_swap (" + columns + "); "
                      "create table kwr_race.stima_swap (" + columns + ")");
    struct Case {
        const char* name;
        QString table;
        QString hold;
        QString then;
        bool replaced;
    };
    const Case cases[] = {
        {"the name, an absent table made meanwhile", "stima_race",
         "select pg_advisory_xact_lock(hashtext('public.stima_race'))",
         "create table stima_race (x int); insert into stima_race values (7)", false},
        {"a schema-qualified name, a work table made meanwhile", "kwr_race.stima_new",
         "select pg_advisory_xact_lock(hashtext('kwr_race.stima_new'))",
         "create table kwr_race.stima_new (" + columns + ")", true},
        {"the table, swapped for another shape", "stima_swap", "lock table stima_swap in access exclusive mode",
         "drop table stima_swap; create table stima_swap (x int); insert into stima_swap values (7)", false},
        {"the table, swapped for a view", "kwr_race.stima_swap",
         "lock table kwr_race.stima_swap in access exclusive mode",
         "alter table kwr_race.stima_swap rename to stima_old; "
         "create view kwr_race.stima_swap as select * from kwr_race.stima_old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString result = importWhileHeld(c.table, c.hold, c.then);
        if (c.replaced) {
            EXPECT_EQ(result, "<imported>");
            EXPECT_EQ(tableRows(c.table).size(), 3);
            continue;
        }
        EXPECT_TRUE(result.contains("\"" + c.table + "\" nu este o tabela de lucru R38/R39")) << qPrintable(result);
        if (c.then.contains("values (7)"))
            EXPECT_EQ(firstColumn(*check, "select x from " + c.table), QStringList({"7"}));
        else
            EXPECT_EQ(check->scalar("select relkind::text from pg_class where oid = to_regclass(:t)", {{"t", c.table}})
                          .toString(),
                      "v");
    }
}

// A reply nested too deep, or cut after its operation element, is an error
// that leaves the table whole and never reaches the reply documents.
TEST_F(StimaImport, HostileRepliesLeaveTheTableWhole)
{
    proc->StimaGetR38R39(QDate(2024, 6, 30), "stima_keep");
    const QStringList before = tableRows("stima_keep");
    const QByteArray head = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                            "<soap:Body><Get_R38Response xmlns=\"http://tempuri.org/\"><Get_R38Result>";
    struct Case {
        const char* name;
        QByteArray body;
        QString error;
    };
    const Case cases[] = {
        {"40,000 levels", head + nestedElements(40000), "imbricate pe mai mult de 200"},
        {"100,000 levels", head + nestedElements(100000), "imbricate pe mai mult de 200"},
        {"cut after the operation", head + "</Get_R38Result></Get_R38Response>", "nu poate fi citit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->answer = [&](const QString&, const SoapNode&) {
            return FakeReply::ok(c.body, "application/soap+xml; charset=utf-8");
        };
        try {
            proc->StimaGetR38R39(QDate(2024, 7, 31), "stima_keep");
            ADD_FAILURE() << "taken as a reply";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.error)) << qPrintable(e.message());
        }
        EXPECT_TRUE(proc->XMLDocStimaR38.isNull());
        EXPECT_EQ(tableRows("stima_keep"), before);
    }
}

// The reply walk: a missing level is named, a Fault body raises (never "no
// rows"), a data set without rows is empty.
TEST_F(StimaImport, ReplyShapes)
{
    check->exec("create table stima_walk (stima_cont varchar(20), stima_cont_nume varchar(500), "
                "stima_sursa varchar(100), intrari_lei_pf float8, intrari_usd_pf float8, intrari_eur_pf float8, "
                "intrari_lei_pj float8, intrari_usd_pj float8, intrari_eur_pj float8, iesiri_lei_pf float8, "
                "iesiri_usd_pf float8, iesiri_eur_pf float8, iesiri_lei_pj float8, iesiri_usd_pj float8, "
                "iesiri_eur_pj float8, data_end date)");
    const QString env = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">%1</soap:Envelope>";
    struct Case {
        const char* name;
        QString xml;
        QString fault;  // the fault type's message; empty: no fault
    };
    const Case cases[] = {
        {"no nodes", "", "nu exista noduri"},
        {"empty body", env.arg("<soap:Body/>"), "soap:Body"},
        {"no result", env.arg("<soap:Body><Get_R38Response/></soap:Body>"), "Get_R38Response"},
        {"no diffgram",
         env.arg("<soap:Body><Get_R38Response><Get_R38Result><xs:schema xmlns:xs=\"x\"/></Get_R38Result>"
                 "</Get_R38Response></soap:Body>"),
         "Get_R38Result"},
        {"no data set",
         env.arg("<soap:Body><Get_R38Response><Get_R38Result>" + FakeSoapService::dataSetXml({}, false)
                 + "</Get_R38Result></Get_R38Response></soap:Body>"),
         "NewDataSet"},
        {"empty data set",
         env.arg("<soap:Body><Get_R38Response><Get_R38Result>" + FakeSoapService::dataSetXml({})
                 + "</Get_R38Result></Get_R38Response></soap:Body>"),
         {}},
    };
    for (const auto& c : cases) {
        QDomDocument doc;
        doc.setContent(c.xml, true);
        try {
            proc->VDNP_Stima_UmplereTabelaTemp(doc, "stima_walk", QDate(2024, 1, 1));
            EXPECT_TRUE(c.fault.isEmpty()) << c.name;
        } catch (const KwrContabFormulareWebService1::Exception& e) {
            EXPECT_EQ(e.message(), c.fault) << c.name;
        }
    }
    QDomDocument fault;
    fault.setContent(env.arg("<soap:Body><soap:Fault><soap:Reason><soap:Text>refuzat</soap:Text></soap:Reason>"
                             "</soap:Fault></soap:Body>"),
                     true);
    EXPECT_THROW(proc->VDNP_Stima_UmplereTabelaTemp(fault, "stima_walk", QDate(2024, 1, 1)), ERemotableException);
    EXPECT_EQ(check->scalar("select count(*) from stima_walk").toInt(), 0);
}

// Without its configuration row nothing is called and the fault is raised.
TEST_F(StimaImport, MissingConfigurationRowRaises)
{
    check->exec("delete from web_service where web_service = 'StimaSoft R38R39'");
    try {
        proc->StimaGetR38R39(QDate(2024, 6, 30), "stima_none");
        ADD_FAILURE() << "no configuration row must raise";
    } catch (const KwrContabFormulareWebService1::Exception& e) {
        EXPECT_EQ(e.message(), "In tabela web_service nu este configurat serviciul \"StimaSoft R38R39\".");
    }
    EXPECT_TRUE(service->calls.isEmpty());
    check->exec("insert into web_service (web_service, wsdl_address) values ('StimaSoft R38R39', 'x')");
}

}  // namespace kwr::test
