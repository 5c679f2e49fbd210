#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kwr;

namespace {

// Sets or unsets environment variables for one scope.
class EnvScope {
public:
    void set(const char* name, const QString& value)
    {
        remember(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~EnvScope()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }

private:
    void remember(const char* name)
    {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    std::vector<std::pair<QByteArray, QByteArray>> saved_;
};

}  // namespace

// Exports and backups go to the user's data folder, never beside the
// program: a build folder deleted must not take them along.
TEST(AppPaths, DataFolderDefaultsToTheUsersDataFolder)
{
    QTemporaryDir home, xdg, chosen;
    struct Case {
        const char* what;
        QString xdgDataHome;  // null: unset
        QString setting;      // null: unset
        QString expected;
    };
    const QString relative = "exports";
    const std::vector<Case> cases{
        {"XDG_DATA_HOME set", xdg.path(), {}, xdg.path() + "/kwr-system"},
        {"XDG_DATA_HOME unset", {}, {}, home.path() + "/.local/share/kwr-system"},
        {"XDG_DATA_HOME relative: ignored", "share", {}, home.path() + "/.local/share/kwr-system"},
        {"paths/data_folder wins", xdg.path(), chosen.path() + "/mine", chosen.path() + "/mine"},
        {"paths/data_folder relative: made absolute", xdg.path(), relative,
         QDir::current().absoluteFilePath(relative)},
    };
    for (const Case& c : cases) {
        EnvScope env;
        env.set("HOME", home.path());
        env.set("XDG_DATA_HOME", c.xdgDataHome);
        env.set("KWR_PATHS_DATA_FOLDER", c.setting);
        const QString d = dataFolder();
        EXPECT_EQ(d, c.expected) << c.what;
        if (c.setting.isNull()) {
            EXPECT_TRUE(QFileInfo(d).isDir()) << c.what << ": the default folder is made";
        }
        EXPECT_NE(d, programFolder()) << c.what;
    }
    // programs shipped with the console are still looked up beside it
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
}
