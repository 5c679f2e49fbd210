#include "KwrContabFormulareWebService1.h"

#include "data/Settings.h"

namespace kwr::integrations {

SoapBinding KwrContabFormulareWebService::binding()
{
    return SoapBinding::literal(Settings::instance().value("contab_formulare/namespace"),
                                KwrContabFormulareWebService1::faultTypes());
}

QString KwrContabFormulareWebService::hello(const QString& name_)
{
    const SoapNode reply = rio_.call(binding(), QStringLiteral("hello"), {SoapNode::string("name", name_)}, call_);
    const SoapNode* r = SoapClient::result(reply, QStringLiteral("return"));
    return r ? r->text : QString();
}

QByteArray KwrContabFormulareWebService::bilantScurt(const QString& user, const QString& pass,
                                                     const QString& dataBase, int an, const QString& perioada)
{
    SoapCall call = call_;
    call.secrets << pass;
    const SoapNode reply = rio_.call(binding(), QStringLiteral("bilantScurt"),
                                     {SoapNode::string("user", user), SoapNode::string("pass", pass),
                                      SoapNode::string("dataBase", dataBase), SoapNode::integer("an", an),
                                      SoapNode::string("perioada", perioada)},
                                     call);
    const SoapNode* r = SoapClient::result(reply, QStringLiteral("return"));
    return r ? r->base64() : QByteArray();
}

}  // namespace kwr::integrations
