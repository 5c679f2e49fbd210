#include "CourierFixture.h"

#include "support/FakeCouriers.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kwr::test {

namespace {

// The 30 upload fields with the ones a test sets, the rest numbered.
QStringList uploadFields(const QMap<int, QString>& set)
{
    QStringList f;
    for (int i = 1; i <= 30; ++i)
        f << set.value(i, QStringLiteral("v%1").arg(i));
    return f;
}

}  // namespace

// Both Fan Courier generations against a TLS fake: files, forms, bodies,
// replies and what lands in the database.
class FanCourier : public CourierSuite<FanCourier> {
public:
    static constexpr const char* kTag = "fan_courier";

protected:
    void SetUp() override
    {
        CourierSuite::SetUp();
        account("Fan Courier", "Vanzari", fan.clientId, fan.user, fan.pass, fan.address());
        qputenv("KWR_FANCOURIER_LOGIN_URL", fan.server.url("/login").toString().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("KWR_FANCOURIER_LOGIN_URL");
        CourierSuite::TearDown();
    }

    QString upload(const QStringList& f, const QString& client = QStringLiteral("Vanzari"))
    {
        return proc->fncFanCourierScrieAWB(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10],
                                           f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18], f[19], f[20],
                                           f[21], f[22], f[23], f[24], f[25], f[26], f[27], f[28], f[29], client);
    }
    QString createApi(const QString& county, const QString& town)
    {
        return proc->fncFanCourierScrieAWBApi("Vanzari", "Standard", "BT", "RO49AAAA", "expeditor", "destinatar",
                                              "fragil \"sus\"", "carti", "Ion Pop", "Ana", "0722000000",
                                              "a@b.ro", county, town, "Str. Mare", "7", "012345", "", "CC1",
                                              "X", 0, 2, 3.5, 120.25, 0, 10, 20, 30.5);
    }

    FakeFanCourier fan;
};

// The upload file: an empty header line of 29 commas, then the 30 fields
// quoted in order, CR LF, in Windows-1250; the form carries the account's
// fields in order and the file, and the reply comes back as it came.
TEST_F(FanCourier, UploadWritesTheCsvAndPostsTheAccountsForm)
{
    const QString reply = upload(uploadFields({{1, "Standard"},
                                               {12, "spune \"urgent\", te rog"},
                                               {13, ""},
                                               {14, "Ștefan Țăranu"},
                                               {19, "Cluj"},
                                               {20, "Cluj-Napoca"}}));
    EXPECT_EQ(reply, QString::fromUtf8(fan.uploadReply));

    const QStringList files = QDir(privateFile({})).entryList({"ulmar*awb.csv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^ulmar\\d{17}awb\\.csv$").match(files[0]).hasMatch()) << files[0].toStdString();
    const QByteArray bytes = readFile(privateFile(files[0]));
    QByteArray line2 = "\"Standard\"";
    for (int i = 2; i <= 30; ++i) {
        const QMap<int, QByteArray> set{{12, "\"spune \"\"urgent\"\", te rog\""},
                                        {13, "\"\""},
                                        {14, "\"\xAA" "tefan \xDE\xE3ranu\""},
                                        {19, "\"Cluj\""},
                                        {20, "\"Cluj-Napoca\""}};
        line2 += ',' + set.value(i, "\"v" + QByteArray::number(i) + '"');
    }
    EXPECT_EQ(bytes, QByteArray(29, ',') + "\r\n" + line2 + "\r\n");

    ASSERT_EQ(fan.server.requests.size(), 1);
    const FakeRequest& rq = fan.server.requests[0];
    EXPECT_EQ(rq.target, "/import_awb_integrat.php");
    QStringList names;
    for (const FakeFormField& f : rq.form())
        names << f.name;
    EXPECT_EQ(names, QStringList({"username", "client_id", "user_pass", "fisier"}));
    EXPECT_EQ(rq.form().last().fileName, files[0]);
    EXPECT_EQ(rq.form().last().data, bytes);
    EXPECT_TRUE(awbRows().isEmpty());
}

// A county of Bucharest in any letter case sends the town "Bucuresti",
// whatever town was given; Bucharest as a town elsewhere goes unchanged.
TEST_F(FanCourier, BucharestRuleOnBothGenerations)
{
    const struct {
        const char* county;
        const char* town;
        const char* sent;
    } cases[] = {{"Bucuresti", "Sector 3", "Bucuresti"},
                 {"bUcUrEsTi", "sect. 6", "Bucuresti"},
                 {"Ilfov", "BUCURESTI", "BUCURESTI"},
                 {"Cluj", "Cluj-Napoca", "Cluj-Napoca"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.county);
        fan.server.requests.clear();
        upload(uploadFields({{19, c.county}, {20, c.town}}));
        const QList<QByteArray> line2 = fan.server.requests[0].form().last().data.split('\n')[1].split(',');
        EXPECT_EQ(line2[19], '"' + QByteArray(c.sent) + '"');

        createApi(c.county, c.town);
        const QJsonObject body = QJsonDocument::fromJson(fan.server.requests.last().body).object();
        EXPECT_EQ(body["locality"].toString(), c.sent);
        EXPECT_EQ(body["county"].toString(), c.county);
    }
}

// The REST creation logs in with the row's account, then posts the stored
// function's object, typed, as UTF-8 JSON with the bearer token.
TEST_F(FanCourier, RestCreateSendsTheDatabasesJsonWithTheToken)
{
    const QString reply = createApi("Cluj", "Dej");
    EXPECT_EQ(reply, QString::fromUtf8(fan.createReply));
    ASSERT_EQ(fan.server.requests.size(), 2);
    EXPECT_EQ(fan.server.requests[0].target, "/login");
    EXPECT_EQ(proc->vTokenFanCourier, fan.token);
    const FakeRequest& rq = fan.server.requests[1];
    EXPECT_EQ(rq.method, "POST");
    EXPECT_EQ(rq.target, "/intern-awb");
    EXPECT_EQ(rq.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(rq.body).object();
    EXPECT_EQ(body["clientid"].toString(), fan.clientId);
    EXPECT_EQ(body["parcel"].toInt(), 2);
    EXPECT_DOUBLE_EQ(body["cod"].toDouble(), 120.25);
    EXPECT_DOUBLE_EQ(body["length"].toDouble(), 30.5);
    EXPECT_EQ(body["observation"].toString(), "fragil \"sus\"");
    EXPECT_TRUE(fan.refused.isEmpty());
    EXPECT_TRUE(awbRows().isEmpty());
}

// Labels of both generations land as awb.pdf in the temporary folder; a
// body that is not a PDF is an error with its first line and no file.
TEST_F(FanCourier, LabelsAreSavedAndOnlyPdfsAreKept)
{
    const QString path = proc->fncFanCourierPrintAWB("2150000123", "Vanzari");
    EXPECT_EQ(path, privateFile("awb.pdf"));
    EXPECT_EQ(readFile(path), fan.label);
    EXPECT_EQ(fan.server.requests[0].formValue("nr"), "2150000123");
    QStringList names;
    for (const FakeFormField& f : fan.server.requests[0].form())
        names << f.name;
    EXPECT_EQ(names, QStringList({"nr", "username", "user_pass", "client_id"}));

    QFile::remove(path);
    EXPECT_EQ(proc->fncFanCourierPrintAWBApi("2150000123", "Vanzari", "A6 & co"), path);
    EXPECT_EQ(readFile(path), fan.label);
    const FakeRequest& rq = fan.server.requests.last();
    EXPECT_EQ(rq.path(), "/awb/label");
    EXPECT_EQ(rq.query(), (QList<QPair<QString, QString>>{{"clientId", fan.clientId},
                                                          {"awbs[]", "2150000123"},
                                                          {"pdf", "1"},
                                                          {"language", "ro"},
                                                          {"format", "A6 & co"}}));

    QFile::remove(path);
    fan.label = "<html><body><h1>Sesiune expirata</h1></body></html>";
    try {
        proc->fncFanCourierPrintAWBApi("2150000123", "Vanzari", "A4");
        ADD_FAILURE() << "a page that is not a PDF was accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Sesiune expirata")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A delete is confirmed only by the exact text (upload API) or by a reply
// whose status and data say so (REST, any spacing or member order); then
// the waybill leaves every document line and awb. Anything else is a
// refusal: the message, the error text, nothing touched.
TEST_F(FanCourier, DeleteRepliesDecideTheCleanUp)
{
    const struct {
        bool rest;
        QByteArray reply;
        bool confirmed;
    } cases[] = {
        {false, "2150000123 DELETED", true},
        {false, "2150000123 deleted", false},
        {false, "2150000123 DELETED\n", false},
        {false, "AWB inexistent", false},
        {true, R"({"status":"success","data":"AWB-ul a fost sters cu succes"})", true},
        {true, "{ \"data\" : \"AWB-ul a fost sters cu succes\",\n \"status\": \"success\" }", true},
        {true, R"({"status":"error","data":"AWB-ul a fost sters cu succes"})", false},
        {true, R"({"status":"success","data":"AWB-ul nu exista"})", false},
        {true, "AWB-ul a fost sters cu succes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        check->exec("delete from doc_poz");
        check->exec("delete from awb");
        check->exec("insert into awb(awb, firma_curier, data_awb, tip_flux_awb) values('2150000123', 'Fan Courier', "
                    "current_date, 'trimitere'), ('2150000123', 'DPD', current_date, 'trimitere')");
        docLine("F1", 1, "Fan Courier", "2150000123");
        docLine("F2", 1, "Fan Courier", "2150000123");
        docLine("F3", 1, "DPD", "2150000123");
        docLine("F4", 1, "Fan Courier", "2150000999");
        sink.texts.clear();
        fan.deleteReply = c.reply;

        const QString result = c.rest ? proc->fncFanCourierStergeAWBApi("2150000123", "Vanzari")
                                      : proc->fncFanCourierStergeAWB("2150000123", "Vanzari");
        if (c.confirmed) {
            EXPECT_EQ(result, "OK");
            EXPECT_TRUE(sink.texts.isEmpty());
            EXPECT_EQ(linesWithAwb(), QStringList({"F3/1|DPD|2150000123", "F4/1|Fan Courier|2150000999"}));
            EXPECT_EQ(awbRows(), QStringList({"2150000123|DPD|trimitere|<null>"}));
        } else {
            EXPECT_EQ(result, "Eroare la stergere AWB = 2150000123");
            EXPECT_EQ(sink.texts, QStringList({"mesaj de la FanCourier la stergerea AWB=" + QString::fromUtf8(c.reply)}));
            EXPECT_EQ(linesWithAwb().size(), 4);
            EXPECT_EQ(awbRows().size(), 2);
        }
    }
    const FakeRequest& legacy = fan.server.requests[0];
    EXPECT_EQ(legacy.target, "/delete_awb_integrat.php");
    EXPECT_EQ(legacy.formValue("AWB"), "2150000123");
    const FakeRequest& rest = fan.server.requests.last();
    EXPECT_EQ(rest.method, "DELETE");
    EXPECT_EQ(rest.path(), "/awb");
    EXPECT_EQ(rest.queryValue("awb"), "2150000123");
    EXPECT_EQ(rest.queryValue("clientId"), fan.clientId);
}

// A log-in that fails stops the operation before anything else is sent:
// a reply that is not JSON, one without a token, refused credentials (the
// error shows no password).
TEST_F(FanCourier, FailedLogInStopsTheCall)
{
    const struct {
        FakeReply reply;
        const char* text;
    } cases[] = {
        {FakeReply::ok("<html>Mentenanta</html>", "text/html"),
         "(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"},
        {FakeReply::ok(R"({"status":"success","data":{}})", "application/json"), "data.token"},
        {FakeReply::error(401, "Unauthorized", R"({"message":"Invalid credentials"})", "application/json"),
         "401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fan.loginReply = c.reply;
        fan.server.requests.clear();
        try {
            proc->fncFanCourierStergeAWBApi("2150000123", "Vanzari");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(fan.pass));
        }
        ASSERT_EQ(fan.server.requests.size(), 1);
        EXPECT_EQ(fan.server.requests[0].target, "/login");
    }
}

// Without an account row every operation stops before any request, naming
// firm and client.
TEST_F(FanCourier, MissingAccountStopsBeforeAnyRequest)
{
    const std::function<void()> calls[] = {
        [&] { upload(uploadFields({}), "Depozit 2"); },
        [&] { proc->fncFanCourierPrintAWB("1", "Depozit 2"); },
        [&] { proc->fncFanCourierStergeAWB("1", "Depozit 2"); },
        [&] { proc->fncFanCourierPrintAWBApi("1", "Depozit 2", "A4"); },
        [&] { proc->fncFanCourierStergeAWBApi("1", "Depozit 2"); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("\"Fan Courier\"") && e.message().contains("\"Depozit 2\""))
                << e.message().toStdString();
        }
    }
    EXPECT_TRUE(fan.server.requests.isEmpty());
}

// A service whose certificate no trusted authority signed, or that does
// not answer in time, fails the call and nothing is recorded.
TEST_F(FanCourier, UntrustedOrSlowServiceFailsAndWritesNothing)
{
    FakeHttpServer untrusted(FakeHttpServer::Tls::Untrusted);
    untrusted.replies << FakeReply::ok("2150000123 DELETED", "text/html");
    account("Fan Courier", "Vanzari", fan.clientId, fan.user, fan.pass,
            QStringLiteral("127.0.0.1:%1").arg(untrusted.url().port()));
    check->exec("insert into awb(awb, firma_curier, data_awb) values('2150000123', 'Fan Courier', current_date)");
    EXPECT_THROW(proc->fncFanCourierStergeAWB("2150000123", "Vanzari"), HttpError);
    EXPECT_TRUE(untrusted.requests.isEmpty());

    account("Fan Courier", "Vanzari", fan.clientId, fan.user, fan.pass, fan.address());
    qputenv("KWR_COURIERS_TIMEOUT_MS", "300");
    fan.server.handler = [](const FakeRequest&) {
        FakeReply r = FakeReply::ok("2150000123 DELETED", "text/html");
        r.held = true;
        return r;
    };
    try {
        proc->fncFanCourierStergeAWB("2150000123", "Vanzari");
        ADD_FAILURE() << "no time-out";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    }
    EXPECT_EQ(awbRows().size(), 1);
}

// The account's password travels in the form: a redirect to another
// origin is refused, so the other host receives nothing.
TEST_F(FanCourier, FormCredentialsDoNotFollowRedirectsElsewhere)
{
    FakeHttpServer elsewhere(FakeHttpServer::Tls::Trusted);
    elsewhere.replies << FakeReply::ok("%PDF-1.4\n", "application/pdf");
    fan.server.handler = [&](const FakeRequest&) {
        return FakeReply::error(307, "Temporary Redirect", "").with("Location", elsewhere.url("/x").toEncoded());
    };
    EXPECT_THROW(proc->fncFanCourierPrintAWB("1", "Vanzari"), HttpError);
    EXPECT_THROW(proc->GetTokenFanCourierApi(fan.user, fan.pass), HttpError);
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    EXPECT_FALSE(QFile::exists(privateFile("awb.pdf")));
}

}  // namespace kwr::test
