#include "CourierFixture.h"

#include "support/FakeCouriers.h"
#include "support/TestFiles.h"

#include <QDir>

namespace kwr::test {

// DPD against a TLS fake: queries and forms as sent, replies read by
// position, out values, messages and rows.
class Dpd : public CourierSuite<Dpd> {
public:
    static constexpr const char* kTag = "dpd";

protected:
    void SetUp() override
    {
        CourierSuite::SetUp();
        account("DPD", "Vanzari", dpd.clientId, dpd.user, dpd.pass, dpd.address());
        setOpener(&opened);
    }

    struct Out {
        QString status, errLog, awb;
    };
    Out create(const QString& name2 = QStringLiteral("Ana Pop"), const QString& street = QStringLiteral("Str. Mare 1"))
    {
        Out o;
        proc->awbDPD_ins("Vanzari", "Ion & Fiii SRL", name2, street, "Brașov", "RO", "500001", "a+b@c.ro",
                         "0722 000 000", "fragil", "2.5", "2", "colet", "100", "ramburs", "50", "RON", "carti",
                         "2505", QDate(2026, 3, 2), "AVZ", "A-17", o.status, o.errLog, o.awb);
        return o;
    }

    FakeDpd dpd;
    RecordingOpener opened;
};

// The shipment query: the account, then the recipient's items in order with
// each value arriving exactly as given, the private-person key once,
// "False", after the parcel count; Basic credentials and the shared client's
// Accept on the request.
TEST_F(Dpd, CreateSendsEveryValueAsGiven)
{
    const Out o = create(QString(), QStringLiteral("Bd. 1 Mai & Str. A=B %20 + ș"));
    EXPECT_EQ(o.status, "ok");
    ASSERT_EQ(dpd.server.requests.size(), 1);
    const FakeRequest& rq = dpd.server.requests[0];
    EXPECT_EQ(rq.path(), "/shipment");
    EXPECT_EQ(rq.header("Accept"), "text/html, */*");
    EXPECT_EQ(rq.query(),
              (QList<QPair<QString, QString>>{{"username", dpd.user},
                                              {"password", dpd.pass},
                                              {"sender_id", dpd.clientId},
                                              {"recipient_name", "Ion & Fiii SRL"},
                                              {"recipient_contact", "Ion & Fiii SRL"},
                                              {"recipient_address_site_name", "Brașov"},
                                              {"recipient_address_note", "Bd. 1 Mai & Str. A=B %20 + ș"},
                                              {"recipient_address_postcode", "500001"},
                                              {"recipient_email", "a+b@c.ro"},
                                              {"recipient_phone", "0722 000 000"},
                                              {"service_id", "2505"},
                                              {"total_weight", "2.5"},
                                              {"parcels_count", "2"},
                                              {"recipient_private_person", "False"},
                                              {"third_party_client_id", dpd.clientId},
                                              {"contents", "box"},
                                              {"courier_service_payer", "THIRD_PARTY"},
                                              {"package", "box"}}));
    EXPECT_TRUE(dpd.refused.isEmpty());
}

// Create replies: a shipment with its parcels is recorded in one go; an
// error object, a page that is not JSON or an unreadable object come back
// as status "error" and write nothing; an unknown first member is raised;
// parcels that cannot be recorded take the shipment row with them and the
// error names the shipment.
TEST_F(Dpd, CreateRepliesAsATable)
{
    const struct {
        const char* what;
        FakeReply reply;
        const char* status;
        const char* errLogStart;
        const char* raised;
        QStringList rows;
        QStringList parcels;
    } cases[] = {
        {"id and parcels", dpd.createReply, "ok", "", nullptr, {"80900000001|DPD|trimitere|colet"},
         {"80900000001|80900000001001", "80900000001|80900000001002"}},
        {"numeric id", FakeReply::ok(R"({"id":80900000002,"parcels":[{"id":80900000002001}]})", "application/json"),
         "ok", "", nullptr, {"80900000002|DPD|trimitere|colet"}, {"80900000002|80900000002001"}},
        {"error object",
         FakeReply::ok(R"({"error":{"code":"E12","message":"Cod postal invalid"}})", "application/json"), "error",
         "Cod postal invalid\r" "https://127.0.0.1:", nullptr, {}, {}},
        {"html page", FakeReply::ok("<html><body>Service Unavailable</body></html>", "text/html"), "error",
         "Mesaj de la DPD:\r<html><body>Service Unavailable", nullptr, {}, {}},
        {"unreadable error", FakeReply::ok(R"({"error":{"code":"E1"}})", "application/json"), "error",
         "Mesaj de la DPD:\r", nullptr, {}, {}},
        {"unknown member", FakeReply::ok(R"({"shipment":"1"})", "application/json"), "error", "",
         "Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=shipment", {}, {}},
        {"repeated parcel",
         FakeReply::ok(R"({"id":"80900000003","parcels":[{"id":"P1"},{"id":"P1"}]})", "application/json"), "error",
         "", "AWB-ul 80900000003 a fost creat la DPD", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check->exec("delete from awb");
        dpd.server.handler = nullptr;
        dpd.server.replies = {c.reply};
        Out o;
        try {
            o = create();
            EXPECT_EQ(c.raised, nullptr);
        } catch (const Error& e) {
            ASSERT_NE(c.raised, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(c.raised)) << e.message().toStdString();
        }
        if (!c.raised) {
            EXPECT_EQ(o.status, c.status);
            if (*c.errLogStart)
                EXPECT_TRUE(o.errLog.startsWith(c.errLogStart)) << o.errLog.toStdString();
            else
                EXPECT_TRUE(o.errLog.isEmpty()) << o.errLog.toStdString();
        }
        EXPECT_FALSE(o.errLog.contains(dpd.pass));
        EXPECT_EQ(awbRows(), c.rows);
        EXPECT_EQ(parcelRows(), c.parcels);
    }
    // the address in an error's log shows DPD's query with the password masked
    dpd.server.replies = {FakeReply::ok(R"({"error":{"code":"E12","message":"x"}})", "application/json")};
    const Out o = create();
    EXPECT_TRUE(o.errLog.contains("&password=***&sender_id=40001")) << o.errLog.toStdString();
}

// Required inputs are checked in order before anything is read or sent.
TEST_F(Dpd, CreateChecksRequiredInputsFirst)
{
    const struct {
        const char* phone;
        const char* name1;
        const char* weight;
        const char* parcels;
        const char* text;
    } cases[] = {{"", "", "", "", "Parametrul phone trebuie completat"},
                 {"07", "", "", "", "Parametrul nume destinatar trebuie completat"},
                 {"07", "Ion", "", "", "Parametrul greutate trebuie completat"},
                 {"07", "Ion", "1", "", "Parametrul numar de colete trebuie completat"}};
    for (const auto& c : cases) {
        QString status = "x", errLog = "x", awb = "x";
        try {
            proc->awbDPD_ins("Vanzari", c.name1, "", "s", "c", "RO", "1", "e", c.phone, "", c.weight, c.parcels,
                             "colet", "", "", "", "", "", "1", QDate(2026, 3, 2), "AVZ", "1", status, errLog, awb);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.text);
        }
        EXPECT_TRUE(status.isEmpty() && errLog.isEmpty() && awb.isEmpty());
    }
    EXPECT_TRUE(dpd.server.requests.isEmpty());
}

// Cancel: an empty object removes that shipment's parcels only; an error
// object gives its text; anything else is an unknown state; a reply that
// is not an object is raised.
TEST_F(Dpd, CancelReplies)
{
    const struct {
        QByteArray reply;
        const char* status;
        const char* errLog;
        int parcelsLeft;
    } cases[] = {{"{}", "ok", "", 1},
                 {"{ }", "ok", "", 1},
                 {R"({"error":{"code":"C1","message":"Expeditie deja ridicata"}})", "error", "Expeditie deja ridicata", 3},
                 {R"({"result":"?"})", "stare necunoscuta", "eroare necunoscuta", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        check->exec("delete from awb");
        proc->inregistreazaAwb({"S1", "DPD", QDate(2026, 3, 2), "AVZ", "1", {}, "trimitere", QString("colet"), "V"},
                               {"S1-1", "S1-2"});
        proc->inregistreazaAwb({"S2", "DPD", QDate(2026, 3, 2), "AVZ", "2", {}, "trimitere", QString("colet"), "V"},
                               {"S2-1"});
        dpd.cancelReply = c.reply;
        QString status, errLog;
        proc->awbDPD_del("Vanzari", "S1", status, errLog);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(errLog, c.errLog);
        EXPECT_EQ(parcelRows().size(), c.parcelsLeft);
        EXPECT_EQ(awbRows().size(), 2);
    }
    const FakeRequest& rq = dpd.server.requests.last();
    EXPECT_EQ(rq.path(), "/shipment/cancel");
    EXPECT_EQ(rq.queryValue("shipmentId"), "S1");
    EXPECT_EQ(rq.queryValue("comment"), "ne-am razgandit");

    dpd.cancelReply = "<html>Eroare</html>";
    QString status, errLog;
    EXPECT_THROW(proc->awbDPD_del("Vanzari", "S1", status, errLog), Error);
}

// The day's data: members read by name; the count message only when ok.
TEST_F(Dpd, DataSendReplies)
{
    QString status, errLog, message;
    proc->awbDPD_dataSend("Vanzari", status, errLog, message);
    EXPECT_EQ(status, "ok");
    EXPECT_EQ(message, "Au fost transferate 3 colete");
    EXPECT_EQ(dpd.server.requests.last().path(), "/parcel_interface/parcel_datasend.php");

    dpd.dataSendReply = R"({"errlog":"Nu exista colete","status":"error"})";
    proc->awbDPD_dataSend("Vanzari", status, errLog, message);
    EXPECT_EQ(status, "error");
    EXPECT_EQ(errLog, "Nu exista colete");
    EXPECT_TRUE(message.isEmpty());

    dpd.dataSendReply = R"({"status":"ok"})";
    EXPECT_THROW(proc->awbDPD_dataSend("Vanzari", status, errLog, message), Error);
}

// Pickup: the partner in four pieces of 40, the r-fields only when set; the
// number between "Reference" and "=" is recorded as a pickup; any other
// reply is shown and records nothing.
TEST_F(Dpd, PickupFormAndReplies)
{
    const QString partner = QString(40, 'A') + QString(40, 'B') + QString(15, 'C');
    auto pickup = [&](const QString& rcity) {
        QString awb = "x";
        proc->awbDPD_ins_aducere("Vanzari", partner, "400001", "RO", "Cluj", "Str. Lunga", "07", "e@x.ro", "i1", "",
                                 "", "", rcity, "", QDate(2026, 3, 2), "AVZ", "B-2", awb);
        return awb;
    };
    EXPECT_EQ(pickup("Dej"), "12345");
    EXPECT_EQ(awbRows(), QStringList({"12345|DPD|aducere|<null>"}));
    EXPECT_TRUE(sink.texts.isEmpty());
    const FakeRequest& rq = dpd.server.requests.last();
    EXPECT_EQ(rq.target, "/cr/cr_applet_upload.php?");
    QStringList fields;
    for (const FakeFormField& f : rq.form())
        fields << f.name + '=' + QString::fromUtf8(f.data);
    EXPECT_EQ(fields, QStringList({"cname_0=" + QString(40, 'A'), "cname1_0=" + QString(40, 'B'),
                                   "cname2_0=" + QString(15, 'C'), "cname3_0=", "cpostal_0=400001", "ccountry_0=RO",
                                   "ccity_0=Cluj", "cstreet_0=Str. Lunga", "cphone_0=07", "cemail_0=e@x.ro",
                                   "info1_0=i1", "info2_0=", "rcity_0=Dej"}));

    const struct {
        QByteArray reply;
    } refusals[] = {{"Eroare: cod postal necunoscut"}, {"Reference:fara numar"}, {"Reference:=ok"}};
    for (const auto& c : refusals) {
        check->exec("delete from awb");
        sink.texts.clear();
        dpd.pickupReply = c.reply;
        EXPECT_EQ(pickup(""), "");
        EXPECT_EQ(sink.texts, QStringList({"Mesaj de la DPD:\r" + QString::fromUtf8(c.reply)}));
        EXPECT_TRUE(awbRows().isEmpty());
    }
}

// Labels: a PDF is written and opened; a JSON reply is raised whole and any
// other body by its first line, nothing written or opened; an opener that
// fails is reported.
TEST_F(Dpd, LabelPdfOrError)
{
    proc->awbDPD_print_colet("Vanzari", "80900000001001");
    const QString file = privateFile("eticheteColetDPD80900000001001.pdf");
    EXPECT_EQ(opened.opened, QStringList({file}));
    EXPECT_EQ(readFile(file), dpd.label);
    EXPECT_EQ(dpd.server.requests.last().queryValue("user_name"), dpd.user);
    EXPECT_EQ(dpd.server.requests.last().queryValue("parcels"), "80900000001001");
    QFile::remove(file);
    opened.opened.clear();

    const struct {
        QByteArray body;
        const char* text;
    } cases[] = {{R"({"error":"Colet inexistent"})", R"({"error":"Colet inexistent"})"},
                 {"<html><body><p>Eroare interna</p></body></html>", "Eroare interna"}};
    for (const auto& c : cases) {
        dpd.label = c.body;
        try {
            proc->awbDPD_print_colet("Vanzari", "80900000001001");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(opened.opened.isEmpty());
    }

    dpd.label = "%PDF-1.4\n%%EOF\n";
    opened.result = 31;
    EXPECT_THROW(proc->awbDPD_print_colet("Vanzari", "80900000001001"), Error);
}

// DPD's credentials stay on DPD's requests: the next courier's call carries
// no Authorization of DPD's, and DPD's own calls carry only their row's.
TEST_F(Dpd, CredentialsNeverCrossCouriers)
{
    create();
    FakeFanCourier fan;
    account("Fan Courier", "Vanzari", fan.clientId, fan.user, fan.pass, fan.address());
    proc->fncFanCourierPrintAWB("1", "Vanzari");
    ASSERT_EQ(fan.server.requests.size(), 1);
    EXPECT_TRUE(fan.server.requests[0].header("Authorization").isEmpty());
    EXPECT_FALSE(fan.server.requests[0].body.contains(dpd.pass.toUtf8()));

    account("DPD", "Depozit", "50002", "alt-user", "alta-parola", dpd.address());
    QString status, errLog, message;
    EXPECT_THROW(proc->awbDPD_dataSend("Depozit", status, errLog, message), HttpError);
    EXPECT_EQ(dpd.server.requests.last().header("Authorization"),
              "Basic " + QByteArray("alt-user:alta-parola").toBase64());
    try {
        proc->awbDPD_dataSend("Depozit", status, errLog, message);
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.message().contains("alta-parola")) << e.message().toStdString();
    }
}

// A shipment whose service is not trusted or does not answer in time
// fails the call and records nothing.
TEST_F(Dpd, UntrustedOrSlowServiceRecordsNothing)
{
    FakeHttpServer untrusted(FakeHttpServer::Tls::Untrusted);
    untrusted.replies << dpd.createReply;
    account("DPD", "Vanzari", dpd.clientId, dpd.user, dpd.pass,
            QStringLiteral("127.0.0.1:%1").arg(untrusted.url().port()));
    try {
        create();
        ADD_FAILURE() << "an untrusted certificate was accepted";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Tls);
        EXPECT_FALSE(e.message().contains(dpd.pass)) << e.message().toStdString();
    }
    EXPECT_TRUE(untrusted.requests.isEmpty());

    account("DPD", "Vanzari", dpd.clientId, dpd.user, dpd.pass, dpd.address());
    qputenv("KWR_COURIERS_TIMEOUT_MS", "300");
    dpd.server.handler = nullptr;
    dpd.server.replies = {dpd.createReply};
    dpd.server.replies[0].held = true;
    try {
        create();
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    }
    EXPECT_TRUE(awbRows().isEmpty());
    EXPECT_TRUE(parcelRows().isEmpty());
}

// Without an account row nothing is sent; the error names firm and client.
TEST_F(Dpd, MissingAccountStopsBeforeAnyRequest)
{
    QString s, e, m;
    try {
        proc->awbDPD_dataSend("Nimeni", s, e, m);
        ADD_FAILURE() << "no error";
    } catch (const Error& err) {
        EXPECT_TRUE(err.message().contains("\"DPD\"") && err.message().contains("\"Nimeni\""));
    }
    QString awb;
    EXPECT_THROW(proc->awbDPD_ins_aducere("Nimeni", "P", "1", "RO", "c", "s", "p", "e", "", "", "", "", "", "",
                                          QDate(2026, 3, 2), "AVZ", "1", awb),
                 Error);
    EXPECT_TRUE(dpd.server.requests.isEmpty());
}

}  // namespace kwr::test
