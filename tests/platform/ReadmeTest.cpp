#include "TestPaths.h"
#include "data/Settings.h"

#include <QFile>
#include <gtest/gtest.h>

// Every setting the console declares is documented with its default.
TEST(Readme, ListsEverySettingWithItsDefault)
{
    QFile f(KWR_SOURCE_DIR "/README.md");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(f.readAll());
    for (const auto& s : kwr::Settings::known()) {
        if (s.key.startsWith("test/"))
            continue;
        const QString row = "| `" + s.key + "` | "
            + (s.defaultValue.isEmpty() ? QStringLiteral("(empty)") : "`" + s.defaultValue + "`") + " |";
        EXPECT_TRUE(readme.contains(row)) << qPrintable(row);
    }
}
