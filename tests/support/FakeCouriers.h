#pragma once

#include "FakeHttpServer.h"

namespace kwr::test {

// Fan Courier on a TLS fake the run's CA signs: the form-upload API (its
// forms checked against the account) and the REST API (log-in, bearer
// token checked on every other call). Replies are the test's to set.
class FakeFanCourier {
public:
    FakeFanCourier();

    FakeHttpServer server{FakeHttpServer::Tls::Trusted};
    QString user = QStringLiteral("fan-user");
    QString pass = QStringLiteral("fan&pass=1");
    QString clientId = QStringLiteral("7032158");
    QString token = QStringLiteral("tok-8f3a");

    QByteArray uploadReply = "1,2150000123,1,,";
    QByteArray label = "%PDF-1.4\n% eticheta\n%%EOF\n";
    QByteArray deleteReply;  // upload API: the text; REST: the JSON
    FakeReply loginReply;    // default: {"status":"success","data":{"token":...}}
    QByteArray createReply = R"({"response":[{"awbNumber":"7000000001","errors":[]}]})";

    // Requests refused for bad credentials or token, by path.
    QStringList refused;
    QString address() const;  // adresa_ip for the account row
};

// DPD on a TLS fake: the account is checked in the query (or the form's
// Basic credentials) of each call; replies are the test's to set.
class FakeDpd {
public:
    FakeDpd();

    FakeHttpServer server{FakeHttpServer::Tls::Trusted};
    QString user = QStringLiteral("dpd-user");
    QString pass = QStringLiteral("p&ss=%+ș");
    QString clientId = QStringLiteral("40001");

    FakeReply createReply = FakeReply::ok(
        R"({"id":"80900000001","parcels":[{"id":"80900000001001","n":1},{"id":"80900000001002","n":2}]})",
        "application/json");
    QByteArray cancelReply = "{}";
    QByteArray dataSendReply = R"({"status":"ok","errlog":"","parcels":"3"})";
    QByteArray pickupReply = "Reference:12345=ok";
    QByteArray label = "%PDF-1.4\n% eticheta DPD\n%%EOF\n";

    QStringList refused;  // paths of requests with a wrong account
    QString address() const;
};

}  // namespace kwr::test
