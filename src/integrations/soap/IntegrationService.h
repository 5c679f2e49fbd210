#pragma once

#include "data/net/SoapClient.h"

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
    static ShippingCost fromNode(const SoapNode& node);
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
    static Location fromNode(const SoapNode& node);
};

struct Street {
    int StreetId = 0;
    std::optional<QString> Name_;
    static Street fromNode(const SoapNode& node);
};

struct Country {
    int CountryId = 0;
    std::optional<QString> Name_, Abbreviation;
    static Country fromNode(const SoapNode& node);
};

struct Locality {
    int LocalityId = 0;
    std::optional<QString> Name_;
    int ParentId = 0;
    std::optional<QString> ParentName;
    int ExtraKm = 0;
    bool InNetwork = false;
    int CountyId = 0, CountryId = 0;
    std::optional<QString> PostalCode, MaxHour;
    static Locality fromNode(const SoapNode& node);
};

struct County {
    int CountyId = 0;
    std::optional<QString> Name_, Abbreviation;
    int CountryId = 0;
    static County fromNode(const SoapNode& node);
};

struct Event {
    QDateTime Date;
    std::optional<QString> Description, LocalityName;
    static Event fromNode(const SoapNode& node);
};

// XML type "Package".
struct Package_ {
    int Code = 0;
    std::optional<QString> Type_;
    double MeasuredWeight = 0, VolumetricWeight = 0;
    std::optional<QList<Event>> Events;
    static Package_ fromNode(const SoapNode& node);
};

struct PriceTable {
    int PriceTableId = 0;
    std::optional<QString> Name_;
    static PriceTable fromNode(const SoapNode& node);
};

struct AwbOrder {
    int OrderId = 0;
    QDateTime DateCreated, DateValidated, DateProcessed;
    std::optional<QString> OrderStatus;
    int PickupLocationId = 0;
    std::optional<QString> PickupLocationName;
    QDateTime PickupStartDate, PickupEndDate;
    int AwbCount = 0, ParcelCount = 0, EnvelopeCount = 0, TotalWeight = 0;
    static AwbOrder fromNode(const SoapNode& node);
};

struct ParcelCode {
    std::optional<QString> Code;
    quint8 Type = 0;
    SoapNode toNode(const QString& name) const;
    static ParcelCode fromNode(const SoapNode& node);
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
    static Awb fromNode(const SoapNode& node);
};

// The array types: items named after their element type.
using ArrayOfCountry = QList<Country>;
using ArrayOfCounty = QList<County>;
using ArrayOfLocality = QList<Locality>;
using ArrayOfStreet = QList<Street>;
using ArrayOfLocation = QList<Location>;
using ArrayOfPriceTable = QList<PriceTable>;
using ArrayOfAwb = QList<Awb>;
using ArrayOfAwbOrder = QList<AwbOrder>;
using ArrayOfEvent = QList<Event>;
using ArrayOfPackage = QList<Package_>;
using ArrayOfArrayOfPackage = QList<ArrayOfPackage>;
using ArrayOfParcelCode = QList<ParcelCode>;
using ArrayOfString = QStringList;

class IntegrationServiceSoap {
public:
    IntegrationServiceSoap(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    QString LoginUser(const QString& Username, const QString& Password);
    bool CheckToken(const QString& Token);
    ArrayOfCountry GetCountries(const QString& Token);
    ArrayOfCounty GetCounties(const QString& Token, int CountryId, const QString& CountryName);
    ArrayOfLocality GetLocalities(const QString& Token, int CountyId, const QString& CountyName, int CountryId,
                           const QString& CountryName);
    Locality GetLocalityDetails(const QString& Token, const QString& CountyName, const QString& LocalityName);
    ArrayOfStreet GetStreets(const QString& Token, int LocalityId);
    ArrayOfLocation GetPickupLocations(const QString& Token);
    ShippingCost CalculateShipping(const QString& Token, int FromLocalityId, const QString& FromCountyName,
                               const QString& FromLocalityName, int ToLocalityId, const QString& ToCountyName,
                               const QString& ToLocalityName, int Parcels, int Envelopes, int TotalWeight,
                               double DeclaredValue, double CashRepayment, double BankRepayment,
                               const QString& OtherRepayment, bool OpenPackage, int PriceTableId);
    ArrayOfPriceTable GetPriceTables(const QString& Token);
    QString NewAwb(const QString& Token, const Awb& awb);
    QString NewAwbPickup(const QString& Token, const Awb& awb, const QDateTime& PickupStartDate,
                         const QDateTime& PickupEndDate);
    bool DeleteAwb(const QString& Token, const QStringList& BarCodes);
    int SendOrder(const QString& Token, int LocationId, const QDateTime& PickupStartDate,
                  const QDateTime& PickupEndDate);
    QByteArray PrintLabels(const QString& Token, const QStringList& BarCodes);
    QByteArray PrintSummary(const QString& Token, int OrderId);
    ArrayOfAwb GetCurrentOrder(const QString& Token, int LocationId);
    ArrayOfAwbOrder GetCurrentOrders(const QString& Token);
    ArrayOfAwbOrder GetOrderHistory(const QString& Token, int ItemsPerPage, int PageNumber, int LocationId);
    ArrayOfAwb GetAwbsByOrderId(const QString& Token, int OrderId);
    Awb GetAwbByBarcode(const QString& Token, const QString& BarCode);
    ArrayOfArrayOfPackage GetAwbTrace(const QString& Token, const QStringList& BarCodes);

private:
    // The operation's result element; an error when the reply has none.
    SoapNode invoke(const QString& operation, const std::vector<SoapNode>& params, const QStringList& secrets = {});
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations
