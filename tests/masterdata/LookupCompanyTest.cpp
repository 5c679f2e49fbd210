#include "core/TdmKWR.h"
#include "masterdata/lookups/LookupProc.h"
#include "masterdata/lookups/PartnerCardLookups.h"
#include "masterdata/lookups/TfrmCuiMinisterulFinantelorPublice.h"
#include "masterdata/lookups/TfrmCuiOpenApi.h"
#include "support/ConsoleSuite.h"
#include "support/FakeLookups.h"

#include <QNetworkCookie>
#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

using test::FakeLookups;
using test::ScopedEnv;

QByteArray companyXml(const QString& registration, const QString& vat)
{
    return FakeLookups::companyXml("8001234", "Societatea Ştefan & Émile Ărădean SRL", registration, vat);
}

TEST(LookupMinistry, AnswersAndFailures)
{
    test::FakeHttpServer server;
    ScopedEnv base("KWR_MFIN_BASE", server.url("/").toEncoded());
    lookupProcedures()->retryDelayMs = 20;
    struct Case {
        const char* name;
        QList<QByteArray> pages;  // form page(s), then the answer
        QString errMsg;           // contains; empty: success
    };
    QStringList badDate = FakeLookups::ministryValues();
    badDate[12] = "2010-02-01";
    QStringList tooFew = FakeLookups::ministryValues().mid(0, 20);
    const Case cases[] = {
        {"full answer", {FakeLookups::ministryFormPage(), FakeLookups::ministryAnswerPage(FakeLookups::ministryValues())}, {}},
        {"one row", {FakeLookups::ministryFormPage(), FakeLookups::ministryAnswerPage({"Nu exista"})}, "CUI 8001234 negasit!"},
        {"no form twice", {"<html><body>Mentenanta</body></html>", "<html><body>Mentenanta</body></html>"},
         "Conectarea la site-ul Ministerului de Finante a esuat!"},
        {"form on the second look", {"<html></html>", FakeLookups::ministryFormPage(), FakeLookups::ministryAnswerPage(FakeLookups::ministryValues())}, {}},
        {"no fifth table", {FakeLookups::ministryFormPage(), "<html><body><table><tr><td>a</td></tr></table></body></html>"}, "al cincilea tabel"},
        {"fewer than 28 rows", {FakeLookups::ministryFormPage(), FakeLookups::ministryAnswerPage(tooFew)}, "are 20 randuri"},
        {"a date that is no date", {FakeLookups::ministryFormPage(), FakeLookups::ministryAnswerPage(badDate)}, "\"2010-02-01\" nu este o data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        server.replies.clear();
        for (const QByteArray& p : c.pages)
            server.replies << test::FakeReply::ok(p, "text/html; charset=utf-8")
                                  .with("Set-Cookie", "JSESSIONID=abc123; Path=/");
        CuiMfinResult out;
        out.partener = "ramas de data trecuta";
        lookupProcedures()->CuiMfin("8001234", out);
        if (!c.errMsg.isEmpty()) {
            EXPECT_TRUE(out.errMsg.contains(c.errMsg)) << qPrintable(out.errMsg);
            EXPECT_FALSE(out.esteOk);
            EXPECT_TRUE(out.partener.isEmpty());
            EXPECT_FALSE(out.taxaPeValoareaAdaugata.isValid());
            continue;
        }
        EXPECT_TRUE(out.errMsg.isEmpty()) << qPrintable(out.errMsg);
        EXPECT_TRUE(out.esteOk);
        EXPECT_EQ(out.partener, "SOCIETATEA ŞTEFAN & ÉMILE SRL");
        EXPECT_EQ(out.adresa, "Str. Lungă 5, Braşov");
        EXPECT_EQ(out.nrRegCom, "J08/1234/2005");
        EXPECT_EQ(out.observatiiPrivindSocietateaComerciala, "fara");
        EXPECT_EQ(out.dataInregistrariiUltimeiDeclaratii, QDate(2024, 3, 15));
        EXPECT_EQ(out.taxaPeValoareaAdaugata, QDate(2010, 2, 1));
        EXPECT_FALSE(out.impozitPeProfit.isValid());
        EXPECT_FALSE(out.redeventePetroliere.isValid());
        // the form as a browser submits it: its fields, the code, the button clicked, the cookie
        const test::FakeRequest& post = server.requests.last();
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.path(), "/infocodfiscal.html");
        EXPECT_EQ(post.form().size(), 3);
        EXPECT_EQ(post.formValue("captcha"), "null");
        EXPECT_EQ(post.formValue("cod"), "8001234");
        EXPECT_EQ(post.formValue("B1"), "VIZUALIZARE");
        EXPECT_EQ(post.header("Cookie"), "JSESSIONID=abc123");
    }

    // the page's address with the code in its query
    server.requests.clear();
    server.replies = {test::FakeReply::ok(FakeLookups::ministryAnswerPage(FakeLookups::ministryValues()), "text/html")};
    CuiMfinResult out;
    lookupProcedures()->CuiMfinNew("80 01&234", out);
    EXPECT_TRUE(out.esteOk);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].target, "/infocodfiscal.html?captcha=null&cod=80%2001%26234");
    EXPECT_EQ(out.taxaPeValoareaAdaugata, QDate(2010, 2, 1));
}

TEST(LookupOpenApi, RegistrationAndVat)
{
    struct Case {
        QString registration, vat;
        bool ok;
        QString j, nr;
        QDate date;
        bool vatPayer;
    };
    const Case cases[] = {
        {"J40/1234/2005", "True", true, "J40", "1234", QDate(2005, 1, 1), true},
        {"J40/1234", "FALSE", true, "J40", "1234", {}, false},
        {QString(), "1", true, "", "", {}, true},
        {"J40/1234/2005", "0", true, "J40", "1234", QDate(2005, 1, 1), false},
        {"J40/1234/2005", "da", false, "", "", {}, false},
        {"J40/1234/20O5", "1", false, "", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.registration + " " + c.vat).toStdString());
        CuiOpenApiResult out;
        EXPECT_EQ(TfrmCuiOpenApi::readCompany(companyXml(c.registration, c.vat), "8001234", out), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(out.raspunsMsgErr.contains("nu s-a preluat nimic")) << qPrintable(out.raspunsMsgErr);
            EXPECT_TRUE(out.raspunsNume.isEmpty());
            continue;
        }
        EXPECT_EQ(out.raspunsJ, c.j);
        EXPECT_EQ(out.raspunsNr, c.nr);
        EXPECT_EQ(out.raspunsData, c.date);
        EXPECT_EQ(out.raspunsPlatitoareTVA, c.vatPayer);
        EXPECT_EQ(out.raspunsNume, "Societatea Ştefan & Émile Ărădean SRL");
        EXPECT_EQ(out.raspunsLocalitate, "Șelimbăr");
    }
}

TEST(LookupOpenApi, OnlyAMissingCompanyIsNotFound)
{
    RecordingSink sink;
    setMessageSink(&sink);
    test::FakeHttpServer server;
    TfrmCuiOpenApi w;
    CuiOpenApiResult out;
    {
        ScopedEnv unset("KWR_COMPANYDATA_BASE", "");
        EXPECT_FALSE(w.CuiOpenAPI("8001234", out));
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_TRUE(out.raspunsMsgErr.contains("companydata/base")) << qPrintable(out.raspunsMsgErr);
    }
    ScopedEnv base("KWR_COMPANYDATA_BASE", server.url("/").toEncoded());
    struct Case {
        test::FakeReply reply;
        QString message;  // contains
    };
    const Case cases[] = {
        {test::FakeReply::error(404, "Not Found", "no such company"), "CUI 80/1 negasit!"},
        {test::FakeReply::ok("<?xml version=\"1.0\"?><errors/>", "application/xml"), "CUI 80/1 negasit!"},
        {test::FakeReply::error(503, "Service Unavailable", "revenim"), "starea HTTP 503"},
        {test::FakeReply::ok("{\"cif\":1}", "application/json"), "nu este XML"},
        // refused by the streaming pass, before the document is built
        {test::FakeReply::ok(test::nestedElements(201), "application/xml"), "imbricate pe mai mult de 200"},
        {test::FakeReply::ok(test::nestedElements(100000), "application/xml"), "imbricate pe mai mult de 200"},
        {test::FakeReply::ok("<company><cif>8001234</cif><name>Alfa</name>", "application/xml"), "nu este XML"},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        server.replies = {c.reply};
        EXPECT_FALSE(w.CuiOpenAPI("80/1", out));
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].contains(c.message)) << qPrintable(sink.texts[0]);
        EXPECT_EQ(c.message.startsWith("CUI"), sink.texts[0].startsWith("CUI 80/1 negasit!"));
    }
    EXPECT_EQ(server.requests.last().target, "/api/companies/80%2F1.xml");
    EXPECT_TRUE(server.requests.last().header("Authorization").isEmpty());
    setMessageSink(nullptr);
}

// ---- postal codes ----

TEST(LookupPostal, ValuesTravelWholeAndStayWhole)
{
    test::FakeHttpServer server;
    ScopedEnv base("KWR_COMPANYDATA_BASE", server.url("/").toEncoded());
    const QString street = QStringLiteral("Calea Victoriei 1 & 2 + 3 = 6");
    const QString longPlace = QStringLiteral("Șirnea de Sus lângă Fundata XX");  // 30 characters
    server.handler = [&](const test::FakeRequest&) {
        return test::FakeReply::ok(
            QStringLiteral(R"([{"zip":"507040","county":"Brașov","location":"%1","description":"Strada B"},)"
                           R"({"zip":507041,"county":"Brașov","location":"Bran","description":"Strada C"},)"
                           R"({"zip":"507042","county":"Brașov","location":"Bran","description":"Strada A"},)"
                           R"({"county":"Brașov","location":"Bran"}])")
                .arg(longPlace)
                .toUtf8(),
            "application/json");
    };
    masterdata::TfrmProc* proc = lookupProc();
    proc->openapi_cauta_cod_postal(QStringLiteral("Brașov"), QStringLiteral("Bran"), street);
    ASSERT_EQ(server.requests.size(), 1);
    const test::FakeRequest& rq = server.requests[0];
    EXPECT_EQ(rq.path(), "/api/addresses.json");
    EXPECT_EQ(rq.query().size(), 3);
    EXPECT_EQ(rq.queryValue("description"), street);
    EXPECT_EQ(rq.queryValue("location"), "Bran");
    EXPECT_EQ(rq.queryValue("county"), "Brașov");
    EXPECT_TRUE(rq.header("Authorization").isEmpty());

    QStandardItemModel* m = proc->dxMemDataCodPostal;
    ASSERT_EQ(m->rowCount(), 4);
    const auto cell = [&](int r, int c) { return m->item(r, c)->text(); };
    EXPECT_EQ(cell(0, 4), "");          // Bran, no description, first
    EXPECT_EQ(cell(1, 4), "Strada A");
    EXPECT_EQ(cell(1, 0), "507042");
    EXPECT_EQ(cell(2, 0), "507041");    // a number as its text
    EXPECT_EQ(cell(3, 2), longPlace);   // kept whole
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cell(r, 3), "");      // sector never filled

    // an answer that is not a list leaves the table as it was
    server.handler = [](const test::FakeRequest&) { return test::FakeReply::ok("{\"eroare\":1}", "application/json"); };
    EXPECT_THROW(proc->openapi_cauta_cod_postal("Brașov", "Bran", "x"), Error);
    EXPECT_EQ(m->rowCount(), 4);

    // so does an address that is no object, or a value that is no text
    const struct {
        QByteArray reply;
        const char* member;
    } wrong[] = {{R"([{"zip":"1"},{"zip":{"v":"507040"}}])", "[1].zip"},
                 {R"([{"zip":"1","location":true}])", "[0].location"},
                 {R"([["507040"]])", "[0]"}};
    for (const auto& w : wrong) {
        server.handler = [&](const test::FakeRequest&) { return test::FakeReply::ok(w.reply, "application/json"); };
        try {
            proc->openapi_cauta_cod_postal("Brașov", "Bran", "x");
            ADD_FAILURE() << w.reply.constData();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("membrul ") + w.member)) << qPrintable(e.message());
        }
        EXPECT_EQ(m->rowCount(), 4);
    }
}

// ---- the card's copies ----

class LookupCardCopy : public test::ConsoleSuite<LookupCardCopy> {
public:
    static constexpr const char* kTag = "lookupcopy";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        check->exec("delete from partener where partener = 'Copiere SRL'");
        check->exec("insert into partener (partener, cod_cci, da_nu_client) values ('Copiere SRL', '8001234', false)");
        ds.setUpdateTable(QStringLiteral("partener"));
        ds.setKeyFields({QStringLiteral("partener")});
        ds.setParam(QStringLiteral("ppartener"), QStringLiteral("Copiere SRL"));
        ds.open();
    }

    QVariant stored(const QString& name, const QString& column)
    {
        return check->scalar("select " + column + " from partener where partener = :p", {{"p", name}});
    }

    Dataset ds{dmKWR->pgConn, QStringLiteral("select * from partener where partener= :ppartener")};
    PartnerCardLookups lookups{ds, [](const QString&) {}};
};

TEST_F(LookupCardCopy, OpenApiCopiesTheTickedValues)
{
    test::FakeHttpServer server;
    ScopedEnv base("KWR_COMPANYDATA_BASE", server.url("/").toEncoded());
    server.replies = {test::FakeReply::ok(companyXml("J32/77/2005", "1"), "application/xml")};
    bool shown = false;
    lookups.showModal = [&](QDialog& d) {
        auto& w = static_cast<TfrmCuiOpenApi&>(d);
        w.show();  // what exec() runs first: the show logic
        shown = true;
        EXPECT_EQ(w.cxTextEdit4Nume->text(), "Societatea Ştefan & Émile Aradean SRL");  // cedilla and é kept
        EXPECT_EQ(w.cxTextEdit3Localitate->text(), "Selimbar");
        EXPECT_EQ(w.registrationDate(), QDate(2005, 1, 1));
        EXPECT_TRUE(w.cxCheckBox9DaNuPlatitoareTVA->isChecked());
        w.cxCheckBox3Localitate->setChecked(true);
        w.cxCheckBox8Judet->setChecked(true);
        w.cxCheckBox5Telefon->setChecked(false);
        w.hide();
        return int(QDialog::Accepted);
    };
    lookups.OpenApiClick();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
    ASSERT_EQ(ds.state(), Dataset::State::Edit);
    ds.post();
    const QString name = QStringLiteral("Societatea Ştefan & Émile Aradean SRL");
    EXPECT_EQ(stored(name, "cod_cci").toString(), "RO8001234");
    EXPECT_EQ(stored(name, "localit").toString(), "Selimbar");
    EXPECT_EQ(stored(name, "judet_ro").toString(), "Sibiu");
    EXPECT_TRUE(stored(name, "telefon").isNull());
    EXPECT_EQ(stored(name, "reg_comert_jud").toString(), "J32");
    EXPECT_EQ(stored(name, "reg_comert_data").toDate(), QDate(2005, 1, 1));
    EXPECT_TRUE(stored(name, "da_nu_platitor_tva").toBool());
    EXPECT_TRUE(stored(name, "da_nu_client").toBool());
    check->exec("delete from partener where partener = :p", {{"p", name}});
}

TEST_F(LookupCardCopy, MinistryCopiesAClearDateAsNull)
{
    test::FakeHttpServer server;
    ScopedEnv base("KWR_MFIN_BASE", server.url("/").toEncoded());
    QStringList values = FakeLookups::ministryValues();
    values[3] = "J08/1234";
    values[15] = "NU";  // no VAT registration
    server.replies = {test::FakeReply::ok(FakeLookups::ministryFormPage(), "text/html"), test::FakeReply::ok(FakeLookups::ministryAnswerPage(values), "text/html")};
    lookups.showModal = [&](QDialog& d) {
        auto& w = static_cast<TfrmCuiMinisterulFinantelorPublice&>(d);
        w.show();
        EXPECT_EQ(w.cxTextEdit1Cui->text(), "8001234");
        EXPECT_FALSE(w.registrationDate().isValid());
        EXPECT_FALSE(w.cxCheckBox9DaNuPlatitoareTVA->isChecked());
        EXPECT_TRUE(w.OKButton->isEnabled());
        w.hide();
        return int(QDialog::Accepted);
    };
    lookups.MFinanteVechiClick();
    EXPECT_TRUE(sink.texts.isEmpty()) << qPrintable(sink.texts.join('\n'));
    ASSERT_EQ(ds.state(), Dataset::State::Edit);
    ds.post();
    const QString name = QStringLiteral("SOCIETATEA ŞTEFAN & ÉMILE SRL");
    EXPECT_EQ(stored(name, "cod_cci").toString(), "8001234");
    EXPECT_EQ(stored(name, "adresa").toString(), "Str. Lungă 5, Braşov");
    EXPECT_EQ(stored(name, "reg_comert_nr").toString(), "1234");
    EXPECT_TRUE(stored(name, "reg_comert_data").isNull());
    EXPECT_FALSE(stored(name, "da_nu_platitor_tva").toBool());
    EXPECT_TRUE(stored(name, "da_nu_persoana_juridica").toBool());
    check->exec("delete from partener where partener = :p", {{"p", name}});
}

// A card without a fiscal code asks for one, whichever lookup runs.
TEST_F(LookupCardCopy, EveryLookupWantsACode)
{
    test::FakeHttpServer server;
    ScopedEnv mfin("KWR_MFIN_BASE", server.url("/").toEncoded());
    ScopedEnv data("KWR_COMPANYDATA_BASE", server.url("/").toEncoded());
    ScopedEnv anaf("KWR_ANAF_VAT_URL", server.url("/tva").toEncoded());
    ds.append();
    lookups.ANAFClick();
    lookups.OpenApiClick();
    lookups.MFinanteVechiClick();
    EXPECT_EQ(sink.texts, QStringList(3, "Completati CUI-ul!"));
    EXPECT_TRUE(server.requests.isEmpty());
    ds.cancel();
}

// "KWR": nothing for an empty code or a code the card shows red; the own
// turnover history decides between the partner's history and a warning.
TEST_F(LookupCardCopy, KwrLinkChecksTheOwnTurnoverFirst)
{
    int turnoverShown = 0;
    bool codeValid = true;
    const auto click = [&] { lookups.KWRClick([&] { return codeValid; }, [&] { ++turnoverShown; }); };

    ds.edit();
    ds.setValue(QStringLiteral("cod_cci"), QVariant());
    click();
    ds.cancel();
    codeValid = false;
    click();
    EXPECT_EQ(turnoverShown, 0);
    EXPECT_TRUE(sink.texts.isEmpty());

    codeValid = true;
    check->exec("delete from eu_cifra_afaceri");
    click();
    EXPECT_EQ(sink.texts, QStringList{"Atentie, eu_cifra_afaceri necompletata!"});
    EXPECT_EQ(turnoverShown, 0);
    check->exec("insert into eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) "
                "values (date '2026-01-01', false, 1000)");
    click();
    EXPECT_EQ(turnoverShown, 1);
}

// The window only shows: a registration part that is no year gives no date.
TEST(LookupMinistryWindow, RegistrationYears)
{
    const std::pair<QString, QDate> cases[] = {
        {"J40/1234/2005", QDate(2005, 1, 1)}, {"J40/1234", {}}, {"J40/1234/5", {}}, {"J40/1234/20x5", {}}};
    for (const auto& [text, date] : cases) {
        CuiMfinResult card;
        card.nrRegCom = text;
        TfrmCuiMinisterulFinantelorPublice w;
        w.frm = "frmPartenerForma";
        w.card = &card;
        w.show();
        EXPECT_EQ(w.registrationDate(), date) << qPrintable(text);
        EXPECT_EQ(w.cxTextEdit6_1J->text(), "J40");
    }
    TfrmCuiMinisterulFinantelorPublice other;
    other.frm = "frmAltceva";
    other.show();
    EXPECT_FALSE(other.OKButton->isEnabled());
}

// The links: hosts from the settings, "https://" where none is given, the
// visitor account only when one is set.
TEST(LookupCardLinks, AddressesAndHints)
{
    const std::pair<CardLink, QString> cases[] = {
        {CardLink::MFinante, "http://www.mfinante.gov.ro/agenticod.html"},
        {CardLink::Onrc, "https://portal.onrc.ro/ONRCPortalWeb/ONRCPortal.portal"},
        {CardLink::AnafTvaIncasare, "https://www.anaf.ro/IncasareTva/index.jsp"},
        {CardLink::AnafInactivi, "https://www.anaf.ro/inactivi"},
        {CardLink::AnafSplitTva, "https://www.anaf.ro/RegPlataDefalcataTVA/"},
        {CardLink::AnafIbanTva, "https://www.anaf.ro/ContIBANTVA/"},
    };
    for (const auto& [link, url] : cases)
        EXPECT_EQ(PartnerCardLookups::linkUrl(link), url);
    EXPECT_FALSE(PartnerCardLookups::linkHint(CardLink::Onrc).contains("vizitator"));
    {
        ScopedEnv account("KWR_LINKS_ONRC_VISITOR_ACCOUNT", "vizitator / parola-publica");
        EXPECT_TRUE(PartnerCardLookups::linkHint(CardLink::Onrc).contains("vizitator / parola-publica"));
    }
    ScopedEnv host("KWR_LINKS_ANAF_HOST", "http://anaf.test/");
    EXPECT_EQ(PartnerCardLookups::linkUrl(CardLink::AnafInactivi), "http://anaf.test/inactivi");
}

}  // namespace
