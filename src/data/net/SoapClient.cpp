#include "SoapClient.h"

#include "data/net/RemoteXml.h"

#include <QStringDecoder>
#include <QXmlStreamWriter>

namespace kwr {

namespace {

const QString kEnv11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEnv12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kEnc11 = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kEnc12 = QStringLiteral("http://www.w3.org/2003/05/soap-encoding");
const QString kXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool isLatin1(const QByteArray& encoding)
{
    const QByteArray e = encoding.toUpper();
    return e == "ISO-8859-1" || e == "LATIN1" || e == "LATIN-1";
}

QString prefixedType(const QString& type)
{
    return type.contains(':') ? type : "ns1:" + type;
}

void writeParam(QXmlStreamWriter& w, const SoapNode& n, const SoapBinding& b, bool top)
{
    if (!b.rpcEncoded && b.qualifiedElements)
        w.writeStartElement("ns1:" + n.name);
    else
        w.writeStartElement(n.name);
    if (b.rpcEncoded) {
        if (!n.arrayItemType.isEmpty()) {
            w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("SOAP-ENC:Array"));
            w.writeAttribute(QStringLiteral("SOAP-ENC:arrayType"),
                             prefixedType(n.arrayItemType) + '[' + QString::number(n.children.size()) + ']');
        } else if (!n.type.isEmpty()) {
            w.writeAttribute(QStringLiteral("xsi:type"), prefixedType(n.type));
        }
    }
    if (n.nil) {
        w.writeAttribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
    } else if (!n.arrayItemType.isEmpty()) {
        for (SoapNode item : n.children) {
            if (item.name.isEmpty())
                item.name = QStringLiteral("item");
            if (item.type.isEmpty())
                item.type = n.arrayItemType;
            writeParam(w, item, b, false);
        }
    } else if (!n.children.empty()) {
        for (const auto& c : n.children)
            writeParam(w, c, b, false);
    } else {
        w.writeCharacters(n.text);
    }
    w.writeEndElement();
}

void maskTexts(SoapNode& n, const Secrets& secrets)
{
    n.text = HttpClient::masked(n.text, secrets);
    for (auto& c : n.children)
        maskTexts(c, secrets);
}

// An element as its start tag gives it; children and text follow.
SoapNode startElement(const QXmlStreamReader& r)
{
    SoapNode n;
    n.name = r.name().toString();
    n.ns = r.namespaceUri().toString();
    n.qualifiedName = r.qualifiedName().toString();
    n.attributes = r.attributes();
    n.nsDeclarations = r.namespaceDeclarations();
    n.nil = r.attributes().value(kXsi, QStringLiteral("nil")) == QLatin1String("true");
    return n;
}

bool isEnvelopeElement(const QXmlStreamReader& r, QLatin1String name)
{
    return r.name() == name && (r.namespaceUri() == kEnv11 || r.namespaceUri() == kEnv12);
}

// The message of a fault that carries no text: its code, when it has one.
QString faultWithoutText(const QString& code)
{
    return code.isEmpty() ? QStringLiteral("Serviciul a raspuns cu o eroare SOAP fara text.")
                          : QStringLiteral("Serviciul a raspuns cu eroarea SOAP %1, fara text.").arg(code);
}

}  // namespace

QString SoapBinding::actionFor(const QString& operation) const
{
    QString a = soapAction;
    a.replace(QStringLiteral("%operationName%"), operation);
    return a;
}

SoapBinding SoapBinding::literal(const QString& ns, QHash<QString, SoapFaultRaiser> faults)
{
    SoapBinding b;
    b.ns = ns;
    b.faults = std::move(faults);
    return b;
}

SoapBinding SoapBinding::literal12(const QString& ns)
{
    SoapBinding b;
    b.version = SoapVersion::Soap12;
    b.ns = ns;
    b.qualifiedElements = true;
    b.soapAction = ns + QStringLiteral("%operationName%");
    b.encoding = "utf-8";
    return b;
}

QByteArray SoapClient::envelope(const SoapBinding& b, const QString& operation, const std::vector<SoapNode>& params)
{
    const bool v12 = b.version == SoapVersion::Soap12;
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("SOAP-ENV:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENV"), v12 ? kEnv12 : kEnv11);
    w.writeAttribute(QStringLiteral("xmlns:xsd"), kXsd);
    w.writeAttribute(QStringLiteral("xmlns:xsi"), kXsi);
    if (b.rpcEncoded)
        w.writeAttribute(QStringLiteral("xmlns:SOAP-ENC"), v12 ? kEnc12 : kEnc11);
    w.writeStartElement(QStringLiteral("SOAP-ENV:Body"));
    w.writeStartElement("ns1:" + operation);
    w.writeAttribute(QStringLiteral("xmlns:ns1"), b.ns);
    if (b.rpcEncoded)
        w.writeAttribute(QStringLiteral("SOAP-ENV:encodingStyle"), v12 ? kEnc12 : kEnc11);
    for (const auto& p : params)
        writeParam(w, p, b, true);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();

    QByteArray out = "<?xml version=\"1.0\" encoding=\"" + b.encoding + "\"?>";
    if (isLatin1(b.encoding)) {
        // what Latin-1 cannot hold goes as a character reference
        out.reserve(out.size() + xml.size());
        for (char32_t cp : xml.toUcs4()) {
            if (cp < 0x100)
                out += char(cp);
            else
                out += "&#" + QByteArray::number(quint32(cp)) + ';';
        }
    } else {
        out += xml.toUtf8();
    }
    return out;
}

QString SoapClient::decode(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd() && !r.isStartDocument())
        r.readNext();
    const QString enc = r.documentEncoding().toString();
    if (!enc.isEmpty()) {
        QStringDecoder d(enc.toLatin1().constData());
        if (d.isValid())
            return d.decode(xml);
    }
    return QString::fromUtf8(xml);
}

SoapNode SoapClient::readReply(const SoapBinding& b, const QByteArray& reply, const Secrets& secrets)
{
    // One pass to the end of the document, without recursion: a cut envelope
    // or anything after it is an error, and nesting stops at the limit.
    RemoteXmlReader r(reply);
    const QXmlStreamReader& x = r.xml();
    std::optional<SoapNode> first;      // the Body's first child
    std::vector<SoapNode*> open;        // its elements being read, outermost first
    bool inBody = false;
    bool envelope = true;
    while (!x.atEnd() && envelope) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!open.empty()) {
                SoapNode& parent = *open.back();
                parent.children.push_back(startElement(x));
                open.push_back(&parent.children.back());
            } else if (r.depth() == 1) {
                envelope = isEnvelopeElement(x, QLatin1String("Envelope"));
            } else if (r.depth() == 2) {
                inBody = isEnvelopeElement(x, QLatin1String("Body"));
            } else if (r.depth() == 3 && inBody && !first) {
                first = startElement(x);
                open.push_back(&*first);
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += x.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                SoapNode& n = *open.back();
                if (!n.children.empty())
                    n.text = n.text.trimmed();
                open.pop_back();
            }
            break;
        default:
            break;
        }
    }
    if (x.hasError())
        throw Error(secrets.mask(QStringLiteral("Raspunsul serviciului nu poate fi citit (linia %1): %2")
                                     .arg(QString::number(x.lineNumber()), x.errorString())));
    if (!first)
        throw Error(QStringLiteral("Raspunsul serviciului nu este un mesaj SOAP: ")
                    + HttpClient::firstLine(reply, secrets));

    if (first->name == QLatin1String("Fault") && (first->ns == kEnv11 || first->ns == kEnv12)) {
        const SoapNode& f = *first;
        QString code = f.childText(QStringLiteral("faultcode"));
        QString text = f.childText(QStringLiteral("faultstring"));
        QString actor = f.childText(QStringLiteral("faultactor"));
        const SoapNode* detail = f.child(QStringLiteral("detail"));
        if (const SoapNode* c = f.child(QStringLiteral("Code")))
            code = c->childText(QStringLiteral("Value"));
        if (const SoapNode* reason = f.child(QStringLiteral("Reason")))
            text = reason->childText(QStringLiteral("Text"));
        if (f.hasChild(QStringLiteral("Role")))
            actor = f.childText(QStringLiteral("Role"));
        if (!detail)
            detail = f.child(QStringLiteral("Detail"));
        if (text.trimmed().isEmpty())
            text = faultWithoutText(code.trimmed());
        const ERemotableException generic(HttpClient::masked(text.trimmed(), secrets), code.trimmed(),
                                          actor.trimmed());
        if (detail && !detail->children.empty()) {
            SoapNode d = detail->children.front();
            maskTexts(d, secrets);
            const auto raiser = b.faults.constFind(d.name);
            if (raiser != b.faults.constEnd() && (d.ns.isEmpty() || d.ns == b.ns))
                (*raiser)(generic, d);
        }
        throw generic;
    }
    return std::move(*first);
}

const SoapNode* SoapClient::result(const SoapNode& response, const QString& resultElement)
{
    if (const SoapNode* r = response.child(resultElement))
        return r;
    return response.children.empty() ? nullptr : &response.children.front();
}

SoapNode SoapClient::call(const SoapBinding& b, const QString& operation, const std::vector<SoapNode>& params,
                          const SoapCall& c)
{
    const QByteArray body = envelope(b, operation, params);
    const Secrets secrets = c.allSecrets();
    if (beforeExecute)
        beforeExecute(operation, body, secrets);

    HttpRequest rq;
    rq.method = "POST";
    rq.url = c.url;
    rq.body = body;
    rq.user = c.user;
    rq.password = c.password;
    rq.secrets = secrets.values();
    rq.sendTimeoutMs = c.sendTimeoutMs;
    rq.receiveTimeoutMs = c.receiveTimeoutMs;
    const QByteArray charset = b.encoding.toLower();
    const QByteArray action = b.actionFor(operation).toUtf8();
    if (b.version == SoapVersion::Soap12) {
        QByteArray ct = "application/soap+xml; charset=" + charset;
        if (!action.isEmpty())
            ct += "; action=\"" + action + '"';
        rq.setHeader("Content-Type", ct);
    } else {
        rq.setHeader("Content-Type", "text/xml; charset=\"" + charset + '"');
        rq.setHeader("SOAPAction", '"' + action + '"');
    }

    HttpReply reply;
    try {
        reply = HttpClient::send(rq);
    } catch (const HttpError& e) {
        // a service answers its faults with an error status and a Fault body
        if (e.kind() == HttpError::Kind::Status && e.status() >= 400 && e.body().contains("Fault")
            && (e.mediaType().contains("xml") || e.body().trimmed().startsWith('<'))) {
            if (afterExecute)
                afterExecute(operation, e.body(), secrets);
            try {
                readReply(b, e.body(), secrets);
            } catch (const ERemotableException&) {
                throw;
            } catch (const Error&) {
            }
        }
        throw;
    }
    if (afterExecute)
        afterExecute(operation, reply.body, secrets);
    return readReply(b, reply.body, secrets);
}

namespace {

template <class Fault>
QHash<QString, SoapFaultRaiser> exceptionFault()
{
    QHash<QString, SoapFaultRaiser> h;
    h.insert(QStringLiteral("Exception"), [](const ERemotableException& g, const SoapNode& detail) {
        Fault f(g.faultString(), g.faultCode(), g.faultActor());
        f.message_.reset();
        if (const SoapNode* m = detail.child(QStringLiteral("message")); m && !m->nil)
            f.message_ = m->text;
        throw f;
    });
    return h;
}

}  // namespace

QHash<QString, SoapFaultRaiser> KwrWebReportService::faultTypes()
{
    return exceptionFault<KwrWebReportService::Exception>();
}

QHash<QString, SoapFaultRaiser> KwrContabFormulareWebService1::faultTypes()
{
    return exceptionFault<KwrContabFormulareWebService1::Exception>();
}

}  // namespace kwr
