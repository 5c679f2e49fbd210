#include "data/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

TEST(Settings, EnvironmentThenFileThenDefault)
{
    QTemporaryDir dir;
    const QByteArray oldFile = qgetenv("KWR_SETTINGS");
    qputenv("KWR_SETTINGS", QFile::encodeName(dir.filePath("s.ini")));
    Settings::declare({"test/sample_key", "built-in", "a test setting"});
    Settings& s = Settings::instance();

    EXPECT_EQ(Settings::envName("test/sample_key"), "KWR_TEST_SAMPLE_KEY");
    EXPECT_EQ(s.value("test/sample_key"), "built-in");
    s.setValue("test/sample_key", "from file");
    EXPECT_EQ(s.value("test/sample_key"), "from file");
    qputenv("KWR_TEST_SAMPLE_KEY", "from env");
    EXPECT_EQ(s.value("test/sample_key"), "from env");
    qunsetenv("KWR_TEST_SAMPLE_KEY");
    EXPECT_EQ(s.value("test/sample_key"), "from file");

    EXPECT_EQ(s.value("test/undeclared"), "");
    qputenv("KWR_TEST_FLAG", "yes");
    EXPECT_TRUE(s.flag("test/flag"));
    qputenv("KWR_TEST_FLAG", "false");
    EXPECT_FALSE(s.flag("test/flag"));
    qunsetenv("KWR_TEST_FLAG");
    qputenv("KWR_SETTINGS", oldFile);
}

TEST(Settings, CoreDefaultsAreTheBuiltInValues)
{
    // The test environment overrides some of these; the declared defaults must not change.
    auto def = [](const QString& key) {
        for (const auto& s : Settings::known())
            if (s.key == key)
                return s.defaultValue;
        return QStringLiteral("<undeclared>");
    };
    EXPECT_EQ(def("database/password"), "pelqir");
    EXPECT_EQ(def("database/sslmode"), "prefer");
    EXPECT_EQ(def("startup/check_user"), "true");
}
