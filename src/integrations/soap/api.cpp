#include "api.h"

#include "data/Settings.h"

#include <QRegularExpression>
#include <type_traits>

namespace kwr::integrations::memex {

namespace {

SoapNode text(const QString& name, const QString& value) { return SoapNode::string(name, value); }
SoapNode integer(const QString& name, qint64 value) { return SoapNode::integer(name, value); }
SoapNode boolean(const QString& name, bool value) { return SoapNode::boolean(name, value); }

SoapNode decimal(const QString& name, const QString& value)
{
    if (!isDecimalText(value))
        throw Error(QStringLiteral("Elementul %1 nu poate fi trimis: \"%2\" nu este un numar zecimal (cu punct).")
                        .arg(name, value));
    SoapNode n = SoapNode::string(name, value.trimmed());
    n.type = QStringLiteral("xsd:decimal");
    return n;
}

// .NET's DateTime has no null: an unset one is its empty value.
SoapNode when(const QString& name, const QDateTime& value)
{
    return value.isValid() ? SoapNode::dateTime(name, value) : text(name, QStringLiteral("0001-01-01T00:00:00"));
}

// A record child, written by its own toNode.
const auto record = [](const QString& name, const auto& value) { return value.toNode(name); };

// A list whose items are named after their type.
SoapNode items(const QString& name, const QString& item, const auto& values)
{
    std::vector<SoapNode> out;
    for (const auto& v : values) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
            out.push_back(text(item, v));
        else
            out.push_back(v.toNode(item));
    }
    return SoapNode::complex(name, QString(), std::move(out));
}
const auto parcels = [](const QString& name, const QList<Parcel>& v) { return items(name, "Parcel", v); };
const auto services = [](const QString& name, const QList<AdditionalService>& v) {
    return items(name, "AdditionalService", v);
};

// Runs of elements that two requests write in the same order.
// A shipment: ShipFrom ... InsuranceAmount (ShipmentRequest, GetAvailableServicesRequest).
template <class R>
SoapNode& shipment(SoapNode& n, const R& r)
{
    return n.optional("ShipFrom", r.ShipFrom, record)
        .optional("ShipTo", r.ShipTo, record)
        .optional("Parcels", r.Parcels, parcels)
        .optional("COD", r.COD_, record)
        .optional("InsuranceAmount", r.InsuranceAmount, decimal);
}
// What a pick-up takes: PackageNo, Parcels (GetAvailablePickupsRequest, CallPickupRequest).
template <class R>
SoapNode& pickedUp(SoapNode& n, const R& r)
{
    return n.optional("PackageNo", r.PackageNo, text).optional("Parcels", r.Parcels, parcels);
}

// The element when the reply carries it (a nil one counts as absent).
const SoapNode* present(const SoapNode& n, const QString& name)
{
    const SoapNode* c = n.child(name);
    return c && !c->nil ? c : nullptr;
}

std::optional<QString> optText(const SoapNode& n, const QString& name)
{
    const SoapNode* c = present(n, name);
    return c ? std::optional<QString>(c->text) : std::nullopt;
}

std::optional<QByteArray> optBytes(const SoapNode& n, const QString& name)
{
    const SoapNode* c = present(n, name);
    return c ? std::optional<QByteArray>(c->base64()) : std::nullopt;
}

qint64 integerOf(const SoapNode& n, const QString& name)
{
    return n.childText(name).trimmed().toLongLong();
}

bool booleanOf(const SoapNode& n, const QString& name)
{
    const SoapNode* c = present(n, name);
    return c && c->toBool();
}

QDateTime dateTimeOf(const SoapNode& n, const QString& name)
{
    return QDateTime::fromString(n.childText(name).trimmed(), Qt::ISODateWithMs);
}

QString decimalOf(const SoapNode& n, const QString& name)
{
    const SoapNode* c = present(n, name);
    return c ? c->text.trimmed() : QStringLiteral("0");
}

// An enumeration value by its wire name; the type's first value otherwise.
template <class E>
E enumOf(const SoapNode& n, const QString& name, E last)
{
    const QString value = n.childText(name).trimmed();
    for (int i = 0; i <= int(last); ++i)
        if (toText(E(i)) == value)
            return E(i);
    return E(0);
}

// The items of an array element, each read by T::fromNode.
template <class T>
std::optional<QList<T>> listOf(const SoapNode& n, const QString& name)
{
    const SoapNode* array = present(n, name);
    if (!array)
        return std::nullopt;
    QList<T> out;
    for (const SoapNode& c : array->children)
        out << T::fromNode(c);
    return out;
}

}  // namespace

QString toText(ParcelType v)
{
    static const char* const names[] = {"Envelope", "Package", "EXPM", "EXPD", "Palette"};
    return QString::fromLatin1(names[int(v)]);
}
QString toText(LabelImageFormat v)
{
    static const char* const names[] = {"PDF", "ZPL", "GIF", "EPL", "PDFA4"};
    return QString::fromLatin1(names[int(v)]);
}
QString toText(PointType v)
{
    static const char* const names[] = {"Unknown", "MOB", "PSD", "PSP", "PPP", "PSF"};
    return QString::fromLatin1(names[int(v)]);
}
QString toText(CurrencyCode v)
{
    static const char* const names[] = {"PLN", "EUR", "USD"};
    return QString::fromLatin1(names[int(v)]);
}
QString toText(PurposeOfShipmentType v)
{
    static const char* const names[] = {"GIFT", "NOT_SOLD", "PERSONAL_EFFECTS", "REPAIR_AND_RETURN", "SAMPLE", "SOLD"};
    return QString::fromLatin1(names[int(v)]);
}
QString toText(ReportFormat) { return QStringLiteral("CSV"); }

bool isDecimalText(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return re.match(s.trimmed()).hasMatch();
}

SoapNode AuthToken::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("AuthToken"));
    n.optional("UserName", UserName, text).optional("Password", Password, text);
    return n;
}

void Response::read(const SoapNode& node)
{
    if (const SoapNode* c = present(node, QStringLiteral("responseCode"))) {
        bool ok = false;
        responseCode = c->text.trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("Raspunsul Memex are un responseCode care nu este numar: \"%1\"").arg(c->text));
    }
    responseDescription = optText(node, QStringLiteral("responseDescription"));
}

SoapNode Location::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("Location"));
    n.optional("PointId", PointId, text)
        .optional("Name", Name, text)
        .optional("Address", Address, text)
        .optional("City", City, text)
        .optional("PostCode", PostCode, text)
        .optional("CountryCode", CountryCode, text)
        .optional("Person", Person, text)
        .optional("Contact", Contact, text)
        .optional("Email", Email, text)
        .optional("IsPrivatePerson", IsPrivatePerson, boolean);
    return n;
}

SoapNode Parcel::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("Parcel"), {text("Type", toText(Type))});
    n.optional("Weight", Weight, decimal)
        .optional("D", D, decimal)
        .optional("W", W, decimal)
        .optional("S", S, decimal)
        .optional("IsNST", IsNST, boolean);
    return n;
}

SoapNode COD::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("COD"));
    n.optional("Amount", Amount, decimal).optional("RetAccountNo", RetAccountNo, decimal);
    return n;
}

SoapNode NoEu::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("NoEu"));
    n.optional("CustomsValue", CustomsValue, decimal);
    n.children.push_back(text("CurrencyCode", toText(CurrencyCode_)));
    n.optional("CountryCode", CountryCode, text);
    n.children.push_back(text("PurposeOfShipment", toText(PurposeOfShipment)));
    n.optional("ItemsCount", ItemsCount, integer);
    return n;
}

SoapNode USorCA::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("USorCA"));
    n.optional("StateCode", StateCode, text);
    return n;
}

SoapNode AdditionalService::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("AdditionalService"));
    n.optional("Code", Code, text);
    return n;
}

Label_ Label_::fromNode(const SoapNode& node)
{
    Label_ l;
    l.ParcelID = optText(node, QStringLiteral("ParcelID"));
    l.MimeFormat = enumOf(node, QStringLiteral("MimeFormat"), LabelImageFormat::PDFA4);
    l.MimeData = optBytes(node, QStringLiteral("MimeData"));
    return l;
}

Service Service::fromNode(const SoapNode& n)
{
    return {optText(n, QStringLiteral("ID")), optText(n, QStringLiteral("Name")), optText(n, QStringLiteral("Price"))};
}

Carrier Carrier::fromNode(const SoapNode& n)
{
    return {optText(n, QStringLiteral("CarrierName")), optText(n, QStringLiteral("CarrierNumber"))};
}

OrderStatus OrderStatus::fromNode(const SoapNode& n)
{
    return {optText(n, QStringLiteral("PackageNo")),       optText(n, QStringLiteral("Code")),
            optText(n, QStringLiteral("Description")),     optText(n, QStringLiteral("DescriptionEN")),
            dateTimeOf(n, QStringLiteral("EventTimestamp")), optText(n, QStringLiteral("EventParam"))};
}

AvailablePickupDay AvailablePickupDay::fromNode(const SoapNode& n)
{
    return {dateTimeOf(n, QStringLiteral("Date")), dateTimeOf(n, QStringLiteral("MinReadyDate")),
            dateTimeOf(n, QStringLiteral("MaxPickupDate")), integerOf(n, QStringLiteral("MinimumInterval"))};
}

Point Point::fromNode(const SoapNode& n)
{
    Point p;
    p.Id = integerOf(n, QStringLiteral("Id"));
    p.ExternalId = optText(n, QStringLiteral("ExternalId"));
    p.PostalCode = optText(n, QStringLiteral("PostalCode"));
    p.AddressLine = optText(n, QStringLiteral("AddressLine"));
    p.Name_ = optText(n, QStringLiteral("Name"));
    p.Province = optText(n, QStringLiteral("Province"));
    p.District = optText(n, QStringLiteral("District"));
    p.City = optText(n, QStringLiteral("City"));
    p.Longitude = decimalOf(n, QStringLiteral("Longitude"));
    p.Latitude = decimalOf(n, QStringLiteral("Latitude"));
    p.PointType_ = enumOf(n, QStringLiteral("PointType"), PointType::PSF);
    p.OpenHoursMoStart = optText(n, QStringLiteral("OpenHoursMoStart"));
    p.OpenHoursMoEnd = optText(n, QStringLiteral("OpenHoursMoEnd"));
    p.OpenHoursTuStart = optText(n, QStringLiteral("OpenHoursTuStart"));
    p.OpenHoursTuEnd = optText(n, QStringLiteral("OpenHoursTuEnd"));
    p.OpenHoursWeStart = optText(n, QStringLiteral("OpenHoursWeStart"));
    p.OpenHoursWeEnd = optText(n, QStringLiteral("OpenHoursWeEnd"));
    p.OpenHoursThStart = optText(n, QStringLiteral("OpenHoursThStart"));
    p.OpenHoursThEnd = optText(n, QStringLiteral("OpenHoursThEnd"));
    p.OpenHoursFrStart = optText(n, QStringLiteral("OpenHoursFrStart"));
    p.OpenHoursFrEnd = optText(n, QStringLiteral("OpenHoursFrEnd"));
    p.OpenHoursSaStart = optText(n, QStringLiteral("OpenHoursSaStart"));
    p.OpenHoursSaEnd = optText(n, QStringLiteral("OpenHoursSaEnd"));
    p.OpenHoursSuStart = optText(n, QStringLiteral("OpenHoursSuStart"));
    p.OpenHoursSuEnd = optText(n, QStringLiteral("OpenHoursSuEnd"));
    p.IsDeleted = booleanOf(n, QStringLiteral("IsDeleted"));
    p.DestinationCode = optText(n, QStringLiteral("DestinationCode"));
    p.PSD = optText(n, QStringLiteral("PSD"));
    p.Available = booleanOf(n, QStringLiteral("Available"));
    p.CashOnDelivery = booleanOf(n, QStringLiteral("CashOnDelivery"));
    p.Location_ = optText(n, QStringLiteral("Location"));
    p.Overloaded = booleanOf(n, QStringLiteral("Overloaded"));
    return p;
}

SoapNode ShipmentRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("ShipmentRequest"), {integer("ServiceId", ServiceId)});
    shipment(n, *this)
        .optional("NoEu", NoEu_, record)
        .optional("USorCA", USorCA_, record)
        .optional("AdditionalServices", AdditionalServices, services);
    n.children.push_back(text("LabelFormat", toText(LabelFormat)));
    n.optional("LoyaltyCardNo", LoyaltyCardNo, text)
        .optional("RebateCoupon", RebateCoupon, text)
        .optional("ContentDescription", ContentDescription, text)
        .optional("MPK", MPK, text)
        .optional("ReferenceNumber", ReferenceNumber, text);
    return n;
}

SoapNode GetLabelRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("GetLabelRequest"));
    n.optional("PackageNo", PackageNo,
               [](const QString& element, const QStringList& v) { return items(element, "string", v); });
    n.children.push_back(text("LabelFormat", toText(LabelFormat)));
    return n;
}

SoapNode GetReturnLabelRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("GetReturnLabelRequest"));
    n.optional("PackageNo", PackageNo, text);
    n.children.push_back(boolean("ConsolidateLabels", ConsolidateLabels));
    n.children.push_back(text("Format", toText(Format)));
    return n;
}

SoapNode CancelShipmentRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("CancelShipmentRequest"));
    n.optional("PackageNo", PackageNo, text);
    return n;
}

SoapNode GetManifestRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("GetManifestRequest"));
    n.optional("PackageNo", PackageNo, text);
    return n;
}

SoapNode GetAvailableServicesRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("GetAvailableServicesRequest"));
    n.optional("ReadyDate", ReadyDate, when);
    shipment(n, *this).optional("AdditionalServices", AdditionalServices, services);
    return n;
}

SoapNode GetAvailablePickupsRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("GetAvailablePickupsRequest"));
    n.optional("PickupLocation", PickupLocation, record);
    pickedUp(n, *this);
    return n;
}

SoapNode CallPickupRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("CallPickupRequest"));
    n.optional("PickupLocation", PickupLocation, record)
        .optional("ReadyDate", ReadyDate, when)
        .optional("MaxPickupDate", MaxPickupDate, when);
    pickedUp(n, *this)
        .optional("TotalWeight", TotalWeight, decimal)
        .optional("TotalQuantity", TotalQuantity, integer);
    return n;
}

SoapNode GetCodReportRequest::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("GetCodReportRequest"),
                             {text("Format", toText(Format)), when("StartDate", StartDate), when("EndDate", EndDate)});
}

CreateShipmentResponse CreateShipmentResponse::fromNode(const SoapNode& node)
{
    CreateShipmentResponse r;
    r.read(node);
    r.PackageNo = optText(node, QStringLiteral("PackageNo"));
    r.ParcelData = listOf<Label_>(node, QStringLiteral("ParcelData"));
    return r;
}

GetLabelResponse GetLabelResponse::fromNode(const SoapNode& node)
{
    GetLabelResponse r;
    r.read(node);
    r.LabelData = listOf<Label_>(node, QStringLiteral("LabelData"));
    return r;
}

GetReturnLabelResponse GetReturnLabelResponse::fromNode(const SoapNode& node)
{
    GetReturnLabelResponse r;
    r.read(node);
    r.LabelData = listOf<Label_>(node, QStringLiteral("LabelData"));
    return r;
}

CancelShipmentResponse CancelShipmentResponse::fromNode(const SoapNode& node)
{
    CancelShipmentResponse r;
    r.read(node);
    return r;
}

GetTrackingResponse GetTrackingResponse::fromNode(const SoapNode& node)
{
    GetTrackingResponse r;
    r.read(node);
    r.Status = listOf<OrderStatus>(node, QStringLiteral("Status"));
    r.DatePicked = dateTimeOf(node, QStringLiteral("DatePicked"));
    r.DateDelivered = dateTimeOf(node, QStringLiteral("DateDelivered"));
    r.CurrentStatus = optText(node, QStringLiteral("CurrentStatus"));
    r.Recipient = optText(node, QStringLiteral("Recipient"));
    if (const SoapNode* c = present(node, QStringLiteral("Carrier")))
        r.Carrier_ = Carrier::fromNode(*c);
    return r;
}

GetAvailableServicesResponse GetAvailableServicesResponse::fromNode(const SoapNode& node)
{
    GetAvailableServicesResponse r;
    r.read(node);
    r.AvailableServices = listOf<Service>(node, QStringLiteral("AvailableServices"));
    return r;
}

GetAvailablePickupsResponse GetAvailablePickupsResponse::fromNode(const SoapNode& node)
{
    GetAvailablePickupsResponse r;
    r.read(node);
    r.AvailablePickupDays = listOf<AvailablePickupDay>(node, QStringLiteral("AvailablePickupDays"));
    return r;
}

CallPickupResponse CallPickupResponse::fromNode(const SoapNode& node)
{
    CallPickupResponse r;
    r.read(node);
    r.PickupNo = optText(node, QStringLiteral("PickupNo"));
    return r;
}

GetManifestResponse GetManifestResponse::fromNode(const SoapNode& node)
{
    GetManifestResponse r;
    r.read(node);
    r.MimeFormat = optText(node, QStringLiteral("MimeFormat"));
    r.MimeData = optBytes(node, QStringLiteral("MimeData"));
    return r;
}

GetCodReportResponse GetCodReportResponse::fromNode(const SoapNode& node)
{
    GetCodReportResponse r;
    r.read(node);
    r.MimeFormat = enumOf(node, QStringLiteral("MimeFormat"), ReportFormat::CSV);
    r.MimeData = optBytes(node, QStringLiteral("MimeData"));
    return r;
}

GetPointsListResponse GetPointsListResponse::fromNode(const SoapNode& node)
{
    GetPointsListResponse r;
    r.read(node);
    r.Points = listOf<Point>(node, QStringLiteral("Points"));
    r.LastSynchronization = dateTimeOf(node, QStringLiteral("LastSynchronization"));
    return r;
}

SoapBinding ServiceObjectSoap::binding()
{
    return SoapBinding::literal12(Settings::instance().value(QStringLiteral("memex/namespace")));
}

SoapNode ServiceObjectSoap::invoke(const QString& operation, const AuthToken& token, std::vector<SoapNode> params)
{
    SoapCall call = call_;
    if (token.Password)
        call.secrets << *token.Password;
    params.insert(params.begin(), token.toNode(QStringLiteral("AuthToken")));
    const SoapNode reply = rio_.call(binding(), operation, params, call);
    const SoapNode* r = SoapClient::result(reply, operation + QStringLiteral("Result"));
    if (!r)
        throw Error(QStringLiteral("Raspunsul operatiei %1 nu contine rezultatul.").arg(operation));
    return *r;
}

template <class Reply, class Request>
Reply ServiceObjectSoap::send(const QString& operation, const AuthToken& token, const Request& request)
{
    return Reply::fromNode(invoke(operation, token, {request.toNode(QStringLiteral("Request"))}));
}

GetTrackingResponse ServiceObjectSoap::GetTracking(const AuthToken& token, const QString& packageNo)
{
    return GetTrackingResponse::fromNode(invoke("GetTracking", token, {text("packageNo", packageNo)}));
}

CreateShipmentResponse ServiceObjectSoap::CreateShipment(const AuthToken& token, const ShipmentRequest& request)
{
    return send<CreateShipmentResponse>("CreateShipment", token, request);
}

GetLabelResponse ServiceObjectSoap::GetLabel(const AuthToken& token, const GetLabelRequest& request)
{
    return send<GetLabelResponse>("GetLabel", token, request);
}

GetAvailableServicesResponse ServiceObjectSoap::GetAvailableServices(const AuthToken& token,
                                                                     const GetAvailableServicesRequest& request)
{
    return send<GetAvailableServicesResponse>("GetAvailableServices", token, request);
}

CallPickupResponse ServiceObjectSoap::CallPickup(const AuthToken& token, const CallPickupRequest& request)
{
    return send<CallPickupResponse>("CallPickup", token, request);
}

GetManifestResponse ServiceObjectSoap::GetManifest(const AuthToken& token, const GetManifestRequest& request)
{
    return send<GetManifestResponse>("GetManifest", token, request);
}

CancelShipmentResponse ServiceObjectSoap::CancelShipment(const AuthToken& token, const CancelShipmentRequest& request)
{
    return send<CancelShipmentResponse>("CancelShipment", token, request);
}

GetAvailablePickupsResponse ServiceObjectSoap::GetAvailablePickups(const AuthToken& token,
                                                                   const GetAvailablePickupsRequest& request)
{
    return send<GetAvailablePickupsResponse>("GetAvailablePickups", token, request);
}

GetReturnLabelResponse ServiceObjectSoap::GetReturnLabel(const AuthToken& token, const GetReturnLabelRequest& request)
{
    return send<GetReturnLabelResponse>("GetReturnLabel", token, request);
}

GetCodReportResponse ServiceObjectSoap::GetCodReport(const AuthToken& token, const GetCodReportRequest& request)
{
    return send<GetCodReportResponse>("GetCodReport", token, request);
}

GetPointsListResponse ServiceObjectSoap::GetPointsList(const AuthToken& token)
{
    return GetPointsListResponse::fromNode(invoke("GetPointsList", token, {}));
}

}  // namespace kwr::integrations::memex
