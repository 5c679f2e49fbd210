#include "admin/backup/OutputSplitter.h"

#include <gtest/gtest.h>

using kwr::admin::OutputSplitter;

// Output arrives in chunks; every kind of line break ends a line, nothing is
// lost or doubled at the seams, and the last unfinished line comes at the end.
TEST(OutputSplitter, SplitsChunksIntoLines)
{
    const struct {
        const char* name;
        QList<QByteArray> chunks;
        QStringList lines;
    } cases[] = {
        {"CR LF", {"pg_dump: a\r\npg_dump: b\r\n"}, {"pg_dump: a", "pg_dump: b"}},
        {"three CR LF lines in one read", {"1\r\n2\r\n3\r\n"}, {"1", "2", "3"}},
        {"LF", {"a\nb\n"}, {"a", "b"}},
        {"lone CR", {"10%\r20%\rdone\n"}, {"10%", "20%", "done"}},
        {"CR and LF in two reads", {"a\r", "\nb\r\n"}, {"a", "b"}},
        {"CR at the end then a new line", {"a\r", "b\n"}, {"a", "b"}},
        {"line split across reads", {"pg_dump: rea", "ding sch", "emas\n"}, {"pg_dump: reading schemas"}},
        {"UTF-8 split across reads", {"tabel \xC8", "\x99" "coal\xC4", "\x83\n"}, {"tabel \u0219coal\u0103"}},
        {"four-byte character in single bytes", {"\xF0", "\x9F", "\x98", "\x80!\n"}, {"\U0001F600!"}},
        {"empty lines kept", {"\n\r\n\r"}, {"", "", ""}},
        {"no break at the end", {"x\ny"}, {"x", "y"}},
        {"a line longer than 500 bytes", {QByteArray(600, 'z'), "\n"}, {QString(600, 'z')}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        OutputSplitter s;
        QStringList got;
        for (const QByteArray& p : c.chunks)
            got += s.feed(p);
        got += s.finish();
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

TEST(OutputSplitter, LinesComeAsSoonAsTheyAreComplete)
{
    OutputSplitter s;
    EXPECT_EQ(s.feed("first\r\nsec"), QStringList{"first"});
    EXPECT_EQ(s.feed("ond\r"), QStringList{"second"});
    EXPECT_EQ(s.feed("\nthird"), QStringList{});
    EXPECT_EQ(s.finish(), QStringList{"third"});
    // usable again after the end
    EXPECT_EQ(s.feed("again\n"), QStringList{"again"});
}
