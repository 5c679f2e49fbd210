#include "support/FakeHttpServer.h"

#include "data/net/OrderedJson.h"
#include "data/net/RemoteXml.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace kwr::test {

// Remote XML and JSON nest at most 200 levels, counted while streaming: the
// 201st level, or a document 100,000 levels deep, is refused before any tree
// is built; so is a document cut short or followed by more.
TEST(RemoteLimits, NestingStopsAtTwoHundredLevels)
{
    const QString tooDeep = QStringLiteral("elementele sunt imbricate pe mai mult de 200 de niveluri");
    struct Case {
        const char* name;
        QByteArray xml;
        QString fault;  // contained in the reader's text; empty: read
    };
    const Case cases[] = {
        {"200 levels", nestedElements(200, "x"), {}},
        {"201 levels", nestedElements(201), tooDeep},
        {"100,000 levels", "<?xml version=\"1.0\"?>\n" + nestedElements(100000), tooDeep},
        {"cut short", nestedElements(3).chopped(4), "Premature end of document"},
        {"two documents", "<a/><b/>", "Extra content"},
        {"empty", {}, "Premature end of document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fault = remoteXmlFault(c.xml);
        QDomDocument doc;
        const auto loaded = loadRemoteXml(doc, c.xml);
        if (c.fault.isEmpty()) {
            EXPECT_FALSE(fault) << qPrintable(fault->text);
            EXPECT_FALSE(loaded);
            EXPECT_EQ(doc.documentElement().tagName(), "e");
            continue;
        }
        ASSERT_TRUE(fault && loaded);
        EXPECT_TRUE(fault->text.contains(c.fault)) << qPrintable(fault->text);
        EXPECT_EQ(loaded->text, fault->text);
        EXPECT_TRUE(doc.isNull());
    }
    EXPECT_EQ(remoteXmlFault("<?xml version=\"1.0\"?>\n" + nestedElements(100000))->line, 2);

    const auto arrays = [](int depth) { return QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth); };
    EXPECT_TRUE(OrderedJson::parse(arrays(200)).isArray());
    for (int depth : {201, 100000})
        EXPECT_THROW(OrderedJson::parse(arrays(depth)), Error) << depth;
}

}  // namespace kwr::test
