#include "core/TdmKWR.h"
#include "masterdata/lookups/AnafLookup.h"
#include "masterdata/lookups/LookupProc.h"
#include "masterdata/lookups/PartnerCardLookups.h"
#include "data/AdvisoryLock.h"
#include "data/net/RemoteFaults.h"
#include "support/ConsoleSuite.h"
#include "support/FakeLookups.h"

#include <gtest/gtest.h>

using namespace kwr;
using namespace kwr::masterdata;

namespace {

using test::FakeLookups;
using test::ScopedEnv;

QByteArray foundAnswer(const QString& cui, const QString& name, bool vat = true)
{
    return FakeLookups::anafAnswer({FakeLookups::anafCompany(cui, name, vat)});
}

const QByteArray kNotFound = FakeLookups::anafAnswer({}, {QStringLiteral("9999997")});

class LookupAnaf : public test::ConsoleSuite<LookupAnaf> {
public:
    static constexpr const char* kTag = "lookupanaf";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        setClock(&fixed);
    }
    void TearDown() override
    {
        setClock(nullptr);
        ConsoleSuite::TearDown();
    }

    // The card: the partner's row, re-opened by name as the card does.
    struct Card {
        Dataset ds{dmKWR->pgConn, QStringLiteral("select * from partener where partener= :ppartener")};
        QStringList reopened;
        PartnerCardLookups lookups{ds, [this](const QString& name) {
                                       reopened << name;
                                       ds.close();
                                       ds.setParam(QStringLiteral("ppartener"), name);
                                       ds.open();
                                   }};
        Card()
        {
            ds.setUpdateTable(QStringLiteral("partener"));
            ds.setKeyFields({QStringLiteral("partener")});
        }
        // A new partner being inserted, its code typed.
        void typeNew(const QString& code)
        {
            ds.setParam(QStringLiteral("ppartener"), QString());
            ds.open();
            ds.append();
            ds.setValue(QStringLiteral("cod_cci"), code);
        }
        void show(const QString& partener)
        {
            ds.setParam(QStringLiteral("ppartener"), partener);
            ds.open();
        }
    };

    QVariant partnerValue(const QString& partener, const QString& column)
    {
        return check->scalar(QStringLiteral("select %1 from partener where partener = :p").arg(column),
                             {{QStringLiteral("p"), partener}});
    }

    FixedClock fixed{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    FakeLookups fake;
    test::FakeHttpServer& server = fake.server;
};

// What is sent for each code as typed: digits only, leading zeros dropped,
// two to ten digits; anything else is refused before a request.
TEST_F(LookupAnaf, CodesAndTheBodiesSent)
{
    struct Case {
        QString typed;
        QByteArray body;  // empty: nothing sent
        QString errMsg;
    };
    const QString tooLong = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
    const QString none = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
    const Case cases[] = {
        {"RO1234567890", R"([{"cui":1234567890, "data":"2026-12-14" }])", {}},
        {"RO12345678901", {}, tooLong},
        {"RO1", {}, none},
        {"", {}, none},
        {"00123", R"([{"cui":123, "data":"2026-12-14" }])", {}},
        {"RO 123.456-7", R"([{"cui":1234567, "data":"2026-12-14" }])", {}},
        {"0000", {}, none},
    };
    server.handler = [](const test::FakeRequest&) { return test::FakeReply::ok(kNotFound, "application/json"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        server.requests.clear();
        QString errMsg = "x", answer = "x";
        proc_VerifANAF(errMsg, answer, c.typed);
        EXPECT_EQ(errMsg, c.errMsg);
        if (c.body.isEmpty()) {
            EXPECT_TRUE(server.requests.isEmpty());
            EXPECT_TRUE(answer.isEmpty());
            continue;
        }
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests[0].method, "POST");
        EXPECT_EQ(server.requests[0].body, c.body);
        EXPECT_EQ(server.requests[0].header("Content-Type"), "application/json");
        EXPECT_EQ(answer, QString::fromUtf8(kNotFound));
    }
}

// The reply's media type decides, not its parameters; a page, an error
// status, silence and an untrusted certificate all fail, and the card then
// writes nothing.
TEST_F(LookupAnaf, RepliesThatAreNotAnAnswer)
{
    QString errMsg, answer;
    server.handler = [](const test::FakeRequest&) {
        return test::FakeReply::ok(kNotFound, "Application/JSON; charset=utf-8");
    };
    proc_VerifANAF(errMsg, answer, "RO14399840");
    EXPECT_EQ(answer, QString::fromUtf8(kNotFound));

    server.handler = [](const test::FakeRequest&) {
        return test::FakeReply::ok("<html><body>Serviciu indisponibil</body></html>", "text/html");
    };
    try {
        proc_VerifANAF(errMsg, answer, "RO14399840");
        ADD_FAILURE() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.message(), "EROARE - Raspuns ANAF = <html><body>Serviciu indisponibil</body></html>");
    }
    server.handler = [](const test::FakeRequest&) {
        return test::FakeReply::error(500, "Internal Server Error", "cerere respinsa", "text/plain");
    };
    try {
        proc_VerifANAF(errMsg, answer, "RO14399840");
        ADD_FAILURE() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_EQ(e.message(), "EROARE - Raspuns ANAF = HTTP 500: cerere respinsa");
    }
    // a huge error page is quoted from its start only
    server.handler = [](const test::FakeRequest&) {
        return test::FakeReply::error(502, "Bad Gateway", "eroare " + QByteArray(4 << 20, 'x'), "text/html");
    };
    try {
        proc_VerifANAF(errMsg, answer, "RO14399840");
        ADD_FAILURE() << "no fault";
    } catch (const ERemotableException& e) {
        EXPECT_TRUE(e.message().startsWith("EROARE - Raspuns ANAF = HTTP 502: eroare xxx"));
        EXPECT_LE(e.message().size(), 64 * 1024 + 40);
    }

    {
        // the short time-out for this call only: the others must not time out
        ScopedEnv quick("KWR_LOOKUPS_TIMEOUT_S", "1");
        server.handler = [](const test::FakeRequest&) {
            test::FakeReply r = test::FakeReply::ok(foundAnswer("7777777", "Tarziu SRL"), "application/json");
            r.held = true;
            return r;
        };
        try {
            proc_VerifANAF(errMsg, answer, "RO7777777");
            ADD_FAILURE() << "no time-out";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
        }
    }

    test::FakeHttpServer forged(test::FakeHttpServer::Tls::Untrusted);
    forged.replies << test::FakeReply::ok(foundAnswer("7777777", "Falsa SRL"), "application/json");
    ScopedEnv forgedUrl("KWR_ANAF_VAT_URL", forged.url("/tva").toEncoded());
    Card card;
    card.typeNew(QStringLiteral("RO7777777"));
    card.lookups.ANAFClick();
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("nu este de incredere")) << qPrintable(sink.texts[0]);
    EXPECT_TRUE(card.reopened.isEmpty());
    EXPECT_EQ(check->scalar("select count(*) from partener where cod_cci like '%7777777'").toInt(), 0);
}

// A new card whose code (bare or with "RO") some partner already has is
// refused before any request.
TEST_F(LookupAnaf, DuplicateCodeOnANewCardSendsNothing)
{
    check->exec("insert into partener (partener, cod_cci) values ('Dublura Bara SRL', '5550001'), "
                "('Dublura RO SRL', 'RO5550002')");
    for (const QString& typed : {QStringLiteral("ro5550001"), QStringLiteral("5550002")}) {
        SCOPED_TRACE(typed.toStdString());
        sink.texts.clear();
        Card card;
        card.typeNew(typed);
        card.lookups.ANAFClick();
        EXPECT_EQ(sink.texts, QStringList{"Exista deja un partener/parteneri cu acest CUI = " + typed.mid(typed.size() - 7)});
        EXPECT_TRUE(server.requests.isEmpty());
    }
}

// A new card's lookup inserts the partner (name folded) and the card
// re-opens on it; a saved card's lookup updates its partner in place; an
// edited card is refused; a code the authority does not know says so.
TEST_F(LookupAnaf, CardTakesThePartnerTheServerWrote)
{
    fake.anaf.insert("5550003", FakeLookups::anafCompany("5550003", "Firmă Nouă Ștefănești SRL"));
    fake.anaf.insert("5550004", FakeLookups::anafCompany("5550004", "Alt Nume Oficial SRL", false));
    Card card;
    card.typeNew(QStringLiteral("RO5550003"));
    card.lookups.ANAFClick();
    EXPECT_EQ(sink.texts, QStringList{"Datele au fost preluate de la ANAF."});
    EXPECT_EQ(card.reopened, QStringList{"Firma Noua Stefanesti SRL"});
    EXPECT_EQ(card.ds.state(), Dataset::State::Browse);
    EXPECT_EQ(card.ds.text("partener"), "Firma Noua Stefanesti SRL");
    EXPECT_EQ(card.ds.text("cod_cci"), "RO5550003");
    EXPECT_EQ(card.ds.text("localit"), "Mun. Cluj-Napoca");

    // saved partner: updated where it is, the card refreshed
    check->exec("insert into partener (partener, cod_cci, adresa) values ('Salvat SRL', '5550004', 'veche')");
    Card saved;
    saved.show(QStringLiteral("Salvat SRL"));
    sink.texts.clear();
    saved.lookups.ANAFClick();
    EXPECT_EQ(sink.texts, QStringList{"Datele au fost preluate de la ANAF."});
    EXPECT_TRUE(saved.reopened.isEmpty());
    EXPECT_TRUE(saved.ds.text("adresa").startsWith("JUD. CLUJ")) << qPrintable(saved.ds.text("adresa"));
    EXPECT_EQ(saved.ds.text("cod_cci"), "5550004");
    EXPECT_EQ(dmKWR->pgConn->scalar("select count(*) from partener where partener = 'Alt Nume Oficial SRL'").toInt(), 0);

    sink.texts.clear();
    saved.ds.edit();
    saved.ds.setValue(QStringLiteral("telefon"), QStringLiteral("1"));
    const int before = server.requests.size();
    saved.lookups.ANAFClick();
    EXPECT_EQ(sink.texts, QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_EQ(server.requests.size(), before);
    saved.ds.cancel();

    check->exec("insert into partener (partener, cod_cci) values ('Necunoscut SRL', 'RO9999997')");
    Card unknown;
    unknown.show(QStringLiteral("Necunoscut SRL"));
    sink.texts.clear();
    unknown.lookups.ANAFClick();
    EXPECT_EQ(sink.texts, QStringList{"Cui negasit.\rRaspuns ANAF = " + QString::fromUtf8(kNotFound)});
}

// A reply not of the service's shape, or about another code than the one
// asked, is refused before the hand-over: the card says why, no partner is
// written and nothing is "taken from ANAF".
TEST_F(LookupAnaf, RepliesOfTheWrongShapeOrCodeCreateNothing)
{
    const QByteArray good = FakeLookups::anafCompany("5550010", "Forma Buna SRL");
    auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    const struct {
        const char* name;
        QByteArray reply;
        const char* text;
    } cases[] = {
        {"date_generale as a list", FakeLookups::anafAnswer({R"({"date_generale":[{"cui":5550010}]})"}),
         "found[0].date_generale"},
        {"denumire as an object", FakeLookups::anafAnswer({with(R"("denumire":"Forma Buna SRL")", R"("denumire":{"x":"Forma Buna SRL"})")}),
         "found[0].date_generale.denumire"},
        {"blank denumire", FakeLookups::anafAnswer({with(R"("denumire":"Forma Buna SRL")", R"("denumire":" ")")}),
         "found[0].date_generale.denumire"},
        {"a 30-digit code", FakeLookups::anafAnswer({FakeLookups::anafCompany("123456789012345678901234567890", "Lung SRL")}),
         "123456789012345678901234567890"},
        {"another code", FakeLookups::anafAnswer({FakeLookups::anafCompany("5550099", "Alta SRL")}), "5550099"},
        {"the code as an object", FakeLookups::anafAnswer({with(R"("cui":5550010)", R"("cui":{"v":5550010})")}),
         "found[0].date_generale.cui"},
        {"a group as a text", FakeLookups::anafAnswer({with(R"("stare_inactiv":{)", R"("stare_inactiv":"x","y":{)")}),
         "found[0].stare_inactiv"},
        {"a value as a list", FakeLookups::anafAnswer({with(R"("telefon":"0264000000")", R"("telefon":["0264"])")}),
         "found[0].date_generale.telefon"},
        {"found as an object", R"({"cod":200,"found":{"date_generale":{"cui":5550010}}})", "found"},
    };
    const int partners = check->scalar("select count(*) from partener").toInt();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.handler = [&](const test::FakeRequest&) { return test::FakeReply::ok(c.reply, "application/json"); };
        sink.texts.clear();
        Card card;
        card.typeNew(QStringLiteral("RO5550010"));
        card.lookups.ANAFClick();
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.texts[0].contains(QString::fromLatin1(c.text))) << qPrintable(sink.texts[0]);
        EXPECT_TRUE(card.reopened.isEmpty());
        EXPECT_EQ(check->scalar("select count(*) from partener").toInt(), partners);
    }
    // the same reply, well formed, is taken
    server.handler = [&](const test::FakeRequest&) {
        return test::FakeReply::ok(FakeLookups::anafAnswer({good}), "application/json");
    };
    sink.texts.clear();
    Card card;
    card.typeNew(QStringLiteral("RO0005550010"));
    card.lookups.ANAFClick();
    EXPECT_EQ(sink.texts, QStringList{"Datele au fost preluate de la ANAF."});
    EXPECT_EQ(partnerValue("Forma Buna SRL", "cod_cci").toString(), "RO5550010");
}

// The server function itself reads every value by type and refuses a code
// that is not one of at most ten digits, rather than cutting it: nothing
// is written then.
TEST_F(LookupAnaf, ServerFunctionRefusesWrongTypesAndLongCodes)
{
    const QByteArray good = FakeLookups::anafCompany("5550011", "Server Tipuri SRL");
    auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    const struct {
        const char* name;
        QByteArray company;
        const char* text;
    } cases[] = {
        {"denumire as an object", with(R"("denumire":"Server Tipuri SRL")", R"("denumire":{"x":1})"), "denumire"},
        {"a 30-digit code", FakeLookups::anafCompany("123456789012345678901234567890", "Lung SRL"), "10 cifre"},
        {"a code with letters", with(R"("cui":5550011)", R"("cui":"RO5550011")"), "10 cifre"},
        {"a flag as a text", with(R"("statusInactivi":false)", R"("statusInactivi":"nu")"), "statusInactivi"},
        {"a group as a list", with(R"("adresa_sediu_social":{)", R"("adresa_sediu_social":[],"z":{)"),
         "adresa_sediu_social"},
        {"date_generale as a list", R"({"date_generale":[]})", "date_generale"},
        {"a company as a number", "7", "found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            check->exec("select o_anaf_json_orm(:a, true)",
                        {{"a", QString::fromUtf8(FakeLookups::anafAnswer({c.company}))}});
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.text))) << qPrintable(e.message());
        }
    }
    EXPECT_EQ(check->scalar("select count(*) from partener where partener in ('Server Tipuri SRL', 'Lung SRL') "
                            "or partener like '{%'").toInt(),
              0);
    EXPECT_EQ(check->scalar("select o_anaf_json_orm(:a, true)", {{"a", QString::fromUtf8(FakeLookups::anafAnswer({good}))}})
                  .toInt(),
              1);
}

// The hand-over runs under a lock named after the shared table: a second
// console waits for it a bounded time, then hears that the table is in use.
TEST_F(LookupAnaf, HandOverWaitsForAnotherConsole)
{
    AnafHandOver got = handOverAnafReply(QString::fromUtf8(foundAnswer("5550005", "Blocat SRL")), "5550005");
    EXPECT_EQ(got.rows, 1);
    EXPECT_EQ(got.nrIns, 1);
    got = handOverAnafReply(QString::fromUtf8(foundAnswer("5550005", "Blocat SRL")), "5550005");
    EXPECT_EQ(got.nrIns, 0);
    EXPECT_EQ(got.nrUpd, 1);
    EXPECT_EQ(handOverAnafReply(QString::fromUtf8(kNotFound), "9999997").rows, 0);

    ScopedEnv wait("KWR_LOOKUPS_LOCK_WAIT_S", "1");
    Transaction other(*check);
    AdvisoryLock::lockForTransaction(*check, AdvisoryKey::named(QStringLiteral("temp_anaf_cui")));
    try {
        handOverAnafReply(QString::fromUtf8(foundAnswer("5550006", "Asteapta SRL")), "5550006");
        ADD_FAILURE() << "no refusal";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("in uz")) << qPrintable(e.message());
    }
    EXPECT_EQ(partnerValue("Asteapta SRL", "count(*)").toInt(), 0);
}

// The VAT-payer list: one line of objects, only digit codes sent.
TEST_F(LookupAnaf, ListBodies)
{
    const QDate day(2026, 12, 1);
    EXPECT_EQ(lookupProc()->anafListBody({"123"}, day), R"([{"cui":123,"data":"2026-12-01"}])");
    EXPECT_EQ(lookupProc()->anafListBody({"1", "22", "333"}, day),
              R"([{"cui":1,"data":"2026-12-01"},{"cui":22,"data":"2026-12-01"},{"cui":333,"data":"2026-12-01"}])");

    ScopedEnv base("KWR_ANAF_WS_BASE", server.url("/").toEncoded());
    server.handler = [](const test::FakeRequest&) { return test::FakeReply::ok(kNotFound, "application/json"); };
    bool ok = false;
    QString errMsg, answer;
    lookupProc()->get_by_cif_anaf({"14399840"}, day, ok, errMsg, answer);
    EXPECT_TRUE(ok);
    EXPECT_EQ(errMsg, "fara mesaj");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path(), "/PlatitorTvaRest/api/v1/ws/tva");

    for (const QStringList& bad : {QStringList{"123", "12\"}]"}, QStringList{}}) {
        EXPECT_THROW(lookupProc()->get_by_cif_anaf(bad, day, ok, errMsg, answer), Error);
        EXPECT_FALSE(ok);
        EXPECT_NE(errMsg, "fara mesaj");
    }
    EXPECT_TRUE(errMsg.contains("goala"));
    EXPECT_EQ(server.requests.size(), 1);
}

}  // namespace
