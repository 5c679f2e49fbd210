#include "data/AppPaths.h"
#include "support/EnvScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace kwr;
using test::EnvScope;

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

// The runtime folder holds the lock and, for a moment, a password file: in
// the shared temporary folder only a real folder of this user, kept private.
TEST(AppPaths, RuntimeFolderIsPrivateAndNeverSomeoneElses)
{
    QTemporaryDir xdg, tmp, elsewhere;
    const QString fallback = tmp.path() + "/kwr-runtime-" + QString::number(::geteuid());
    struct Case {
        const char* what;
        QString xdgRuntimeDir;  // null: unset
        std::function<void()> arrange;
        QString expected;
    };
    const std::vector<Case> cases{
        {"XDG_RUNTIME_DIR set", xdg.path(), [] {}, xdg.path()},
        {"unset: made", {}, [] {}, fallback},
        {"unset: an open folder of ours is closed",
         {},
         [&] { QFile::setPermissions(fallback, QFileDevice::Permissions(0x7755)); },
         fallback},
        {"XDG_RUNTIME_DIR missing: the fallback", xdg.path() + "/gone", [] {}, fallback},
        {"a link in its place",
         {},
         [&] {
             QDir(fallback).removeRecursively();
             QFile::link(elsewhere.path(), fallback);
         },
         QString()},
        {"a file in its place",
         {},
         [&] {
             QFile::remove(fallback);
             QFile f(fallback);
             f.open(QIODevice::WriteOnly);
         },
         QString()},
        {"someone else's folder in its place (made as root)",
         {},
         [&] {
             QFile::remove(fallback);
             QDir().mkpath(fallback);
             if (::chown(QFile::encodeName(fallback).constData(), 65534, 65534) != 0) {
                 // not root: a file stands in for it
                 QDir().rmdir(fallback);
                 QFile(fallback).open(QIODevice::WriteOnly);
             }
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvScope env;
        env.set("TMPDIR", tmp.path());
        env.set("XDG_RUNTIME_DIR", c.xdgRuntimeDir);
        c.arrange();
        EXPECT_EQ(runtimeFolder(), c.expected);
        if (c.expected == fallback) {
            EXPECT_EQ(QFileInfo(fallback).permissions() & 0x0077, 0) << "readable by others";
        }
    }
}
