#pragma once

#include "data/net/SoapClient.h"

#include <QDateTime>
#include <QList>
#include <optional>

// Memex's shipping API: document/literal over SOAP 1.2, "utf-8", the
// namespace a setting (memex/namespace), action namespace + operation,
// result element operation + "Result". Every operation takes the AuthToken
// first.
namespace kwr::integrations::memex {

enum class ParcelType { Envelope, Package_, EXPM, EXPD, Palette };
enum class LabelImageFormat { PDF, ZPL, GIF, EPL, PDFA4 };
enum class PointType { Unknown, MOB, PSD, PSP, PPP, PSF };
enum class ReportFormat { CSV };
enum class CurrencyCode { PLN, EUR, USD };
enum class PurposeOfShipmentType { GIFT, NOT_SOLD, PERSONAL_EFFECTS, REPAIR_AND_RETURN, SAMPLE, SOLD };

QString toText(ParcelType v);
QString toText(LabelImageFormat v);
QString toText(PointType v);
QString toText(CurrencyCode v);
QString toText(PurposeOfShipmentType v);
QString toText(ReportFormat v);

// Elements held in std::optional are written only when set (and read as set
// only when the reply carries them). Decimals are XML Schema decimal texts:
// a text that is not one is refused before anything is sent. A date-time
// left unset travels as the empty date-time 0001-01-01T00:00:00.
struct AuthToken {
    std::optional<QString> UserName, Password;
    SoapNode toNode(const QString& name) const;
};

// The first two elements of every response. A responseCode that is not an
// integer makes the reply unreadable.
struct Response {
    std::optional<qint64> responseCode;
    std::optional<QString> responseDescription;
    void read(const SoapNode& node);
};

struct Location {
    std::optional<QString> PointId, Name, Address, City, PostCode, CountryCode, Person, Contact, Email;
    std::optional<bool> IsPrivatePerson;
    SoapNode toNode(const QString& name) const;
};

struct Parcel {
    ParcelType Type = ParcelType::Envelope;
    std::optional<QString> Weight, D, W, S;
    std::optional<bool> IsNST;
    SoapNode toNode(const QString& name) const;
};

struct COD {
    std::optional<QString> Amount, RetAccountNo;
    SoapNode toNode(const QString& name) const;
};

struct NoEu {
    std::optional<QString> CustomsValue;
    CurrencyCode CurrencyCode_ = CurrencyCode::PLN;
    std::optional<QString> CountryCode;
    PurposeOfShipmentType PurposeOfShipment = PurposeOfShipmentType::GIFT;
    std::optional<qint64> ItemsCount;
    SoapNode toNode(const QString& name) const;
};

struct USorCA {
    std::optional<QString> StateCode;
    SoapNode toNode(const QString& name) const;
};

struct AdditionalService {
    std::optional<QString> Code;
    SoapNode toNode(const QString& name) const;
};

struct Service {
    std::optional<QString> ID, Name_, Price;
    static Service fromNode(const SoapNode& node);
};

struct Carrier {
    std::optional<QString> CarrierName, CarrierNumber;
    static Carrier fromNode(const SoapNode& node);
};

// XML type "Label".
struct Label_ {
    std::optional<QString> ParcelID;
    LabelImageFormat MimeFormat = LabelImageFormat::PDF;
    std::optional<QByteArray> MimeData;
    static Label_ fromNode(const SoapNode& node);
};

struct OrderStatus {
    std::optional<QString> PackageNo, Code, Description, DescriptionEN;
    QDateTime EventTimestamp;
    std::optional<QString> EventParam;
    static OrderStatus fromNode(const SoapNode& node);
};

struct AvailablePickupDay {
    QDateTime Date, MinReadyDate, MaxPickupDate;
    qint64 MinimumInterval = 0;
    static AvailablePickupDay fromNode(const SoapNode& node);
};

struct Point {
    qint64 Id = 0;
    std::optional<QString> ExternalId, PostalCode, AddressLine, Name_, Province, District, City;
    QString Longitude = QStringLiteral("0"), Latitude = QStringLiteral("0");
    memex::PointType PointType_ = memex::PointType::Unknown;
    std::optional<QString> OpenHoursMoStart, OpenHoursMoEnd, OpenHoursTuStart, OpenHoursTuEnd, OpenHoursWeStart,
        OpenHoursWeEnd, OpenHoursThStart, OpenHoursThEnd, OpenHoursFrStart, OpenHoursFrEnd, OpenHoursSaStart,
        OpenHoursSaEnd, OpenHoursSuStart, OpenHoursSuEnd;
    bool IsDeleted = false;
    std::optional<QString> DestinationCode, PSD;
    bool Available = false, CashOnDelivery = false;
    std::optional<QString> Location_;  // element "Location": the point's description
    bool Overloaded = false;
    static Point fromNode(const SoapNode& node);
};

// Requests: each travels as the element "Request" after the AuthToken.

struct ShipmentRequest {
    qint64 ServiceId = 0;
    std::optional<Location> ShipFrom, ShipTo;
    std::optional<QList<Parcel>> Parcels;
    std::optional<memex::COD> COD_;
    std::optional<QString> InsuranceAmount;
    std::optional<memex::NoEu> NoEu_;
    std::optional<memex::USorCA> USorCA_;
    std::optional<QList<AdditionalService>> AdditionalServices;
    LabelImageFormat LabelFormat = LabelImageFormat::PDF;
    std::optional<QString> LoyaltyCardNo, RebateCoupon, ContentDescription, MPK, ReferenceNumber;
    SoapNode toNode(const QString& name) const;
};

struct GetLabelRequest {
    std::optional<QStringList> PackageNo;
    LabelImageFormat LabelFormat = LabelImageFormat::PDF;
    SoapNode toNode(const QString& name) const;
};

struct GetReturnLabelRequest {
    std::optional<QString> PackageNo;
    bool ConsolidateLabels = false;
    LabelImageFormat Format = LabelImageFormat::PDF;
    SoapNode toNode(const QString& name) const;
};

struct CancelShipmentRequest {
    std::optional<QString> PackageNo;
    SoapNode toNode(const QString& name) const;
};

struct GetManifestRequest {
    std::optional<QString> PackageNo;
    SoapNode toNode(const QString& name) const;
};

struct GetAvailableServicesRequest {
    std::optional<QDateTime> ReadyDate;
    std::optional<Location> ShipFrom, ShipTo;
    std::optional<QList<Parcel>> Parcels;
    std::optional<memex::COD> COD_;
    std::optional<QString> InsuranceAmount;
    std::optional<QList<AdditionalService>> AdditionalServices;
    SoapNode toNode(const QString& name) const;
};

struct GetAvailablePickupsRequest {
    std::optional<Location> PickupLocation;
    std::optional<QString> PackageNo;
    std::optional<QList<Parcel>> Parcels;
    SoapNode toNode(const QString& name) const;
};

struct CallPickupRequest {
    std::optional<Location> PickupLocation;
    std::optional<QDateTime> ReadyDate, MaxPickupDate;
    std::optional<QString> PackageNo;
    std::optional<QList<Parcel>> Parcels;
    std::optional<QString> TotalWeight;
    std::optional<qint64> TotalQuantity;
    SoapNode toNode(const QString& name) const;
};

struct GetCodReportRequest {
    ReportFormat Format = ReportFormat::CSV;
    QDateTime StartDate, EndDate;
    SoapNode toNode(const QString& name) const;
};

// Responses: the elements of Response first, then their own.

struct CreateShipmentResponse : Response {
    std::optional<QString> PackageNo;
    std::optional<QList<Label_>> ParcelData;
    static CreateShipmentResponse fromNode(const SoapNode& node);
};

struct GetLabelResponse : Response {
    std::optional<QList<Label_>> LabelData;
    static GetLabelResponse fromNode(const SoapNode& node);
};

struct GetReturnLabelResponse : Response {
    std::optional<QList<Label_>> LabelData;
    static GetReturnLabelResponse fromNode(const SoapNode& node);
};

struct CancelShipmentResponse : Response {
    static CancelShipmentResponse fromNode(const SoapNode& node);
};

struct GetTrackingResponse : Response {
    std::optional<QList<OrderStatus>> Status;
    QDateTime DatePicked, DateDelivered;
    std::optional<QString> CurrentStatus, Recipient;
    std::optional<memex::Carrier> Carrier_;
    static GetTrackingResponse fromNode(const SoapNode& node);
};

struct GetAvailableServicesResponse : Response {
    std::optional<QList<Service>> AvailableServices;
    static GetAvailableServicesResponse fromNode(const SoapNode& node);
};

struct GetAvailablePickupsResponse : Response {
    std::optional<QList<AvailablePickupDay>> AvailablePickupDays;
    static GetAvailablePickupsResponse fromNode(const SoapNode& node);
};

struct CallPickupResponse : Response {
    std::optional<QString> PickupNo;
    static CallPickupResponse fromNode(const SoapNode& node);
};

struct GetManifestResponse : Response {
    std::optional<QString> MimeFormat;
    std::optional<QByteArray> MimeData;
    static GetManifestResponse fromNode(const SoapNode& node);
};

struct GetCodReportResponse : Response {
    ReportFormat MimeFormat = ReportFormat::CSV;
    std::optional<QByteArray> MimeData;
    static GetCodReportResponse fromNode(const SoapNode& node);
};

struct GetPointsListResponse : Response {
    std::optional<QList<Point>> Points;
    QDateTime LastSynchronization;
    static GetPointsListResponse fromNode(const SoapNode& node);
};

// "Decimal texts": optional sign, digits, at most one "." with digits.
bool isDecimalText(const QString& s);

class ServiceObjectSoap {
public:
    ServiceObjectSoap(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    GetTrackingResponse GetTracking(const AuthToken& token, const QString& packageNo);
    CreateShipmentResponse CreateShipment(const AuthToken& token, const ShipmentRequest& request);
    GetLabelResponse GetLabel(const AuthToken& token, const GetLabelRequest& request);
    GetAvailableServicesResponse GetAvailableServices(const AuthToken& token,
                                                      const GetAvailableServicesRequest& request);
    CallPickupResponse CallPickup(const AuthToken& token, const CallPickupRequest& request);
    GetManifestResponse GetManifest(const AuthToken& token, const GetManifestRequest& request);
    CancelShipmentResponse CancelShipment(const AuthToken& token, const CancelShipmentRequest& request);
    GetAvailablePickupsResponse GetAvailablePickups(const AuthToken& token, const GetAvailablePickupsRequest& request);
    GetReturnLabelResponse GetReturnLabel(const AuthToken& token, const GetReturnLabelRequest& request);
    GetCodReportResponse GetCodReport(const AuthToken& token, const GetCodReportRequest& request);
    GetPointsListResponse GetPointsList(const AuthToken& token);

private:
    SoapNode invoke(const QString& operation, const AuthToken& token, std::vector<SoapNode> params);
    // The typed request as the element "Request"; the typed reply.
    template <class Reply, class Request>
    Reply send(const QString& operation, const AuthToken& token, const Request& request);
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations::memex
