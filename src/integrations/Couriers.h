#pragma once

#include "data/net/HttpClient.h"
#include "data/net/SoapClient.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kwr::integrations {

// One courier account of firma_servicii_web, read for one call.
struct CourierAccount {
    QString firma;
    QString clientDen;
    QString clientId;
    QString userName;
    QString userPass;
    QString adresaIp;
    QString protocolTransmisie;

    // protocol_transmisie://adresa_ip followed by the path, with the query
    // already percent-encoded (see queryItem).
    QUrl url(const QString& path, const QByteArray& encodedQuery = {}) const;
    // What the texts of its calls mask: the password (or key).
    Secrets secrets() const { return Secrets{userPass}; }
};

// "&key=value" with the value percent-encoded once, so the service reads
// it back exactly as given.
QByteArray queryItem(const QByteArray& key, const QString& value, bool first = false);

// The waybill row of a confirmed shipment or pickup; tipAwb unset for a
// pickup.
struct AwbRecord {
    QString awb;
    QString firmaCurier;
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc;
    QDate dataAwb;
    QString tipFluxAwb;
    std::optional<QString> tipAwb;
    QString locEmitereAwb;
};

// A request to a courier with this call's time-outs (couriers/timeout_ms)
// and nothing else: each call sets its own credentials and headers.
HttpRequest courierRequest(const QByteArray& method, const QUrl& url);
// couriers/timeout_ms, 60 s when unset.
int courierTimeoutMs();
// A SOAP call to the account's address with the couriers' time-outs; the
// account's password is masked in its error texts.
SoapCall courierSoapCall(const CourierAccount& a);

// A label must be a PDF: else an error "<what>: <the body's first line>",
// the call's secrets masked.
void requirePdfLabel(const QByteArray& body, const QString& what, const Secrets& secrets);
// Writes the label and opens it; an opener that fails is an error.
void saveAndOpenLabel(const QByteArray& pdf, const QString& file);

// Bucharest's sectors all go under one town name at the courier.
QString bucharestTown(const QString& county, const QString& town);

}  // namespace kwr::integrations
