#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QXmlStreamAttributes>
#include <optional>
#include <vector>

namespace kwr {

// One element of a SOAP message: a request parameter as it is written, or a
// reply element as it was read. A leaf holds text; a complex element holds
// children in order. `type` is the xsi:type an rpc/encoded request writes
// ("xsd:string", or a type name of the service's namespace without prefix).
// A read reply nests at most kRemoteNestingLimit deep (deeper ones are
// refused while streaming), so walks over a tree recurse only that far.
struct SoapNode {
    QString name;
    QString ns;                    // read replies: the element's namespace
    QString type;
    QString text;
    std::vector<SoapNode> children;
    QString arrayItemType;         // non-empty: an encoded array of this type
    bool nil = false;
    // read replies only: attributes, the name as written and the namespace
    // declarations the element carried (so its XML can be written back)
    QXmlStreamAttributes attributes;
    QString qualifiedName;
    QXmlStreamNamespaceDeclarations nsDeclarations;

    static SoapNode string(const QString& name, const QString& value);
    static SoapNode integer(const QString& name, qint64 value);
    static SoapNode number(const QString& name, double value);  // "." decimals, shortest exact form, never an exponent
    static SoapNode boolean(const QString& name, bool value);
    static SoapNode dateTime(const QString& name, const QDateTime& value);  // UTC ends in "Z"
    static SoapNode date(const QString& name, const QDate& value);
    static SoapNode bytes(const QString& name, const QByteArray& value);  // base64
    static SoapNode complex(const QString& name, const QString& type, std::vector<SoapNode> children = {});
    static SoapNode array(const QString& name, const QString& itemType, std::vector<SoapNode> items);

    // Appends value as a child when it is set (document/literal optional elements).
    template <class T, class Make>
    SoapNode& optional(const QString& childName, const std::optional<T>& value, Make make)
    {
        if (value)
            children.push_back(make(childName, *value));
        return *this;
    }

    // Reading: first child of that local name, or nullptr.
    const SoapNode* child(const QString& localName) const;
    QString childText(const QString& localName) const;
    bool hasChild(const QString& localName) const { return child(localName) != nullptr; }
    QByteArray base64() const { return QByteArray::fromBase64(text.toLatin1()); }
    bool toBool() const { return text.trimmed() == QLatin1String("true") || text.trimmed() == QLatin1String("1"); }
    // The element's children written back as XML (raw XML content).
    QString innerXml() const;
};

}  // namespace kwr
