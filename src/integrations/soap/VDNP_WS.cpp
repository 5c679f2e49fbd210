#include "VDNP_WS.h"

#include "data/Settings.h"

namespace kwr::integrations {

SoapBinding VDNP_WSSoap::binding()
{
    return SoapBinding::literal12(Settings::instance().value("r38/namespace"));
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

DataTable VDNP_WSHttpGet::Get_R38(const QString& dataEnd)
{
    rio_.call(binding(), QStringLiteral("Get_R38"), {SoapNode::string("dataEnd", dataEnd)}, call_);
    return {};
}

DataTable VDNP_WSHttpGet::Get_R39(const QString& dataEnd)
{
    rio_.call(binding(), QStringLiteral("Get_R39"), {SoapNode::string("dataEnd", dataEnd)}, call_);
    return {};
}

DataTable VDNP_WSHttpGet::GetData()
{
    rio_.call(binding(), QStringLiteral("GetData"), {}, call_);
    return {};
}

}  // namespace kwr::integrations
