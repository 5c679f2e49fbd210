#include "OnrcSoapService.h"

#include "data/Settings.h"

namespace kwr::integrations::onrc {

namespace {

// ---- writing ----

void put(SoapNode& p, const char* name, const std::optional<QString>& v)
{
    if (v)
        p.children.push_back(SoapNode::string(QString::fromLatin1(name), *v));
}

template <class T>
void putObject(SoapNode& p, const char* name, const std::optional<T>& v)
{
    if (v)
        p.children.push_back(v->toNode(QString::fromLatin1(name)));
}

template <class T>
void putObject(SoapNode& p, const char* name, const std::shared_ptr<T>& v)
{
    if (v)
        p.children.push_back(v->toNode(QString::fromLatin1(name)));
}

template <class L>
void putArray(SoapNode& p, const char* name, const std::optional<L>& v)
{
    if (v)
        for (const auto& item : *v)
            p.children.push_back(item.toNode(QString::fromLatin1(name)));
}

void putTexts(SoapNode& p, const char* name, const std::optional<QList<QString>>& v)
{
    if (v)
        for (const QString& item : *v)
            p.children.push_back(SoapNode::string(QString::fromLatin1(name), item));
}

SoapNode complex(const QString& name) { return SoapNode::complex(name, QString()); }

// ---- reading ----

const SoapNode* present(const SoapNode& n, const char* name)
{
    const SoapNode* c = n.child(QString::fromLatin1(name));
    return c && !c->nil ? c : nullptr;
}

std::optional<QString> text(const SoapNode& n, const char* name)
{
    if (const SoapNode* c = present(n, name))
        return c->text;
    return std::nullopt;
}

qint64 integer(const SoapNode& n, const char* name)
{
    const SoapNode* c = present(n, name);
    return c ? c->text.trimmed().toLongLong() : 0;
}

double number(const SoapNode& n, const char* name)
{
    const SoapNode* c = present(n, name);
    return c ? c->text.trimmed().toDouble() : 0;
}

bool boolean(const SoapNode& n, const char* name)
{
    const SoapNode* c = present(n, name);
    return c && c->toBool();
}

template <class T>
std::optional<T> object(const SoapNode& n, const char* name)
{
    const SoapNode* c = present(n, name);
    if (!c)
        return std::nullopt;
    T t;
    t.read(*c);
    return t;
}

template <class T>
std::shared_ptr<T> shared(const SoapNode& n, const char* name)
{
    const SoapNode* c = present(n, name);
    if (!c)
        return nullptr;
    auto t = std::make_shared<T>();
    t->read(*c);
    return t;
}

// A repeated element: every occurrence in order, nil ones left out; not
// set when there is none.
template <class L>
std::optional<L> array(const SoapNode& n, const char* name)
{
    const QString wire = QString::fromLatin1(name);
    std::optional<L> out;
    for (const SoapNode& c : n.children) {
        if (c.name != wire)
            continue;
        if (!out)
            out.emplace();
        if (c.nil)
            continue;
        typename L::value_type item;
        item.read(c);
        out->push_back(std::move(item));
    }
    return out;
}

std::optional<QList<QString>> texts(const SoapNode& n, const char* name)
{
    const QString wire = QString::fromLatin1(name);
    std::optional<QList<QString>> out;
    for (const SoapNode& c : n.children) {
        if (c.name != wire)
            continue;
        if (!out)
            out.emplace();
        if (!c.nil)
            out->append(c.text);
    }
    return out;
}

// the lookups' time-out (lookups/timeout_s)
int timeoutMs()
{
    const int seconds = Settings::instance().number(QStringLiteral("lookups/timeout_s"));
    return (seconds > 0 ? seconds : 60) * 1000;
}

}  // namespace

// ---- data classes ----

SoapNode companyBrief::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "recomId", recomId);
    put(n, "name", name_);
    put(n, "county", county);
    put(n, "country", country);
    put(n, "city", city);
    put(n, "fiscalCode", fiscalCode);
    put(n, "registrationNumber", registrationNumber);
    put(n, "registrationDate", registrationDate);
    put(n, "legalForm", legalForm);
    put(n, "dateOfLastUpdate", dateOfLastUpdate);
    put(n, "status", status);
    putObject(n, "matchedCompany", matchedCompany);
    putObject(n, "matchedPerson", matchedPerson);
    put(n, "matchedOldName", matchedOldName);
    return n;
}

void companyBrief::read(const SoapNode& n)
{
    recomId = text(n, "recomId");
    name_ = text(n, "name");
    county = text(n, "county");
    country = text(n, "country");
    city = text(n, "city");
    fiscalCode = text(n, "fiscalCode");
    registrationNumber = text(n, "registrationNumber");
    registrationDate = text(n, "registrationDate");
    legalForm = text(n, "legalForm");
    dateOfLastUpdate = text(n, "dateOfLastUpdate");
    status = text(n, "status");
    matchedCompany = shared<companyBrief>(n, "matchedCompany");
    matchedPerson = shared<personBrief>(n, "matchedPerson");
    matchedOldName = text(n, "matchedOldName");
}

SoapNode searchResults::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    n.children.push_back(SoapNode::integer(QStringLiteral("totalPageCount"), totalPageCount));
    n.children.push_back(SoapNode::integer(QStringLiteral("totalResultCount"), totalResultCount));
    n.children.push_back(SoapNode::integer(QStringLiteral("pageNumber"), pageNumber));
    n.children.push_back(SoapNode::integer(QStringLiteral("pageSize"), pageSize));
    putArray(n, "results", results);
    return n;
}

void searchResults::read(const SoapNode& n)
{
    totalPageCount = qint32(integer(n, "totalPageCount"));
    totalResultCount = qint32(integer(n, "totalResultCount"));
    pageNumber = qint32(integer(n, "pageNumber"));
    pageSize = qint32(integer(n, "pageSize"));
    results = array<QList<companyBrief>>(n, "results");
}

SoapNode personBrief::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "name", name_);
    put(n, "birthDate", birthDate);
    put(n, "birthPlace", birthPlace);
    put(n, "city", city);
    return n;
}

void personBrief::read(const SoapNode& n)
{
    name_ = text(n, "name");
    birthDate = text(n, "birthDate");
    birthPlace = text(n, "birthPlace");
    city = text(n, "city");
}

SoapNode companyActivity::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "activityCode", activityCode);
    n.children.push_back(SoapNode::integer(QStringLiteral("activityPriority"), activityPriority));
    return n;
}

void companyActivity::read(const SoapNode& n)
{
    activityCode = text(n, "activityCode");
    activityPriority = qint32(integer(n, "activityPriority"));
}

SoapNode address::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "street", street);
    put(n, "city", city);
    put(n, "county", county);
    put(n, "sector", sector);
    put(n, "country", country);
    put(n, "zipCode", zipCode);
    put(n, "additionalInfo", additionalInfo);
    return n;
}

void address::read(const SoapNode& n)
{
    street = text(n, "street");
    city = text(n, "city");
    county = text(n, "county");
    sector = text(n, "sector");
    country = text(n, "country");
    zipCode = text(n, "zipCode");
    additionalInfo = text(n, "additionalInfo");
}

SoapNode office::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "name", name_);
    putObject(n, "address", address_);
    put(n, "proof", proof);
    put(n, "validityDuration", validityDuration);
    return n;
}

void office::read(const SoapNode& n)
{
    name_ = text(n, "name");
    address_ = object<address>(n, "address");
    proof = text(n, "proof");
    validityDuration = text(n, "validityDuration");
}

SoapNode currencyValue::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "currencyCode", currencyCode);
    n.children.push_back(SoapNode::number(QStringLiteral("value"), value));
    return n;
}

void currencyValue::read(const SoapNode& n)
{
    currencyCode = text(n, "currencyCode");
    value = number(n, "value");
}

SoapNode annualBalanceReport::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    n.children.push_back(SoapNode::integer(QStringLiteral("year"), year));
    putObject(n, "turnover", turnover);
    n.children.push_back(SoapNode::integer(QStringLiteral("numberOfEmployees"), numberOfEmployees));
    putObject(n, "grossProfit", grossProfit);
    return n;
}

void annualBalanceReport::read(const SoapNode& n)
{
    year = qint32(integer(n, "year"));
    turnover = object<currencyValue>(n, "turnover");
    numberOfEmployees = qint32(integer(n, "numberOfEmployees"));
    grossProfit = object<currencyValue>(n, "grossProfit");
}

void person::writeTo(SoapNode& n) const
{
    put(n, "name", name_);
    put(n, "birthDate", birthDate);
    putObject(n, "birthPlace", birthPlace);
    put(n, "citizenship", citizenship);
    putObject(n, "address", address_);
}

SoapNode person::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    writeTo(n);
    return n;
}

void person::read(const SoapNode& n)
{
    name_ = text(n, "name");
    birthDate = text(n, "birthDate");
    birthPlace = object<address>(n, "birthPlace");
    citizenship = text(n, "citizenship");
    address_ = object<address>(n, "address");
}

SoapNode administratorPerson::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    writeTo(n);
    put(n, "role", role);
    put(n, "abilities", abilities);
    put(n, "mandateInstatementDate", mandateInstatementDate);
    put(n, "mandateExpirationDate", mandateExpirationDate);
    n.children.push_back(SoapNode::integer(QStringLiteral("mandateDuration"), mandateDuration));
    return n;
}

void administratorPerson::read(const SoapNode& n)
{
    person::read(n);
    role = text(n, "role");
    abilities = text(n, "abilities");
    mandateInstatementDate = text(n, "mandateInstatementDate");
    mandateExpirationDate = text(n, "mandateExpirationDate");
    mandateDuration = qint32(integer(n, "mandateDuration"));
}

SoapNode associatePerson::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    writeTo(n);
    putObject(n, "contributionToCapital", contributionToCapital);
    n.children.push_back(SoapNode::number(QStringLiteral("percentageShareInBenefitsAndLosses"),
                                          percentageShareInBenefitsAndLosses));
    n.children.push_back(SoapNode::integer(QStringLiteral("numberOfShares"), numberOfShares));
    return n;
}

void associatePerson::read(const SoapNode& n)
{
    person::read(n);
    contributionToCapital = object<currencyValue>(n, "contributionToCapital");
    percentageShareInBenefitsAndLosses = number(n, "percentageShareInBenefitsAndLosses");
    numberOfShares = qint32(integer(n, "numberOfShares"));
}

SoapNode recomInfoItemPrice::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    put(n, "itemName", itemName);
    n.children.push_back(SoapNode::integer(QStringLiteral("itemCount"), itemCount));
    putObject(n, "unitPrice", unitPrice);
    putObject(n, "total", total);
    return n;
}

void recomInfoItemPrice::read(const SoapNode& n)
{
    itemName = text(n, "itemName");
    itemCount = qint32(integer(n, "itemCount"));
    unitPrice = object<currencyValue>(n, "unitPrice");
    total = object<currencyValue>(n, "total");
}

SoapNode recomPrice::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    putArray(n, "itemPriceList", itemPriceList);
    putObject(n, "total", total);
    putObject(n, "accountBalance", accountBalance);
    return n;
}

void recomPrice::read(const SoapNode& n)
{
    itemPriceList = array<QList<recomInfoItemPrice>>(n, "itemPriceList");
    total = object<currencyValue>(n, "total");
    accountBalance = object<currencyValue>(n, "accountBalance");
}

SoapNode dataRequest::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    n.children.push_back(SoapNode::boolean(QStringLiteral("requestShortInfo"), requestShortInfo));
    n.children.push_back(SoapNode::boolean(QStringLiteral("requestExtenedInfo"), requestExtenedInfo));
    return n;
}

void dataRequest::read(const SoapNode& n)
{
    requestShortInfo = boolean(n, "requestShortInfo");
    requestExtenedInfo = boolean(n, "requestExtenedInfo");
}

SoapNode associateGroup::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    n.children.push_back(SoapNode::integer(QStringLiteral("totalNumber"), totalNumber));
    putObject(n, "totalContributionToCapital", totalContributionToCapital);
    n.children.push_back(SoapNode::number(QStringLiteral("totalPercentageShareInBenefitsAndLosses"),
                                          totalPercentageShareInBenefitsAndLosses));
    put(n, "legalForm", legalForm);
    n.children.push_back(SoapNode::integer(QStringLiteral("totalNumberOfShares"), totalNumberOfShares));
    return n;
}

void associateGroup::read(const SoapNode& n)
{
    totalNumber = qint32(integer(n, "totalNumber"));
    totalContributionToCapital = object<currencyValue>(n, "totalContributionToCapital");
    totalPercentageShareInBenefitsAndLosses = number(n, "totalPercentageShareInBenefitsAndLosses");
    legalForm = text(n, "legalForm");
    totalNumberOfShares = integer(n, "totalNumberOfShares");
}

void company::writeTo(SoapNode& n) const
{
    put(n, "recomId", recomId);
    put(n, "name", name_);
    putTexts(n, "oldNames", oldNames);
    putObject(n, "registeredOffice", registeredOffice);
    putObject(n, "address", address_);
    put(n, "legalForm", legalForm);
    put(n, "fiscalCode", fiscalCode);
    put(n, "registrationNumber", registrationNumber);
    put(n, "registrationDate", registrationDate);
    put(n, "companyAge", companyAge);
    put(n, "status", status);
    put(n, "warningSignals", warningSignals);
    putArray(n, "primaryActivities", primaryActivities);
    putArray(n, "secondaryActivities", secondaryActivities);
    put(n, "dateOfLastUpdate", dateOfLastUpdate);
    putObject(n, "subscribedCapital", subscribedCapital);
    putObject(n, "paidUpCapital", paidUpCapital);
    putObject(n, "foreignCapitalRON", foreignCapitalRON);
    putObject(n, "foreignCapitalUSD", foreignCapitalUSD);
    n.children.push_back(SoapNode::integer(QStringLiteral("numberOfSharesOrSocialParts"), numberOfSharesOrSocialParts));
    putObject(n, "valueOfOneShareOrSocialPart", valueOfOneShareOrSocialPart);
    putArray(n, "administratorPersonList", administratorPersonList);
    putArray(n, "administratorCompanyList", administratorCompanyList);
    putArray(n, "associatePersonList", associatePersonList);
    putArray(n, "associateCompanyList", associateCompanyList);
    putArray(n, "associateGroupList", associateGroupList);
    putArray(n, "branchList", branchList);
    putArray(n, "secondaryOfficeList", secondaryOfficeList);
    putArray(n, "annualBalanceReportList", annualBalanceReportList);
    putObject(n, "recomPrice", recomPrice_);
}

SoapNode company::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    writeTo(n);
    return n;
}

void company::read(const SoapNode& n)
{
    recomId = text(n, "recomId");
    name_ = text(n, "name");
    oldNames = texts(n, "oldNames");
    registeredOffice = object<office>(n, "registeredOffice");
    address_ = object<address>(n, "address");
    legalForm = text(n, "legalForm");
    fiscalCode = text(n, "fiscalCode");
    registrationNumber = text(n, "registrationNumber");
    registrationDate = text(n, "registrationDate");
    companyAge = text(n, "companyAge");
    status = text(n, "status");
    warningSignals = text(n, "warningSignals");
    primaryActivities = array<QList<companyActivity>>(n, "primaryActivities");
    secondaryActivities = array<QList<companyActivity>>(n, "secondaryActivities");
    dateOfLastUpdate = text(n, "dateOfLastUpdate");
    subscribedCapital = object<currencyValue>(n, "subscribedCapital");
    paidUpCapital = object<currencyValue>(n, "paidUpCapital");
    foreignCapitalRON = object<currencyValue>(n, "foreignCapitalRON");
    foreignCapitalUSD = object<currencyValue>(n, "foreignCapitalUSD");
    numberOfSharesOrSocialParts = integer(n, "numberOfSharesOrSocialParts");
    valueOfOneShareOrSocialPart = object<currencyValue>(n, "valueOfOneShareOrSocialPart");
    administratorPersonList = array<QList<administratorPerson>>(n, "administratorPersonList");
    administratorCompanyList = array<std::vector<administratorCompany>>(n, "administratorCompanyList");
    associatePersonList = array<QList<associatePerson>>(n, "associatePersonList");
    associateCompanyList = array<std::vector<associateCompany>>(n, "associateCompanyList");
    associateGroupList = array<QList<associateGroup>>(n, "associateGroupList");
    branchList = array<std::vector<company>>(n, "branchList");
    secondaryOfficeList = array<QList<office>>(n, "secondaryOfficeList");
    annualBalanceReportList = array<QList<annualBalanceReport>>(n, "annualBalanceReportList");
    recomPrice_ = shared<recomPrice>(n, "recomPrice");
}

SoapNode associateCompany::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    writeTo(n);
    putObject(n, "contributionToCapital", contributionToCapital);
    n.children.push_back(SoapNode::number(QStringLiteral("percentageShareInBenefitsAndLosses"),
                                          percentageShareInBenefitsAndLosses));
    return n;
}

void associateCompany::read(const SoapNode& n)
{
    company::read(n);
    contributionToCapital = object<currencyValue>(n, "contributionToCapital");
    percentageShareInBenefitsAndLosses = number(n, "percentageShareInBenefitsAndLosses");
}

SoapNode administratorCompany::toNode(const QString& name) const
{
    SoapNode n = complex(name);
    writeTo(n);
    putObject(n, "representative", representative);
    put(n, "role", role);
    put(n, "abilities", abilities);
    put(n, "mandateInstatementDate", mandateInstatementDate);
    put(n, "mandateExpirationDate", mandateExpirationDate);
    n.children.push_back(SoapNode::integer(QStringLiteral("mandateDuration"), mandateDuration));
    return n;
}

void administratorCompany::read(const SoapNode& n)
{
    company::read(n);
    representative = object<person>(n, "representative");
    role = text(n, "role");
    abilities = text(n, "abilities");
    mandateInstatementDate = text(n, "mandateInstatementDate");
    mandateExpirationDate = text(n, "mandateExpirationDate");
    mandateDuration = qint32(integer(n, "mandateDuration"));
}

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
        f.recomPrice = shared<recomPrice>(d, "recomPrice");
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
