#pragma once

#include "platform/net/SoapClient.h"

#include <QDateTime>
#include <optional>

// UrgentCurier's integration service: document/literal over SOAP 1.2,
// "utf-8", namespace "UrgentCurier", action "UrgentCurier/" + operation,
// result element operation + "Result".
namespace kwr::integrations {

struct ShippingCost {
    double ExtraKmCost = 0, WeightCost = 0, InsuranceCost = 0, SpecialCost = 0, Subtotal = 0, Tax = 0,
           GrandTotal = 0;
    SoapNode toNode(const QString& name) const;
};

// Elements marked optional are written only when set.
struct Location {
    int LocationId = 0;
    std::optional<QString> Name;
    int CountyId = 0;
    std::optional<QString> CountyName;
    int LocalityId = 0;
    std::optional<QString> LocalityName;
    int StreetId = 0;
    std::optional<QString> StreetName, BuildingNumber, Address, ContactPerson, PhoneNumber, Email;
    SoapNode toNode(const QString& name) const;
};

struct ParcelCode {
    std::optional<QString> Code;
    quint8 Type = 0;
    SoapNode toNode(const QString& name) const;
};

struct Awb {
    Location Sender, Recipient;
    int Parcels = 0, Envelopes = 0, TotalWeight = 0;
    // decimals, written with "." whatever the workstation's format
    double DeclaredValue = 0, CashRepayment = 0, BankRepayment = 0;
    std::optional<QString> OtherRepayment;
    bool OpenPackage = false;
    int PriceTableId = 0, ShipmentPayer = 0;
    bool SaturdayDelivery = false;
    std::optional<QString> Observations, PackageContent, CustomString, BarCode;
    std::optional<QList<ParcelCode>> ParcelCodes;
    // unset: the empty date-time, written as 0001-01-01T00:00:00
    QDateTime ValidationDate;
    ShippingCost ShippingCost_;
    std::optional<QString> Status;
    SoapNode toNode(const QString& name) const;
};

class IntegrationServiceSoap {
public:
    IntegrationServiceSoap(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    QString LoginUser(const QString& Username, const QString& Password);
    bool CheckToken(const QString& Token);
    SoapNode GetCountries(const QString& Token);
    SoapNode GetCounties(const QString& Token, int CountryId, const QString& CountryName);
    SoapNode GetLocalities(const QString& Token, int CountyId, const QString& CountyName, int CountryId,
                           const QString& CountryName);
    SoapNode GetLocalityDetails(const QString& Token, const QString& CountyName, const QString& LocalityName);
    SoapNode GetStreets(const QString& Token, int LocalityId);
    SoapNode GetPickupLocations(const QString& Token);
    SoapNode CalculateShipping(const QString& Token, int FromLocalityId, const QString& FromCountyName,
                               const QString& FromLocalityName, int ToLocalityId, const QString& ToCountyName,
                               const QString& ToLocalityName, int Parcels, int Envelopes, int TotalWeight,
                               double DeclaredValue, double CashRepayment, double BankRepayment,
                               const QString& OtherRepayment, bool OpenPackage, int PriceTableId);
    SoapNode GetPriceTables(const QString& Token);
    QString NewAwb(const QString& Token, const Awb& awb);
    QString NewAwbPickup(const QString& Token, const Awb& awb, const QDateTime& PickupStartDate,
                         const QDateTime& PickupEndDate);
    bool DeleteAwb(const QString& Token, const QStringList& BarCodes);
    int SendOrder(const QString& Token, int LocationId, const QDateTime& PickupStartDate,
                  const QDateTime& PickupEndDate);
    QByteArray PrintLabels(const QString& Token, const QStringList& BarCodes);
    QByteArray PrintSummary(const QString& Token, int OrderId);
    SoapNode GetCurrentOrder(const QString& Token, int LocationId);
    SoapNode GetCurrentOrders(const QString& Token);
    SoapNode GetOrderHistory(const QString& Token, int ItemsPerPage, int PageNumber, int LocationId);
    SoapNode GetAwbsByOrderId(const QString& Token, int OrderId);
    SoapNode GetAwbByBarcode(const QString& Token, const QString& BarCode);
    SoapNode GetAwbTrace(const QString& Token, const QStringList& BarCodes);

private:
    // The operation's result element; an error when the reply has none.
    SoapNode invoke(const QString& operation, const std::vector<SoapNode>& params, const QStringList& secrets = {});
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations
