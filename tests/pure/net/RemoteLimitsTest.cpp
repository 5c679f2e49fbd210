#include "support/FakeHttpServer.h"
#include "support/FakeLookups.h"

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

// One limit for every reply body, counted after decompression, error bodies
// too: a Content-Length over it is refused at once, a longer body is stopped
// as it arrives.
TEST(RemoteLimits, ReplyBodiesStopAtTheSizeLimit)
{
    ScopedEnv limit("KWR_NETWORK_REPLY_LIMIT_MIB", "1");
    constexpr qsizetype kMiB = 1024 * 1024;
    const auto deflated = [](qsizetype size) {
        // a zlib stream: qCompress without its length prefix
        return FakeReply::ok(qCompress(QByteArray(size, 'z')).mid(4), "text/plain").with("Content-Encoding", "deflate");
    };
    FakeReply announced = FakeReply::ok(QByteArray(2 * kMiB, 'a'), "text/plain");
    announced.cutAfter = 10;  // announces 2 MiB, sends 10 bytes and closes
    FakeReply chunked = FakeReply::ok(QByteArray(2 * kMiB, 'c'), "text/plain");
    chunked.chunked = true;
    FakeReply errorBody = FakeReply::error(500, "Internal Server Error", QByteArray(2 * kMiB, 'e'));
    errorBody.chunked = true;
    struct Case {
        const char* name;
        FakeReply reply;
        qsizetype size;  // of the body read; -1: refused
    };
    const Case cases[] = {
        {"exactly the limit", FakeReply::ok(QByteArray(kMiB, 'x'), "text/plain"), kMiB},
        {"one byte over", FakeReply::ok(QByteArray(kMiB + 1, 'x'), "text/plain"), -1},
        {"announced over, never sent", announced, -1},
        {"chunked, no length", chunked, -1},
        {"an error body", errorBody, -1},
        {"the limit after decompression", deflated(kMiB), kMiB},
        {"over only after decompression", deflated(2 * kMiB), -1},
    };
    FakeHttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.replies = {c.reply};
        HttpRequest rq;
        rq.url = server.url("/big");
        try {
            EXPECT_EQ(HttpClient::send(rq).body.size(), c.size);
        } catch (const HttpError& e) {
            EXPECT_EQ(c.size, -1) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains("depaseste 1 MiB (network/reply_limit_mib)")) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains("127.0.0.1")) << qPrintable(e.message());
        }
    }
}

}  // namespace kwr::test
