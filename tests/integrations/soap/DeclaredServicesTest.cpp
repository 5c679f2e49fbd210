#include "support/FakeHttpServer.h"

#include "integrations/soap/KwrContabFormulareWebService1.h"
#include "integrations/soap/KwrWebReportService.h"
#include "integrations/soap/ServiceDelviraNew.h"
#include "integrations/soap/VDNP_WS.h"

#include <gtest/gtest.h>

namespace kwr::test {

using namespace kwr::integrations;

// Every declared operation reaches a service of its binding (version, action,
// namespace checked by the fake) and reads its answer.
TEST(DeclaredServices, EachOperationAnswers)
{
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    const QDateTime stop(QDate(2024, 5, 31), QTime(0, 0), Qt::UTC);
    const QString exportXml = QStringLiteral(
        "<isOK>%1</isOK><error>%2</error><dataSet><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "id=\"Z\"><xs:element name=\"Z\" type=\"xs:string\"/></xs:schema></dataSet>");
    struct Case {
        const char* operation;
        SoapBinding binding;
        QString answer;  // inner XML of the result element
        QString resultElement;
        std::function<void(SoapClient&, const SoapCall&)> run;
        QStringList sent;  // element names of the request
    };
    const Case cases[] = {
        {"hello", KwrContabFormulareWebService::binding(), "Buna, Ana", "return",
         [](SoapClient& rio, const SoapCall& c) { EXPECT_EQ(KwrContabFormulareWebService(rio, c).hello("Ana"), "Buna, Ana"); },
         {"name"}},
        {"bilantScurt", KwrContabFormulareWebService::binding(), QString::fromLatin1(QByteArray("%PDF-b").toBase64()),
         "return",
         [](SoapClient& rio, const SoapCall& c) {
             EXPECT_EQ(KwrContabFormulareWebService(rio, c).bilantScurt("KWR", "kqz", "kwr1", 2024, "12"), "%PDF-b");
         },
         {"user", "pass", "dataBase", "an", "perioada"}},
        {"GETErpZReport", ServiceERPSoap::binding(), exportXml.arg("true", ""), "GETErpZReportResult",
         [&](SoapClient& rio, const SoapCall& c) {
             const Export_ e = ServiceERPSoap(rio, c).GETErpZReport("uid", "pwd", start, stop, "A1");
             EXPECT_TRUE(e.isOK);
             EXPECT_TRUE(e.dataSet.schema.contains("<xs:element name=\"Z\" type=\"xs:string\"")) << qPrintable(e.dataSet.schema);
             EXPECT_TRUE(e.dataSet.schema.contains("xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""));
         },
         {"webUID", "webPWD", "date_start", "date_stop", "cod_agent"}},
        {"GETErpInvoice", ServiceERPSoap::binding(), exportXml.arg("false", "Cont blocat"), "GETErpInvoiceResult",
         [&](SoapClient& rio, const SoapCall& c) {
             const Export_ e = ServiceERPSoap(rio, c).GETErpInvoice("uid", "pwd", start, stop, "A1");
             EXPECT_FALSE(e.isOK);
             EXPECT_EQ(e.error.value_or("-"), "Cont blocat");
         },
         {"webUID", "webPWD", "date_start", "date_stop", "cod_agent"}},
        {"GETErpReceipts", ServiceERPSoap::binding(), exportXml.arg("true", ""), "GETErpReceiptsResult",
         [&](SoapClient& rio, const SoapCall& c) {
             EXPECT_TRUE(ServiceERPSoap(rio, c).GETErpReceipts("uid", "pwd", start, stop, "A1").isOK);
         },
         {"webUID", "webPWD", "date_start", "date_stop", "cod_agent"}},
        {"printRaportDataListOLD", KwrWebReport::binding(), QString::fromLatin1(QByteArray("%PDF-o").toBase64()),
         "return",
         [](SoapClient& rio, const SoapCall& c) {
             paramDataList p;
             p.titluRaport = "Vechi";
             EXPECT_EQ(KwrWebReport(rio, c).printRaportDataListOLD(accessClass{}, p), "%PDF-o");
         },
         {"accessPoint", "paramDataList"}},
        {"printSalRaportFaraParam", KwrWebReport::binding(), QString::fromLatin1(QByteArray("%PDF-s").toBase64()),
         "return",
         [](SoapClient& rio, const SoapCall& c) {
             accessClass a;
             a.reportName = "Salarii";
             EXPECT_EQ(KwrWebReport(rio, c).printSalRaportFaraParam(a), "%PDF-s");
         },
         {"accessPoint"}},
        {"version", KwrWebReport::binding(), "3.2.1", "return",
         [](SoapClient& rio, const SoapCall& c) { EXPECT_EQ(KwrWebReport(rio, c).version(), "3.2.1"); }, {}},
        {"GetData", VDNP_WSSoap::binding(), "", "GetDataResult",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSSoap(rio, c).GetData(); }, {}},
        {"Get_R38", VDNP_WSSoap::binding(), "", "Get_R38Result",
         [&](SoapClient& rio, const SoapCall& c) { VDNP_WSSoap(rio, c).Get_R38(stop); }, {"dataEnd"}},
        // the GET and POST forms: the date as text, no SOAP action
        {"Get_R38", VDNP_WSHttpGet::binding(), "", "DataTable",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSHttpGet(rio, c).Get_R38("2024-05-31"); }, {"dataEnd"}},
        {"Get_R39", VDNP_WSHttpGet::binding(), "", "DataTable",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSHttpGet(rio, c).Get_R39("2024-05-31"); }, {"dataEnd"}},
        {"GetData", VDNP_WSHttpGet::binding(), "", "DataTable",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSHttpGet(rio, c).GetData(); }, {}},
        {"Get_R38", VDNP_WSHttpPost::binding(), "", "DataTable",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSHttpPost(rio, c).Get_R38("2024-05-31"); }, {"dataEnd"}},
        {"Get_R39", VDNP_WSHttpPost::binding(), "", "DataTable",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSHttpPost(rio, c).Get_R39("2024-05-31"); }, {"dataEnd"}},
        {"GetData", VDNP_WSHttpPost::binding(), "", "DataTable",
         [](SoapClient& rio, const SoapCall& c) { VDNP_WSHttpPost(rio, c).GetData(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        FakeHttpServer server;
        FakeSoapService service(server, c.binding);
        service.answer = [&](const QString& op, const SoapNode&) { return service.result(op, c.resultElement, c.answer); };
        SoapClient rio;
        c.run(rio, server.soapCall());
        EXPECT_TRUE(service.problems.isEmpty()) << qPrintable(service.problems.join('\n'));
        ASSERT_EQ(service.calls.size(), 1);
        EXPECT_EQ(service.calls[0].name, c.operation);
        QStringList sent;
        for (const auto& e : service.calls[0].children)
            sent << e.name;
        EXPECT_EQ(sent, c.sent);
    }
}

// The vendor's password never shows in an error text.
TEST(DeclaredServices, VendorPasswordStaysOutOfErrors)
{
    FakeHttpServer server;
    server.handler = [](const FakeRequest&) {
        return FakeReply::error(500, "Internal Server Error", "<h1>Parola s3cr3t-pos gresita</h1>");
    };
    SoapClient rio;
    try {
        ServiceERPSoap(rio, server.soapCall()).GETErpZReport("uid", "s3cr3t-pos", QDateTime::currentDateTimeUtc(),
                                                       QDateTime::currentDateTimeUtc(), "A1");
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.message().contains("Parola *** gresita")) << qPrintable(e.message());
    }
}

}  // namespace kwr::test
