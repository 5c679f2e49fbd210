#pragma once

#include "data/Error.h"
#include "data/net/Secrets.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkCookieJar;

namespace kwr {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QByteArray data;
    QString fileName;      // empty: a plain field
    QByteArray contentType;
};

// Everything one call needs; nothing of it outlives the call.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    // Basic credentials, sent with this request only. Credentialed requests
    // follow redirects only within their origin.
    QString user;
    QString password;
    // Other values to mask as *** in error texts (tokens, keys in the body).
    QStringList secrets;
    // This call's secrets: `secrets` and the password.
    Secrets allSecrets() const;
    // Credentials travel in the body or the query (a form's password): the
    // request follows redirects only within its origin too.
    bool carriesCredentials = false;

    int sendTimeoutMs = 60000;     // connecting and sending the request
    int receiveTimeoutMs = 60000;  // from the request sent to the last byte of the reply

    // Only a caller that owns a jar gets cookies; the jar stays the caller's.
    QNetworkCookieJar* cookieJar = nullptr;

    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;

    // Body helpers: they set the body and its Content-Type.
    void setForm(const QList<QPair<QString, QString>>& fields);
    void setMultipart(const QList<MultipartPart>& parts);
    void setJson(const QByteArray& json);
};

struct HttpReply {
    int status = 0;
    QByteArray reason;
    HttpHeaders headers;
    QByteArray body;
    QUrl url;  // after redirects

    QByteArray header(const QByteArray& name) const;
    // The media type without parameters, lower case ("application/json").
    QByteArray mediaType() const;
};

// A call that failed: transport, TLS, time-out, or a reply whose status is
// not 2xx (status and body are kept for callers that read a fault from it).
class HttpError : public Error {
public:
    enum class Kind { Transport, Timeout, Tls, Status };
    HttpError(Kind kind, const QString& message, int status = 0, QByteArray body = {}, HttpHeaders headers = {})
        : Error(message), kind_(kind), status_(status), body_(std::move(body)), headers_(std::move(headers)) {}
    Kind kind() const { return kind_; }
    int status() const { return status_; }
    const QByteArray& body() const { return body_; }
    QByteArray mediaType() const;

private:
    Kind kind_;
    int status_;
    QByteArray body_;
    HttpHeaders headers_;
};

// The one blocking HTTP client: each call runs a local event loop that takes
// no user input, verifies TLS (system authorities plus `network/ca_file`)
// and has its own time-outs. Non-2xx replies raise HttpError. No reply body,
// error bodies included, grows past `network/reply_limit_mib`.
class HttpClient {
public:
    static HttpReply send(const HttpRequest& request);
    // The largest reply body taken, in bytes (after Qt's decompression).
    static qint64 replyLimit();

    // The first non-empty line of a body, markup removed, for error texts;
    // only the body's first 64 KiB are read, the secrets masked in them (a
    // secret begun there is masked whole).
    static QString firstLine(const QByteArray& body, const Secrets& secrets = {});
    // The body's first 64 KiB as text, the secrets masked as in firstLine():
    // what an error text quotes of a reply, however big the reply.
    static QString shownStart(const QByteArray& body, const Secrets& secrets = {});
    // Replaces each secret (non-empty), in each form it may take, by ***.
    static QString masked(const QString& text, const Secrets& secrets);
};

}  // namespace kwr
