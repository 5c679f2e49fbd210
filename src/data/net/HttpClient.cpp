#include "HttpClient.h"

#include "data/Settings.h"
#include "data/net/RemoteLimits.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace kwr {

namespace {

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return {};
}

QByteArray mediaTypeOf(const QByteArray& contentType)
{
    return contentType.split(';').value(0).trimmed().toLower();
}

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = Settings::instance().value("network/ca_file");
    if (!caFile.isEmpty()) {
        const auto extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            throw Error(QStringLiteral("Fisierul de autoritati de certificare %1 (network/ca_file) nu contine "
                                       "niciun certificat.").arg(caFile));
        auto cas = ssl.caCertificates();
        cas += extra;
        ssl.setCaCertificates(cas);
    }
    return ssl;
}


bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '-' || c == '_' || c == ':'; }

// Whether `name` (lower case) is written at `at`, as a whole tag name.
bool tagNameAt(QStringView text, qsizetype at, QLatin1StringView name)
{
    return text.size() - at > name.size() && text.sliced(at, name.size()).compare(name, Qt::CaseInsensitive) == 0
        && !isNameChar(text[at + name.size()]);
}

// The text a reader sees of markup: script, style and head blocks dropped
// (one left open runs to the end, as a browser reads it), every other tag a
// line break. One pass: each search for a closing tag or a '>' goes on from
// where the last one ended, so unclosed tags cost no more than closed ones.
QString visibleText(QStringView text)
{
    struct Block {
        QLatin1StringView name;
        qsizetype searchedFrom = 0;
        qsizetype close = -2;  // where its next closing tag starts, from searchedFrom on; -1: none
    };
    Block blocks[] = {{QLatin1StringView("script")}, {QLatin1StringView("style")}, {QLatin1StringView("head")}};
    const auto closing = [&](Block& b, qsizetype from) {
        if (b.close == -1 || (b.close >= from && b.searchedFrom <= from))
            return b.close;
        b.searchedFrom = from;
        for (qsizetype at = from;; ++at) {
            at = text.indexOf(QLatin1StringView("</"), at);
            if (at < 0 || tagNameAt(text, at + 2, b.name)) {
                b.close = at;
                return at;
            }
        }
    };
    qsizetype nextGt = -2;  // the next '>' at or after the last search; -1: none
    const auto tagEnd = [&](qsizetype from) {
        if (nextGt != -1 && nextGt < from)
            nextGt = text.indexOf(QLatin1Char('>'), from);
        return nextGt;
    };

    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), at);
        if (lt < 0) {
            out += text.sliced(at);
            break;
        }
        out += text.sliced(at, lt - at);
        Block* block = nullptr;
        for (Block& b : blocks)
            if (tagNameAt(text, lt + 1, b.name))
                block = &b;
        if (block) {
            const qsizetype close = closing(*block, lt + 1);
            const qsizetype end = close < 0 ? -1 : tagEnd(close);
            if (end < 0)
                break;
            out += QLatin1Char('\n');
            at = end + 1;
            continue;
        }
        const qsizetype end = tagEnd(lt);
        if (end < 0) {
            out += text.sliced(lt);
            break;
        }
        out += QLatin1Char('\n');
        at = end + 1;
    }
    return out;
}

}  // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers)
        if (sameName(h.first, name)) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray& name) const { return findHeader(headers, name); }

Secrets HttpRequest::allSecrets() const { return Secrets(secrets) << password; }

void HttpRequest::setForm(const QList<QPair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    body = out;
    setHeader("Content-Type", "application/x-www-form-urlencoded");
}

void HttpRequest::setMultipart(const QList<MultipartPart>& parts)
{
    const QByteArray boundary = "----kwr" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    auto quoted = [](const QString& s) {
        QByteArray v = s.toUtf8();
        v.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
        return '"' + v + '"';
    };
    QByteArray out;
    for (const auto& p : parts) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(p.name);
        if (!p.fileName.isEmpty())
            out += "; filename=" + quoted(p.fileName);
        out += "\r\n";
        if (!p.contentType.isEmpty())
            out += "Content-Type: " + p.contentType + "\r\n";
        out += "\r\n" + p.data + "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    body = out;
    setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
}

void HttpRequest::setJson(const QByteArray& json)
{
    body = json;
    setHeader("Content-Type", "application/json; charset=utf-8");
}

QByteArray HttpReply::header(const QByteArray& name) const { return findHeader(headers, name); }
QByteArray HttpReply::mediaType() const { return mediaTypeOf(header("Content-Type")); }
QByteArray HttpError::mediaType() const { return mediaTypeOf(findHeader(headers_, "Content-Type")); }

QString HttpClient::shownStart(const QByteArray& body, const Secrets& secrets)
{
    // Only the start of a body is shown, read with room for a secret that
    // begins in it: a hostile page costs no more than a small one.
    constexpr qsizetype kShown = 64 * 1024;
    const qsizetype cut = std::min(kShown, body.size());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString start = utf8.decode(QByteArrayView(body).first(cut));
    const qsizetype keep = start.size();
    start += utf8.decode(QByteArrayView(body).sliced(cut, std::min(secrets.longestForm(), body.size() - cut)));
    return secrets.mask(start, keep);
}

QString HttpClient::firstLine(const QByteArray& body, const Secrets& secrets)
{
    QString text = shownStart(body, secrets);
    if (text.contains('<') && text.contains('>')) {
        // markup: keep the visible text of the page's head line
        QString visible = visibleText(text);
        if (!visible.trimmed().isEmpty())
            text = std::move(visible);
    }
    for (qsizetype at = 0; at < text.size();) {
        qsizetype eol = at;
        while (eol < text.size() && text[eol] != '\r' && text[eol] != '\n')
            ++eol;
        const QString t = QStringView(text).mid(at, eol - at).toString().simplified();
        if (!t.isEmpty())
            return t.left(300);
        at = eol + 1;
    }
    return {};
}

QString HttpClient::masked(const QString& text, const Secrets& secrets) { return secrets.mask(text); }

qint64 HttpClient::replyLimit() { return remoteReplyLimit(); }

HttpReply HttpClient::send(const HttpRequest& rq)
{
    const Secrets secrets = rq.allSecrets();
    const QString where = secrets.shownUrl(rq.url);
    if (!rq.url.isValid() || (rq.url.scheme() != "http" && rq.url.scheme() != "https"))
        throw HttpError(HttpError::Kind::Transport,
                        QStringLiteral("Adresa serviciului nu este valida: \"") + where + QStringLiteral("\"."));

    // A manager per call: no connection, credential, cookie or TLS state
    // carries over to the next one.
    QNetworkAccessManager nam;
    nam.setAutoDeleteReplies(false);
    if (rq.cookieJar) {
        QObject* owner = rq.cookieJar->parent();
        nam.setCookieJar(rq.cookieJar);
        rq.cookieJar->setParent(owner);
    }

    QUrl url = rq.url;
    url.setUserInfo({});
    QNetworkRequest req(url);
    for (const auto& h : rq.headers)
        req.setRawHeader(h.first, h.second);
    const bool credentialed = rq.carriesCredentials || !rq.user.isEmpty() || !rq.password.isEmpty() || !rq.header("Authorization").isEmpty();
    if (!rq.user.isEmpty() || !rq.password.isEmpty())
        req.setRawHeader("Authorization", "Basic " + (rq.user + ':' + rq.password).toUtf8().toBase64());
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     credentialed ? QNetworkRequest::SameOriginRedirectPolicy
                                  : QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!rq.cookieJar) {
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (url.scheme() == "https")
        req.setSslConfiguration(tlsConfiguration());

    QNetworkReply* reply = nam.sendCustomRequest(req, rq.method, rq.body);
    std::unique_ptr<QNetworkReply> owned(reply);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool sending = !rq.body.isEmpty();
    QList<QSslError> tlsErrors;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        if (sending && total > 0 && sent >= total) {
            sending = false;
            timer.start(rq.receiveTimeoutMs);
        }
    });
    // The body is taken as it arrives and counted; a reply that announces or
    // brings more than the limit is stopped there.
    const qint64 limit = replyLimit();
    bool tooLarge = false;
    QByteArray body;
    // leaving the loop drops the reply, which closes its connection
    const auto stop = [&] {
        tooLarge = true;
        loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            stop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge)
            return;
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit)
            stop();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, &loop,
                     [&](const QList<QSslError>& errors) { tlsErrors += errors; });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(sending ? rq.sendTimeoutMs : rq.receiveTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (timedOut)
        throw HttpError(HttpError::Kind::Timeout,
                        QStringLiteral("Serviciul %1 nu a raspuns in %2 secunde.")
                            .arg(where, QString::number((sending ? rq.sendTimeoutMs : rq.receiveTimeoutMs) / 1000.0)));

    // what arrived with the end of the reply, unread by the loop
    if (!tooLarge) {
        body += reply->read(limit + 1 - body.size());
        tooLarge = body.size() > limit;
    }
    if (tooLarge)
        throw HttpError(HttpError::Kind::Transport,
                        QStringLiteral("Raspunsul serviciului %1 depaseste %2 MiB (network/reply_limit_mib); "
                                       "apelul a fost oprit.")
                            .arg(where, QString::number(limit / (1024 * 1024))));

    HttpReply out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    out.status = status.isValid() ? status.toInt() : 0;
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& h : reply->rawHeaderPairs())
        out.headers.append(h);
    out.url = reply->url();
    out.body = std::move(body);

    if (!tlsErrors.isEmpty()) {
        QStringList texts;
        for (const QSslError& e : tlsErrors)
            texts << e.errorString();
        texts.removeDuplicates();
        throw HttpError(HttpError::Kind::Tls,
                        masked(QStringLiteral("Certificatul serviciului %1 nu este de incredere: %2")
                                   .arg(where, texts.join(QStringLiteral("; "))),
                               secrets));
    }
    const bool statusError = out.status != 0 && (out.status < 200 || out.status > 299);
    if (reply->error() != QNetworkReply::NoError && !statusError) {
        const QString detail = reply->error() == QNetworkReply::InsecureRedirectError
            ? QStringLiteral("redirectionare catre alta adresa refuzata")
            : reply->errorString();
        throw HttpError(HttpError::Kind::Transport,
                        masked(QStringLiteral("Apelul serviciului %1 a esuat: %2").arg(where, detail), secrets),
                        out.status, out.body, out.headers);
    }
    if (statusError || out.status == 0) {
        QString text = QStringLiteral("Serviciul %1 a raspuns cu starea HTTP %2").arg(where, QString::number(out.status));
        if (!out.reason.isEmpty())
            text += ' ' + QString::fromLatin1(out.reason);
        const QString line = firstLine(out.body, secrets);
        if (!line.isEmpty())
            text += QStringLiteral(": ") + line;
        throw HttpError(HttpError::Kind::Status, masked(text, secrets), out.status, out.body, out.headers);
    }
    return out;
}

}  // namespace kwr
