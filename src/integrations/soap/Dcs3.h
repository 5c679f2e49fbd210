#pragma once

#include "data/net/SoapClient.h"

#include <QDate>
#include <vector>

// The back-office import service: rpc/encoded SOAP 1.1, "ISO-8859-1", SOAP
// action "urn:KwrQiraImport#" + operation. Every element is always written.
namespace kwr::integrations {

struct auth {
    QString username, password;
    SoapNode toNode(const QString& name) const;
};

struct response {
    QString errorCode;
    QString message_;  // wire name "message"
    static response fromNode(const SoapNode& node);
};

struct incDocInfo {
    QString documentId, docType;
    qint64 docNumber = 0;
    QString docSeries;
    QDate docDate;
    QString currency;
    double value = 0;
    QString bankAccount, explanations, comments;
    SoapNode toNode(const QString& name) const;
};

struct clientInfo {
    QString clientType, firstName, lastName, PNC, alias, company, prefix, suffix, address, zipCode, fiscalCode,
        regNo, bankAccount;
    SoapNode toNode(const QString& name) const;
};

struct clInvoice {
    qint64 qiraId = 0;
    QString number;
    QDate date, dueDate;
    double totalValue = 0;
    QString currency;
    SoapNode toNode(const QString& type) const;
};
using clInvoices = std::vector<clInvoice>;

struct plDocInfo {
    QString documentId, docType, docNumber;
    QDate docDate;
    QString currency;
    double value = 0;
    QString bankAccount, explanations, comments;
    SoapNode toNode(const QString& name) const;
};

struct supplierInfo {
    QString alias, company, prefix, suffix, address, zipCode, fiscalCode, regNo, bankAccount;
    SoapNode toNode(const QString& name) const;
};

struct fnInvoice : clInvoice {};
using fnInvoices = std::vector<fnInvoice>;

// The interface on a client for one call's address and time-outs.
class KWR_QIRA_ImportPortType {
public:
    KWR_QIRA_ImportPortType(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    response docIncasareInsert(const auth& auth, const incDocInfo& incDocInfo, const clientInfo& clientInfo,
                               const clInvoices& clInvoices);
    response docPlataInsert(const auth& auth, const plDocInfo& plDocInfo, const supplierInfo& supplierInfo,
                            const fnInvoices& fnInvoices);
    response docIncasareCancel(const auth& auth, const QString& documentId);
    response docPlataCancel(const auth& auth, const QString& documentId);

private:
    response invoke(const QString& operation, const std::vector<SoapNode>& params);
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations
