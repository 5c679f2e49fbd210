#include "FakeHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <stdexcept>

namespace kwr::test {

namespace {

// The temporary folder the run started with: tests that point TMPDIR
// elsewhere for a while do not take the CA's files with them.
const QString kRunTemp = QDir::tempPath();

void openssl(const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + args.join(' ').toStdString() + "\n"
                                 + p.readAllStandardError().toStdString());
}

// A CA and a server certificate for 127.0.0.1 signed by it.
void makeCa(const QString& dir, const QString& name)
{
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    openssl(QStringList{"req", "-x509"} + ec
                + QStringList{"-keyout", name + "-ca.key", "-out", name + "-ca.pem", "-days", "2", "-subj",
                              "/CN=kwr test " + name + " CA", "-addext", "basicConstraints=critical,CA:TRUE",
                              "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
            dir);
    openssl(QStringList{"req"} + ec
                + QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=127.0.0.1"},
            dir);
    QFile ext(dir + "/" + name + ".ext");
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    openssl({"x509", "-req", "-in", name + ".csr", "-CA", name + "-ca.pem", "-CAkey", name + "-ca.key",
             "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"},
            dir);
}

QByteArray findHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

}  // namespace

TestCa::TestCa() : dir_(kRunTemp + QStringLiteral("/kwr-test-ca-XXXXXX"))
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the test CA");
    makeCa(dir_.path(), QStringLiteral("trusted"));
    makeCa(dir_.path(), QStringLiteral("untrusted"));
    trustedCa = dir_.filePath("trusted-ca.pem");
    trustedCert = dir_.filePath("trusted.pem");
    trustedKey = dir_.filePath("trusted.key");
    untrustedCert = dir_.filePath("untrusted.pem");
    untrustedKey = dir_.filePath("untrusted.key");
    // the client trusts the run's CA through its setting, besides the system's
    qputenv("KWR_NETWORK_CA_FILE", trustedCa.toLocal8Bit());
}

const TestCa& TestCa::instance()
{
    static TestCa ca;
    return ca;
}

QByteArray FakeRequest::header(const QByteArray& name) const { return findHeader(headers, name); }

QByteArray FakeRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

namespace {

// "a=1&b=2" decoded as a PHP server does (%XX and "+" as a blank), in order.
QList<QPair<QString, QString>> decodePairs(const QByteArray& text)
{
    QList<QPair<QString, QString>> out;
    auto decode = [](QByteArray s) { return QString::fromUtf8(QByteArray::fromPercentEncoding(s.replace('+', ' '))); };
    for (const QByteArray& item : text.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype eq = item.indexOf('=');
        out.append({decode(eq < 0 ? item : item.left(eq)), eq < 0 ? QString() : decode(item.mid(eq + 1))});
    }
    return out;
}

}  // namespace

QList<QPair<QString, QString>> FakeRequest::query() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QList<QPair<QString, QString>>() : decodePairs(target.mid(q + 1));
}

QString FakeRequest::queryValue(const QString& key) const
{
    QString v;  // the last one wins, as on a PHP server
    for (const auto& [k, value] : query())
        if (k == key)
            v = value;
    return v;
}

QList<FakeFormField> FakeRequest::form() const
{
    QList<FakeFormField> out;
    const QByteArray type = header("Content-Type");
    if (type.startsWith("application/x-www-form-urlencoded")) {
        for (const auto& [name, value] : decodePairs(body))
            out.append({name, {}, value.toUtf8()});
        return out;
    }
    const qsizetype b = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || b < 0)
        return out;
    const QByteArray delimiter = "--" + type.mid(b + 9).trimmed();
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2;  // CR LF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0)
            break;
        FakeFormField f;
        const QByteArray head = body.mid(pos, headEnd - pos);
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
        const QString h = QString::fromUtf8(head);
        f.name = name.match(h).captured(1);
        f.fileName = file.match(h).captured(1);
        f.data = body.mid(headEnd + 4, next - headEnd - 4);
        out.append(f);
        pos = next + 2;
    }
    return out;
}

QString FakeRequest::formValue(const QString& name) const
{
    for (const FakeFormField& f : form())
        if (f.name == name)
            return QString::fromUtf8(f.data);
    return {};
}

QByteArray nestedElements(int depth, const QByteArray& inner)
{
    return QByteArray("<e>").repeated(depth) + inner + QByteArray("</e>").repeated(depth);
}

FakeReply FakeReply::ok(const QByteArray& body, const QByteArray& contentType)
{
    FakeReply r;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

FakeReply FakeReply::error(int status, const QByteArray& reason, const QByteArray& body,
                            const QByteArray& contentType)
{
    FakeReply r = ok(body, contentType);
    r.status = status;
    r.reason = reason;
    return r;
}

FakeHttpServer::FakeHttpServer(Tls tls) : tls_(tls != Tls::None)
{
    if (tls_) {
        const TestCa& ca = TestCa::instance();
        const bool trusted = tls == Tls::Trusted;
        QFile certFile(trusted ? ca.trustedCert : ca.untrustedCert);
        QFile keyFile(trusted ? ca.trustedKey : ca.untrustedKey);
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
        conf.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto* s = new QSslServer;
        s->setSslConfiguration(conf);
        server_.reset(s);
        QObject::connect(s, &QSslServer::pendingConnectionAvailable, this, [this] { accept(); });
    } else {
        server_ = std::make_unique<QTcpServer>();
        QObject::connect(server_.get(), &QTcpServer::newConnection, this, [this] { accept(); });
    }
    if (!server_->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fake server cannot listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer() = default;

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(tls_ ? "https" : "http")
                    .arg(server_->serverPort())
                    .arg(pathAndQuery));
}

SoapCall FakeHttpServer::soapCall(const QString& pathAndQuery) const
{
    SoapCall c;
    c.url = url(pathAndQuery);
    return c;
}

void FakeHttpServer::accept()
{
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        s->setParent(server_.get());
        s->setProperty("kwrConnection", ++connections);
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
        if (s->bytesAvailable() > 0)
            readFrom(s);
    }
}

void FakeHttpServer::readFrom(QTcpSocket* s)
{
    QByteArray buffer = s->property("kwrBuffer").toByteArray() + s->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        FakeRequest rq;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        rq.method = start.value(0);
        rq.target = start.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                rq.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = rq.header("Content-Length").toLongLong();
        if (buffer.size() < end + 4 + length)
            break;
        rq.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        rq.connection = s->property("kwrConnection").toInt();
        requests.append(rq);
        FakeReply reply = handler ? handler(rq)
            : !replies.isEmpty()  ? replies.takeFirst()
                                  : FakeReply::error(404, "Not Found", "no reply scripted");
        QPointer<QTcpSocket> guard(s);
        const int delay = reply.held ? FakeReply::kHeldGuardMs : reply.delayMs;
        if (delay > 0)
            QTimer::singleShot(delay, this, [this, guard, reply] { answer(guard, reply); });
        else
            answer(guard, reply);
    }
    s->setProperty("kwrBuffer", buffer);
}

void FakeHttpServer::answer(QPointer<QTcpSocket> s, const FakeReply& r)
{
    if (!s || s->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    for (const auto& h : r.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (r.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    s->write(head);
    const QByteArray body = r.cutAfter >= 0 ? r.body.left(r.cutAfter) : r.body;
    if (r.chunked) {
        for (qsizetype at = 0; at < body.size(); at += 1000) {
            const QByteArray piece = body.mid(at, 1000);
            s->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        }
        if (r.cutAfter < 0)
            s->write("0\r\n\r\n");
    } else {
        s->write(body);
    }
    s->flush();
    if (r.cutAfter >= 0)
        s->disconnectFromHost();
}

FakeSoapService::FakeSoapService(FakeHttpServer& server, const SoapBinding& binding) : binding_(binding)
{
    server.handler = [this](const FakeRequest& rq) {
        SoapNode op;
        try {
            op = SoapClient::readReply(SoapBinding{}, rq.body);
        } catch (const std::exception& e) {
            problems << QStringLiteral("unreadable request: %1").arg(e.what());
            return fault(QStringLiteral("Client"), QStringLiteral("unreadable request"));
        }
        const QByteArray type = rq.header("Content-Type");
        const QString action = binding_.actionFor(op.name);
        QString problem;
        if (binding_.version == SoapVersion::Soap12) {
            if (!type.startsWith("application/soap+xml"))
                problem = "not SOAP 1.2: " + QString::fromLatin1(type);
            else if (!action.isEmpty() && !type.contains("action=\"" + action.toUtf8() + '"'))
                problem = "action missing: " + QString::fromLatin1(type);
        } else {
            if (!type.startsWith("text/xml"))
                problem = "not SOAP 1.1: " + QString::fromLatin1(type);
            else if (rq.header("SOAPAction") != '"' + action.toUtf8() + '"')
                problem = "wrong SOAPAction: " + QString::fromLatin1(rq.header("SOAPAction"));
        }
        if (problem.isEmpty() && op.ns != binding_.ns)
            problem = "operation " + op.name + " in namespace " + op.ns;
        if (!problem.isEmpty()) {
            problems << problem;
            return fault(QStringLiteral("Client"), problem);
        }
        calls.append(op);
        return answer ? answer(op.name, op) : fault(QStringLiteral("Server"), "no answer for " + op.name);
    };
}

namespace {

QString envelopeNs(SoapVersion v)
{
    return v == SoapVersion::Soap12 ? QStringLiteral("http://www.w3.org/2003/05/soap-envelope")
                                    : QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
}

QByteArray contentType(SoapVersion v)
{
    return v == SoapVersion::Soap12 ? "application/soap+xml; charset=utf-8" : "text/xml; charset=utf-8";
}

}  // namespace

FakeReply FakeSoapService::result(const QString& operation, const QString& resultElement,
                                  const QString& innerXml) const
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                       "<S:Envelope xmlns:S=\"%1\"><S:Body><ns2:%2Response xmlns:ns2=\"%3\">"
                                       "<%4>%5</%4></ns2:%2Response></S:Body></S:Envelope>")
                            .arg(envelopeNs(binding_.version), operation, binding_.ns, resultElement, innerXml);
    return FakeReply::ok(xml.toUtf8(), contentType(binding_.version));
}

FakeReply FakeSoapService::resultBytes(const QString& operation, const QByteArray& bytes,
                                       const QString& resultElement) const
{
    return result(operation, resultElement, QString::fromLatin1(bytes.toBase64()));
}

FakeReply FakeSoapService::fault(const QString& code, const QString& text, const QString& detailXml) const
{
    QString body;
    if (binding_.version == SoapVersion::Soap12)
        body = QStringLiteral("<S:Fault><S:Code><S:Value>S:%1</S:Value></S:Code><S:Reason><S:Text xml:lang=\"en\">"
                              "%2</S:Text></S:Reason>%3</S:Fault>")
                   .arg(code == "Client" ? QStringLiteral("Sender") : QStringLiteral("Receiver"), text.toHtmlEscaped(),
                        detailXml.isEmpty() ? QString() : "<S:Detail>" + detailXml + "</S:Detail>");
    else
        body = QStringLiteral("<S:Fault><faultcode>S:%1</faultcode><faultstring>%2</faultstring>%3</S:Fault>")
                   .arg(code, text.toHtmlEscaped(),
                        detailXml.isEmpty() ? QString() : "<detail>" + detailXml + "</detail>");
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                       "<S:Envelope xmlns:S=\"%1\"><S:Body>%2</S:Body></S:Envelope>")
                            .arg(envelopeNs(binding_.version), body);
    FakeReply r = FakeReply::ok(xml.toUtf8(), contentType(binding_.version));
    r.status = 500;
    r.reason = "Internal Server Error";
    return r;
}

FakeReply FakeSoapService::encodedResponse(const QString& operation, const QString& errorCode,
                                           const QString& message) const
{
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                       "<SOAP-ENV:Body><ns1:%1Response xmlns:ns1=\"%2\" "
                       "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                       "<return xsi:type=\"ns1:response\"><errorCode xsi:type=\"xsd:string\">%3</errorCode>"
                       "<message xsi:type=\"xsd:string\">%4</message></return>"
                       "</ns1:%1Response></SOAP-ENV:Body></SOAP-ENV:Envelope>")
            .arg(operation, binding_.ns, errorCode.toHtmlEscaped(), message.toHtmlEscaped());
    QByteArray body;
    for (char32_t cp : xml.toUcs4())
        body += cp < 0x100 ? QByteArray(1, char(cp)) : "&#" + QByteArray::number(quint32(cp)) + ';';
    return FakeReply::ok(body, "text/xml; charset=ISO-8859-1");
}

QString FakeSoapService::dataSetXml(const QList<DataSetRow>& rows, bool withDataSet)
{
    QString out = QStringLiteral(
        "<xs:schema id=\"NewDataSet\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\"><xs:element name=\"NewDataSet\" "
        "msdata:IsDataSet=\"true\"/></xs:schema>"
        "<diffgr:diffgram xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" "
        "xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">");
    if (withDataSet) {
        out += QStringLiteral("<NewDataSet xmlns=\"\">");
        int n = 0;
        for (const auto& row : rows) {
            ++n;
            out += QStringLiteral("<Table diffgr:id=\"Table%1\" msdata:rowOrder=\"%2\">").arg(n).arg(n - 1);
            for (const auto& [name, value] : row)
                out += '<' + name + '>' + value.toHtmlEscaped() + "</" + name + '>';
            out += QStringLiteral("</Table>");
        }
        out += QStringLiteral("</NewDataSet>");
    }
    return out + QStringLiteral("</diffgr:diffgram>");
}

}  // namespace kwr::test
