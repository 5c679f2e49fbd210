#include "IntegrationService.h"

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

ShippingCost ShippingCost::fromNode(const SoapNode& n)
{
    return {decOf(n, "ExtraKmCost"), decOf(n, "WeightCost"), decOf(n, "InsuranceCost"), decOf(n, "SpecialCost"),
            decOf(n, "Subtotal"),    decOf(n, "Tax"),        decOf(n, "GrandTotal")};
}

Location Location::fromNode(const SoapNode& n)
{
    Location l;
    l.LocationId = intOf(n, "LocationId");
    l.Name = optText(n, "Name");
    l.CountyId = intOf(n, "CountyId");
    l.CountyName = optText(n, "CountyName");
    l.LocalityId = intOf(n, "LocalityId");
    l.LocalityName = optText(n, "LocalityName");
    l.StreetId = intOf(n, "StreetId");
    l.StreetName = optText(n, "StreetName");
    l.BuildingNumber = optText(n, "BuildingNumber");
    l.Address = optText(n, "Address");
    l.ContactPerson = optText(n, "ContactPerson");
    l.PhoneNumber = optText(n, "PhoneNumber");
    l.Email = optText(n, "Email");
    return l;
}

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

ParcelCode ParcelCode::fromNode(const SoapNode& n) { return {optText(n, "Code"), quint8(intOf(n, "Type"))}; }

Awb Awb::fromNode(const SoapNode& n)
{
    Awb w;
    if (const SoapNode* c = n.child(QStringLiteral("Sender")))
        w.Sender = Location::fromNode(*c);
    if (const SoapNode* c = n.child(QStringLiteral("Recipient")))
        w.Recipient = Location::fromNode(*c);
    w.Parcels = intOf(n, "Parcels");
    w.Envelopes = intOf(n, "Envelopes");
    w.TotalWeight = intOf(n, "TotalWeight");
    w.DeclaredValue = decOf(n, "DeclaredValue");
    w.CashRepayment = decOf(n, "CashRepayment");
    w.BankRepayment = decOf(n, "BankRepayment");
    w.OtherRepayment = optText(n, "OtherRepayment");
    w.OpenPackage = boolOf(n, "OpenPackage");
    w.PriceTableId = intOf(n, "PriceTableId");
    w.ShipmentPayer = intOf(n, "ShipmentPayer");
    w.SaturdayDelivery = boolOf(n, "SaturdayDelivery");
    w.Observations = optText(n, "Observations");
    w.PackageContent = optText(n, "PackageContent");
    w.CustomString = optText(n, "CustomString");
    w.BarCode = optText(n, "BarCode");
    if (const SoapNode* c = n.child(QStringLiteral("ParcelCodes")); c && !c->nil)
        w.ParcelCodes = listOf<ParcelCode>(*c);
    w.ValidationDate = dateOf(n, "ValidationDate");
    if (const SoapNode* c = n.child(QStringLiteral("ShippingCost")))
        w.ShippingCost_ = ShippingCost::fromNode(*c);
    w.Status = optText(n, "Status");
    return w;
}

SoapNode ShippingCost::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("ShippingCost"),
                             {decimal("ExtraKmCost", ExtraKmCost), decimal("WeightCost", WeightCost),
                              decimal("InsuranceCost", InsuranceCost), decimal("SpecialCost", SpecialCost),
                              decimal("Subtotal", Subtotal), decimal("Tax", Tax), decimal("GrandTotal", GrandTotal)});
}

SoapNode Location::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("Location"), {integer("LocationId", LocationId)});
    n.optional("Name", Name, text);
    n.children.push_back(integer("CountyId", CountyId));
    n.optional("CountyName", CountyName, text);
    n.children.push_back(integer("LocalityId", LocalityId));
    n.optional("LocalityName", LocalityName, text);
    n.children.push_back(integer("StreetId", StreetId));
    n.optional("StreetName", StreetName, text)
        .optional("BuildingNumber", BuildingNumber, text)
        .optional("Address", Address, text)
        .optional("ContactPerson", ContactPerson, text)
        .optional("PhoneNumber", PhoneNumber, text)
        .optional("Email", Email, text);
    return n;
}

SoapNode ParcelCode::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("ParcelCode"));
    n.optional("Code", Code, text);
    n.children.push_back(integer("Type", Type));
    return n;
}

SoapNode Awb::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(
        name, QStringLiteral("Awb"),
        {Sender.toNode("Sender"), Recipient.toNode("Recipient"), integer("Parcels", Parcels),
         integer("Envelopes", Envelopes), integer("TotalWeight", TotalWeight), decimal("DeclaredValue", DeclaredValue),
         decimal("CashRepayment", CashRepayment), decimal("BankRepayment", BankRepayment)});
    n.optional("OtherRepayment", OtherRepayment, text);
    n.children.push_back(SoapNode::boolean("OpenPackage", OpenPackage));
    n.children.push_back(integer("PriceTableId", PriceTableId));
    n.children.push_back(integer("ShipmentPayer", ShipmentPayer));
    n.children.push_back(SoapNode::boolean("SaturdayDelivery", SaturdayDelivery));
    n.optional("Observations", Observations, text)
        .optional("PackageContent", PackageContent, text)
        .optional("CustomString", CustomString, text)
        .optional("BarCode", BarCode, text);
    if (ParcelCodes) {
        std::vector<SoapNode> items;
        for (const ParcelCode& p : *ParcelCodes)
            items.push_back(p.toNode(QStringLiteral("ParcelCode")));
        n.children.push_back(SoapNode::complex("ParcelCodes", QStringLiteral("ArrayOfParcelCode"), std::move(items)));
    }
    n.children.push_back(when(ValidationDate, "ValidationDate"));
    n.children.push_back(ShippingCost_.toNode("ShippingCost"));
    n.optional("Status", Status, text);
    return n;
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
