#pragma once

#include "platform/net/SoapClient.h"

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
QString toText(CurrencyCode v);
QString toText(PurposeOfShipmentType v);
QString toText(ReportFormat v);

// Elements held in std::optional are written only when set.
struct AuthToken {
    std::optional<QString> UserName, Password;
    SoapNode toNode(const QString& name) const;
};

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

// Decimals are XML Schema decimal texts, checked before they are sent.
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

struct Label_ {
    std::optional<QString> ParcelID;
    LabelImageFormat MimeFormat = LabelImageFormat::PDF;
    std::optional<QByteArray> MimeData;
    static Label_ fromNode(const SoapNode& node);
};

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

struct CreateShipmentResponse : Response {
    std::optional<QString> PackageNo;
    std::optional<QList<Label_>> ParcelData;
    static CreateShipmentResponse fromNode(const SoapNode& node);
};

struct GetLabelResponse : Response {
    std::optional<QList<Label_>> LabelData;
    static GetLabelResponse fromNode(const SoapNode& node);
};

// "Decimal texts": optional sign, digits, at most one "." with digits.
bool isDecimalText(const QString& s);

class ServiceObjectSoap {
public:
    ServiceObjectSoap(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    CreateShipmentResponse CreateShipment(const AuthToken& token, const ShipmentRequest& request);
    GetLabelResponse GetLabel(const AuthToken& token, const GetLabelRequest& request);

    // The service's other operations: the request element as the caller
    // built it, the result element as the service sent it.
    SoapNode GetTracking(const AuthToken& token, const QString& packageNo);
    SoapNode GetAvailableServices(const AuthToken& token, const SoapNode& request);
    SoapNode CallPickup(const AuthToken& token, const SoapNode& request);
    SoapNode GetManifest(const AuthToken& token, const SoapNode& request);
    SoapNode CancelShipment(const AuthToken& token, const SoapNode& request);
    SoapNode GetAvailablePickups(const AuthToken& token, const SoapNode& request);
    SoapNode GetReturnLabel(const AuthToken& token, const SoapNode& request);
    SoapNode GetCodReport(const AuthToken& token, const SoapNode& request);
    SoapNode GetPointsList(const AuthToken& token);

private:
    SoapNode invoke(const QString& operation, const AuthToken& token, std::vector<SoapNode> params);
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations::memex
