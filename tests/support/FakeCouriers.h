#pragma once

#include "FakeHttpServer.h"

#include <QHash>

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

// NemoExpres's form API on a TLS fake: the key is checked in the query
// (create, delete) or as the status address's last segment; the "data"
// field is decoded and kept; replies are the test's to set.
class FakeNemoExpres {
public:
    FakeNemoExpres();

    FakeHttpServer server{FakeHttpServer::Tls::Trusted};
    QString key = QStringLiteral("nemo&key=9/+");

    QByteArray createReply = R"({"isError":false,"results":[{"awb":"NX100200"}],"messages":[]})";
    QByteArray deleteReply = R"({"isError":false,"data":[{"awb":"NX100200","status":"Anulat"}],"messages":[]})";
    QByteArray statusReply = R"({"isError":false,"data":[{"status":"Livrat","date":"2026-03-04 10:20"}]})";

    QStringList data;     // each request's "data" field as received
    QStringList refused;  // paths of requests with a wrong key
    QString address() const;
};

// UrgentCurier's SOAP 1.2 service on a TLS fake: LoginUser checks the
// account and hands out the token, every other call checks it; results and
// faults are the test's to set.
class FakeUrgentCurier {
public:
    FakeUrgentCurier();

    FakeHttpServer server{FakeHttpServer::Tls::Trusted};
    FakeSoapService soap;
    QString user = QStringLiteral("uc-user");
    QString pass = QStringLiteral("uc<pass>&1");
    QString token = QStringLiteral("uc-token-51");

    QString newAwb = QStringLiteral("UC1000123");
    QString deleted = QStringLiteral("true");
    QByteArray label = "%PDF-1.4\n% eticheta UrgentCurier\n%%EOF\n";
    // the inner XML of the result element of any other operation
    QHash<QString, QString> results;

    QString address() const;
};

// Memex's SOAP 1.2 shipping API on a TLS fake (namespace the setting's
// default): every call checks the AuthToken; results and faults are the
// test's to set.
class FakeMemex {
public:
    FakeMemex();

    FakeHttpServer server{FakeHttpServer::Tls::Trusted};
    FakeSoapService soap;
    QString user = QStringLiteral("memex-user");
    QString pass = QStringLiteral("mx<pass>&7");

    int responseCode = 0;
    QString responseDescription = QStringLiteral("OK");
    QString packageNo = QStringLiteral("MX7700001");  // empty: no PackageNo element
    QList<QByteArray> labels{"%PDF-1.4\n% eticheta Memex 0\n%%EOF\n"};
    // the inner XML of the result element of any other operation
    QHash<QString, QString> results;

    QString url() const;  // the whole endpoint address, as adresa_ip holds it
};

}  // namespace kwr::test
