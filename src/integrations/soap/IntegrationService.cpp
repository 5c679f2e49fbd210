#include "IntegrationService.h"

#include "SoapRecord.h"

namespace kwr::integrations {

namespace {

const QString kNs = QStringLiteral("UrgentCurier");

SoapNode text(const QString& name, const QString& value) { return SoapNode::string(name, value); }
SoapNode integer(const QString& name, qint64 value) { return SoapNode::integer(name, value); }
SoapNode decimal(const QString& name, double value) { return SoapNode::number(name, value); }

SoapNode strings(const QString& name, const QStringList& values)
{
    std::vector<SoapNode> items;
    for (const QString& v : values)
        items.push_back(text(QStringLiteral("string"), v));
    return SoapNode::complex(name, QStringLiteral("ArrayOfString"), std::move(items));
}

SoapNode when(const QDateTime& d, const QString& name)
{
    return d.isValid() ? SoapNode::dateTime(name, d) : text(name, QStringLiteral("0001-01-01T00:00:00"));
}

std::optional<QString> optText(const SoapNode& n, const char* name)
{
    const SoapNode* c = n.child(QLatin1String(name));
    return c && !c->nil ? std::optional<QString>(c->text) : std::nullopt;
}
int intOf(const SoapNode& n, const char* name) { return n.childText(QLatin1String(name)).trimmed().toInt(); }
double decOf(const SoapNode& n, const char* name) { return n.childText(QLatin1String(name)).trimmed().toDouble(); }
bool boolOf(const SoapNode& n, const char* name)
{
    const SoapNode* c = n.child(QLatin1String(name));
    return c && c->toBool();
}
QDateTime dateOf(const SoapNode& n, const char* name)
{
    return QDateTime::fromString(n.childText(QLatin1String(name)).trimmed(), Qt::ISODateWithMs);
}

// The items of an array element, each read by T::fromNode.
template <class T>
QList<T> listOf(const SoapNode& array)
{
    QList<T> out;
    for (const SoapNode& c : array.children)
        out << T::fromNode(c);
    return out;
}

}  // namespace

// ---- the records written and read both ways, their elements in wire order ----

template <>
struct SoapRecord<ShippingCost> {
    using C = ShippingCost;
    static constexpr const char* type = "ShippingCost";
    static constexpr auto elements = std::tuple{
        asDecimal("ExtraKmCost", &C::ExtraKmCost),     asDecimal("WeightCost", &C::WeightCost),
        asDecimal("InsuranceCost", &C::InsuranceCost), asDecimal("SpecialCost", &C::SpecialCost),
        asDecimal("Subtotal", &C::Subtotal),           asDecimal("Tax", &C::Tax),
        asDecimal("GrandTotal", &C::GrandTotal)};
};

template <>
struct SoapRecord<Location> {
    using C = Location;
    static constexpr const char* type = "Location";
    static constexpr auto elements = std::tuple{
        asInteger("LocationId", &C::LocationId),     asText("Name", &C::Name),
        asInteger("CountyId", &C::CountyId),         asText("CountyName", &C::CountyName),
        asInteger("LocalityId", &C::LocalityId),     asText("LocalityName", &C::LocalityName),
        asInteger("StreetId", &C::StreetId),         asText("StreetName", &C::StreetName),
        asText("BuildingNumber", &C::BuildingNumber), asText("Address", &C::Address),
        asText("ContactPerson", &C::ContactPerson),  asText("PhoneNumber", &C::PhoneNumber),
        asText("Email", &C::Email)};
};

template <>
struct SoapRecord<ParcelCode> {
    using C = ParcelCode;
    static constexpr const char* type = "ParcelCode";
    static constexpr auto elements = std::tuple{asText("Code", &C::Code), asInteger("Type", &C::Type)};
};

template <>
struct SoapRecord<Awb> {
    using C = Awb;
    static constexpr const char* type = "Awb";
    static constexpr auto elements = std::tuple{
        asRecord("Sender", &C::Sender),
        asRecord("Recipient", &C::Recipient),
        asInteger("Parcels", &C::Parcels),
        asInteger("Envelopes", &C::Envelopes),
        asInteger("TotalWeight", &C::TotalWeight),
        asDecimal("DeclaredValue", &C::DeclaredValue),
        asDecimal("CashRepayment", &C::CashRepayment),
        asDecimal("BankRepayment", &C::BankRepayment),
        asText("OtherRepayment", &C::OtherRepayment),
        asBoolean("OpenPackage", &C::OpenPackage),
        asInteger("PriceTableId", &C::PriceTableId),
        asInteger("ShipmentPayer", &C::ShipmentPayer),
        asBoolean("SaturdayDelivery", &C::SaturdayDelivery),
        asText("Observations", &C::Observations),
        asText("PackageContent", &C::PackageContent),
        asText("CustomString", &C::CustomString),
        asText("BarCode", &C::BarCode),
        asWrapped("ParcelCodes", &C::ParcelCodes),
        asDateTime("ValidationDate", &C::ValidationDate),
        asRecord("ShippingCost", &C::ShippingCost_),
        asText("Status", &C::Status)};
};

template <class T>
T fromRecord(const SoapNode& n)
{
    T t;
    readRecord(t, n);
    return t;
}

ShippingCost ShippingCost::fromNode(const SoapNode& n) { return fromRecord<ShippingCost>(n); }
SoapNode ShippingCost::toNode(const QString& name) const { return writeRecord(*this, name); }
Location Location::fromNode(const SoapNode& n) { return fromRecord<Location>(n); }
SoapNode Location::toNode(const QString& name) const { return writeRecord(*this, name); }
ParcelCode ParcelCode::fromNode(const SoapNode& n) { return fromRecord<ParcelCode>(n); }
SoapNode ParcelCode::toNode(const QString& name) const { return writeRecord(*this, name); }
Awb Awb::fromNode(const SoapNode& n) { return fromRecord<Awb>(n); }
SoapNode Awb::toNode(const QString& name) const { return writeRecord(*this, name); }

Street Street::fromNode(const SoapNode& n) { return {intOf(n, "StreetId"), optText(n, "Name")}; }

Country Country::fromNode(const SoapNode& n)
{
    return {intOf(n, "CountryId"), optText(n, "Name"), optText(n, "Abbreviation")};
}

Locality Locality::fromNode(const SoapNode& n)
{
    return {intOf(n, "LocalityId"), optText(n, "Name"),     intOf(n, "ParentId"),   optText(n, "ParentName"),
            intOf(n, "ExtraKm"),    boolOf(n, "InNetwork"), intOf(n, "CountyId"),   intOf(n, "CountryId"),
            optText(n, "PostalCode"), optText(n, "MaxHour")};
}

County County::fromNode(const SoapNode& n)
{
    return {intOf(n, "CountyId"), optText(n, "Name"), optText(n, "Abbreviation"), intOf(n, "CountryId")};
}

Event Event::fromNode(const SoapNode& n)
{
    return {dateOf(n, "Date"), optText(n, "Description"), optText(n, "LocalityName")};
}

Package_ Package_::fromNode(const SoapNode& n)
{
    Package_ p{intOf(n, "Code"), optText(n, "Type"), decOf(n, "MeasuredWeight"), decOf(n, "VolumetricWeight"), {}};
    if (const SoapNode* e = n.child(QStringLiteral("Events")); e && !e->nil)
        p.Events = listOf<Event>(*e);
    return p;
}

PriceTable PriceTable::fromNode(const SoapNode& n) { return {intOf(n, "PriceTableId"), optText(n, "Name")}; }

AwbOrder AwbOrder::fromNode(const SoapNode& n)
{
    return {intOf(n, "OrderId"),          dateOf(n, "DateCreated"),         dateOf(n, "DateValidated"),
            dateOf(n, "DateProcessed"),   optText(n, "OrderStatus"),        intOf(n, "PickupLocationId"),
            optText(n, "PickupLocationName"), dateOf(n, "PickupStartDate"), dateOf(n, "PickupEndDate"),
            intOf(n, "AwbCount"),         intOf(n, "ParcelCount"),          intOf(n, "EnvelopeCount"),
            intOf(n, "TotalWeight")};
}

SoapBinding IntegrationServiceSoap::binding()
{
    SoapBinding b = SoapBinding::literal12(kNs);
    b.soapAction = kNs + QStringLiteral("/%operationName%");
    return b;
}

SoapNode IntegrationServiceSoap::invoke(const QString& operation, const std::vector<SoapNode>& params,
                                        const QStringList& secrets)
{
    SoapCall call = call_;
    call.secrets << secrets;
    const SoapNode reply = rio_.call(binding(), operation, params, call);
    const SoapNode* r = SoapClient::result(reply, operation + QStringLiteral("Result"));
    if (!r)
        throw Error(QStringLiteral("Raspunsul operatiei %1 nu contine rezultatul.").arg(operation));
    return *r;
}

QString IntegrationServiceSoap::LoginUser(const QString& Username, const QString& Password)
{
    return invoke("LoginUser", {text("Username", Username), text("Password", Password)}, {Password}).text;
}

bool IntegrationServiceSoap::CheckToken(const QString& Token)
{
    return invoke("CheckToken", {text("Token", Token)}, {Token}).toBool();
}

ArrayOfCountry IntegrationServiceSoap::GetCountries(const QString& Token)
{
    return listOf<Country>(invoke("GetCountries", {text("Token", Token)}, {Token}));
}

ArrayOfCounty IntegrationServiceSoap::GetCounties(const QString& Token, int CountryId, const QString& CountryName)
{
    return listOf<County>(invoke("GetCounties", {text("Token", Token), integer("CountryId", CountryId), text("CountryName", CountryName)},
                  {Token}));
}

ArrayOfLocality IntegrationServiceSoap::GetLocalities(const QString& Token, int CountyId, const QString& CountyName,
                                               int CountryId, const QString& CountryName)
{
    return listOf<Locality>(invoke("GetLocalities",
                  {text("Token", Token), integer("CountyId", CountyId), text("CountyName", CountyName),
                   integer("CountryId", CountryId), text("CountryName", CountryName)},
                  {Token}));
}

Locality IntegrationServiceSoap::GetLocalityDetails(const QString& Token, const QString& CountyName,
                                                    const QString& LocalityName)
{
    return Locality::fromNode(invoke("GetLocalityDetails",
                  {text("Token", Token), text("CountyName", CountyName), text("LocalityName", LocalityName)}, {Token}));
}

ArrayOfStreet IntegrationServiceSoap::GetStreets(const QString& Token, int LocalityId)
{
    return listOf<Street>(invoke("GetStreets", {text("Token", Token), integer("LocalityId", LocalityId)}, {Token}));
}

ArrayOfLocation IntegrationServiceSoap::GetPickupLocations(const QString& Token)
{
    return listOf<Location>(invoke("GetPickupLocations", {text("Token", Token)}, {Token}));
}

ShippingCost IntegrationServiceSoap::CalculateShipping(const QString& Token, int FromLocalityId,
                                                   const QString& FromCountyName, const QString& FromLocalityName,
                                                   int ToLocalityId, const QString& ToCountyName,
                                                   const QString& ToLocalityName, int Parcels, int Envelopes,
                                                   int TotalWeight, double DeclaredValue, double CashRepayment,
                                                   double BankRepayment, const QString& OtherRepayment,
                                                   bool OpenPackage, int PriceTableId)
{
    return ShippingCost::fromNode(invoke("CalculateShipping",
                  {text("Token", Token), integer("FromLocalityId", FromLocalityId),
                   text("FromCountyName", FromCountyName), text("FromLocalityName", FromLocalityName),
                   integer("ToLocalityId", ToLocalityId), text("ToCountyName", ToCountyName),
                   text("ToLocalityName", ToLocalityName), integer("Parcels", Parcels),
                   integer("Envelopes", Envelopes), integer("TotalWeight", TotalWeight),
                   decimal("DeclaredValue", DeclaredValue), decimal("CashRepayment", CashRepayment),
                   decimal("BankRepayment", BankRepayment), text("OtherRepayment", OtherRepayment),
                   SoapNode::boolean("OpenPackage", OpenPackage), integer("PriceTableId", PriceTableId)},
                  {Token}));
}

ArrayOfPriceTable IntegrationServiceSoap::GetPriceTables(const QString& Token)
{
    return listOf<PriceTable>(invoke("GetPriceTables", {text("Token", Token)}, {Token}));
}

QString IntegrationServiceSoap::NewAwb(const QString& Token, const Awb& awb)
{
    return invoke("NewAwb", {text("Token", Token), awb.toNode("Awb")}, {Token}).text;
}

QString IntegrationServiceSoap::NewAwbPickup(const QString& Token, const Awb& awb, const QDateTime& PickupStartDate,
                                             const QDateTime& PickupEndDate)
{
    return invoke("NewAwbPickup",
                  {text("Token", Token), awb.toNode("Awb"), when(PickupStartDate, "PickupStartDate"),
                   when(PickupEndDate, "PickupEndDate")},
                  {Token})
        .text;
}

bool IntegrationServiceSoap::DeleteAwb(const QString& Token, const QStringList& BarCodes)
{
    return invoke("DeleteAwb", {text("Token", Token), strings("BarCodes", BarCodes)}, {Token}).toBool();
}

int IntegrationServiceSoap::SendOrder(const QString& Token, int LocationId, const QDateTime& PickupStartDate,
                                      const QDateTime& PickupEndDate)
{
    return invoke("SendOrder",
                  {text("Token", Token), integer("LocationId", LocationId), when(PickupStartDate, "PickupStartDate"),
                   when(PickupEndDate, "PickupEndDate")},
                  {Token})
        .text.toInt();
}

QByteArray IntegrationServiceSoap::PrintLabels(const QString& Token, const QStringList& BarCodes)
{
    return invoke("PrintLabels", {text("Token", Token), strings("BarCodes", BarCodes)}, {Token}).base64();
}

QByteArray IntegrationServiceSoap::PrintSummary(const QString& Token, int OrderId)
{
    return invoke("PrintSummary", {text("Token", Token), integer("OrderId", OrderId)}, {Token}).base64();
}

ArrayOfAwb IntegrationServiceSoap::GetCurrentOrder(const QString& Token, int LocationId)
{
    return listOf<Awb>(invoke("GetCurrentOrder", {text("Token", Token), integer("LocationId", LocationId)}, {Token}));
}

ArrayOfAwbOrder IntegrationServiceSoap::GetCurrentOrders(const QString& Token)
{
    return listOf<AwbOrder>(invoke("GetCurrentOrders", {text("Token", Token)}, {Token}));
}

ArrayOfAwbOrder IntegrationServiceSoap::GetOrderHistory(const QString& Token, int ItemsPerPage, int PageNumber,
                                                 int LocationId)
{
    return listOf<AwbOrder>(invoke("GetOrderHistory",
                  {text("Token", Token), integer("ItemsPerPage", ItemsPerPage), integer("PageNumber", PageNumber),
                   integer("LocationId", LocationId)},
                  {Token}));
}

ArrayOfAwb IntegrationServiceSoap::GetAwbsByOrderId(const QString& Token, int OrderId)
{
    return listOf<Awb>(invoke("GetAwbsByOrderId", {text("Token", Token), integer("OrderId", OrderId)}, {Token}));
}

Awb IntegrationServiceSoap::GetAwbByBarcode(const QString& Token, const QString& BarCode)
{
    return Awb::fromNode(invoke("GetAwbByBarcode", {text("Token", Token), text("BarCode", BarCode)}, {Token}));
}

ArrayOfArrayOfPackage IntegrationServiceSoap::GetAwbTrace(const QString& Token, const QStringList& BarCodes)
{
    ArrayOfArrayOfPackage out;
    for (const SoapNode& packages : invoke("GetAwbTrace", {text("Token", Token), strings("BarCodes", BarCodes)}, {Token}).children)
        out << listOf<Package_>(packages);
    return out;
}

}  // namespace kwr::integrations
