#include "api.h"

#include "platform/Settings.h"

#include <QRegularExpression>

namespace kwr::integrations::memex {

namespace {

SoapNode text(const QString& name, const QString& value) { return SoapNode::string(name, value); }
SoapNode integer(const QString& name, qint64 value) { return SoapNode::integer(name, value); }
SoapNode boolean(const QString& name, bool value) { return SoapNode::boolean(name, value); }
SoapNode decimal(const QString& name, const QString& value)
{
    SoapNode n = SoapNode::string(name, value.trimmed());
    n.type = QStringLiteral("xsd:decimal");
    return n;
}

template <class T>
SoapNode list(const QString& name, const QString& item, const QList<T>& values)
{
    std::vector<SoapNode> items;
    for (const T& v : values)
        items.push_back(v.toNode(item));
    return SoapNode::complex(name, QString(), std::move(items));
}

std::optional<QString> optText(const SoapNode& n, const QString& name)
{
    const SoapNode* c = n.child(name);
    return c && !c->nil ? std::optional<QString>(c->text) : std::nullopt;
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
    if (const SoapNode* c = node.child(QStringLiteral("responseCode")); c && !c->nil)
        responseCode = c->text.trimmed().toLongLong();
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
    const QString format = node.childText(QStringLiteral("MimeFormat")).trimmed();
    for (int i = 0; i <= int(LabelImageFormat::PDFA4); ++i)
        if (toText(LabelImageFormat(i)) == format)
            l.MimeFormat = LabelImageFormat(i);
    if (const SoapNode* d = node.child(QStringLiteral("MimeData")); d && !d->nil)
        l.MimeData = d->base64();
    return l;
}

SoapNode ShipmentRequest::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("ShipmentRequest"), {integer("ServiceId", ServiceId)});
    if (ShipFrom)
        n.children.push_back(ShipFrom->toNode("ShipFrom"));
    if (ShipTo)
        n.children.push_back(ShipTo->toNode("ShipTo"));
    if (Parcels)
        n.children.push_back(list("Parcels", "Parcel", *Parcels));
    if (COD_)
        n.children.push_back(COD_->toNode("COD"));
    n.optional("InsuranceAmount", InsuranceAmount, decimal);
    if (NoEu_)
        n.children.push_back(NoEu_->toNode("NoEu"));
    if (USorCA_)
        n.children.push_back(USorCA_->toNode("USorCA"));
    if (AdditionalServices)
        n.children.push_back(list("AdditionalServices", "AdditionalService", *AdditionalServices));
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
    if (PackageNo) {
        std::vector<SoapNode> items;
        for (const QString& p : *PackageNo)
            items.push_back(text(QStringLiteral("string"), p));
        n.children.push_back(SoapNode::complex("PackageNo", QString(), std::move(items)));
    }
    n.children.push_back(text("LabelFormat", toText(LabelFormat)));
    return n;
}

namespace {

std::optional<QList<Label_>> labels(const SoapNode& node, const QString& name)
{
    const SoapNode* list = node.child(name);
    if (!list || list->nil)
        return std::nullopt;
    QList<Label_> out;
    for (const SoapNode& c : list->children)
        out << Label_::fromNode(c);
    return out;
}

}  // namespace

CreateShipmentResponse CreateShipmentResponse::fromNode(const SoapNode& node)
{
    CreateShipmentResponse r;
    r.read(node);
    r.PackageNo = optText(node, QStringLiteral("PackageNo"));
    r.ParcelData = labels(node, QStringLiteral("ParcelData"));
    return r;
}

GetLabelResponse GetLabelResponse::fromNode(const SoapNode& node)
{
    GetLabelResponse r;
    r.read(node);
    r.LabelData = labels(node, QStringLiteral("LabelData"));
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

CreateShipmentResponse ServiceObjectSoap::CreateShipment(const AuthToken& token, const ShipmentRequest& request)
{
    return CreateShipmentResponse::fromNode(invoke("CreateShipment", token, {request.toNode("Request")}));
}

GetLabelResponse ServiceObjectSoap::GetLabel(const AuthToken& token, const GetLabelRequest& request)
{
    return GetLabelResponse::fromNode(invoke("GetLabel", token, {request.toNode("Request")}));
}

SoapNode ServiceObjectSoap::GetTracking(const AuthToken& token, const QString& packageNo)
{
    return invoke("GetTracking", token, {text("packageNo", packageNo)});
}
SoapNode ServiceObjectSoap::GetAvailableServices(const AuthToken& token, const SoapNode& request)
{
    return invoke("GetAvailableServices", token, {request});
}
SoapNode ServiceObjectSoap::CallPickup(const AuthToken& token, const SoapNode& request)
{
    return invoke("CallPickup", token, {request});
}
SoapNode ServiceObjectSoap::GetManifest(const AuthToken& token, const SoapNode& request)
{
    return invoke("GetManifest", token, {request});
}
SoapNode ServiceObjectSoap::CancelShipment(const AuthToken& token, const SoapNode& request)
{
    return invoke("CancelShipment", token, {request});
}
SoapNode ServiceObjectSoap::GetAvailablePickups(const AuthToken& token, const SoapNode& request)
{
    return invoke("GetAvailablePickups", token, {request});
}
SoapNode ServiceObjectSoap::GetReturnLabel(const AuthToken& token, const SoapNode& request)
{
    return invoke("GetReturnLabel", token, {request});
}
SoapNode ServiceObjectSoap::GetCodReport(const AuthToken& token, const SoapNode& request)
{
    return invoke("GetCodReport", token, {request});
}
SoapNode ServiceObjectSoap::GetPointsList(const AuthToken& token) { return invoke("GetPointsList", token, {}); }

}  // namespace kwr::integrations::memex
