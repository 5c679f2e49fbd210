#include "support/FakeHttpServer.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace kwr::test {

namespace {

SoapBinding reportBinding()
{
    return SoapBinding::literal(QStringLiteral("http://report.test/"), KwrWebReportService::faultTypes());
}

SoapBinding soap12Binding() { return SoapBinding::literal12(QStringLiteral("http://tempuri.org/")); }

SoapBinding rpcBinding()
{
    SoapBinding b;
    b.rpcEncoded = true;
    b.ns = QStringLiteral("urn:KwrQiraImport");
    b.soapAction = QStringLiteral("urn:KwrQiraImport#%operationName%");
    b.encoding = "ISO-8859-1";
    return b;
}

}  // namespace

// What goes on the wire, per binding: the service reads back what was meant.
TEST(SoapClient, EnvelopesCarryWhatEachBindingWrites)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));  // a comma locale must not reach the wire
    struct Case {
        const char* name;
        SoapBinding binding;
        std::vector<SoapNode> params;
        QStringList present;
        QStringList absent;
    };
    SoapNode onlyNr = SoapNode::complex("parametersClass", "parametersClass");
    onlyNr.optional("nrDoc", std::optional<QString>("17"), SoapNode::string)
        .optional("tipDoc", std::optional<QString>(), SoapNode::string);
    const Case cases[] = {
        {"document/literal, optional elements only when set", reportBinding(),
         {SoapNode::complex("accessPoint", "accessClass", {SoapNode::string("user", "KWR")}), onlyNr},
         {"<ns1:printDoc xmlns:ns1=\"http://report.test/\">", "<accessPoint><user>KWR</user></accessPoint>",
          "<parametersClass><nrDoc>17</nrDoc></parametersClass>", "http://schemas.xmlsoap.org/soap/envelope/"},
         {"tipDoc", "xsi:type", "encodingStyle"}},
        {"document/literal 1.2, qualified, noon and midnight in UTC", soap12Binding(),
         {SoapNode::dateTime("date_start", QDateTime(QDate(2024, 5, 3), QTime(12, 0), Qt::UTC)),
          SoapNode::dateTime("date_stop", QDateTime(QDate(2024, 5, 31), QTime(0, 0), Qt::UTC)),
          SoapNode::number("curs", 4.9731), SoapNode::boolean("ok", false)},
         {"http://www.w3.org/2003/05/soap-envelope", "<ns1:date_start>2024-05-03T12:00:00.000Z</ns1:date_start>",
          "<ns1:date_stop>2024-05-31T00:00:00.000Z</ns1:date_stop>", "<ns1:curs>4.9731</ns1:curs>",
          "<ns1:ok>false</ns1:ok>"},
         {"4,9731"}},
        {"rpc/encoded with an array", rpcBinding(),
         {SoapNode::complex("auth", "auth", {SoapNode::string("user", "u"), SoapNode::number("suma", 1234.5)}),
          SoapNode::array("clInvoices", "clInvoice",
                          {SoapNode::complex({}, {}, {SoapNode::integer("nr", 1)}),
                           SoapNode::complex({}, {}, {SoapNode::integer("nr", 2)})})},
         {"SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"",
          "<auth xsi:type=\"ns1:auth\"><user xsi:type=\"xsd:string\">u</user>",
          "<suma xsi:type=\"xsd:double\">1234.5</suma>",
          "<clInvoices xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:clInvoice[2]\">"
          "<item xsi:type=\"ns1:clInvoice\"><nr xsi:type=\"xsd:int\">1</nr></item>"},
         {"1234,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        FakeSoapService service(server, c.binding);
        service.answer = [&](const QString& op, const SoapNode&) { return service.result(op, "return", "fine"); };
        SoapClient client;
        const SoapNode reply = client.call(c.binding, "printDoc", c.params, server.soapCall());
        EXPECT_EQ(SoapClient::result(reply, "return")->text, "fine");
        EXPECT_TRUE(service.problems.isEmpty()) << qPrintable(service.problems.join('\n'));
        ASSERT_EQ(server.requests.size(), 1);
        const QString sent = SoapClient::decode(server.requests[0].body);
        for (const QString& p : c.present)
            EXPECT_TRUE(sent.contains(p)) << qPrintable(p) << "\n" << qPrintable(sent);
        for (const QString& a : c.absent)
            EXPECT_FALSE(sent.contains(a)) << qPrintable(a);
    }
    QLocale::setDefault(before);
}

TEST(SoapClient, Latin1EnvelopesKeepEveryCharacter)
{
    FakeHttpServer server;
    const SoapBinding b = rpcBinding();
    FakeSoapService service(server, b);
    service.answer = [&](const QString& op, const SoapNode&) { return service.result(op, "response", "ok"); };
    SoapClient client;
    const QString name = QStringLiteral("Fabrică Ștefănești țiglă â î");
    client.call(b, "docIncasareInsert", {SoapNode::string("nume", name)}, server.soapCall());

    ASSERT_EQ(service.calls.size(), 1);
    EXPECT_EQ(service.calls[0].childText("nume"), name);
    const QByteArray raw = server.requests[0].body;
    EXPECT_TRUE(raw.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(raw.contains("Fabric&#259; &#536;tef&#259;ne&#537;ti &#539;igl&#259; \xE2 \xEE"));
    EXPECT_EQ(server.requests[0].header("Content-Type"), "text/xml; charset=\"iso-8859-1\"");
    EXPECT_EQ(server.requests[0].header("SOAPAction"), "\"urn:KwrQiraImport#docIncasareInsert\"");
}

// A reply is taken only whole: the envelope read to its end and nested at
// most 200 levels deep (a 40,000-level reply is an error, not a crash); a
// fault without text still says what happened.
TEST(SoapClient, RepliesAreTakenOnlyWholeAndBounded)
{
    const QByteArray v11 = "http://schemas.xmlsoap.org/soap/envelope/";
    const QByteArray v12 = "http://www.w3.org/2003/05/soap-envelope";
    const auto envelope = [](const QByteArray& ns, const QByteArray& body) {
        return "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"" + ns + "\"><S:Header><h/></S:Header><S:Body>" + body
            + "</S:Body></S:Envelope>";
    };
    // Envelope, Body and the operation are the first three levels
    const auto response = [](const QByteArray& inner) {
        return "<r:printDocResponse xmlns:r=\"http://report.test/\"><return>fine</return>" + inner
            + "</r:printDocResponse>";
    };
    const QByteArray whole = envelope(v11, response({}));
    const QByteArray tooDeep = "imbricate pe mai mult de 200 de niveluri";
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString error;  // contained in the message; empty: the result is read
        bool fault;     // a remote fault, its message exactly `error`
    };
    const Case cases[] = {
        {"whole", 200, whole, {}, false},
        {"200 levels", 200, envelope(v11, response(nestedElements(197))), {}, false},
        {"201 levels", 200, envelope(v11, response(nestedElements(198))), tooDeep, false},
        {"40,000 levels", 200, envelope(v11, nestedElements(40000)), tooDeep, false},
        {"40,000 levels in a fault", 500, envelope(v11, "<S:Fault>" + nestedElements(40000) + "</S:Fault>"),
         "starea HTTP 500", false},
        {"cut after the operation", 200, whole.left(whole.indexOf("</S:Body>")), "nu poate fi citit", false},
        {"cut before the Body", 200, whole.left(whole.indexOf("<S:Body>")), "nu poate fi citit", false},
        {"content after the envelope", 200, whole + "<S:Envelope/>", "nu poate fi citit", false},
        {"text after the envelope", 200, whole + "x", "nu poate fi citit", false},
        {"no envelope", 200, response({}), "nu este un mesaj SOAP", false},
        {"empty Body", 200, envelope(v11, {}), "nu este un mesaj SOAP", false},
        {"1.1 fault without anything", 500, envelope(v11, "<S:Fault/>"),
         "Serviciul a raspuns cu o eroare SOAP fara text.", true},
        {"1.1 fault with a code only", 500, envelope(v11, "<S:Fault><faultcode>S:Server</faultcode></S:Fault>"),
         "Serviciul a raspuns cu eroarea SOAP S:Server, fara text.", true},
        {"1.2 fault with a code, no reason", 500,
         envelope(v12, "<S:Fault><S:Code><S:Value>S:Receiver</S:Value></S:Code></S:Fault>"),
         "Serviciul a raspuns cu eroarea SOAP S:Receiver, fara text.", true},
        {"1.2 fault with a blank reason", 500,
         envelope(v12, "<S:Fault><S:Code><S:Value>S:Sender</S:Value></S:Code><S:Reason><S:Text> </S:Text>"
                       "</S:Reason></S:Fault>"),
         "Serviciul a raspuns cu eroarea SOAP S:Sender, fara text.", true},
    };
    FakeHttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReply reply = FakeReply::ok(c.body, "text/xml; charset=utf-8");
        reply.status = c.status;
        server.replies = {reply};
        try {
            const SoapNode r = SoapClient().call(reportBinding(), "printDoc", {}, server.soapCall());
            EXPECT_TRUE(c.error.isEmpty()) << "taken as a result";
            EXPECT_EQ(SoapClient::result(r, "return")->text, "fine");
        } catch (const ERemotableException& e) {
            EXPECT_TRUE(c.fault) << qPrintable(e.message());
            EXPECT_EQ(e.message(), c.error);
        } catch (const Error& e) {
            EXPECT_FALSE(c.fault || c.error.isEmpty()) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(c.error)) << qPrintable(e.message());
        }
    }
}

// A fault whose detail is a registered type arrives as that type; any other
// as the generic remote fault; a 500 that is no SOAP fault as an HTTP error.
TEST(SoapClient, FaultsAreTypedByTheirDetail)
{
    FakeHttpServer server;
    SoapBinding report = reportBinding();
    SoapBinding contab = report;
    contab.faults = KwrContabFormulareWebService1::faultTypes();
    SoapBinding v12 = soap12Binding();
    v12.faults = KwrWebReportService::faultTypes();
    v12.ns = report.ns;
    const QString detail = QStringLiteral("<ns2:Exception xmlns:ns2=\"http://report.test/\">"
                                          "<message>Raportul FACT1 nu exista</message></ns2:Exception>");

    auto faultOf = [&](const SoapBinding& b, const FakeReply& reply) -> std::exception_ptr {
        server.handler = [&](const FakeRequest&) { return reply; };
        try {
            SoapClient().call(b, "printDoc", {}, server.soapCall());
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    FakeSoapService shape(server, report);
    FakeSoapService shape12(server, v12);
    server.handler = nullptr;

    try {
        std::rethrow_exception(faultOf(report, shape.fault("Server", "Raportul FACT1 nu exista", detail)));
    } catch (const KwrWebReportService::Exception& e) {
        EXPECT_EQ(e.message(), "Raportul FACT1 nu exista");
        EXPECT_EQ(e.message_.value_or("-"), "Raportul FACT1 nu exista");
        EXPECT_EQ(e.faultCode(), "S:Server");
    } catch (...) {
        ADD_FAILURE() << "not the report service's fault type";
    }
    try {
        std::rethrow_exception(faultOf(v12, shape12.fault("Server", "versiunea 1.2", detail)));
    } catch (const KwrWebReportService::Exception& e) {
        EXPECT_EQ(e.message_.value_or("-"), "Raportul FACT1 nu exista");
        EXPECT_EQ(e.message(), "versiunea 1.2");
    } catch (...) {
        ADD_FAILURE() << "SOAP 1.2 fault not typed";
    }
    try {
        std::rethrow_exception(faultOf(contab, shape.fault("Server", "bilant", detail)));
    } catch (const KwrContabFormulareWebService1::Exception& e) {
        EXPECT_EQ(e.message_.value_or("-"), "Raportul FACT1 nu exista");
    } catch (...) {
        ADD_FAILURE() << "not the accounting-forms fault type";
    }
    try {
        std::rethrow_exception(faultOf(report, shape.fault("Client", "Cerere invalida", "<other>x</other>")));
    } catch (const KwrWebReportService::Exception&) {
        ADD_FAILURE() << "an unregistered detail was typed";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.message(), "Cerere invalida");
        EXPECT_EQ(e.faultCode(), "S:Client");
    }
    try {
        std::rethrow_exception(
            faultOf(report, FakeReply::error(500, "Internal Server Error", "<html><h1>Proxy Error</h1></html>")));
    } catch (const ERemotableException&) {
        ADD_FAILURE() << "an HTML page became a SOAP fault";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.status(), 500);
        EXPECT_TRUE(e.message().contains("Proxy Error")) << qPrintable(e.message());
    }
}

// Hooks see their own client's traffic only: the request as sent and the
// reply as it came, faults included.
TEST(SoapClient, HooksSeeOnlyTheirOwnCalls)
{
    FakeHttpServer server;
    const SoapBinding b = reportBinding();
    FakeSoapService service(server, b);
    service.answer = [&](const QString& op, const SoapNode&) {
        return op == "version" ? service.result(op, "return", "2.1") : service.fault("Server", "nu");
    };
    SoapClient logged, quiet;
    QStringList seen;
    logged.beforeExecute = [&](const QString& op, const QByteArray& raw, const Secrets&) {
        seen << "before " + op + (raw.contains("<ns1:" + op.toUtf8()) ? " request" : "");
    };
    logged.afterExecute = [&](const QString& op, const QByteArray& raw, const Secrets&) {
        seen << "after " + op + (raw.contains("Response") ? " reply" : raw.contains("Fault") ? " fault" : "");
    };
    EXPECT_EQ(SoapClient::result(logged.call(b, "version", {}, server.soapCall()), "return")->text, "2.1");
    EXPECT_THROW(logged.call(b, "hello", {}, server.soapCall()), ERemotableException);
    quiet.call(b, "version", {}, server.soapCall());
    EXPECT_EQ(seen, (QStringList{"before version request", "after version reply", "before hello request",
                                 "after hello fault"}));
}

}  // namespace kwr::test
