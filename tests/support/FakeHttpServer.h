#pragma once

#include "data/net/HttpClient.h"
#include "data/net/SoapClient.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace kwr::test {

// Certification authorities made with openssl once per test run: a trusted
// one (the run's `network/ca_file` names it) and one nobody trusts, each
// with a certificate for 127.0.0.1.
class TestCa {
public:
    static const TestCa& instance();
    QString trustedCa, trustedCert, trustedKey;
    QString untrustedCert, untrustedKey;

private:
    TestCa();
    QTemporaryDir dir_;
};

// One field of a multipart/form-data body as the server read it.
struct FakeFormField {
    QString name;
    QString fileName;
    QByteArray data;
};

struct FakeRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    HttpHeaders headers;
    QByteArray body;
    int connection = 0;  // which connection of the server carried it
    QByteArray header(const QByteArray& name) const;
    QByteArray path() const;
    // The query decoded as a PHP server does (%XX and "+" as a blank), in order.
    QList<QPair<QString, QString>> query() const;
    QString queryValue(const QString& key) const;
    // The fields of a multipart/form-data or urlencoded body, in order; empty
    // for another body.
    QList<FakeFormField> form() const;
    QString formValue(const QString& name) const;
};

struct FakeReply {
    int status = 200;
    QByteArray reason = "OK";
    HttpHeaders headers;
    QByteArray body;
    bool chunked = false;
    int delayMs = 0;       // wait before answering
    // Not answered while the client waits: a time-out case, whatever the
    // machine's speed. A client still there after kHeldGuardMs gets the reply
    // (only a guard against a hang: its call then fails the test).
    bool held = false;
    static constexpr int kHeldGuardMs = 60000;
    qsizetype cutAfter = -1;  // announce the whole body, send this many bytes, close

    FakeReply& with(const QByteArray& name, const QByteArray& value)
    {
        headers.append(qMakePair(name, value));
        return *this;
    }
    static FakeReply ok(const QByteArray& body, const QByteArray& contentType);
    static FakeReply error(int status, const QByteArray& reason, const QByteArray& body,
                            const QByteArray& contentType = "text/html");
};

// `depth` elements <e> nested in one another around `inner`: replies that
// nest as deep as a hostile service makes them.
QByteArray nestedElements(int depth, const QByteArray& inner = {});

// A scripted HTTP/1.1 server on 127.0.0.1 (ephemeral port), plain or TLS;
// runs in the test's thread, so it answers while the client's call waits.
// Keeps connections alive, records every request.
class FakeHttpServer : public QObject {
public:
    enum class Tls { None, Trusted, Untrusted };
    explicit FakeHttpServer(Tls tls = Tls::None);
    ~FakeHttpServer() override;

    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    // A SOAP call to this server with the client's default time-outs.
    SoapCall soapCall(const QString& pathAndQuery = QStringLiteral("/svc")) const;

    // The answer to each request: the handler when set, else the next of
    // `replies`, else 404.
    std::function<FakeReply(const FakeRequest&)> handler;
    QList<FakeReply> replies;
    QList<FakeRequest> requests;
    int connections = 0;

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QPointer<QTcpSocket> socket, const FakeReply& reply);

    std::unique_ptr<QTcpServer> server_;
    bool tls_;
};

// A SOAP service on a fake server: checks the version, the SOAP action and
// the operation's namespace of each request (mismatches are answered with a
// fault and listed in `problems`) and answers through `answer`.
class FakeSoapService {
public:
    FakeSoapService(FakeHttpServer& server, const SoapBinding& binding);

    std::function<FakeReply(const QString& operation, const SoapNode& request)> answer;
    QStringList problems;
    QList<SoapNode> calls;  // the operation elements received

    // <operationResponse><resultElement>inner</resultElement></operationResponse>
    FakeReply result(const QString& operation, const QString& resultElement, const QString& innerXml) const;
    FakeReply resultBytes(const QString& operation, const QByteArray& bytes,
                          const QString& resultElement = QStringLiteral("return")) const;
    FakeReply fault(const QString& code, const QString& text, const QString& detailXml = {}) const;
    // An rpc/encoded reply whose "return" is a `response` (errorCode, message),
    // in the ISO-8859-1 the back-office service writes.
    FakeReply encodedResponse(const QString& operation, const QString& errorCode, const QString& message) const;

    // The content of a .NET DataSet result: its schema, then the diffgram
    // holding "NewDataSet" with one element per row (elements in the given
    // order, so a row may lack one). withDataSet false: an empty diffgram.
    using DataSetRow = QList<QPair<QString, QString>>;
    static QString dataSetXml(const QList<DataSetRow>& rows, bool withDataSet = true);

private:
    SoapBinding binding_;
};

}  // namespace kwr::test
