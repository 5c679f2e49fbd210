#include "ServiceDelviraNew.h"

#include "data/Settings.h"

namespace kwr::integrations {

Export_ Export_::fromNode(const SoapNode& node)
{
    Export_ e;
    e.isOK = node.child(QStringLiteral("isOK")) && node.child(QStringLiteral("isOK"))->toBool();
    if (const SoapNode* err = node.child(QStringLiteral("error")); err && !err->nil)
        e.error = err->text;
    if (const SoapNode* ds = node.child(QStringLiteral("dataSet")))
        e.dataSet.schema = ds->innerXml();
    return e;
}

SoapBinding ServiceERPSoap::binding()
{
    return SoapBinding::literal12(Settings::instance().value("pos/namespace"));
}

Export_ ServiceERPSoap::get(const QString& operation, const QString& webUID, const QString& webPWD,
                            const QDateTime& date_start, const QDateTime& date_stop, const QString& cod_agent)
{
    SoapCall call = call_;
    call.secrets << webPWD;
    const SoapNode reply = rio_.call(binding(), operation,
                                     {SoapNode::string("webUID", webUID), SoapNode::string("webPWD", webPWD),
                                      SoapNode::dateTime("date_start", date_start),
                                      SoapNode::dateTime("date_stop", date_stop),
                                      SoapNode::string("cod_agent", cod_agent)},
                                     call);
    const SoapNode* r = SoapClient::result(reply, operation + QStringLiteral("Result"));
    if (!r)
        throw Error(QStringLiteral("Raspunsul operatiei %1 nu contine rezultatul.").arg(operation));
    return Export_::fromNode(*r);
}

Export_ ServiceERPSoap::GETErpZReport(const QString& u, const QString& p, const QDateTime& s, const QDateTime& e,
                                      const QString& a)
{
    return get(QStringLiteral("GETErpZReport"), u, p, s, e, a);
}

Export_ ServiceERPSoap::GETErpInvoice(const QString& u, const QString& p, const QDateTime& s, const QDateTime& e,
                                      const QString& a)
{
    return get(QStringLiteral("GETErpInvoice"), u, p, s, e, a);
}

Export_ ServiceERPSoap::GETErpReceipts(const QString& u, const QString& p, const QDateTime& s, const QDateTime& e,
                                       const QString& a)
{
    return get(QStringLiteral("GETErpReceipts"), u, p, s, e, a);
}

}  // namespace kwr::integrations
