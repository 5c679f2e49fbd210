#pragma once

#include "data/net/HttpClient.h"
#include "data/net/RemoteFaults.h"
#include "data/net/SoapNode.h"

#include <QHash>
#include <functional>

namespace kwr {

enum class SoapVersion { Soap11, Soap12 };

// Raises the typed fault for a fault whose detail element has a registered
// name; `generic` carries fault string, code and actor.
using SoapFaultRaiser = std::function<void(const ERemotableException& generic, const SoapNode& detail)>;

// How a service is reached: what its interface registration says.
struct SoapBinding {
    SoapVersion version = SoapVersion::Soap11;
    bool rpcEncoded = false;        // else document/literal
    QString ns;                     // the service's target namespace
    bool qualifiedElements = false; // document/literal: parameters in the namespace too
    // SOAP action; "%operationName%" is replaced by the operation. Empty: "".
    QString soapAction;
    QByteArray encoding = "UTF-8";  // "UTF-8" or "ISO-8859-1"
    QHash<QString, SoapFaultRaiser> faults;  // by the detail element's local name

    QString actionFor(const QString& operation) const;

    // Document/literal over SOAP 1.1 with an empty SOAP action (Java services).
    static SoapBinding literal(const QString& ns, QHash<QString, SoapFaultRaiser> faults = {});
    // Document/literal over SOAP 1.2, elements qualified, action = ns +
    // operation, "utf-8" (.NET services).
    static SoapBinding literal12(const QString& ns);
};

// What one call sets; nothing of it stays on the client.
struct SoapCall {
    QUrl url;
    int sendTimeoutMs = 60000;
    int receiveTimeoutMs = 60000;
    QString user;       // HTTP credentials, when the service wants them
    QString password;
    QStringList secrets;  // further values to mask in error texts
    Secrets allSecrets() const { return Secrets(secrets) << password; }
};

// The SOAP client: writes 1.1 and 1.2 envelopes (document/literal or
// rpc/encoded), posts them over HttpClient and reads the reply or its fault.
// Its hooks see only its own calls.
class SoapClient {
public:
    // A hook that stores or shows `raw` masks the call's `secrets` in it.
    using Hook = std::function<void(const QString& operation, const QByteArray& raw, const Secrets& secrets)>;
    Hook beforeExecute;  // the request as it is sent
    Hook afterExecute;   // the reply as it arrived, before it is read

    // Calls `operation` with the parameters in order; returns the reply's
    // operation element (the "...Response" wrapper).
    SoapNode call(const SoapBinding& binding, const QString& operation, const std::vector<SoapNode>& params,
                  const SoapCall& call);

    // The reply element named `result` (or the wrapper's first child).
    static const SoapNode* result(const SoapNode& response, const QString& resultElement);

    static QByteArray envelope(const SoapBinding& binding, const QString& operation,
                               const std::vector<SoapNode>& params);
    // The first element of the reply's Body; raises the fault it carries.
    // The whole envelope is read: a cut one, content after it, or nesting
    // deeper than kRemoteNestingLimit is an error.
    static SoapNode readReply(const SoapBinding& binding, const QByteArray& reply, const Secrets& secrets = {});
    // The text of an XML message in the encoding its declaration names.
    static QString decode(const QByteArray& xml);
};

// The fault types of the suite's report and accounting-forms services, by
// their detail element "Exception".
namespace KwrWebReportService {
QHash<QString, SoapFaultRaiser> faultTypes();
}
namespace KwrContabFormulareWebService1 {
QHash<QString, SoapFaultRaiser> faultTypes();
}

}  // namespace kwr
