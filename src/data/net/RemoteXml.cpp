#include "RemoteXml.h"

#include <QDomDocument>

namespace kwr {

QXmlStreamReader::TokenType RemoteXmlReader::readNext()
{
    if (closing_) {
        --depth_;
        closing_ = false;
    }
    const auto token = r_.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth_ > kRemoteNestingLimit)
        r_.raiseError(QStringLiteral("elementele sunt imbricate pe mai mult de %1 de niveluri")
                          .arg(kRemoteNestingLimit));
    closing_ = token == QXmlStreamReader::EndElement;
    return r_.tokenType();
}

std::optional<XmlFault> remoteXmlFault(const QByteArray& xml)
{
    RemoteXmlReader r(xml);
    while (!r.xml().atEnd())
        r.readNext();
    if (!r.xml().hasError())
        return std::nullopt;
    return XmlFault{r.xml().lineNumber(), r.xml().errorString()};
}

std::optional<XmlFault> loadRemoteXml(QDomDocument& doc, const QByteArray& xml, bool namespaces)
{
    doc.clear();
    if (auto fault = remoteXmlFault(xml))
        return fault;
    QString error;
    int line = 0;
    if (!doc.setContent(xml, namespaces, &error, &line)) {
        doc.clear();
        return XmlFault{line, error};
    }
    return std::nullopt;
}

}  // namespace kwr
