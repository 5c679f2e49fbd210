#include "OnrcSoapService.h"

#include "data/Settings.h"
#include "integrations/soap/SoapRecord.h"

namespace kwr::integrations::onrc {

namespace {

// the lookups' time-out (lookups/timeout_s)
int timeoutMs()
{
    const int seconds = Settings::instance().number(QStringLiteral("lookups/timeout_s"));
    return (seconds > 0 ? seconds : 60) * 1000;
}

}  // namespace

}  // namespace kwr::integrations::onrc

// ---- the records' elements, in wire order ----
// The service's types carry no xsi:type; "name" and "address" are held as
// name_ and address_.

namespace kwr::integrations {

using namespace onrc;

template <>
struct SoapRecord<companyBrief> {
    using C = companyBrief;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{
        asText("recomId", &C::recomId), asText("name", &C::name_), asText("county", &C::county),
        asText("country", &C::country), asText("city", &C::city), asText("fiscalCode", &C::fiscalCode),
        asText("registrationNumber", &C::registrationNumber), asText("registrationDate", &C::registrationDate),
        asText("legalForm", &C::legalForm), asText("dateOfLastUpdate", &C::dateOfLastUpdate),
        asText("status", &C::status), asRecord("matchedCompany", &C::matchedCompany),
        asRecord("matchedPerson", &C::matchedPerson), asText("matchedOldName", &C::matchedOldName)};
};

template <>
struct SoapRecord<searchResults> {
    using C = searchResults;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{
        asInteger("totalPageCount", &C::totalPageCount), asInteger("totalResultCount", &C::totalResultCount),
        asInteger("pageNumber", &C::pageNumber), asInteger("pageSize", &C::pageSize),
        asRepeated("results", &C::results)};
};

template <>
struct SoapRecord<personBrief> {
    using C = personBrief;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{asText("name", &C::name_), asText("birthDate", &C::birthDate),
                                                asText("birthPlace", &C::birthPlace), asText("city", &C::city)};
};

template <>
struct SoapRecord<companyActivity> {
    using C = companyActivity;
    static constexpr const char* type = nullptr;
    static constexpr auto elements =
        std::tuple{asText("activityCode", &C::activityCode), asInteger("activityPriority", &C::activityPriority)};
};

template <>
struct SoapRecord<address> {
    using C = address;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{
        asText("street", &C::street),   asText("city", &C::city),       asText("county", &C::county),
        asText("sector", &C::sector),   asText("country", &C::country), asText("zipCode", &C::zipCode),
        asText("additionalInfo", &C::additionalInfo)};
};

template <>
struct SoapRecord<office> {
    using C = office;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{asText("name", &C::name_), asRecord("address", &C::address_),
                                                asText("proof", &C::proof),
                                                asText("validityDuration", &C::validityDuration)};
};

template <>
struct SoapRecord<currencyValue> {
    using C = currencyValue;
    static constexpr const char* type = nullptr;
    static constexpr auto elements =
        std::tuple{asText("currencyCode", &C::currencyCode), asDecimal("value", &C::value)};
};

template <>
struct SoapRecord<annualBalanceReport> {
    using C = annualBalanceReport;
    static constexpr const char* type = nullptr;
    static constexpr auto elements =
        std::tuple{asInteger("year", &C::year), asRecord("turnover", &C::turnover),
                   asInteger("numberOfEmployees", &C::numberOfEmployees), asRecord("grossProfit", &C::grossProfit)};
};

template <>
struct SoapRecord<person> {
    using C = person;
    static constexpr const char* type = nullptr;
    static constexpr auto elements =
        std::tuple{asText("name", &C::name_), asText("birthDate", &C::birthDate),
                   asRecord("birthPlace", &C::birthPlace), asText("citizenship", &C::citizenship),
                   asRecord("address", &C::address_)};
};

// the derived types: their base's elements first
template <>
struct SoapRecord<administratorPerson> {
    using C = administratorPerson;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple_cat(
        SoapRecord<person>::elements,
        std::tuple{asText("role", &C::role), asText("abilities", &C::abilities),
                   asText("mandateInstatementDate", &C::mandateInstatementDate),
                   asText("mandateExpirationDate", &C::mandateExpirationDate),
                   asInteger("mandateDuration", &C::mandateDuration)});
};

template <>
struct SoapRecord<associatePerson> {
    using C = associatePerson;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple_cat(
        SoapRecord<person>::elements,
        std::tuple{asRecord("contributionToCapital", &C::contributionToCapital),
                   asDecimal("percentageShareInBenefitsAndLosses", &C::percentageShareInBenefitsAndLosses),
                   asInteger("numberOfShares", &C::numberOfShares)});
};

template <>
struct SoapRecord<recomInfoItemPrice> {
    using C = recomInfoItemPrice;
    static constexpr const char* type = nullptr;
    static constexpr auto elements =
        std::tuple{asText("itemName", &C::itemName), asInteger("itemCount", &C::itemCount),
                   asRecord("unitPrice", &C::unitPrice), asRecord("total", &C::total)};
};

template <>
struct SoapRecord<recomPrice> {
    using C = recomPrice;
    static constexpr const char* type = nullptr;
    static constexpr auto elements =
        std::tuple{asRepeated("itemPriceList", &C::itemPriceList), asRecord("total", &C::total),
                   asRecord("accountBalance", &C::accountBalance)};
};

template <>
struct SoapRecord<dataRequest> {
    using C = dataRequest;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{asBoolean("requestShortInfo", &C::requestShortInfo),
                                                asBoolean("requestExtenedInfo", &C::requestExtenedInfo)};
};

template <>
struct SoapRecord<associateGroup> {
    using C = associateGroup;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{
        asInteger("totalNumber", &C::totalNumber),
        asRecord("totalContributionToCapital", &C::totalContributionToCapital),
        asDecimal("totalPercentageShareInBenefitsAndLosses", &C::totalPercentageShareInBenefitsAndLosses),
        asText("legalForm", &C::legalForm), asInteger("totalNumberOfShares", &C::totalNumberOfShares)};
};

template <>
struct SoapRecord<company> {
    using C = company;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple{
        asText("recomId", &C::recomId),
        asText("name", &C::name_),
        asRepeated("oldNames", &C::oldNames),
        asRecord("registeredOffice", &C::registeredOffice),
        asRecord("address", &C::address_),
        asText("legalForm", &C::legalForm),
        asText("fiscalCode", &C::fiscalCode),
        asText("registrationNumber", &C::registrationNumber),
        asText("registrationDate", &C::registrationDate),
        asText("companyAge", &C::companyAge),
        asText("status", &C::status),
        asText("warningSignals", &C::warningSignals),
        asRepeated("primaryActivities", &C::primaryActivities),
        asRepeated("secondaryActivities", &C::secondaryActivities),
        asText("dateOfLastUpdate", &C::dateOfLastUpdate),
        asRecord("subscribedCapital", &C::subscribedCapital),
        asRecord("paidUpCapital", &C::paidUpCapital),
        asRecord("foreignCapitalRON", &C::foreignCapitalRON),
        asRecord("foreignCapitalUSD", &C::foreignCapitalUSD),
        asInteger("numberOfSharesOrSocialParts", &C::numberOfSharesOrSocialParts),
        asRecord("valueOfOneShareOrSocialPart", &C::valueOfOneShareOrSocialPart),
        asRepeated("administratorPersonList", &C::administratorPersonList),
        asRepeated("administratorCompanyList", &C::administratorCompanyList),
        asRepeated("associatePersonList", &C::associatePersonList),
        asRepeated("associateCompanyList", &C::associateCompanyList),
        asRepeated("associateGroupList", &C::associateGroupList),
        asRepeated("branchList", &C::branchList),
        asRepeated("secondaryOfficeList", &C::secondaryOfficeList),
        asRepeated("annualBalanceReportList", &C::annualBalanceReportList),
        asRecord("recomPrice", &C::recomPrice_)};
};

template <>
struct SoapRecord<associateCompany> {
    using C = associateCompany;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple_cat(
        SoapRecord<company>::elements,
        std::tuple{asRecord("contributionToCapital", &C::contributionToCapital),
                   asDecimal("percentageShareInBenefitsAndLosses", &C::percentageShareInBenefitsAndLosses)});
};

template <>
struct SoapRecord<administratorCompany> {
    using C = administratorCompany;
    static constexpr const char* type = nullptr;
    static constexpr auto elements = std::tuple_cat(
        SoapRecord<company>::elements,
        std::tuple{asRecord("representative", &C::representative), asText("role", &C::role),
                   asText("abilities", &C::abilities), asText("mandateInstatementDate", &C::mandateInstatementDate),
                   asText("mandateExpirationDate", &C::mandateExpirationDate),
                   asInteger("mandateDuration", &C::mandateDuration)});
};

}  // namespace kwr::integrations

namespace kwr::integrations::onrc {

// ---- data classes ----

SoapNode companyBrief::toNode(const QString& name) const { return writeRecord(*this, name); }
void companyBrief::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode searchResults::toNode(const QString& name) const { return writeRecord(*this, name); }
void searchResults::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode personBrief::toNode(const QString& name) const { return writeRecord(*this, name); }
void personBrief::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode companyActivity::toNode(const QString& name) const { return writeRecord(*this, name); }
void companyActivity::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode address::toNode(const QString& name) const { return writeRecord(*this, name); }
void address::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode office::toNode(const QString& name) const { return writeRecord(*this, name); }
void office::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode currencyValue::toNode(const QString& name) const { return writeRecord(*this, name); }
void currencyValue::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode annualBalanceReport::toNode(const QString& name) const { return writeRecord(*this, name); }
void annualBalanceReport::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode person::toNode(const QString& name) const { return writeRecord(*this, name); }
void person::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode administratorPerson::toNode(const QString& name) const { return writeRecord(*this, name); }
void administratorPerson::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode associatePerson::toNode(const QString& name) const { return writeRecord(*this, name); }
void associatePerson::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode recomInfoItemPrice::toNode(const QString& name) const { return writeRecord(*this, name); }
void recomInfoItemPrice::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode recomPrice::toNode(const QString& name) const { return writeRecord(*this, name); }
void recomPrice::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode dataRequest::toNode(const QString& name) const { return writeRecord(*this, name); }
void dataRequest::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode associateGroup::toNode(const QString& name) const { return writeRecord(*this, name); }
void associateGroup::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode company::toNode(const QString& name) const { return writeRecord(*this, name); }
void company::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode associateCompany::toNode(const QString& name) const { return writeRecord(*this, name); }
void associateCompany::read(const SoapNode& n) { readRecord(*this, n); }

SoapNode administratorCompany::toNode(const QString& name) const { return writeRecord(*this, name); }
void administratorCompany::read(const SoapNode& n) { readRecord(*this, n); }

// ---- binding ----

QStringList typeNames()
{
    return {QStringLiteral("companyBrief"), QStringLiteral("searchResults"), QStringLiteral("personBrief"),
            QStringLiteral("companyActivity"), QStringLiteral("office"), QStringLiteral("address"),
            QStringLiteral("annualBalanceReport"), QStringLiteral("person"), QStringLiteral("administratorPerson"),
            QStringLiteral("associatePerson"), QStringLiteral("recomInfoItemPrice"), QStringLiteral("recomPrice"),
            QStringLiteral("dataRequest"), QStringLiteral("currencyValue"), QStringLiteral("associateGroup"),
            QStringLiteral("company"), QStringLiteral("associateCompany"), QStringLiteral("administratorCompany"),
            QStringLiteral("Array_Of_companyBrief"), QStringLiteral("Array_Of_companyActivity"),
            QStringLiteral("Array_Of_office"), QStringLiteral("Array_Of_annualBalanceReport"),
            QStringLiteral("Array_Of_administratorPerson"), QStringLiteral("Array_Of_administratorCompany"),
            QStringLiteral("Array_Of_associatePerson"), QStringLiteral("Array_Of_associateCompany"),
            QStringLiteral("Array_Of_associateGroup"), QStringLiteral("Array_Of_company"),
            QStringLiteral("Array_Of_recomInfoItemPrice"), QStringLiteral("InvalidInputException"),
            QStringLiteral("ProcessingErrorException"), QStringLiteral("LoginFailedException"),
            QStringLiteral("InsufficientFundsException")};
}

SoapBinding binding()
{
    QHash<QString, SoapFaultRaiser> faults;
    faults.insert(QStringLiteral("InvalidInputException"), [](const ERemotableException& g, const SoapNode&) {
        throw InvalidInputException(g.faultString(), g.faultCode(), g.faultActor());
    });
    faults.insert(QStringLiteral("ProcessingErrorException"), [](const ERemotableException& g, const SoapNode&) {
        throw ProcessingErrorException(g.faultString(), g.faultCode(), g.faultActor());
    });
    faults.insert(QStringLiteral("LoginFailedException"), [](const ERemotableException& g, const SoapNode&) {
        throw LoginFailedException(g.faultString(), g.faultCode(), g.faultActor());
    });
    faults.insert(QStringLiteral("InsufficientFundsException"), [](const ERemotableException& g, const SoapNode& d) {
        InsufficientFundsException f(g.faultString(), g.faultCode(), g.faultActor());
        if (const SoapNode* p = d.child(QStringLiteral("recomPrice")); p && !p->nil) {
            f.recomPrice = std::make_shared<recomPrice>();
            f.recomPrice->read(*p);
        }
        throw f;
    });
    return SoapBinding::literal(Settings::instance().value(QStringLiteral("onrc/namespace")), faults);
}

// ---- QueryService ----

QueryService::QueryService(const QUrl& address, SoapClient* client)
    : address_(address), client_(client ? client : &own_)
{
}

SoapNode QueryService::invoke(const QString& operation, std::vector<SoapNode> params, const QString& username,
                              const QString& password)
{
    params.push_back(SoapNode::string(QStringLiteral("username"), username));
    params.push_back(SoapNode::string(QStringLiteral("password"), password));
    SoapCall call;
    call.url = address_;
    call.sendTimeoutMs = call.receiveTimeoutMs = timeoutMs();
    call.secrets = {username, password};
    const SoapNode response = client_->call(binding(), operation, params, call);
    const SoapNode* r = response.child(QStringLiteral("return"));
    return r ? *r : SoapNode{};
}

searchResults QueryService::search(const QString& operation, std::vector<SoapNode> params, const QString& username,
                                   const QString& password)
{
    searchResults out;
    out.read(invoke(operation, std::move(params), username, password));
    return out;
}

QString QueryService::text(const QString& operation, const QString& username, const QString& password)
{
    return invoke(operation, {}, username, password).text;
}

namespace {

SoapNode s(const char* name, const QString& v) { return SoapNode::string(QString::fromLatin1(name), v); }
SoapNode i(const char* name, qint32 v) { return SoapNode::integer(QString::fromLatin1(name), v); }

}  // namespace

searchResults QueryService::searchCompaniesByName(const QString& name, const QString& matchingRule,
                                                  const QString& county, qint32 pageNumber, const QString& username,
                                                  const QString& password)
{
    return search(QStringLiteral("searchCompaniesByName"),
                  {s("name", name), s("matchingRule", matchingRule), s("county", county), i("pageNumber", pageNumber)},
                  username, password);
}

QString QueryService::getServiceVersion(const QString& username, const QString& password)
{
    return text(QStringLiteral("getServiceVersion"), username, password);
}

recomPrice QueryService::getDataPrice(const QString& recomCompanyId, const dataRequest& request,
                                      const QString& username, const QString& password)
{
    recomPrice out;
    out.read(invoke(QStringLiteral("getDataPrice"),
                    {s("recomCompanyId", recomCompanyId), request.toNode(QStringLiteral("dataRequest"))}, username,
                    password));
    return out;
}

void QueryService::switchDataSource(const QString& username, const QString& password)
{
    invoke(QStringLiteral("switchDataSource"), {}, username, password);
}

searchResults QueryService::searchCompaniesByAdministratorPersonName(const QString& name, const QString& matchingRule,
                                                                     const QString& birthDate, const QString& county,
                                                                     qint32 pageNumber, const QString& username,
                                                                     const QString& password)
{
    return search(QStringLiteral("searchCompaniesByAdministratorPersonName"),
                  {s("name", name), s("matchingRule", matchingRule), s("birthDate", birthDate), s("county", county),
                   i("pageNumber", pageNumber)},
                  username, password);
}

searchResults QueryService::searchCompaniesByAdministratorCompanyName(const QString& name,
                                                                      const QString& matchingRule,
                                                                      const QString& county, qint32 pageNumber,
                                                                      const QString& username,
                                                                      const QString& password)
{
    return search(QStringLiteral("searchCompaniesByAdministratorCompanyName"),
                  {s("name", name), s("matchingRule", matchingRule), s("county", county), i("pageNumber", pageNumber)},
                  username, password);
}

QString QueryService::getDataSourceNameList(const QString& username, const QString& password)
{
    return text(QStringLiteral("getDataSourceNameList"), username, password);
}

company QueryService::getData(const QString& recomCompanyId, const dataRequest& request, const QString& username,
                              const QString& password)
{
    company out;
    out.read(invoke(QStringLiteral("getData"),
                    {s("recomCompanyId", recomCompanyId), request.toNode(QStringLiteral("dataRequest"))}, username,
                    password));
    return out;
}

searchResults QueryService::searchCompaniesByFiscalCode(const QString& fiscalCode, const QString& username,
                                                        const QString& password)
{
    return search(QStringLiteral("searchCompaniesByFiscalCode"), {s("fiscalCode", fiscalCode)}, username, password);
}

QString QueryService::getCurrentDataSourceName(const QString& username, const QString& password)
{
    return text(QStringLiteral("getCurrentDataSourceName"), username, password);
}

searchResults QueryService::searchCompaniesByAssociatePersonName(const QString& name, const QString& matchingRule,
                                                                 const QString& birthDate, const QString& county,
                                                                 qint32 pageNumber, const QString& username,
                                                                 const QString& password)
{
    return search(QStringLiteral("searchCompaniesByAssociatePersonName"),
                  {s("name", name), s("matchingRule", matchingRule), s("birthDate", birthDate), s("county", county),
                   i("pageNumber", pageNumber)},
                  username, password);
}

searchResults QueryService::searchCompaniesByAssociateCompanyName(const QString& name, const QString& matchingRule,
                                                                  const QString& county, qint32 pageNumber,
                                                                  const QString& username, const QString& password)
{
    return search(QStringLiteral("searchCompaniesByAssociateCompanyName"),
                  {s("name", name), s("matchingRule", matchingRule), s("county", county), i("pageNumber", pageNumber)},
                  username, password);
}

searchResults QueryService::searchCompaniesByRegistrationNumber(const QString& registrationNumber,
                                                                const QString& username, const QString& password)
{
    return search(QStringLiteral("searchCompaniesByRegistrationNumber"), {s("registrationNumber", registrationNumber)},
                  username, password);
}

searchResults QueryService::searchCompaniesByOldName(const QString& oldName, const QString& matchingRule,
                                                     const QString& county, qint32 pageNumber,
                                                     const QString& username, const QString& password)
{
    return search(QStringLiteral("searchCompaniesByOldName"),
                  {s("oldName", oldName), s("matchingRule", matchingRule), s("county", county),
                   i("pageNumber", pageNumber)},
                  username, password);
}

// ---- WsKWR_ONRC ----

WsKWR_ONRC::WsKWR_ONRC(const QUrl& address, SoapClient* client)
    : address_(address), client_(client ? client : &own_)
{
}

SoapBinding WsKWR_ONRC::binding()
{
    SoapBinding b;
    b.rpcEncoded = true;
    b.ns = Settings::instance().value(QStringLiteral("onrc/kwr_namespace"));
    return b;
}

QString WsKWR_ONRC::getCuiInfo(const QString& cuiFirma, const QString& user, const QString& pass)
{
    SoapCall call;
    call.url = address_;
    call.sendTimeoutMs = call.receiveTimeoutMs = timeoutMs();
    call.secrets = {user, pass};
    const SoapNode response =
        client_->call(binding(), QStringLiteral("getCuiInfo"),
                      {s("cuiFirma", cuiFirma), s("user", user), s("pass", pass)}, call);
    const SoapNode* r = SoapClient::result(response, QStringLiteral("return"));
    return r ? r->text : QString();
}

}  // namespace kwr::integrations::onrc
