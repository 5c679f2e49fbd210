#pragma once

#include "data/net/SoapClient.h"

// The suite's accounting-forms service: document/literal, UTF-8, empty SOAP
// action; its faults arrive as KwrContabFormulareWebService1::Exception.
namespace kwr::integrations {

class KwrContabFormulareWebService {
public:
    KwrContabFormulareWebService(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    QString hello(const QString& name_);
    QByteArray bilantScurt(const QString& user, const QString& pass, const QString& dataBase, int an,
                           const QString& perioada);

private:
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations
