#include "integrations/onrc/OnrcSoapService.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

namespace kwr::test {

using namespace kwr::integrations::onrc;

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
                         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>";
const QByteArray kTail = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

QByteArray golden(const QByteArray& operation, const QByteArray& params)
{
    return kHead + "<ns1:" + operation + " xmlns:ns1=\"http://ws.recom.onrc.ro/\">" + params + "<username>cont</username>"
        + "<password>p&amp;ss</password></ns1:" + operation + ">" + kTail;
}

const QString kPage = QStringLiteral(
    "<totalPageCount>1</totalPageCount><totalResultCount>2</totalResultCount><pageNumber>1</pageNumber>"
    "<pageSize>20</pageSize><results><recomId>R1</recomId><name>Alfa SRL</name><fiscalCode>14399840</fiscalCode>"
    "<matchedCompany><name>Alfa Veche SRL</name></matchedCompany><matchedPerson><name>Ion Pop</name></matchedPerson>"
    "</results><results><recomId>R2</recomId><name>Alfa Beta SRL</name></results>");

}  // namespace

// Each operation's request, byte for byte, and its reply read back: the
// element "name" of the parameter held as name_, requestExtenedInfo spelled
// as the service spells it, the account in every call.
TEST(Onrc, OperationsAgainstGoldenEnvelopes)
{
    FakeHttpServer server;
    FakeSoapService service(server, binding());
    QString replyXml;
    service.answer = [&](const QString& op, const SoapNode&) { return service.result(op, "return", replyXml); };
    QueryService rio(server.url("/recom"));
    dataRequest extended;
    extended.requestExtenedInfo = true;

    struct Case {
        QByteArray operation, params;
        QString reply;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"searchCompaniesByName",
         "<name>Alfa</name><matchingRule>STARTS_WITH</matchingRule><county>CJ</county><pageNumber>1</pageNumber>", kPage,
         [&] {
             const searchResults r = rio.searchCompaniesByName("Alfa", "STARTS_WITH", "CJ", 1, "cont", "p&ss");
             EXPECT_EQ(r.totalResultCount, 2);
             ASSERT_TRUE(r.results.has_value());
             ASSERT_EQ(r.results->size(), 2);
             EXPECT_EQ(r.results->at(0).name_.value_or(""), "Alfa SRL");
             ASSERT_TRUE(r.results->at(0).matchedCompany);
             EXPECT_EQ(r.results->at(0).matchedCompany->name_.value_or(""), "Alfa Veche SRL");
             EXPECT_EQ(r.results->at(0).matchedPerson->name_.value_or(""), "Ion Pop");
             EXPECT_FALSE(r.results->at(1).fiscalCode.has_value());
         }},
        {"getServiceVersion", "", "2.1", [&] { EXPECT_EQ(rio.getServiceVersion("cont", "p&ss"), "2.1"); }},
        {"getDataPrice",
         "<recomCompanyId>R1</recomCompanyId><dataRequest><requestShortInfo>false</requestShortInfo>"
         "<requestExtenedInfo>true</requestExtenedInfo></dataRequest>",
         "<itemPriceList><itemName>extins</itemName><itemCount>1</itemCount></itemPriceList>"
         "<total><currencyCode>RON</currencyCode><value>15.5</value></total>",
         [&] {
             const recomPrice p = rio.getDataPrice("R1", extended, "cont", "p&ss");
             ASSERT_TRUE(p.total.has_value());
             EXPECT_DOUBLE_EQ(p.total->value, 15.5);
             EXPECT_EQ(p.itemPriceList->size(), 1);
             EXPECT_FALSE(p.accountBalance.has_value());
         }},
        {"switchDataSource", "", "", [&] { rio.switchDataSource("cont", "p&ss"); }},
        {"searchCompaniesByAdministratorPersonName",
         "<name>Ion</name><matchingRule>EXACT</matchingRule><birthDate>1970-01-01</birthDate><county></county>"
         "<pageNumber>2</pageNumber>",
         kPage, [&] { rio.searchCompaniesByAdministratorPersonName("Ion", "EXACT", "1970-01-01", "", 2, "cont", "p&ss"); }},
        {"searchCompaniesByAdministratorCompanyName",
         "<name>Beta</name><matchingRule>EXACT</matchingRule><county>B</county><pageNumber>1</pageNumber>", kPage,
         [&] { rio.searchCompaniesByAdministratorCompanyName("Beta", "EXACT", "B", 1, "cont", "p&ss"); }},
        {"getDataSourceNameList", "", "A,B", [&] { EXPECT_EQ(rio.getDataSourceNameList("cont", "p&ss"), "A,B"); }},
        {"searchCompaniesByFiscalCode", "<fiscalCode>14399840</fiscalCode>", kPage,
         [&] { EXPECT_EQ(rio.searchCompaniesByFiscalCode("14399840", "cont", "p&ss").pageSize, 20); }},
        {"getCurrentDataSourceName", "", "A", [&] { EXPECT_EQ(rio.getCurrentDataSourceName("cont", "p&ss"), "A"); }},
        {"searchCompaniesByAssociatePersonName",
         "<name>Ana</name><matchingRule>EXACT</matchingRule><birthDate></birthDate><county>CJ</county>"
         "<pageNumber>1</pageNumber>",
         kPage, [&] { rio.searchCompaniesByAssociatePersonName("Ana", "EXACT", "", "CJ", 1, "cont", "p&ss"); }},
        {"searchCompaniesByAssociateCompanyName",
         "<name>Gama</name><matchingRule>EXACT</matchingRule><county>CJ</county><pageNumber>1</pageNumber>", kPage,
         [&] { rio.searchCompaniesByAssociateCompanyName("Gama", "EXACT", "CJ", 1, "cont", "p&ss"); }},
        {"searchCompaniesByRegistrationNumber", "<registrationNumber>J12/345/2010</registrationNumber>", kPage,
         [&] { rio.searchCompaniesByRegistrationNumber("J12/345/2010", "cont", "p&ss"); }},
        {"searchCompaniesByOldName",
         "<oldName>Vechi</oldName><matchingRule>EXACT</matchingRule><county>CJ</county><pageNumber>3</pageNumber>",
         kPage, [&] { rio.searchCompaniesByOldName("Vechi", "EXACT", "CJ", 3, "cont", "p&ss"); }},
        {"getData",
         "<recomCompanyId>R1</recomCompanyId><dataRequest><requestShortInfo>false</requestShortInfo>"
         "<requestExtenedInfo>true</requestExtenedInfo></dataRequest>",
         "<name>Alfa SRL</name>", [&] { EXPECT_EQ(rio.getData("R1", extended, "cont", "p&ss").name_.value_or(""), "Alfa SRL"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation.constData());
        server.requests.clear();
        replyXml = c.reply;
        c.run();
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests[0].body, golden(c.operation, c.params));
        EXPECT_EQ(server.requests[0].header("SOAPAction"), "\"\"");
    }
    EXPECT_TRUE(service.problems.isEmpty()) << qPrintable(service.problems.join('\n'));
}

// A company with nested arrays and derived types reads back whole, and
// writes back in the same element order with unset elements left out.
TEST(Onrc, GetDataReadsNestedArraysAndDerivedTypes)
{
    const QString inner = QStringLiteral(
        "<recomId>R1</recomId><name>Alfa SRL</name><oldNames>Vechi 1</oldNames><oldNames>Vechi 2</oldNames>"
        "<registeredOffice><name>Sediu</name><address><street>Str. Ștefan</street><city>Cluj</city></address>"
        "</registeredOffice>"
        "<primaryActivities><activityCode>4690</activityCode><activityPriority>1</activityPriority></primaryActivities>"
        "<primaryActivities><activityCode>4711</activityCode><activityPriority>2</activityPriority></primaryActivities>"
        "<numberOfSharesOrSocialParts>9000000000</numberOfSharesOrSocialParts>"
        "<administratorPersonList xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:type=\"administratorPerson\"><name>Ion Pop</name><birthPlace><city>Turda</city></birthPlace>"
        "<role>administrator</role><mandateDuration>4</mandateDuration></administratorPersonList>"
        "<administratorCompanyList><name>Admin SA</name><representative><name>Ana</name></representative>"
        "<role>adm</role><mandateDuration>2</mandateDuration></administratorCompanyList>"
        "<associateCompanyList><name>Beta SA</name><primaryActivities><activityCode>6420</activityCode>"
        "<activityPriority>1</activityPriority></primaryActivities><contributionToCapital><currencyCode>RON"
        "</currencyCode><value>200.5</value></contributionToCapital>"
        "<percentageShareInBenefitsAndLosses>40.5</percentageShareInBenefitsAndLosses></associateCompanyList>"
        "<associateGroupList><totalNumber>3</totalNumber><totalNumberOfShares>12345678901</totalNumberOfShares>"
        "</associateGroupList>"
        "<branchList><name>Filiala</name><branchList><name>Sub-filiala</name></branchList></branchList>"
        "<annualBalanceReportList><year>2024</year><turnover><currencyCode>RON</currencyCode><value>1000</value>"
        "</turnover><numberOfEmployees>12</numberOfEmployees></annualBalanceReportList>"
        "<recomPrice><total><currencyCode>RON</currencyCode><value>15</value></total></recomPrice>");
    FakeHttpServer server;
    FakeSoapService service(server, binding());
    service.answer = [&](const QString& op, const SoapNode&) { return service.result(op, "return", inner); };
    const company c = QueryService(server.url("/recom")).getData("R1", dataRequest{}, "cont", "p&ss");

    EXPECT_EQ(c.oldNames.value_or(QList<QString>{}), (QList<QString>{"Vechi 1", "Vechi 2"}));
    EXPECT_EQ(c.registeredOffice->address_->street.value_or(""), "Str. Ștefan");
    ASSERT_EQ(c.primaryActivities->size(), 2);
    EXPECT_EQ(c.primaryActivities->at(1).activityPriority, 2);
    EXPECT_EQ(c.numberOfSharesOrSocialParts, 9000000000LL);
    ASSERT_EQ(c.administratorPersonList->size(), 1);
    EXPECT_EQ(c.administratorPersonList->at(0).name_.value_or(""), "Ion Pop");
    EXPECT_EQ(c.administratorPersonList->at(0).birthPlace->city.value_or(""), "Turda");
    EXPECT_EQ(c.administratorPersonList->at(0).mandateDuration, 4);
    EXPECT_EQ(c.administratorCompanyList->at(0).representative->name_.value_or(""), "Ana");
    const associateCompany& beta = c.associateCompanyList->at(0);
    EXPECT_EQ(beta.name_.value_or(""), "Beta SA");
    EXPECT_EQ(beta.primaryActivities->at(0).activityCode.value_or(""), "6420");
    EXPECT_DOUBLE_EQ(beta.contributionToCapital->value, 200.5);
    EXPECT_DOUBLE_EQ(beta.percentageShareInBenefitsAndLosses, 40.5);
    EXPECT_EQ(c.associateGroupList->at(0).totalNumberOfShares, 12345678901LL);
    EXPECT_EQ(c.branchList->at(0).branchList->at(0).name_.value_or(""), "Sub-filiala");
    EXPECT_EQ(c.annualBalanceReportList->at(0).turnover->value, 1000);
    ASSERT_TRUE(c.recomPrice_);
    EXPECT_DOUBLE_EQ(c.recomPrice_->total->value, 15);
    EXPECT_FALSE(c.secondaryOfficeList.has_value());
    EXPECT_FALSE(c.fiscalCode.has_value());

    // written back: the same elements in the same order, numbers as the wire has them
    QStringList names;
    for (const SoapNode& n : c.toNode("company").children)
        names << n.name;
    EXPECT_EQ(names, (QStringList{"recomId", "name", "oldNames", "oldNames", "registeredOffice", "primaryActivities",
                                  "primaryActivities", "numberOfSharesOrSocialParts", "administratorPersonList",
                                  "administratorCompanyList", "associateCompanyList", "associateGroupList",
                                  "branchList", "annualBalanceReportList", "recomPrice"}));
}

// Each of the four faults arrives as its own type, the companion's price
// with it; the account never shows in the message.
TEST(Onrc, FaultsArriveAsTheirTypes)
{
    FakeHttpServer server;
    FakeSoapService service(server, binding());
    QString detail;
    service.answer = [&](const QString&, const SoapNode&) {
        return service.fault("Server", "Cont p&ss respins", detail);
    };
    QueryService rio(server.url("/recom"));
    const auto call = [&] { rio.getServiceVersion("cont", "p&ss"); };
    const auto element = [](const QString& name, const QString& inner = {}) {
        return QStringLiteral("<ns1:%1 xmlns:ns1=\"http://ws.recom.onrc.ro/\">%2</ns1:%1>").arg(name, inner);
    };

    detail = element("InvalidInputException");
    EXPECT_THROW(call(), InvalidInputException);
    detail = element("ProcessingErrorException");
    EXPECT_THROW(call(), ProcessingErrorException);
    detail = element("LoginFailedException");
    try {
        call();
        ADD_FAILURE() << "no fault";
    } catch (const LoginFailedException& e) {
        EXPECT_EQ(e.message(), "Cont *** respins");
    }
    detail = element("InsufficientFundsException",
                     "<recomPrice><accountBalance><currencyCode>RON</currencyCode><value>2.5</value>"
                     "</accountBalance></recomPrice>");
    try {
        call();
        ADD_FAILURE() << "no fault";
    } catch (const InsufficientFundsException& e) {
        ASSERT_TRUE(e.recomPrice);
        EXPECT_DOUBLE_EQ(e.recomPrice->accountBalance->value, 2.5);
    }
    detail = element("InsufficientFundsException",
                     "<recomPrice xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>");
    try {
        call();
        ADD_FAILURE() << "no fault";
    } catch (const InsufficientFundsException& e) {
        EXPECT_FALSE(e.recomPrice);
    }
    detail = element("AltaEroare");
    try {
        call();
        ADD_FAILURE() << "no fault";
    } catch (const InvalidInputException&) {
        ADD_FAILURE() << "typed as another fault";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.message(), "Cont *** respins");
    }
}

// The company-information service: rpc/encoded, typed parameters.
TEST(Onrc, WsKwrOnrcGetCuiInfo)
{
    FakeHttpServer server;
    FakeSoapService service(server, WsKWR_ONRC::binding());
    service.answer = [&](const QString& op, const SoapNode&) {
        return service.result(op, "return", "Alfa SRL; activa");
    };
    EXPECT_EQ(WsKWR_ONRC(server.url("/kwr")).getCuiInfo("14399840", "u", "secret"), "Alfa SRL; activa");
    EXPECT_TRUE(service.problems.isEmpty()) << qPrintable(service.problems.join('\n'));
    ASSERT_EQ(service.calls.size(), 1);
    const QByteArray body = server.requests[0].body;
    EXPECT_TRUE(body.contains("<ns1:getCuiInfo xmlns:ns1=\"urn:u_frmonrc-WsKWR_ONRC\" "
                              "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                              "<cuiFirma xsi:type=\"xsd:string\">14399840</cuiFirma><user xsi:type=\"xsd:string\">u</user>"
                              "<pass xsi:type=\"xsd:string\">secret</pass></ns1:getCuiInfo>"))
        << body.constData();
}

}  // namespace kwr::test
