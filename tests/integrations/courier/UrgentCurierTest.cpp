#include "CourierFixture.h"

#include "support/FakeCouriers.h"
#include "support/TestFiles.h"

#include <clocale>

namespace kwr::test {

// UrgentCurier against its SOAP 1.2 fake: the waybill envelope, the row it
// records, refusals as errors or message boxes, the label.
class UrgentCurier : public CourierSuite<UrgentCurier> {
public:
    static constexpr const char* kTag = "urgent";

protected:
    void SetUp() override
    {
        CourierSuite::SetUp();
        account("UrgentCurier", "Vanzari", "", uc.user, uc.pass, uc.address());
        setOpener(&opened);
    }
    void TearDown() override
    {
        setOpener(nullptr);
        CourierSuite::TearDown();
    }

    QString create(const QString& adresa = QString(), double declared = 12.5)
    {
        QString awb = QStringLiteral("stale");
        proc->awbUrgentCurier_ins("Vanzari", "Ion & Fiii SRL", "Brasov", "Brasov", "Lunga", "7", adresa, "Ana Pop",
                                  "0722000000", "ana@x.ro", 2, 1, 5, declared, 100, 1, true, "fragil", "carti",
                                  QDate(2026, 3, 2), "AVZ", "A-17", awb);
        return awb;
    }
    static QStringList names(const SoapNode& n)
    {
        QStringList out;
        for (const SoapNode& c : n.children)
            out << c.name;
        return out;
    }

    FakeUrgentCurier uc;
    RecordingOpener opened;
};

// The waybill as sent: elements in order, optional ones only when set,
// decimals with "." under a comma locale, the recipient's address text
// ending in ", " when adresa is empty; the row records the bar code.
TEST_F(UrgentCurier, NewAwbEnvelopeAndRow)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "ro_RO.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    const QString awb = create();
    EXPECT_EQ(QLocale().decimalPoint(), ",");  // the workstation's format is left as it was
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_EQ(awb, uc.newAwb);
    EXPECT_TRUE(uc.soap.problems.isEmpty()) << uc.soap.problems.join('\n').toStdString();
    ASSERT_EQ(uc.soap.calls.size(), 2);
    EXPECT_EQ(uc.soap.calls[0].name, "LoginUser");
    const SoapNode& call = uc.soap.calls[1];
    EXPECT_EQ(call.name, "NewAwb");
    EXPECT_EQ(call.childText("Token"), uc.token);
    const SoapNode* w = call.child("Awb");
    ASSERT_TRUE(w);
    EXPECT_EQ(names(*w), QStringList({"Sender", "Recipient", "Parcels", "Envelopes", "TotalWeight", "DeclaredValue",
                                      "CashRepayment", "BankRepayment", "OtherRepayment", "OpenPackage",
                                      "PriceTableId", "ShipmentPayer", "SaturdayDelivery", "Observations",
                                      "PackageContent", "CustomString", "ValidationDate", "ShippingCost"}));
    EXPECT_EQ(names(*w->child("Sender")), QStringList({"LocationId", "CountyId", "LocalityId", "StreetId"}));
    const SoapNode* r = w->child("Recipient");
    EXPECT_EQ(names(*r), QStringList({"LocationId", "Name", "CountyId", "CountyName", "LocalityId", "LocalityName",
                                      "StreetId", "StreetName", "BuildingNumber", "Address", "ContactPerson",
                                      "PhoneNumber", "Email"}));
    EXPECT_EQ(r->childText("Address"), "strada Lunga, nr.7, ");
    EXPECT_EQ(r->childText("Name"), "Ion & Fiii SRL");
    EXPECT_EQ(w->childText("DeclaredValue"), "12.5");
    EXPECT_EQ(w->childText("CashRepayment"), "100");
    EXPECT_EQ(w->childText("BankRepayment"), "0");
    EXPECT_EQ(w->childText("OtherRepayment"), "");
    EXPECT_EQ(w->childText("PriceTableId"), "23800");
    EXPECT_EQ(w->childText("SaturdayDelivery"), "true");
    EXPECT_EQ(w->childText("CustomString"), "1");
    EXPECT_EQ(w->childText("ValidationDate"), "0001-01-01T00:00:00");
    EXPECT_EQ(awbRows(), QStringList({uc.newAwb + "|UrgentCurier|trimitere|"}));
}

// Decimals go out as plain digits with ".", never in exponent form, at
// every size.
TEST_F(UrgentCurier, DecimalsAreSentAsPlainDigits)
{
    const struct {
        double value;
        const char* sent;
    } cases[] = {
        {100000, "100000"},  {0.1, "0.1"},       {1234567.89, "1234567.89"}, {-2500000, "-2500000"},
        {0.000015, "0.000015"}, {1e21, "1000000000000000000000"}, {0, "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        uc.newAwb = QStringLiteral("UC200%1").arg(++n);
        uc.soap.calls.clear();
        create(QString(), c.value);
        ASSERT_EQ(uc.soap.calls.size(), 2);
        const SoapNode* w = uc.soap.calls[1].child("Awb");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->childText("DeclaredValue"), QLatin1String(c.sent));
    }
    EXPECT_TRUE(uc.soap.problems.isEmpty()) << uc.soap.problems.join('\n').toStdString();
}

// A failed log-in is shown and the creation still asks for the waybill; the
// service's refusal, or an empty bar code, is raised and nothing recorded.
// The password is in no message.
TEST_F(UrgentCurier, RefusedCreationRecordsNothing)
{
    account("UrgentCurier", "Vanzari", "", uc.user, "alta-parola-9", uc.address());
    try {
        create("bl. 3");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Mesaj eroare de la UrgentCurier la generare AWB=")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Token invalid")) << e.message().toStdString();
    }
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("Utilizator sau parola gresita")) << sink.texts[0].toStdString();
    ASSERT_EQ(uc.soap.calls.size(), 2);
    EXPECT_EQ(uc.soap.calls[1].childText("Token"), "");

    account("UrgentCurier", "Vanzari", "", uc.user, uc.pass, uc.address());
    uc.newAwb.clear();
    QString awb;
    try {
        awb = create();
        ADD_FAILURE() << "an empty bar code was taken for a waybill";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Mesaj eroare de la UrgentCurier la generare AWB=")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(uc.pass));
    }
    EXPECT_TRUE(awbRows().isEmpty());

    FakeHttpServer untrusted(FakeHttpServer::Tls::Untrusted);
    account("UrgentCurier", "Vanzari", "", uc.user, uc.pass, QStringLiteral("127.0.0.1:%1").arg(untrusted.url().port()));
    sink.texts.clear();
    EXPECT_THROW(create(), Error);
    EXPECT_TRUE(untrusted.requests.isEmpty());
    for (const QString& t : sink.texts)
        EXPECT_FALSE(t.contains(uc.pass)) << t.toStdString();
    EXPECT_TRUE(awbRows().isEmpty());
}

// A delete the service refuses keeps the row and the document lines and
// says so; a confirmed one clears both. Neither raises.
TEST_F(UrgentCurier, DeleteFalseKeepsRowsTrueClearsThem)
{
    const QString awb = create("bl. 3");
    docLine("A-17", 1, "UrgentCurier", awb);
    uc.deleted = QStringLiteral("false");
    proc->awbUrgentCurier_del("Vanzari", awb);
    EXPECT_EQ(sink.texts, QStringList({"UrgentCurier nu mai permite stergerea AWB=" + awb}));
    EXPECT_EQ(awbRows().size(), 1);
    EXPECT_EQ(linesWithAwb().size(), 1);

    uc.deleted = QStringLiteral("true");
    sink.texts.clear();
    proc->awbUrgentCurier_del("Vanzari", awb);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
    EXPECT_TRUE(awbRows().isEmpty());
    EXPECT_TRUE(linesWithAwb().isEmpty());
    const SoapNode* codes = uc.soap.calls.last().child("BarCodes");
    ASSERT_TRUE(codes);
    EXPECT_EQ(names(*codes), QStringList({"string"}));
    EXPECT_EQ(codes->childText("string"), awb);

    sink.texts.clear();
    EXPECT_NO_THROW(proc->awbUrgentCurier_del("Nimeni", awb));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("\"UrgentCurier\"") && sink.texts[0].contains("\"Nimeni\""));
}

// The label: a PDF is written and opened; anything else, or an opener that
// fails, is a message box; printing never raises.
TEST_F(UrgentCurier, LabelPdfOrMessage)
{
    const QString file = privateFile("awb_urgent.pdf");
    proc->awbUrgentCurier_print("Vanzari", "UC1");
    EXPECT_EQ(opened.opened, QStringList({file}));
    EXPECT_EQ(readFile(file), uc.label);
    EXPECT_TRUE(sink.texts.isEmpty());
    QFile::remove(file);
    opened.opened.clear();

    uc.label = "<html><body>Eroare etichete</body></html>";
    EXPECT_NO_THROW(proc->awbUrgentCurier_print("Vanzari", "UC1"));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("Eroare etichete")) << sink.texts[0].toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(opened.opened.isEmpty());

    uc.label = "%PDF-1.4\n%%EOF\n";
    opened.result = 31;
    sink.texts.clear();
    EXPECT_NO_THROW(proc->awbUrgentCurier_print("Vanzari", "UC1"));
    EXPECT_EQ(sink.texts.size(), 1);
}

}  // namespace kwr::test
