#include "CourierFixture.h"

#include "support/FakeCouriers.h"
#include "support/TestFiles.h"

namespace kwr::test {

// Memex against its SOAP 1.2 fake: the shipment request, refusals, the
// labels, and the log of every request and reply with the password masked.
class Memex : public CourierSuite<Memex> {
public:
    static constexpr const char* kTag = "memex";

protected:
    void SetUp() override
    {
        CourierSuite::SetUp();
        check->exec("delete from log_soap_memex");
        account("Memex", "Vanzari", "", mx.user, mx.pass, mx.url());
        setOpener(&opened);
    }
    void TearDown() override
    {
        setOpener(nullptr);
        CourierSuite::TearDown();
    }

    QString ship(const QString& nrParcels = QStringLiteral("1"), const QString& toCountry = QStringLiteral("bg"),
                 const QString& weight = QStringLiteral("2.5"))
    {
        return proc->CreateShipment("11", "Ion & Fiii", "Str. Mare 1", "Ruse", "7000", toCountry, "Ion", "0722",
                                    "ion@x.bg", "Depozit", "Str. Mica 2", "Brasov", "500001", "", "Ana", "0744",
                                    "ana@x.ro", weight, "10", "20", "30.5", nrParcels, "150.75", "0", "carti");
    }
    QStringList logRows()
    {
        return column("select actiune from log_soap_memex order by id");
    }

    FakeMemex mx;
    RecordingOpener opened;
};

// The shipment: the token, both locations (the caller's two-letter country,
// else RO), N identical parcels (none for 0), decimals as given; the package
// number in vPackageNoMemex and the message box.
TEST_F(Memex, ShipmentCarriesNParcels)
{
    for (const char* n : {"3", "0"}) {
        sink.texts.clear();
        EXPECT_EQ(ship(QString::fromLatin1(n)), "");
        EXPECT_EQ(proc->vPackageNoMemex, mx.packageNo);
        EXPECT_EQ(sink.texts, QStringList({"AWB: " + mx.packageNo}));
        ASSERT_FALSE(mx.soap.calls.isEmpty());
        const SoapNode& call = mx.soap.calls.last();
        EXPECT_EQ(call.name, "CreateShipment");
        ASSERT_FALSE(call.children.empty());
        EXPECT_EQ(call.children[0].name, "AuthToken");
        const SoapNode* rq = call.child("Request");
        ASSERT_TRUE(rq);
        QStringList names;
        for (const SoapNode& c : rq->children)
            names << c.name;
        EXPECT_EQ(names, QStringList({"ServiceId", "ShipFrom", "ShipTo", "Parcels", "COD", "InsuranceAmount",
                                      "LabelFormat", "ContentDescription"}));
        EXPECT_EQ(rq->child("ShipTo")->childText("CountryCode"), "BG");
        EXPECT_EQ(rq->child("ShipFrom")->childText("CountryCode"), "RO");
        EXPECT_EQ(rq->child("COD")->childText("Amount"), "150.75");
        EXPECT_EQ(rq->childText("LabelFormat"), "PDF");
        const SoapNode* parcels = rq->child("Parcels");
        ASSERT_TRUE(parcels);
        EXPECT_EQ(int(parcels->children.size()), QString::fromLatin1(n).toInt());
        for (const SoapNode& p : parcels->children) {
            EXPECT_EQ(p.name, "Parcel");
            EXPECT_EQ(p.childText("Type"), "Package");
            EXPECT_EQ(p.childText("Weight"), "2.5");
            EXPECT_EQ(p.childText("S"), "30.5");
        }
    }
    // a decimal arrives as text and goes out as typed
    ship("1", "RO", "100000");
    EXPECT_EQ(mx.soap.calls.last().child("Request")->child("Parcels")->children.at(0).childText("Weight"), "100000");
    EXPECT_TRUE(mx.soap.problems.isEmpty()) << mx.soap.problems.join('\n').toStdString();
}

// Each call logs its request and its reply, the AuthToken's password masked
// while the wire keeps it; a call without a reply logs only its request.
TEST_F(Memex, LogRowsMaskThePassword)
{
    ship();
    EXPECT_EQ(logRows(), QStringList({"Request", "Response"}));
    const QStringList xml = column("select xml from log_soap_memex order by id");
    EXPECT_TRUE(xml[0].contains("Password>***</")) << xml[0].toStdString();
    EXPECT_TRUE(xml[1].contains(mx.packageNo));
    for (const QString& x : xml + sink.texts) {
        EXPECT_FALSE(x.contains(mx.pass)) << x.toStdString();
        EXPECT_FALSE(x.contains(mx.pass.toHtmlEscaped())) << x.toStdString();
    }
    EXPECT_EQ(mx.soap.calls[0].child("AuthToken")->childText("Password"), mx.pass);
    EXPECT_EQ(column("select count(*) from log_soap_memex where data_log is null"), QStringList({"0"}));

    check->exec("delete from log_soap_memex");
    qputenv("KWR_COURIERS_TIMEOUT_MS", "300");
    mx.server.handler = nullptr;
    mx.server.replies = {FakeReply::ok("<x/>", "application/soap+xml")};
    mx.server.replies[0].held = true;
    proc->vPackageNoMemex = "anterior";
    try {
        ship();
        ADD_FAILURE() << "no time-out";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Eroare ")) << e.message().toStdString();
    }
    EXPECT_EQ(logRows(), QStringList({"Request"}));
    EXPECT_EQ(proc->vPackageNoMemex, "anterior");
}

// A log row that cannot be written stops the call before it is sent: the
// creation raises it after "Eroare ", the printing shows it.
TEST_F(Memex, UnwritableLogStopsTheCall)
{
    check->exec("alter table log_soap_memex add constraint memex_log_refused check (false) not valid");
    proc->vPackageNoMemex = "anterior";
    try {
        ship();
        ADD_FAILURE() << "sent without its log row";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Eroare ") && e.message().contains("memex_log_refused"))
            << e.message().toStdString();
    }
    EXPECT_EQ(proc->vPackageNoMemex, "anterior");
    EXPECT_NO_THROW(proc->awbMemex_print("Vanzari", "MX7700001"));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("memex_log_refused")) << sink.texts[0].toStdString();
    EXPECT_TRUE(mx.server.requests.isEmpty());
    EXPECT_TRUE(opened.opened.isEmpty());
    check->exec("alter table log_soap_memex drop constraint memex_log_refused");
    EXPECT_TRUE(logRows().isEmpty());
}

// Refusals: a non-zero responseCode, a zero one without PackageNo, a value
// that is not a number (nothing sent then), a missing account row.
TEST_F(Memex, RefusalsLeaveThePackageNumber)
{
    const struct {
        int code;
        const char* packageNo;
        const char* nrParcels;
        const char* weight;
        const char* text;
        bool sent;
    } cases[] = {
        {12, "MX1", "1", "2.5", "CodErr: 12, DescriereErr: Adresa invalida", true},
        {0, "", "1", "2.5", "PackageNo", true},
        {0, "MX1", "doi", "2.5", "pNrParcels", false},
        {0, "MX1", "1", "2,5", "pParcelWeight", false},
        {0, "MX1", "1", "1e5", "pParcelWeight", false},
    };
    for (const auto& c : cases) {
        mx.responseCode = c.code;
        mx.responseDescription = c.code ? QStringLiteral("Adresa invalida") : QStringLiteral("OK");
        mx.packageNo = QString::fromLatin1(c.packageNo);
        proc->vPackageNoMemex = "anterior";
        const qsizetype before = mx.server.requests.size();
        try {
            ship(QString::fromLatin1(c.nrParcels), "RO", QString::fromLatin1(c.weight));
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.text))) << e.message().toStdString();
        }
        EXPECT_EQ(mx.server.requests.size() > before, c.sent) << c.text;
        EXPECT_EQ(proc->vPackageNoMemex, "anterior");
    }

    check->exec("delete from firma_servicii_web where firma = 'Memex'");
    const qsizetype before = mx.server.requests.size();
    try {
        ship();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("\"Memex\"") && e.message().contains("\"Vanzari\"")) << e.message().toStdString();
    }
    EXPECT_EQ(mx.server.requests.size(), before);
}

// Labels: each is written as awb_memex<i>.pdf and opened; a label that is
// not a PDF, or an untrusted service, is a message box; printing never raises.
TEST_F(Memex, LabelsWrittenAndOpened)
{
    mx.labels << "%PDF-1.4\n% eticheta Memex 1\n%%EOF\n";
    EXPECT_EQ(proc->awbMemex_print("Vanzari", "MX7700001"), "");
    const QString f0 = privateFile("awb_memex0.pdf"), f1 = privateFile("awb_memex1.pdf");
    EXPECT_EQ(opened.opened, QStringList({f0, f1}));
    EXPECT_EQ(readFile(f0), mx.labels[0]);
    EXPECT_EQ(readFile(f1), mx.labels[1]);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
    EXPECT_EQ(logRows(), QStringList({"Request", "Response"}));
    QFile::remove(f0);
    QFile::remove(f1);
    opened.opened.clear();

    mx.labels = {"<html>Eticheta indisponibila</html>"};
    EXPECT_NO_THROW(proc->awbMemex_print("Vanzari", "MX7700001"));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains("Eticheta indisponibila")) << sink.texts[0].toStdString();
    EXPECT_FALSE(QFile::exists(f0));
    EXPECT_TRUE(opened.opened.isEmpty());

    FakeHttpServer untrusted(FakeHttpServer::Tls::Untrusted);
    account("Memex", "Vanzari", "", mx.user, mx.pass, untrusted.url("/ServiceObject.asmx").toString());
    sink.texts.clear();
    EXPECT_NO_THROW(proc->awbMemex_print("Vanzari", "MX7700001"));
    EXPECT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(untrusted.requests.isEmpty());
    EXPECT_FALSE(QFile::exists(f0));
}

}  // namespace kwr::test
