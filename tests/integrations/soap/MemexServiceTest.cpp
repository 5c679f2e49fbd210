#include "support/FakeCouriers.h"

#include "integrations/soap/api.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace kwr::test {

using namespace kwr::integrations::memex;

namespace {

// The element as the service read it: "Name=text" for a leaf, "Name(...)"
// for a complex one, children in the order they came.
QString shape(const SoapNode& n)
{
    if (n.children.empty())
        return n.name + QLatin1Char('=') + n.text;
    QStringList parts;
    for (const SoapNode& c : n.children)
        parts << shape(c);
    return n.name + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// What follows the AuthToken in the operation element.
QString requestShape(const SoapNode& call)
{
    QStringList parts;
    for (std::size_t i = 1; i < call.children.size(); ++i)
        parts << shape(call.children[i]);
    return parts.join(QLatin1Char(','));
}

QString b64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

const QString kOk = QStringLiteral("<responseCode>0</responseCode><responseDescription>OK</responseDescription>");

QDateTime local(int d, int h, int m = 0) { return QDateTime(QDate(2026, 3, d), QTime(h, m)); }

}  // namespace

class MemexService : public ::testing::Test {
protected:
    MemexService()
    {
        token.UserName = mx.user;
        token.Password = mx.pass;
        call.url = QUrl(mx.url());
    }

    FakeMemex mx;
    AuthToken token;
    SoapCall call;
    SoapClient rio;
};

// Each declared operation: the request in element order with only what was
// set (decimals and date-times in their wire form under a comma locale), and
// its reply read back with nested lists, absent elements left unset.
TEST_F(MemexService, OperationsSendTheirRequestAndReadTheirReply)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    struct Case {
        const char* operation;
        QString reply;  // inner XML of the result element
        QString sent;   // the elements after the AuthToken
        std::function<void(ServiceObjectSoap&)> run;
    };
    const QByteArray manifest = "%PDF-1.4\n% manifest\n", csv = "PackageNo;Amount\nMX1;150.75\n",
                     zpl = "^XA^FDMX1^FS^XZ";
    const Case cases[] = {
        {"GetTracking",
         kOk + "<Status><OrderStatus><PackageNo>MX1</PackageNo><Code>P</Code><Description>Preluat</Description>"
               "<DescriptionEN>Picked up</DescriptionEN><EventTimestamp>2026-03-04T10:20:00</EventTimestamp>"
               "<EventParam>Brasov</EventParam></OrderStatus><OrderStatus><Code>D</Code>"
               "<EventTimestamp>2026-03-05T08:30:00.1234567+02:00</EventTimestamp></OrderStatus></Status>"
               "<DatePicked>2026-03-04T10:20:00</DatePicked><DateDelivered>2026-03-05T08:30:00</DateDelivered>"
               "<CurrentStatus>Livrat</CurrentStatus><Carrier><CarrierName>Memex</CarrierName>"
               "<CarrierNumber>7</CarrierNumber></Carrier>",
         "packageNo=MX1",
         [&](ServiceObjectSoap& s) {
             const GetTrackingResponse r = s.GetTracking(token, "MX1");
             EXPECT_EQ(r.responseCode, 0);
             EXPECT_EQ(r.responseDescription, "OK");
             ASSERT_TRUE(r.Status);
             ASSERT_EQ(r.Status->size(), 2);
             const OrderStatus& first = r.Status->at(0);
             EXPECT_EQ(first.PackageNo, "MX1");
             EXPECT_EQ(first.DescriptionEN, "Picked up");
             EXPECT_EQ(first.EventParam, "Brasov");
             EXPECT_EQ(first.EventTimestamp, local(4, 10, 20));
             const OrderStatus& last = r.Status->at(1);
             EXPECT_FALSE(last.PackageNo || last.Description || last.DescriptionEN || last.EventParam);
             EXPECT_EQ(last.EventTimestamp, QDateTime(QDate(2026, 3, 5), QTime(6, 30, 0, 123), Qt::UTC));
             EXPECT_EQ(r.DatePicked, local(4, 10, 20));
             EXPECT_EQ(r.DateDelivered, local(5, 8, 30));
             EXPECT_EQ(r.CurrentStatus, "Livrat");
             EXPECT_FALSE(r.Recipient);
             ASSERT_TRUE(r.Carrier_);
             EXPECT_EQ(r.Carrier_->CarrierName, "Memex");
             EXPECT_EQ(r.Carrier_->CarrierNumber, "7");
         }},
        {"GetAvailableServices",
         kOk + "<AvailableServices><Service><ID>11</ID><Name>Standard</Name><Price>19.90</Price></Service>"
               "<Service><ID>12</ID><Name>Express</Name></Service></AvailableServices>",
         "Request(ReadyDate=2026-03-05T09:00:00.000Z,ShipFrom(Name=Depozit,City=Brasov,CountryCode=RO),"
         "Parcels(Parcel(Type=Package,Weight=2.5,D=10),Parcel(Type=EXPM,Weight=1,IsNST=true)),"
         "COD(Amount=150.75),InsuranceAmount=100.5,AdditionalServices(AdditionalService(Code=SMS)))",
         [&](ServiceObjectSoap& s) {
             GetAvailableServicesRequest rq;
             rq.ReadyDate = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
             Location from;
             from.Name = "Depozit";
             from.City = "Brasov";
             from.CountryCode = "RO";
             rq.ShipFrom = from;
             Parcel p1, p2;
             p1.Type = ParcelType::Package_;
             p1.Weight = "2.5";
             p1.D = "10";
             p2.Type = ParcelType::EXPM;
             p2.Weight = "1";
             p2.IsNST = true;
             rq.Parcels = QList<Parcel>{p1, p2};
             COD cod;
             cod.Amount = "150.75";
             rq.COD_ = cod;
             rq.InsuranceAmount = "100.5";
             AdditionalService sms;
             sms.Code = "SMS";
             rq.AdditionalServices = QList<AdditionalService>{sms};
             const GetAvailableServicesResponse r = s.GetAvailableServices(token, rq);
             ASSERT_TRUE(r.AvailableServices);
             ASSERT_EQ(r.AvailableServices->size(), 2);
             EXPECT_EQ(r.AvailableServices->at(0).ID, "11");
             EXPECT_EQ(r.AvailableServices->at(0).Name_, "Standard");
             EXPECT_EQ(r.AvailableServices->at(0).Price, "19.90");
             EXPECT_FALSE(r.AvailableServices->at(1).Price);
         }},
        {"CallPickup", kOk + "<PickupNo>PK-3301</PickupNo>",
         "Request(PickupLocation(Name=Depozit,Person=Ana),ReadyDate=2026-03-05T09:00:00.000Z,"
         "MaxPickupDate=2026-03-05T15:30:00.000Z,PackageNo=MX1,TotalWeight=12.75,TotalQuantity=3)",
         [&](ServiceObjectSoap& s) {
             CallPickupRequest rq;
             Location at;
             at.Name = "Depozit";
             at.Person = "Ana";
             rq.PickupLocation = at;
             rq.ReadyDate = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
             rq.MaxPickupDate = QDateTime(QDate(2026, 3, 5), QTime(15, 30), Qt::UTC);
             rq.PackageNo = "MX1";
             rq.TotalWeight = "12.75";
             rq.TotalQuantity = 3;
             EXPECT_EQ(s.CallPickup(token, rq).PickupNo, "PK-3301");
         }},
        {"GetManifest", kOk + "<MimeFormat>PDF</MimeFormat><MimeData>" + b64(manifest) + "</MimeData>",
         "Request(PackageNo=MX1)",
         [&](ServiceObjectSoap& s) {
             GetManifestRequest rq;
             rq.PackageNo = "MX1";
             const GetManifestResponse r = s.GetManifest(token, rq);
             EXPECT_EQ(r.MimeFormat, "PDF");
             EXPECT_EQ(r.MimeData, manifest);
         }},
        {"CancelShipment", "<responseCode>4</responseCode><responseDescription>Deja preluat</responseDescription>",
         "Request=",
         [&](ServiceObjectSoap& s) {
             const CancelShipmentResponse r = s.CancelShipment(token, CancelShipmentRequest{});
             EXPECT_EQ(r.responseCode, 4);
             EXPECT_EQ(r.responseDescription, "Deja preluat");
         }},
        {"GetAvailablePickups",
         kOk + "<AvailablePickupDays><AvailablePickupDay><Date>2026-03-05T00:00:00</Date>"
               "<MinReadyDate>2026-03-05T09:00:00</MinReadyDate><MaxPickupDate>2026-03-05T16:00:00</MaxPickupDate>"
               "<MinimumInterval>120</MinimumInterval></AvailablePickupDay><AvailablePickupDay>"
               "<Date>2026-03-06T00:00:00</Date><MinReadyDate>2026-03-06T08:00:00</MinReadyDate>"
               "<MaxPickupDate>2026-03-06T12:00:00</MaxPickupDate><MinimumInterval>60</MinimumInterval>"
               "</AvailablePickupDay></AvailablePickupDays>",
         "Request(PickupLocation(PostCode=500001),Parcels=)",
         [&](ServiceObjectSoap& s) {
             GetAvailablePickupsRequest rq;
             Location at;
             at.PostCode = "500001";
             rq.PickupLocation = at;
             rq.Parcels = QList<Parcel>{};
             const GetAvailablePickupsResponse r = s.GetAvailablePickups(token, rq);
             ASSERT_TRUE(r.AvailablePickupDays);
             ASSERT_EQ(r.AvailablePickupDays->size(), 2);
             const AvailablePickupDay& d = r.AvailablePickupDays->at(1);
             EXPECT_EQ(d.Date, local(6, 0));
             EXPECT_EQ(d.MinReadyDate, local(6, 8));
             EXPECT_EQ(d.MaxPickupDate, local(6, 12));
             EXPECT_EQ(d.MinimumInterval, 60);
             EXPECT_EQ(r.AvailablePickupDays->at(0).MinimumInterval, 120);
         }},
        {"GetReturnLabel",
         kOk + "<LabelData><Label><ParcelID>R1</ParcelID><MimeFormat>ZPL</MimeFormat><MimeData>" + b64(zpl)
             + "</MimeData></Label></LabelData>",
         "Request(PackageNo=MX1,ConsolidateLabels=true,Format=ZPL)",
         [&](ServiceObjectSoap& s) {
             GetReturnLabelRequest rq;
             rq.PackageNo = "MX1";
             rq.ConsolidateLabels = true;
             rq.Format = LabelImageFormat::ZPL;
             const GetReturnLabelResponse r = s.GetReturnLabel(token, rq);
             ASSERT_TRUE(r.LabelData);
             ASSERT_EQ(r.LabelData->size(), 1);
             EXPECT_EQ(r.LabelData->at(0).ParcelID, "R1");
             EXPECT_EQ(r.LabelData->at(0).MimeFormat, LabelImageFormat::ZPL);
             EXPECT_EQ(r.LabelData->at(0).MimeData, zpl);
         }},
        {"GetCodReport", kOk + "<MimeFormat>CSV</MimeFormat><MimeData>" + b64(csv) + "</MimeData>",
         "Request(Format=CSV,StartDate=2026-03-01T00:00:00.000Z,EndDate=0001-01-01T00:00:00)",
         [&](ServiceObjectSoap& s) {
             GetCodReportRequest rq;
             rq.StartDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
             const GetCodReportResponse r = s.GetCodReport(token, rq);
             EXPECT_EQ(r.MimeFormat, ReportFormat::CSV);
             EXPECT_EQ(r.MimeData, csv);
         }},
        {"GetPointsList",
         kOk + "<Points><Point><Id>501</Id><ExternalId>BV01</ExternalId><PostalCode>500001</PostalCode>"
               "<AddressLine>Str. Lunga 7</AddressLine><Name>Punct Brasov</Name><City>Brasov</City>"
               "<Longitude>25.6012</Longitude><Latitude>45.6427</Latitude><PointType>PSP</PointType>"
               "<OpenHoursMoStart>08:00</OpenHoursMoStart><OpenHoursMoEnd>20:00</OpenHoursMoEnd>"
               "<OpenHoursSuStart>10:00</OpenHoursSuStart><OpenHoursSuEnd>14:00</OpenHoursSuEnd>"
               "<IsDeleted>false</IsDeleted><PSD>1</PSD><Available>true</Available>"
               "<CashOnDelivery>true</CashOnDelivery><Location>langa intrare</Location>"
               "<Overloaded>false</Overloaded></Point>"
               "<Point><Id>502</Id><Longitude>0</Longitude><Latitude>0</Latitude><PointType>MOB</PointType>"
               "<IsDeleted>true</IsDeleted><Available>false</Available><CashOnDelivery>false</CashOnDelivery>"
               "<Overloaded>true</Overloaded></Point></Points>"
               "<LastSynchronization>2026-03-04T06:00:00</LastSynchronization>",
         "",
         [&](ServiceObjectSoap& s) {
             const GetPointsListResponse r = s.GetPointsList(token);
             ASSERT_TRUE(r.Points);
             ASSERT_EQ(r.Points->size(), 2);
             const Point& p = r.Points->at(0);
             EXPECT_EQ(p.Id, 501);
             EXPECT_EQ(p.Name_, "Punct Brasov");
             EXPECT_FALSE(p.Province || p.District || p.OpenHoursTuStart || p.DestinationCode);
             EXPECT_EQ(p.Longitude, "25.6012");
             EXPECT_EQ(p.Latitude, "45.6427");
             EXPECT_EQ(p.PointType_, PointType::PSP);
             EXPECT_EQ(p.OpenHoursMoStart, "08:00");
             EXPECT_EQ(p.OpenHoursSuEnd, "14:00");
             EXPECT_TRUE(p.Available && p.CashOnDelivery && !p.IsDeleted && !p.Overloaded);
             EXPECT_EQ(p.Location_, "langa intrare");
             const Point& q = r.Points->at(1);
             EXPECT_EQ(q.PointType_, PointType::MOB);
             EXPECT_TRUE(q.IsDeleted && q.Overloaded && !q.Available);
             EXPECT_FALSE(q.Name_ || q.Location_);
             EXPECT_EQ(r.LastSynchronization, local(4, 6));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        mx.results.insert(QString::fromLatin1(c.operation), c.reply);
        const qsizetype before = mx.soap.calls.size();
        ServiceObjectSoap service(rio, call);
        c.run(service);
        ASSERT_EQ(mx.soap.calls.size(), before + 1);
        const SoapNode& sent = mx.soap.calls.last();
        EXPECT_EQ(sent.name, c.operation);
        ASSERT_FALSE(sent.children.empty());
        EXPECT_EQ(shape(sent.children[0]).toStdString(),
                  QStringLiteral("AuthToken(UserName=%1,Password=%2)").arg(mx.user, mx.pass).toStdString());
        EXPECT_EQ(requestShape(sent).toStdString(), c.sent.toStdString());
    }
    EXPECT_TRUE(mx.soap.problems.isEmpty()) << qPrintable(mx.soap.problems.join('\n'));
    QLocale::setDefault(before);
}

// Refusals: a decimal that is not one is refused before anything is sent; a
// reply whose responseCode is no number is an error, not success; the
// service's fault arrives with its text and without the password.
TEST_F(MemexService, RefusalsAreErrors)
{
    ServiceObjectSoap service(rio, call);
    CallPickupRequest rq;
    rq.TotalWeight = "12,75";
    try {
        service.CallPickup(token, rq);
        ADD_FAILURE() << "a comma decimal was sent";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("TotalWeight") && e.message().contains("12,75")) << qPrintable(e.message());
    }
    EXPECT_TRUE(mx.server.requests.isEmpty());

    mx.results.insert("CancelShipment", "<responseCode>OK</responseCode><responseDescription>Anulat</responseDescription>");
    CancelShipmentRequest cancel;
    cancel.PackageNo = "MX1";
    try {
        service.CancelShipment(token, cancel);
        ADD_FAILURE() << "an unreadable responseCode was taken for success";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("responseCode")) << qPrintable(e.message());
    }

    AuthToken wrong = token;
    wrong.Password = QStringLiteral("alta<parola>");
    try {
        service.CancelShipment(wrong, cancel);
        ADD_FAILURE() << "no fault";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Autentificare esuata")) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains("alta<parola>")) << qPrintable(e.message());
    }
}

}  // namespace kwr::test
