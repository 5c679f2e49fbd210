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

}  // namespace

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

SoapNode IntegrationServiceSoap::GetCountries(const QString& Token)
{
    return invoke("GetCountries", {text("Token", Token)}, {Token});
}

SoapNode IntegrationServiceSoap::GetCounties(const QString& Token, int CountryId, const QString& CountryName)
{
    return invoke("GetCounties", {text("Token", Token), integer("CountryId", CountryId), text("CountryName", CountryName)},
                  {Token});
}

SoapNode IntegrationServiceSoap::GetLocalities(const QString& Token, int CountyId, const QString& CountyName,
                                               int CountryId, const QString& CountryName)
{
    return invoke("GetLocalities",
                  {text("Token", Token), integer("CountyId", CountyId), text("CountyName", CountyName),
                   integer("CountryId", CountryId), text("CountryName", CountryName)},
                  {Token});
}

SoapNode IntegrationServiceSoap::GetLocalityDetails(const QString& Token, const QString& CountyName,
                                                    const QString& LocalityName)
{
    return invoke("GetLocalityDetails",
                  {text("Token", Token), text("CountyName", CountyName), text("LocalityName", LocalityName)}, {Token});
}

SoapNode IntegrationServiceSoap::GetStreets(const QString& Token, int LocalityId)
{
    return invoke("GetStreets", {text("Token", Token), integer("LocalityId", LocalityId)}, {Token});
}

SoapNode IntegrationServiceSoap::GetPickupLocations(const QString& Token)
{
    return invoke("GetPickupLocations", {text("Token", Token)}, {Token});
}

SoapNode IntegrationServiceSoap::CalculateShipping(const QString& Token, int FromLocalityId,
                                                   const QString& FromCountyName, const QString& FromLocalityName,
                                                   int ToLocalityId, const QString& ToCountyName,
                                                   const QString& ToLocalityName, int Parcels, int Envelopes,
                                                   int TotalWeight, double DeclaredValue, double CashRepayment,
                                                   double BankRepayment, const QString& OtherRepayment,
                                                   bool OpenPackage, int PriceTableId)
{
    return invoke("CalculateShipping",
                  {text("Token", Token), integer("FromLocalityId", FromLocalityId),
                   text("FromCountyName", FromCountyName), text("FromLocalityName", FromLocalityName),
                   integer("ToLocalityId", ToLocalityId), text("ToCountyName", ToCountyName),
                   text("ToLocalityName", ToLocalityName), integer("Parcels", Parcels),
                   integer("Envelopes", Envelopes), integer("TotalWeight", TotalWeight),
                   decimal("DeclaredValue", DeclaredValue), decimal("CashRepayment", CashRepayment),
                   decimal("BankRepayment", BankRepayment), text("OtherRepayment", OtherRepayment),
                   SoapNode::boolean("OpenPackage", OpenPackage), integer("PriceTableId", PriceTableId)},
                  {Token});
}

SoapNode IntegrationServiceSoap::GetPriceTables(const QString& Token)
{
    return invoke("GetPriceTables", {text("Token", Token)}, {Token});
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

SoapNode IntegrationServiceSoap::GetCurrentOrder(const QString& Token, int LocationId)
{
    return invoke("GetCurrentOrder", {text("Token", Token), integer("LocationId", LocationId)}, {Token});
}

SoapNode IntegrationServiceSoap::GetCurrentOrders(const QString& Token)
{
    return invoke("GetCurrentOrders", {text("Token", Token)}, {Token});
}

SoapNode IntegrationServiceSoap::GetOrderHistory(const QString& Token, int ItemsPerPage, int PageNumber,
                                                 int LocationId)
{
    return invoke("GetOrderHistory",
                  {text("Token", Token), integer("ItemsPerPage", ItemsPerPage), integer("PageNumber", PageNumber),
                   integer("LocationId", LocationId)},
                  {Token});
}

SoapNode IntegrationServiceSoap::GetAwbsByOrderId(const QString& Token, int OrderId)
{
    return invoke("GetAwbsByOrderId", {text("Token", Token), integer("OrderId", OrderId)}, {Token});
}

SoapNode IntegrationServiceSoap::GetAwbByBarcode(const QString& Token, const QString& BarCode)
{
    return invoke("GetAwbByBarcode", {text("Token", Token), text("BarCode", BarCode)}, {Token});
}

SoapNode IntegrationServiceSoap::GetAwbTrace(const QString& Token, const QStringList& BarCodes)
{
    return invoke("GetAwbTrace", {text("Token", Token), strings("BarCodes", BarCodes)}, {Token});
}

}  // namespace kwr::integrations
