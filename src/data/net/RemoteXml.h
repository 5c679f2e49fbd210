#pragma once

#include "data/net/RemoteLimits.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <optional>

class QDomDocument;

namespace kwr {

// A streaming reader of remote XML that counts element nesting: an element
// deeper than kRemoteNestingLimit stops the reading with an error of the
// reader (QXmlStreamReader sets no bound of its own).
class RemoteXmlReader {
public:
    explicit RemoteXmlReader(const QByteArray& xml) : r_(xml) {}

    QXmlStreamReader::TokenType readNext();
    // The level of the element whose start or end was read last (the
    // document element is 1); 0 outside it.
    int depth() const { return depth_; }

    // The stream, for the current token's name, text, position and error.
    const QXmlStreamReader& xml() const { return r_; }

private:
    QXmlStreamReader r_;
    int depth_ = 0;
    bool closing_ = false;
};

// Why a remote XML document was refused: the line and the reader's text.
struct XmlFault {
    qint64 line = 0;
    QString text;
};

// One streaming pass over the whole document: nothing when it is well-formed
// and nested within the limit, else what is wrong. It takes time linear in
// the size, so a reply is read or refused in bounded time.
std::optional<XmlFault> remoteXmlFault(const QByteArray& xml);

// Fills `doc` only after remoteXmlFault found nothing (QDomDocument takes
// minutes over a deep document); `doc` is left empty on a fault.
std::optional<XmlFault> loadRemoteXml(QDomDocument& doc, const QByteArray& xml, bool namespaces = false);

}  // namespace kwr
