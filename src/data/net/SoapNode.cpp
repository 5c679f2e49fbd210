#include "SoapNode.h"

#include <QXmlStreamWriter>
#include <charconv>

namespace kwr {

namespace {

SoapNode leaf(const QString& name, const QString& type, const QString& text)
{
    SoapNode n;
    n.name = name;
    n.type = type;
    n.text = text;
    return n;
}

void writeBack(QXmlStreamWriter& w, const SoapNode& n, bool top)
{
    const QString qname = n.qualifiedName.isEmpty() ? n.name : n.qualifiedName;
    w.writeStartElement(qname);
    QStringList declared;
    for (const auto& d : n.nsDeclarations) {
        const QString prefix = d.prefix().toString();
        w.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : "xmlns:" + prefix, d.namespaceUri().toString());
        declared << prefix;
    }
    if (top) {
        // a prefix declared further up the reply is declared here again
        const QString prefix = qname.contains(':') ? qname.section(':', 0, 0) : QString();
        if (!declared.contains(prefix) && !n.ns.isEmpty())
            w.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : "xmlns:" + prefix, n.ns);
        for (const auto& a : n.attributes) {
            const QString q = a.qualifiedName().toString();
            if (q.contains(':')) {
                const QString p = q.section(':', 0, 0);
                if (!declared.contains(p) && p != QLatin1String("xml")) {
                    w.writeAttribute("xmlns:" + p, a.namespaceUri().toString());
                    declared << p;
                }
            }
        }
    }
    for (const auto& a : n.attributes)
        w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    if (n.children.empty())
        w.writeCharacters(n.text);
    for (const auto& c : n.children)
        writeBack(w, c, false);
    w.writeEndElement();
}

}  // namespace

SoapNode SoapNode::string(const QString& name, const QString& value) { return leaf(name, "xsd:string", value); }

SoapNode SoapNode::integer(const QString& name, qint64 value)
{
    return leaf(name, "xsd:int", QString::number(value));
}

SoapNode SoapNode::number(const QString& name, double value)
{
    // plain digits whatever the size: services read "1e+05" as text or refuse it
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return leaf(name, "xsd:double", QString::fromLatin1(buf, int(r.ptr - buf)));
}

SoapNode SoapNode::boolean(const QString& name, bool value)
{
    return leaf(name, "xsd:boolean", value ? QStringLiteral("true") : QStringLiteral("false"));
}

SoapNode SoapNode::dateTime(const QString& name, const QDateTime& value)
{
    QString text;
    if (value.timeSpec() == Qt::UTC)
        text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + 'Z';
    else
        text = value.toString(Qt::ISODateWithMs);
    return leaf(name, "xsd:dateTime", text);
}

SoapNode SoapNode::date(const QString& name, const QDate& value)
{
    return leaf(name, "xsd:date", value.toString(QStringLiteral("yyyy-MM-dd")));
}

SoapNode SoapNode::bytes(const QString& name, const QByteArray& value)
{
    return leaf(name, "xsd:base64Binary", QString::fromLatin1(value.toBase64()));
}

SoapNode SoapNode::complex(const QString& name, const QString& type, std::vector<SoapNode> children)
{
    SoapNode n;
    n.name = name;
    n.type = type;
    n.children = std::move(children);
    return n;
}

SoapNode SoapNode::array(const QString& name, const QString& itemType, std::vector<SoapNode> items)
{
    SoapNode n = complex(name, {}, std::move(items));
    n.arrayItemType = itemType;
    return n;
}

const SoapNode* SoapNode::child(const QString& localName) const
{
    for (const auto& c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

QString SoapNode::childText(const QString& localName) const
{
    const SoapNode* c = child(localName);
    return c ? c->text : QString();
}

QString SoapNode::innerXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    for (const auto& c : children)
        writeBack(w, c, true);
    return out;
}

}  // namespace kwr
