#pragma once

#include "data/net/SoapClient.h"

#include <QDateTime>
#include <optional>

// The point-of-sale vendor's ERP export service: document/literal over
// SOAP 1.2, "utf-8", SOAP action = namespace + operation.
namespace kwr::integrations {

// The vendor's data set: its schema (and whatever follows it) as raw XML.
struct dataSet {
    QString schema;
};

// XML type "Export". With isOK false, error says why.
struct Export_ {
    bool isOK = false;
    std::optional<QString> error;
    integrations::dataSet dataSet;
    static Export_ fromNode(const SoapNode& node);
};

class ServiceERPSoap {
public:
    ServiceERPSoap(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    Export_ GETErpZReport(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                          const QDateTime& date_stop, const QString& cod_agent);
    Export_ GETErpInvoice(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                          const QDateTime& date_stop, const QString& cod_agent);
    Export_ GETErpReceipts(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                           const QDateTime& date_stop, const QString& cod_agent);

private:
    Export_ get(const QString& operation, const QString& webUID, const QString& webPWD,
                const QDateTime& date_start, const QDateTime& date_stop, const QString& cod_agent);
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations
