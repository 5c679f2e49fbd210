#include "Dcs3.h"

namespace kwr::integrations {

namespace {

const QString kNamespace = QStringLiteral("urn:KwrQiraImport");

SoapNode str(const char* name, const QString& value) { return SoapNode::string(QLatin1String(name), value); }

SoapNode int64(const char* name, qint64 value)
{
    SoapNode n = SoapNode::integer(QLatin1String(name), value);
    n.type = QStringLiteral("xsd:long");
    return n;
}

// A date the document lacks goes as nil.
SoapNode dateNode(const char* name, const QDate& value)
{
    SoapNode n = SoapNode::date(QLatin1String(name), value);
    if (!value.isValid()) {
        n.text.clear();
        n.nil = true;
    }
    return n;
}

SoapNode invoices(const QString& name, const QString& itemType, const clInvoices& items)
{
    std::vector<SoapNode> nodes;
    nodes.reserve(items.size());
    for (const auto& i : items)
        nodes.push_back(i.toNode(itemType));
    return SoapNode::array(name, itemType, std::move(nodes));
}

}  // namespace

SoapNode auth::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("auth"), {str("username", username), str("password", password)});
}

response response::fromNode(const SoapNode& node)
{
    response r;
    r.errorCode = node.childText(QStringLiteral("errorCode")).trimmed();
    r.message_ = node.childText(QStringLiteral("message"));
    return r;
}

SoapNode incDocInfo::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("incDocInfo"),
                             {str("documentId", documentId), str("docType", docType), int64("docNumber", docNumber),
                              str("docSeries", docSeries), dateNode("docDate", docDate), str("currency", currency),
                              SoapNode::number(QStringLiteral("value"), value), str("bankAccount", bankAccount),
                              str("explanations", explanations), str("comments", comments)});
}

SoapNode clientInfo::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("clientInfo"),
                             {str("clientType", clientType), str("firstName", firstName), str("lastName", lastName),
                              str("PNC", PNC), str("alias", alias), str("company", company), str("prefix", prefix),
                              str("suffix", suffix), str("address", address), str("zipCode", zipCode),
                              str("fiscalCode", fiscalCode), str("regNo", regNo), str("bankAccount", bankAccount)});
}

SoapNode clInvoice::toNode(const QString& type) const
{
    return SoapNode::complex(QStringLiteral("item"), type,
                             {int64("qiraId", qiraId), str("number", number), dateNode("date", date),
                              dateNode("dueDate", dueDate), SoapNode::number(QStringLiteral("totalValue"), totalValue),
                              str("currency", currency)});
}

SoapNode plDocInfo::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("plDocInfo"),
                             {str("documentId", documentId), str("docType", docType), str("docNumber", docNumber),
                              dateNode("docDate", docDate), str("currency", currency),
                              SoapNode::number(QStringLiteral("value"), value), str("bankAccount", bankAccount),
                              str("explanations", explanations), str("comments", comments)});
}

SoapNode supplierInfo::toNode(const QString& name) const
{
    return SoapNode::complex(name, QStringLiteral("supplierInfo"),
                             {str("alias", alias), str("company", company), str("prefix", prefix),
                              str("suffix", suffix), str("address", address), str("zipCode", zipCode),
                              str("fiscalCode", fiscalCode), str("regNo", regNo), str("bankAccount", bankAccount)});
}

SoapBinding KWR_QIRA_ImportPortType::binding()
{
    SoapBinding b;
    b.version = SoapVersion::Soap11;
    b.rpcEncoded = true;
    b.ns = kNamespace;
    b.soapAction = kNamespace + QStringLiteral("#%operationName%");
    b.encoding = "ISO-8859-1";
    return b;
}

response KWR_QIRA_ImportPortType::invoke(const QString& operation, const std::vector<SoapNode>& params)
{
    const SoapNode reply = rio_.call(binding(), operation, params, call_);
    const SoapNode* r = SoapClient::result(reply, QStringLiteral("return"));
    if (!r)
        throw Error(QStringLiteral("Raspunsul operatiei %1 nu are rezultat.").arg(operation));
    return response::fromNode(*r);
}

response KWR_QIRA_ImportPortType::docIncasareInsert(const auth& auth, const incDocInfo& incDocInfo,
                                                    const clientInfo& clientInfo, const clInvoices& clInvoices)
{
    return invoke(QStringLiteral("docIncasareInsert"),
                  {auth.toNode(QStringLiteral("auth")), incDocInfo.toNode(QStringLiteral("incDocInfo")),
                   clientInfo.toNode(QStringLiteral("clientInfo")),
                   invoices(QStringLiteral("clInvoices"), QStringLiteral("clInvoice"), clInvoices)});
}

response KWR_QIRA_ImportPortType::docPlataInsert(const auth& auth, const plDocInfo& plDocInfo,
                                                 const supplierInfo& supplierInfo, const fnInvoices& fnInvoices)
{
    const clInvoices items(fnInvoices.begin(), fnInvoices.end());
    return invoke(QStringLiteral("docPlataInsert"),
                  {auth.toNode(QStringLiteral("auth")), plDocInfo.toNode(QStringLiteral("plDocInfo")),
                   supplierInfo.toNode(QStringLiteral("supplierInfo")),
                   invoices(QStringLiteral("fnInvoices"), QStringLiteral("fnInvoice"), items)});
}

response KWR_QIRA_ImportPortType::docIncasareCancel(const auth& auth, const QString& documentId)
{
    return invoke(QStringLiteral("docIncasareCancel"),
                  {auth.toNode(QStringLiteral("auth")), str("documentId", documentId)});
}

response KWR_QIRA_ImportPortType::docPlataCancel(const auth& auth, const QString& documentId)
{
    return invoke(QStringLiteral("docPlataCancel"), {auth.toNode(QStringLiteral("auth")), str("documentId", documentId)});
}

}  // namespace kwr::integrations
