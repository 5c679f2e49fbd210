#include "support/FakeCouriers.h"

#include "integrations/soap/IntegrationService.h"

#include <gtest/gtest.h>

namespace kwr::test {

using namespace kwr::integrations;

namespace {

QDateTime local(int d, int h, int m = 0) { return QDateTime(QDate(2026, 3, d), QTime(h, m)); }

}  // namespace

// The service's read-back operations: replies with nested arrays, absent
// optional elements and .NET's date-times read into the data classes; the
// token travels first and only the declared parameters follow.
TEST(UrgentCurierService, RepliesReadBackIntoTheDataClasses)
{
    FakeUrgentCurier uc;
    SoapCall call;
    call.url = QUrl(QStringLiteral("https://") + uc.address());
    SoapClient rio;
    IntegrationServiceSoap service(rio, call);
    const QString t = uc.token;

    struct Case {
        const char* operation;
        QString reply;    // inner XML of the result element
        QStringList sent; // parameter names
        std::function<void()> run;
    };
    const Case cases[] = {
        {"GetAwbTrace",
         "<ArrayOfPackage><Package><Code>1</Code><Type>colet</Type><MeasuredWeight>2.5</MeasuredWeight>"
         "<VolumetricWeight>3.25</VolumetricWeight><Events><Event><Date>2026-03-04T10:20:00</Date>"
         "<Description>Preluat</Description><LocalityName>Brasov</LocalityName></Event><Event>"
         "<Date>2026-03-05T08:00:00.5</Date><Description>Livrat</Description></Event></Events></Package>"
         "<Package><Code>2</Code><MeasuredWeight>1</MeasuredWeight><VolumetricWeight>0</VolumetricWeight>"
         "</Package></ArrayOfPackage><ArrayOfPackage/>",
         {"Token", "BarCodes"},
         [&] {
             const ArrayOfArrayOfPackage trace = service.GetAwbTrace(t, {"UC1", "UC2"});
             ASSERT_EQ(trace.size(), 2);
             ASSERT_EQ(trace[0].size(), 2);
             EXPECT_TRUE(trace[1].isEmpty());
             const Package_& p = trace[0][0];
             EXPECT_EQ(p.Code, 1);
             EXPECT_EQ(p.Type_, "colet");
             EXPECT_EQ(p.MeasuredWeight, 2.5);
             EXPECT_EQ(p.VolumetricWeight, 3.25);
             ASSERT_TRUE(p.Events);
             ASSERT_EQ(p.Events->size(), 2);
             EXPECT_EQ(p.Events->at(0).Date, local(4, 10, 20));
             EXPECT_EQ(p.Events->at(0).LocalityName, "Brasov");
             EXPECT_EQ(p.Events->at(1).Date, QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0, 500)));
             EXPECT_EQ(p.Events->at(1).Description, "Livrat");
             EXPECT_FALSE(p.Events->at(1).LocalityName);
             EXPECT_EQ(trace[0][1].Code, 2);
             EXPECT_FALSE(trace[0][1].Type_);
             EXPECT_FALSE(trace[0][1].Events);
             const SoapNode* codes = uc.soap.calls.last().child("BarCodes");
             ASSERT_TRUE(codes);
             ASSERT_EQ(codes->children.size(), 2u);
             EXPECT_EQ(codes->children[1].name, "string");
             EXPECT_EQ(codes->children[1].text, "UC2");
         }},
        {"GetCurrentOrders",
         "<AwbOrder><OrderId>77</OrderId><DateCreated>2026-03-04T09:00:00</DateCreated>"
         "<DateValidated>2026-03-04T09:30:00</DateValidated><DateProcessed>0001-01-01T00:00:00</DateProcessed>"
         "<OrderStatus>Deschisa</OrderStatus><PickupLocationId>5</PickupLocationId>"
         "<PickupLocationName>Depozit</PickupLocationName><PickupStartDate>2026-03-05T10:00:00</PickupStartDate>"
         "<PickupEndDate>2026-03-05T16:00:00</PickupEndDate><AwbCount>3</AwbCount><ParcelCount>4</ParcelCount>"
         "<EnvelopeCount>1</EnvelopeCount><TotalWeight>12</TotalWeight></AwbOrder>"
         "<AwbOrder><OrderId>78</OrderId><DateCreated>2026-03-04T11:00:00</DateCreated>"
         "<DateValidated>0001-01-01T00:00:00</DateValidated><DateProcessed>0001-01-01T00:00:00</DateProcessed>"
         "<PickupLocationId>0</PickupLocationId><PickupStartDate>0001-01-01T00:00:00</PickupStartDate>"
         "<PickupEndDate>0001-01-01T00:00:00</PickupEndDate><AwbCount>0</AwbCount><ParcelCount>0</ParcelCount>"
         "<EnvelopeCount>0</EnvelopeCount><TotalWeight>0</TotalWeight></AwbOrder>",
         {"Token"},
         [&] {
             const ArrayOfAwbOrder orders = service.GetCurrentOrders(t);
             ASSERT_EQ(orders.size(), 2);
             const AwbOrder& o = orders[0];
             EXPECT_EQ(o.OrderId, 77);
             EXPECT_EQ(o.DateCreated, local(4, 9));
             EXPECT_EQ(o.DateValidated, local(4, 9, 30));
             EXPECT_EQ(o.DateProcessed.date(), QDate(1, 1, 1));
             EXPECT_EQ(o.OrderStatus, "Deschisa");
             EXPECT_EQ(o.PickupLocationName, "Depozit");
             EXPECT_EQ(o.PickupEndDate, local(5, 16));
             EXPECT_EQ(o.AwbCount, 3);
             EXPECT_EQ(o.ParcelCount, 4);
             EXPECT_EQ(o.EnvelopeCount, 1);
             EXPECT_EQ(o.TotalWeight, 12);
             EXPECT_EQ(orders[1].OrderId, 78);
             EXPECT_FALSE(orders[1].OrderStatus);
             EXPECT_FALSE(orders[1].PickupLocationName);
         }},
        {"GetPriceTables",
         "<PriceTable><PriceTableId>23800</PriceTableId><Name>Standard</Name></PriceTable>"
         "<PriceTable><PriceTableId>23801</PriceTableId></PriceTable>",
         {"Token"},
         [&] {
             const ArrayOfPriceTable tables = service.GetPriceTables(t);
             ASSERT_EQ(tables.size(), 2);
             EXPECT_EQ(tables[0].PriceTableId, 23800);
             EXPECT_EQ(tables[0].Name_, "Standard");
             EXPECT_EQ(tables[1].PriceTableId, 23801);
             EXPECT_FALSE(tables[1].Name_);
         }},
        {"GetAwbByBarcode",
         "<Sender><LocationId>5</LocationId><Name>Depozit</Name><CountyId>8</CountyId><LocalityId>40</LocalityId>"
         "<StreetId>0</StreetId></Sender><Recipient><LocationId>0</LocationId><Name>Ion &amp; Fiii</Name>"
         "<CountyId>0</CountyId><CountyName>Brasov</CountyName><LocalityId>0</LocalityId>"
         "<LocalityName>Brasov</LocalityName><StreetId>0</StreetId><Address>strada Lunga, nr.7, </Address>"
         "<Email>ion@x.ro</Email></Recipient><Parcels>2</Parcels><Envelopes>1</Envelopes>"
         "<TotalWeight>5</TotalWeight><DeclaredValue>12.5</DeclaredValue><CashRepayment>100</CashRepayment>"
         "<BankRepayment>0</BankRepayment><OpenPackage>true</OpenPackage><PriceTableId>23800</PriceTableId>"
         "<ShipmentPayer>1</ShipmentPayer><SaturdayDelivery>false</SaturdayDelivery>"
         "<CustomString>1</CustomString><BarCode>UC1000123</BarCode><ParcelCodes><ParcelCode><Code>UC1000123001"
         "</Code><Type>1</Type></ParcelCode><ParcelCode><Code>UC1000123002</Code><Type>2</Type></ParcelCode>"
         "</ParcelCodes><ValidationDate>2026-03-04T12:00:00</ValidationDate><ShippingCost>"
         "<ExtraKmCost>0</ExtraKmCost><WeightCost>14.5</WeightCost><InsuranceCost>0.25</InsuranceCost>"
         "<SpecialCost>0</SpecialCost><Subtotal>14.75</Subtotal><Tax>2.8</Tax><GrandTotal>17.55</GrandTotal>"
         "</ShippingCost><Status>Validat</Status>",
         {"Token", "BarCode"},
         [&] {
             const Awb w = service.GetAwbByBarcode(t, "UC1000123");
             EXPECT_EQ(w.Sender.LocationId, 5);
             EXPECT_EQ(w.Sender.Name, "Depozit");
             EXPECT_EQ(w.Sender.CountyId, 8);
             EXPECT_FALSE(w.Sender.Address);
             EXPECT_EQ(w.Recipient.Name, "Ion & Fiii");
             EXPECT_EQ(w.Recipient.Address, "strada Lunga, nr.7, ");
             EXPECT_FALSE(w.Recipient.PhoneNumber);
             EXPECT_EQ(w.Parcels, 2);
             EXPECT_EQ(w.DeclaredValue, 12.5);
             EXPECT_TRUE(w.OpenPackage);
             EXPECT_FALSE(w.SaturdayDelivery);
             EXPECT_FALSE(w.OtherRepayment);
             EXPECT_FALSE(w.Observations);
             EXPECT_EQ(w.BarCode, "UC1000123");
             ASSERT_TRUE(w.ParcelCodes);
             ASSERT_EQ(w.ParcelCodes->size(), 2);
             EXPECT_EQ(w.ParcelCodes->at(1).Code, "UC1000123002");
             EXPECT_EQ(w.ParcelCodes->at(1).Type, 2);
             EXPECT_EQ(w.ValidationDate, local(4, 12));
             EXPECT_EQ(w.ShippingCost_.WeightCost, 14.5);
             EXPECT_EQ(w.ShippingCost_.GrandTotal, 17.55);
             EXPECT_EQ(w.Status, "Validat");
         }},
        {"GetLocalities",
         "<Locality><LocalityId>40</LocalityId><Name>Brasov</Name><ParentId>0</ParentId><ExtraKm>0</ExtraKm>"
         "<InNetwork>true</InNetwork><CountyId>8</CountyId><CountryId>1</CountryId><PostalCode>500001</PostalCode>"
         "</Locality><Locality><LocalityId>41</LocalityId><Name>Sacele</Name><ParentId>40</ParentId>"
         "<ParentName>Brasov</ParentName><ExtraKm>12</ExtraKm><InNetwork>false</InNetwork><CountyId>8</CountyId>"
         "<CountryId>1</CountryId><MaxHour>14:00</MaxHour></Locality>",
         {"Token", "CountyId", "CountyName", "CountryId", "CountryName"},
         [&] {
             const ArrayOfLocality l = service.GetLocalities(t, 8, "Brasov", 1, "Romania");
             ASSERT_EQ(l.size(), 2);
             EXPECT_TRUE(l[0].InNetwork);
             EXPECT_EQ(l[0].PostalCode, "500001");
             EXPECT_FALSE(l[0].ParentName);
             EXPECT_FALSE(l[1].InNetwork);
             EXPECT_EQ(l[1].ParentId, 40);
             EXPECT_EQ(l[1].ExtraKm, 12);
             EXPECT_EQ(l[1].MaxHour, "14:00");
             EXPECT_FALSE(l[1].PostalCode);
         }},
        {"CalculateShipping",
         "<ExtraKmCost>3.5</ExtraKmCost><WeightCost>14.5</WeightCost><InsuranceCost>0.25</InsuranceCost>"
         "<SpecialCost>0</SpecialCost><Subtotal>18.25</Subtotal><Tax>3.47</Tax><GrandTotal>21.72</GrandTotal>",
         {"Token", "FromLocalityId", "FromCountyName", "FromLocalityName", "ToLocalityId", "ToCountyName",
          "ToLocalityName", "Parcels", "Envelopes", "TotalWeight", "DeclaredValue", "CashRepayment",
          "BankRepayment", "OtherRepayment", "OpenPackage", "PriceTableId"},
         [&] {
             const ShippingCost c = service.CalculateShipping(t, 40, "Brasov", "Brasov", 0, "Cluj", "Cluj-Napoca", 2,
                                                              0, 5, 12.5, 100, 0, "", false, 23800);
             EXPECT_EQ(c.ExtraKmCost, 3.5);
             EXPECT_EQ(c.Tax, 3.47);
             EXPECT_EQ(c.GrandTotal, 21.72);
             EXPECT_EQ(uc.soap.calls.last().childText("DeclaredValue"), "12.5");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        uc.results.insert(QString::fromLatin1(c.operation), c.reply);
        const qsizetype before = uc.soap.calls.size();
        c.run();
        ASSERT_EQ(uc.soap.calls.size(), before + 1);
        const SoapNode& sent = uc.soap.calls.last();
        EXPECT_EQ(sent.name, c.operation);
        QStringList names;
        for (const SoapNode& p : sent.children)
            names << p.name;
        EXPECT_EQ(names.join(' ').toStdString(), c.sent.join(' ').toStdString());
        EXPECT_EQ(sent.childText("Token"), t);
    }
    EXPECT_TRUE(uc.soap.problems.isEmpty()) << qPrintable(uc.soap.problems.join('\n'));
}

}  // namespace kwr::test
