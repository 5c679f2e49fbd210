#include "VDNP_WS.h"

#include "platform/Settings.h"

namespace kwr::integrations {

SoapBinding VDNP_WSSoap::binding()
{
    SoapBinding b;
    b.version = SoapVersion::Soap12;
    b.ns = Settings::instance().value("r38/namespace");
    b.qualifiedElements = true;
    b.soapAction = b.ns + QStringLiteral("%operationName%");
    b.encoding = "utf-8";
    return b;
}

SoapBinding VDNP_WSHttpGet::binding()
{
    SoapBinding b = VDNP_WSSoap::binding();
    b.soapAction.clear();
    return b;
}

SoapBinding VDNP_WSHttpPost::binding() { return VDNP_WSHttpGet::binding(); }

Get_R38Result VDNP_WSSoap::Get_R38(const QDateTime& dataEnd)
{
    rio_.call(binding(), QStringLiteral("Get_R38"), {SoapNode::dateTime("dataEnd", dataEnd)}, call_);
    return {};
}

Get_R39Result VDNP_WSSoap::Get_R39(const QDateTime& dataEnd)
{
    rio_.call(binding(), QStringLiteral("Get_R39"), {SoapNode::dateTime("dataEnd", dataEnd)}, call_);
    return {};
}

GetDataResult VDNP_WSSoap::GetData()
{
    rio_.call(binding(), QStringLiteral("GetData"), {}, call_);
    return {};
}

}  // namespace kwr::integrations
