#include "CourierFixture.h"

#include "support/FakeCouriers.h"
#include "support/SecretLeaks.h"

#include <QDir>

namespace kwr::test {

// Secrets a courier quotes back, in whatever form: never in the texts we
// show or raise, the log rows we store or the files we write.
class EchoedSecrets : public CourierSuite<EchoedSecrets> {
public:
    static constexpr const char* kTag = "echoed";

protected:
    void SetUp() override
    {
        CourierSuite::SetUp();
        check->exec("delete from log_soap_memex");
        account("DPD", "Vanzari", dpd.clientId, dpd.user, dpd.pass, dpd.address());
        account("Fan Courier", "Vanzari", fan.clientId, fan.user, fan.pass, fan.address());
        account("Memex", "Vanzari", "", mx.user, mx.pass, mx.url());
        qputenv("KWR_FANCOURIER_LOGIN_URL", fan.server.url("/login").toString().toUtf8());
        setOpener(&opened);
    }
    void TearDown() override
    {
        setOpener(nullptr);
        qunsetenv("KWR_FANCOURIER_LOGIN_URL");
        CourierSuite::TearDown();
    }

    // The text the call raised, or "" when it raised nothing.
    static QString raised(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // Every text, log row and written file of the test so far.
    QStringList everythingShownOrStored(const QString& raisedText)
    {
        QStringList all = sink.texts + column("select xml from log_soap_memex") + QStringList{raisedText};
        const QDir dir(integrations::TfrmProcedures::reportFolder());
        for (const QString& f : dir.entryList(QDir::Files))
            all << QString::fromUtf8(readAll(dir.filePath(f)));
        return all;
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    FakeDpd dpd;
    FakeFanCourier fan;
    FakeMemex mx;
    RecordingOpener opened;
};

// Each echo (a non-PDF label, a refused delete, a fault or a refusal of
// Memex) carries the secret in each form a service writes it; the call
// fails or reports, and nothing we show, raise or store holds the secret.
TEST_F(EchoedSecrets, NeverShownLoggedOrWritten)
{
    struct Echo {
        const char* name;
        QString secret;
        std::function<void(const QString& form)> arrange;
        std::function<void()> call;
        bool reported;  // a message or a raised error is expected
    };
    const Echo echoes[] = {
        {"DPD label page", dpd.pass,
         [&](const QString& form) { dpd.label = "<html><body><p>parola " + form.toUtf8() + " gresita</p></body></html>"; },
         [&] { proc->awbDPD_print_colet("Vanzari", "80900000001001"); }, true},
        {"DPD label JSON", dpd.pass,
         [&](const QString& form) { dpd.label = R"({"error":"parola )" + form.toUtf8() + R"( gresita"})"; },
         [&] { proc->awbDPD_print_colet("Vanzari", "80900000001001"); }, true},
        {"Fan Courier label page", fan.pass,
         [&](const QString& form) { fan.label = "Eroare: user_pass=" + form.toUtf8() + " invalid"; },
         [&] { proc->fncFanCourierPrintAWB("2150000123", "Vanzari"); }, true},
        {"Fan Courier REST label quoting the token", fan.token,
         [&](const QString& form) { fan.label = "{\"message\":\"token " + form.toUtf8() + " expirat\"}"; },
         [&] { proc->fncFanCourierPrintAWBApi("2150000123", "Vanzari", "A4"); }, true},
        {"Fan Courier refused delete", fan.pass,
         [&](const QString& form) { fan.deleteReply = "Nu s-a sters: user_pass=" + form.toUtf8(); },
         [&] { proc->fncFanCourierStergeAWB("2150000123", "Vanzari"); }, true},
        {"Fan Courier REST refused delete", fan.pass,
         [&](const QString& form) {
             fan.deleteReply = R"({"status":"error","data":"parola )" + form.toUtf8() + R"("})";
         },
         [&] { proc->fncFanCourierStergeAWBApi("2150000123", "Vanzari"); }, true},
        {"Memex refusal", mx.pass,
         [&](const QString& form) {
             mx.responseCode = 7;
             mx.responseDescription = "parola " + form + " respinsa";
         },
         [&] { proc->CreateShipment("11", "N", "A", "C", "1", "RO", "P", "0", "e", "N", "A", "C", "1", "RO", "P",
                                    "0", "e", "1", "1", "1", "1", "1", "0", "0", "x"); },
         true},
        {"Memex fault", mx.pass,
         [&](const QString& form) {
             mx.soap.answer = [this, form](const QString&, const SoapNode&) {
                 return mx.soap.fault("Server", "parola " + form + " respinsa",
                                      "<Mesaj>" + form.toHtmlEscaped() + "</Mesaj>");
             };
         },
         [&] { proc->awbMemex_print("Vanzari", "MX1"); }, true},
    };
    for (const Echo& e : echoes) {
        for (const auto& [formName, form] : secretForms(e.secret)) {
            SCOPED_TRACE(std::string(e.name) + ", " + formName);
            sink.texts.clear();
            check->exec("delete from log_soap_memex");
            e.arrange(form);
            const QString text = raised(e.call);
            if (e.reported) {
                EXPECT_FALSE((sink.texts + QStringList{text}).join(QString()).isEmpty());
            }
            for (const QString& t : everythingShownOrStored(text))
                EXPECT_FALSE(showsSecret(t, e.secret)) << t.toStdString();
        }
    }
    // the Memex log kept both sides of each call, the password masked only
    EXPECT_EQ(column("select count(*) from log_soap_memex"), QStringList({"2"}));
    EXPECT_TRUE(column("select xml from log_soap_memex order by id").value(1).contains("respinsa"));
}

}  // namespace kwr::test
