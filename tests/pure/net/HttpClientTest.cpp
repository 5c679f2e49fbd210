#include "support/FakeHttpServer.h"
#include "support/SecretLeaks.h"

#include <QElapsedTimer>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace kwr::test {

namespace {

const QString kPassword = QStringLiteral("Pa55:w/rd");
const QString kToken = QStringLiteral("tok-8842");

HttpRequest credentialed(const QUrl& url)
{
    HttpRequest rq;
    rq.url = url;
    rq.user = QStringLiteral("ana");
    rq.password = kPassword;
    rq.secrets = {kToken};
    return rq;
}

}  // namespace

TEST(HttpClient, RepliesArriveWholePlainAndOverTrustedTls)
{
    for (auto tls : {FakeHttpServer::Tls::None, FakeHttpServer::Tls::Trusted}) {
        FakeHttpServer server(tls);
        FakeReply chunked = FakeReply::ok(QByteArray(2500, 'x') + "end", "text/plain");
        chunked.chunked = true;
        server.replies = {chunked, FakeReply::ok("second", "text/plain; charset=utf-8")};

        HttpRequest rq;
        rq.url = server.url("/a?q=1");
        const HttpReply first = HttpClient::send(rq);
        EXPECT_EQ(first.status, 200);
        EXPECT_EQ(first.body.size(), 2503);
        EXPECT_TRUE(first.body.endsWith("end"));
        rq.url = server.url("/b");
        const HttpReply second = HttpClient::send(rq);
        EXPECT_EQ(second.body, "second");
        EXPECT_EQ(second.mediaType(), "text/plain");
        ASSERT_EQ(server.requests.size(), 2);
        EXPECT_EQ(server.requests[0].target, "/a?q=1");
        EXPECT_EQ(server.requests[1].method, "GET");
    }
}

TEST(HttpClient, BodiesGoAsFormMultipartAndJson)
{
    FakeHttpServer server;
    server.handler = [](const FakeRequest&) { return FakeReply::ok("{}", "application/json"); };
    HttpRequest rq;
    rq.method = "POST";
    rq.url = server.url("/f");

    rq.setForm({{"cod fiscal", "RO 123&4=5"}, {"nume", "ăș"}});
    HttpClient::send(rq);
    rq.setMultipart({{"camp", "valoare", {}, {}}, {"fisier", "%PDF-1.4", "f \"1\".pdf", "application/pdf"}});
    HttpClient::send(rq);
    rq.setJson(R"([{"cui":123,"data":"2024-05-03"}])");
    HttpClient::send(rq);

    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(server.requests[0].body, "cod%20fiscal=RO%20123%264%3D5&nume=%C4%83%C8%99");
    const FakeRequest& mp = server.requests[1];
    ASSERT_TRUE(mp.header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = mp.header("Content-Type").split('=').last();
    EXPECT_TRUE(mp.body.contains("--" + boundary + "\r\nContent-Disposition: form-data; name=\"camp\"\r\n\r\nvaloare\r\n"));
    EXPECT_TRUE(mp.body.contains("name=\"fisier\"; filename=\"f \\\"1\\\".pdf\"\r\nContent-Type: application/pdf\r\n\r\n%PDF-1.4\r\n"));
    EXPECT_TRUE(mp.body.endsWith("--" + boundary + "--\r\n"));
    EXPECT_EQ(server.requests[2].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(server.requests[2].body, R"([{"cui":123,"data":"2024-05-03"}])");
}

// Every failure is an error that says what went wrong and names no secret.
TEST(HttpClient, FailuresAreClearErrorsWithoutSecrets)
{
    struct Case {
        const char* name;
        FakeHttpServer::Tls tls;
        FakeReply reply;
        HttpError::Kind kind;
        QString expected;
    };
    FakeReply cut = FakeReply::ok(QByteArray(5000, 'p'), "application/pdf");
    cut.cutAfter = 1200;
    FakeReply held = FakeReply::ok("late", "text/plain");
    held.held = true;
    const QByteArray html = "<!DOCTYPE html>\n<html><head><title>x</title><style>p{}</style></head>\n"
                            "<body><h1>Eroare interna " + kToken.toUtf8() + "</h1><p>detalii</p></body></html>";
    const Case cases[] = {
        {"404 with a text body", FakeHttpServer::Tls::None,
         FakeReply::error(404, "Not Found", "\n  Documentul nu exista\nlinia a doua", "text/plain"),
         HttpError::Kind::Status, "404 Not Found: Documentul nu exista"},
        {"HTML 500", FakeHttpServer::Tls::None, FakeReply::error(500, "Internal Server Error", html),
         HttpError::Kind::Status, "500 Internal Server Error: Eroare interna ***"},
        {"cut body", FakeHttpServer::Tls::None, cut, HttpError::Kind::Transport, "a esuat"},
        {"no reply within the time-out", FakeHttpServer::Tls::None, held, HttpError::Kind::Timeout,
         "nu a raspuns in 0.3 secunde"},
        {"untrusted certificate", FakeHttpServer::Tls::Untrusted, FakeReply::ok("never", "text/plain"),
         HttpError::Kind::Tls, "nu este de incredere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server(c.tls);
        server.replies = {c.reply};
        HttpRequest rq = credentialed(server.url("/r?token=" + kToken));
        // the others keep the client's own: they must not time out
        if (c.kind == HttpError::Kind::Timeout)
            rq.receiveTimeoutMs = 300;
        try {
            HttpClient::send(rq);
            ADD_FAILURE() << "no error";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains("127.0.0.1")) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(kPassword)) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(kToken)) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QUrl::toPercentEncoding(kPassword))) << qPrintable(e.message());
        }
        if (c.tls == FakeHttpServer::Tls::Untrusted) {
            EXPECT_TRUE(server.requests.isEmpty());
        }
    }
}

// A secret in the address (a path segment or a query value, holding
// "@ / & = % +" and a letter outside ASCII) shows as *** in the text of
// each failure, the rest of the address as sent ("%2F" kept).
TEST(HttpClient, SecretsInTheAddressStayOutOfEveryFailure)
{
    const QString key = QString::fromUtf8("k@y/&=%+ș 1");
    const QByteArray encoded = QUrl::toPercentEncoding(key);
    FakeHttpServer other;
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    struct Case {
        const char* name;
        FakeHttpServer::Tls tls;
        std::function<FakeReply(const FakeRequest&)> reply;
        HttpError::Kind kind;
        QString expected;
        bool refusedPort = false;
    };
    const Case cases[] = {
        {"500 echoing the key", FakeHttpServer::Tls::None,
         [&](const FakeRequest& rq) {
             return FakeReply::error(500, "Internal Server Error", "cerere respinsa: " + rq.target, "text/plain");
         },
         HttpError::Kind::Status, "starea HTTP 500 Internal Server Error: cerere respinsa: /a%2Fb/***"},
        {"time-out", FakeHttpServer::Tls::None,
         [](const FakeRequest&) {
             FakeReply r = FakeReply::ok("tarziu", "text/plain");
             r.held = true;
             return r;
         },
         HttpError::Kind::Timeout, "nu a raspuns in 0.3 secunde"},
        {"redirect elsewhere refused", FakeHttpServer::Tls::None,
         [&](const FakeRequest& rq) {
             return FakeReply::error(302, "Found", "").with("Location", other.url(QString::fromLatin1(rq.target)).toEncoded());
         },
         HttpError::Kind::Status, "starea HTTP 302"},
        {"untrusted certificate", FakeHttpServer::Tls::Untrusted, nullptr, HttpError::Kind::Tls,
         "nu este de incredere"},
        {"connection refused", FakeHttpServer::Tls::None, nullptr, HttpError::Kind::Transport, "a esuat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server(c.tls);
        server.handler = c.reply;
        QUrl url = server.url();
        if (c.refusedPort)
            url.setPort(closedPort);
        url.setPath(QString::fromLatin1("/a%2Fb/" + encoded + "/c"), QUrl::StrictMode);
        url.setQuery(QString::fromLatin1("x=1&key=" + encoded), QUrl::StrictMode);
        HttpRequest rq;
        rq.url = url;
        rq.secrets = {key};
        rq.carriesCredentials = true;
        if (c.kind == HttpError::Kind::Timeout)
            rq.receiveTimeoutMs = 300;
        try {
            HttpClient::send(rq);
            ADD_FAILURE() << "no error";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains("/a%2Fb/***/c?x=1&key=***")) << qPrintable(e.message());
            EXPECT_FALSE(showsSecret(e.message(), key)) << qPrintable(e.message());
            EXPECT_FALSE(e.message().contains(QString::fromUtf8("ș"))) << qPrintable(e.message());
        }
    }
    EXPECT_TRUE(other.requests.isEmpty());
}

// Credentials, cookies and redirects: nothing carries from one call to the
// next, and credentials never follow a redirect to another origin.
TEST(HttpClient, CredentialsAndCookiesStayWithTheirCall)
{
    FakeHttpServer server;
    FakeHttpServer other;
    other.handler = [](const FakeRequest&) { return FakeReply::ok("other", "text/plain"); };
    server.handler = [&](const FakeRequest& rq) {
        FakeReply r = FakeReply::ok("ok", "text/plain");
        if (rq.target == "/away") {
            r = FakeReply::error(302, "Found", "");
            r.with("Location", other.url("/stolen").toEncoded());
        } else if (rq.target == "/here") {
            r = FakeReply::error(302, "Found", "");
            r.with("Location", "/landed");
        }
        r.with("Set-Cookie", "sid=abc; Path=/");
        return r;
    };

    HttpRequest rq = credentialed(server.url("/login"));
    HttpClient::send(rq);
    HttpRequest plain;
    plain.url = server.url("/next");
    HttpClient::send(plain);
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].header("Authorization"), "Basic " + QByteArray("ana:" + kPassword.toUtf8()).toBase64());
    EXPECT_TRUE(server.requests[1].header("Authorization").isEmpty());
    EXPECT_TRUE(server.requests[1].header("Cookie").isEmpty());

    QNetworkCookieJar jar;
    plain.cookieJar = &jar;
    HttpClient::send(plain);
    HttpClient::send(plain);
    EXPECT_EQ(server.requests.last().header("Cookie"), "sid=abc");

    rq.url = server.url("/here");
    EXPECT_EQ(HttpClient::send(rq).body, "ok");
    EXPECT_EQ(server.requests.last().target, "/landed");
    EXPECT_FALSE(server.requests.last().header("Authorization").isEmpty());

    rq.url = server.url("/away");
    EXPECT_THROW(HttpClient::send(rq), HttpError);
    EXPECT_TRUE(other.requests.isEmpty());
}

}  // namespace kwr::test

namespace kwr::test {

namespace {

// A body whose reading is counted: it lies in pages of its own, and those
// past its first `open` bytes (rounded up to a page) stay closed until read;
// the first read of one opens it and counts it. One at a time.
class WatchedBody {
public:
    WatchedBody(const QByteArray& content, qsizetype open)
        : page_(qsizetype(::sysconf(_SC_PAGESIZE))), open_(roundUp(open)), size_(roundUp(content.size()))
    {
        void* m = ::mmap(nullptr, size_t(size_), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::runtime_error("no memory for the watched body");
        base_ = static_cast<char*>(m);
        std::memcpy(base_, content.constData(), size_t(content.size()));
        bytes_ = QByteArray::fromRawData(base_, content.size());
        if (open_ < size_ && ::mprotect(base_ + open_, size_t(size_ - open_), PROT_NONE) != 0)
            throw std::runtime_error("the watched body cannot be closed");
        s_watched = this;
        struct sigaction sa {};
        sa.sa_sigaction = onFault;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGSEGV, &sa, &s_previous);
    }
    ~WatchedBody()
    {
        ::sigaction(SIGSEGV, &s_previous, nullptr);
        s_watched = nullptr;
        ::munmap(base_, size_t(size_));
    }
    WatchedBody(const WatchedBody&) = delete;
    WatchedBody& operator=(const WatchedBody&) = delete;

    const QByteArray& bytes() const { return bytes_; }
    // What was read past the open start, in whole pages.
    qsizetype readPastTheStart() const { return opened_ * page_; }

private:
    qsizetype roundUp(qsizetype n) const { return std::max<qsizetype>(page_, (n + page_ - 1) / page_ * page_); }

    static void onFault(int, siginfo_t* info, void*)
    {
        WatchedBody* w = s_watched;
        char* at = static_cast<char*>(info->si_addr);
        if (w && at >= w->base_ + w->open_ && at < w->base_ + w->size_) {
            ::mprotect(w->base_ + (at - w->base_) / w->page_ * w->page_, size_t(w->page_), PROT_READ);
            w->opened_ = w->opened_ + 1;
            return;  // the read runs again, now on an open page
        }
        // not ours: the fault happens again as it would have without us
        ::sigaction(SIGSEGV, &s_previous, nullptr);
    }

    static inline WatchedBody* s_watched = nullptr;
    static inline struct sigaction s_previous {};
    const qsizetype page_, open_, size_;
    char* base_ = nullptr;
    QByteArray bytes_;
    volatile qsizetype opened_ = 0;
};

// The error a call to the server raises, through plain HTTP or a SOAP call,
// with the test's password as the call's secret when `withSecret`.
QString errorOf(FakeHttpServer& server, bool soap, bool withSecret)
{
    try {
        if (soap) {
            SoapCall call = server.soapCall();
            if (withSecret)
                call.password = kPassword;
            SoapClient().call(SoapBinding::literal(QStringLiteral("http://report.test/")), "printDoc", {}, call);
        } else {
            HttpRequest rq;
            rq.url = server.url("/err");
            if (withSecret)
                rq.password = kPassword;
            HttpClient::send(rq);
        }
    } catch (const Error& e) {
        return e.message();
    }
    ADD_FAILURE() << "no error";
    return {};
}

}  // namespace

// Only the start of an error body is read for its text: of a 64 MiB page
// of unclosed <script> tags or of one-character lines, with or without a
// secret to mask, nothing past the first 64 KiB and room for a secret begun
// there; over HTTP and SOAP alike the error comes with the page's first line.
// A secret that straddles the start's end is masked whole, and nothing of
// one that begins after it shows.
TEST(HttpClient, ErrorBodiesAreReadOnlyFromTheirStart)
{
    constexpr qsizetype kMiB = 1024 * 1024;
    constexpr qsizetype kShown = 64 * 1024;
    struct Body {
        const char* name;
        QByteArray bytes;
        QString line;  // the error ends with it
    };
    const Body hostile[] = {
        {"unclosed script tags", QByteArray("<script>").repeated(64 * kMiB / 8), {}},
        {"one-character lines", QByteArray("x\n").repeated(64 * kMiB / 2), QStringLiteral(": x")},
    };
    for (const Body& b : hostile) {
        for (bool withSecret : {false, true}) {
            SCOPED_TRACE(testing::Message() << b.name << (withSecret ? ", a secret" : ""));
            const Secrets secrets = withSecret ? Secrets{kPassword} : Secrets{};
            const WatchedBody body(b.bytes, kShown + secrets.longestForm());
            const QString line = HttpClient::firstLine(body.bytes(), secrets);
            const QString start = HttpClient::shownStart(body.bytes(), secrets);
            EXPECT_EQ(body.readPastTheStart(), 0) << "bytes read past the start, in whole pages";
            EXPECT_FALSE(line.isEmpty());
            EXPECT_FALSE(start.isEmpty());
        }
    }

    FakeHttpServer server;
    for (const Body& b : hostile)
        for (bool soap : {false, true})
            for (bool withSecret : {false, true}) {
                SCOPED_TRACE(testing::Message() << b.name << (soap ? ", SOAP" : ", HTTP")
                                                << (withSecret ? ", a secret" : ""));
                server.replies = {FakeReply::error(500, "Internal Server Error", b.bytes)};
                QElapsedTimer took;
                took.start();
                const QString message = errorOf(server, soap, withSecret);
                // the work is counted above; this only keeps a hang from running on
                EXPECT_LT(took.elapsed(), 60000) << "a guard against a hang only: idle, a call takes well under a second";
                EXPECT_TRUE(message.contains("starea HTTP 500 Internal Server Error")) << qPrintable(message.left(400));
                EXPECT_LT(message.size(), 600) << qPrintable(message.left(400));
                if (!b.line.isEmpty())
                    EXPECT_TRUE(message.endsWith(b.line)) << qPrintable(message.left(400));
            }

    const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
    const QString json = QStringLiteral("\\u0050\\u0061\\u0035\\u0035\\u003a\\u0077\\u002f\\u0072\\u0064");
    struct Straddle {
        const char* name;
        qsizetype at;  // where the secret begins, in bytes
        QString form;
        QString line;
    };
    const Straddle straddles[] = {
        {"as typed, across the end", kShown - 4, kPassword, QStringLiteral(": ***")},
        {"percent-encoded, across the end", kShown - 4, percent, QStringLiteral(": ***")},
        {"JSON-escaped, across the end", kShown - 1, json, QStringLiteral(": ***")},
        {"JSON-escaped, after the end", kShown + 3, json, QStringLiteral("Internal Server Error")},
    };
    for (const Straddle& s : straddles)
        for (bool soap : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.name << (soap ? ", SOAP" : ", HTTP"));
            const QByteArray body = QByteArray(s.at - 1, ' ') + '\n' + s.form.toUtf8() + "\nurmatoarea linie\n";
            server.replies = {FakeReply::error(500, "Internal Server Error", body, "text/plain")};
            const QString message = errorOf(server, soap, true);
            EXPECT_TRUE(message.endsWith(s.line)) << qPrintable(message);
            EXPECT_FALSE(showsSecret(message, kPassword)) << qPrintable(message);
            for (const QString& prefix : {QStringLiteral("Pa5"), QStringLiteral("\\u0050\\u0061")})
                EXPECT_FALSE(message.contains(prefix)) << qPrintable(message);
        }
}

}  // namespace kwr::test
