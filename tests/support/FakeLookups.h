#pragma once

#include "FakeHttpServer.h"

#include <QHash>
#include <memory>
#include <vector>

namespace kwr::test {

// An environment value (a setting's KWR_ variable) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
    ~ScopedEnv() { qunsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

// The company lookups' services on one loopback fake, the lookups' settings
// pointed at it for the object's life: the tax authority's VAT-payer
// service (POST .../ws/tva, JSON), the ministry's company page (a form,
// then the answer table, with a session cookie), the company-data service
// (/api/companies/CODE.xml) and its postal codes (/api/addresses.json).
// Unknown codes get the services' not-found answers; a test may replace
// `server.handler` for anything else.
class FakeLookups {
public:
    explicit FakeLookups(FakeHttpServer::Tls tls = FakeHttpServer::Tls::None);

    FakeHttpServer server;
    QHash<QString, QByteArray> anaf;         // bare code -> company object (anafCompany)
    QHash<QString, QStringList> ministry;    // code -> the 28 values of the answer table
    QHash<QString, QByteArray> companyData;  // code -> XML document (companyXml)
    QByteArray postal = "[]";

    // The authority's reply for these companies and unknown codes.
    static QByteArray anafAnswer(const QList<QByteArray>& found, const QStringList& notFound = {});
    // One company of it, its published shape; the fiscal address in Turda.
    static QByteArray anafCompany(const QString& cui, const QString& name, bool vatPayer = true);
    static QByteArray ministryFormPage();
    // Four layout tables (one nested), then the answer table of these rows.
    static QByteArray ministryAnswerPage(const QStringList& values);
    // A whole answer: a VAT registration on 01.02.2010, "NU" for the rest.
    static QStringList ministryValues(const QString& name = QStringLiteral("SOCIETATEA ŞTEFAN & ÉMILE SRL"));
    // registration-id and vat left out when null.
    static QByteArray companyXml(const QString& code, const QString& name, const QString& registration,
                                 const QString& vat);

private:
    FakeReply answer(const FakeRequest& rq) const;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace kwr::test
