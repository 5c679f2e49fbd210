#pragma once

#include "data/net/SoapClient.h"

#include <QDateTime>

// The R38/R39 service: document/literal over SOAP 1.2, "utf-8", SOAP action
// = namespace + operation. Its result types carry no elements: callers read
// the content from the raw reply their client's after-receive hook keeps.
namespace kwr::integrations {

struct GetDataResult {};
struct DataTable {};
struct Get_R38Result {};
struct Get_R39Result {};

class VDNP_WSSoap {
public:
    VDNP_WSSoap(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    Get_R38Result Get_R38(const QDateTime& dataEnd);
    Get_R39Result Get_R39(const QDateTime& dataEnd);
    GetDataResult GetData();

private:
    SoapClient& rio_;
    SoapCall call_;
};

// The service's HTTP GET and POST forms: declared with the same namespace and
// encoding, no SOAP action, the end date as text; nothing calls them.
class VDNP_WSHttpGet {
public:
    VDNP_WSHttpGet(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    DataTable Get_R38(const QString& dataEnd);
    DataTable Get_R39(const QString& dataEnd);
    DataTable GetData();

private:
    SoapClient& rio_;
    SoapCall call_;
};
class VDNP_WSHttpPost : public VDNP_WSHttpGet {
public:
    using VDNP_WSHttpGet::VDNP_WSHttpGet;
    static SoapBinding binding();
};

}  // namespace kwr::integrations
