#pragma once

#include "data/net/RemoteFaults.h"
#include "data/net/SoapClient.h"

#include <QList>
#include <memory>
#include <optional>

// The trade registry's company-data service RECOM (interface QueryService):
// document/literal SOAP 1.1, UTF-8, empty SOAP action, its namespace the
// setting onrc/namespace, elements unqualified, every result "return".
// Elements held in std::optional (arrays included) are written only when
// set; the others always. An array is a repeated element without wrapper.
namespace kwr::integrations::onrc {

struct personBrief;
struct companyBrief {
    std::optional<QString> recomId, name_, county, country, city, fiscalCode, registrationNumber, registrationDate,
        legalForm, dateOfLastUpdate, status;
    std::shared_ptr<companyBrief> matchedCompany;  // null: not set
    std::shared_ptr<personBrief> matchedPerson;
    std::optional<QString> matchedOldName;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct searchResults {
    qint32 totalPageCount = 0, totalResultCount = 0, pageNumber = 0, pageSize = 0;
    std::optional<QList<companyBrief>> results;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct personBrief {
    std::optional<QString> name_, birthDate, birthPlace, city;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct companyActivity {
    std::optional<QString> activityCode;
    qint32 activityPriority = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct address {
    std::optional<QString> street, city, county, sector, country, zipCode, additionalInfo;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct office {
    std::optional<QString> name_;
    std::optional<address> address_;  // wire name "address"
    std::optional<QString> proof, validityDuration;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct currencyValue {
    std::optional<QString> currencyCode;
    double value = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct annualBalanceReport {
    qint32 year = 0;
    std::optional<currencyValue> turnover;
    qint32 numberOfEmployees = 0;
    std::optional<currencyValue> grossProfit;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct person {
    std::optional<QString> name_, birthDate;
    std::optional<address> birthPlace;
    std::optional<QString> citizenship;
    std::optional<address> address_;  // wire name "address"
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct administratorPerson : person {
    std::optional<QString> role, abilities, mandateInstatementDate, mandateExpirationDate;
    qint32 mandateDuration = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct associatePerson : person {
    std::optional<currencyValue> contributionToCapital;
    double percentageShareInBenefitsAndLosses = 0;
    qint32 numberOfShares = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct recomInfoItemPrice {
    std::optional<QString> itemName;
    qint32 itemCount = 0;
    std::optional<currencyValue> unitPrice, total;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct recomPrice {
    std::optional<QList<recomInfoItemPrice>> itemPriceList;
    std::optional<currencyValue> total, accountBalance;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct dataRequest {
    bool requestShortInfo = false;
    bool requestExtenedInfo = false;  // the service's own spelling
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct associateGroup {
    qint32 totalNumber = 0;
    std::optional<currencyValue> totalContributionToCapital;
    double totalPercentageShareInBenefitsAndLosses = 0;
    std::optional<QString> legalForm;
    qint64 totalNumberOfShares = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct administratorCompany;
struct associateCompany;
struct company {
    std::optional<QString> recomId, name_;
    std::optional<QList<QString>> oldNames;
    std::optional<office> registeredOffice;
    std::optional<address> address_;  // wire name "address"
    std::optional<QString> legalForm, fiscalCode, registrationNumber, registrationDate, companyAge, status,
        warningSignals;
    std::optional<QList<companyActivity>> primaryActivities, secondaryActivities;
    std::optional<QString> dateOfLastUpdate;
    std::optional<currencyValue> subscribedCapital, paidUpCapital, foreignCapitalRON, foreignCapitalUSD;
    qint64 numberOfSharesOrSocialParts = 0;
    std::optional<currencyValue> valueOfOneShareOrSocialPart;
    std::optional<QList<administratorPerson>> administratorPersonList;
    std::optional<std::vector<administratorCompany>> administratorCompanyList;
    std::optional<QList<associatePerson>> associatePersonList;
    std::optional<std::vector<associateCompany>> associateCompanyList;
    std::optional<QList<associateGroup>> associateGroupList;
    std::optional<std::vector<company>> branchList;
    std::optional<QList<office>> secondaryOfficeList;
    std::optional<QList<annualBalanceReport>> annualBalanceReportList;
    std::shared_ptr<recomPrice> recomPrice_;  // wire name "recomPrice"; null: not set

    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct associateCompany : company {
    std::optional<currencyValue> contributionToCapital;
    double percentageShareInBenefitsAndLosses = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

struct administratorCompany : company {
    std::optional<person> representative;
    std::optional<QString> role, abilities, mandateInstatementDate, mandateExpirationDate;
    qint32 mandateDuration = 0;
    SoapNode toNode(const QString& name) const;
    void read(const SoapNode& n);
};

// The service's faults; each carries the fault string as its message.
class InvalidInputException : public ERemotableException {
public:
    using ERemotableException::ERemotableException;
};
class ProcessingErrorException : public ERemotableException {
public:
    using ERemotableException::ERemotableException;
};
class LoginFailedException : public ERemotableException {
public:
    using ERemotableException::ERemotableException;
};
class InsufficientFundsException : public ERemotableException {
public:
    using ERemotableException::ERemotableException;
    std::shared_ptr<onrc::recomPrice> recomPrice;  // null when the service sent nil
};

// The fault elements as plain data (their wire names drop the "2").
struct InvalidInputException2 {};
struct ProcessingErrorException2 {};
struct LoginFailedException2 {};
struct InsufficientFundsException2 {
    std::shared_ptr<onrc::recomPrice> recomPrice;
};

// The wire type names the service declares, in its namespace (arrays of
// text: "Array_Of_string" in the XML Schema namespace).
QStringList typeNames();
// The binding: namespace from the setting, the four faults by their wire names.
SoapBinding binding();

// The service at an address the caller gives; the registry account travels
// in every call and is masked in every error text.
class QueryService {
public:
    explicit QueryService(const QUrl& address, SoapClient* client = nullptr);

    searchResults searchCompaniesByName(const QString& name, const QString& matchingRule, const QString& county,
                                        qint32 pageNumber, const QString& username, const QString& password);
    QString getServiceVersion(const QString& username, const QString& password);
    recomPrice getDataPrice(const QString& recomCompanyId, const dataRequest& request, const QString& username,
                            const QString& password);
    void switchDataSource(const QString& username, const QString& password);
    searchResults searchCompaniesByAdministratorPersonName(const QString& name, const QString& matchingRule,
                                                           const QString& birthDate, const QString& county,
                                                           qint32 pageNumber, const QString& username,
                                                           const QString& password);
    searchResults searchCompaniesByAdministratorCompanyName(const QString& name, const QString& matchingRule,
                                                            const QString& county, qint32 pageNumber,
                                                            const QString& username, const QString& password);
    QString getDataSourceNameList(const QString& username, const QString& password);
    company getData(const QString& recomCompanyId, const dataRequest& request, const QString& username,
                    const QString& password);
    searchResults searchCompaniesByFiscalCode(const QString& fiscalCode, const QString& username,
                                              const QString& password);
    QString getCurrentDataSourceName(const QString& username, const QString& password);
    searchResults searchCompaniesByAssociatePersonName(const QString& name, const QString& matchingRule,
                                                       const QString& birthDate, const QString& county,
                                                       qint32 pageNumber, const QString& username,
                                                       const QString& password);
    searchResults searchCompaniesByAssociateCompanyName(const QString& name, const QString& matchingRule,
                                                        const QString& county, qint32 pageNumber,
                                                        const QString& username, const QString& password);
    searchResults searchCompaniesByRegistrationNumber(const QString& registrationNumber, const QString& username,
                                                      const QString& password);
    searchResults searchCompaniesByOldName(const QString& oldName, const QString& matchingRule,
                                           const QString& county, qint32 pageNumber, const QString& username,
                                           const QString& password);

private:
    // The operation's "return" element (nullptr: the reply has none).
    SoapNode invoke(const QString& operation, std::vector<SoapNode> params, const QString& username,
                    const QString& password);
    searchResults search(const QString& operation, std::vector<SoapNode> params, const QString& username,
                         const QString& password);
    QString text(const QString& operation, const QString& username, const QString& password);

    QUrl address_;
    SoapClient own_;
    SoapClient* client_;
};

// The one-operation company-information service WsKWR_ONRC: rpc/encoded
// SOAP 1.1, UTF-8, empty SOAP action, its namespace the setting
// onrc/kwr_namespace.
class WsKWR_ONRC {
public:
    explicit WsKWR_ONRC(const QUrl& address, SoapClient* client = nullptr);
    static SoapBinding binding();
    QString getCuiInfo(const QString& cuiFirma, const QString& user, const QString& pass);

private:
    QUrl address_;
    SoapClient own_;
    SoapClient* client_;
};

}  // namespace kwr::integrations::onrc
