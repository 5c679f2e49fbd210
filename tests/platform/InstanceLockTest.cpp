#include "data/InstanceLock.h"
#include "support/EnvScope.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kwr;
using test::EnvScope;

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds)
{
    auto first = std::make_unique<InstanceLock>("lock-test");
    ASSERT_TRUE(first->tryAcquire());
    {
        InstanceLock second("lock-test");
        EXPECT_FALSE(second.tryAcquire());
        EXPECT_EQ(second.error().toStdString(), "") << "another copy runs: nothing is wrong with the lock";
        InstanceLock other("another-name");
        EXPECT_TRUE(other.tryAcquire());
    }
    first.reset();  // the process of the first copy ends
    InstanceLock third("lock-test");
    EXPECT_TRUE(third.tryAcquire());
}

namespace {

mode_t typeAt(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

}  // namespace

// Without $XDG_RUNTIME_DIR the lock lives in the shared temporary folder, in
// a folder of this user that may have been open to others before the console
// closed it. What they left at the lock's name is refused with a message
// naming it, and nothing is followed, emptied or written through it; once it
// is removed by hand the lock works.
TEST(InstanceLock, WhatOthersLeftAtTheLocksNameIsRefusedAndLeftAlone)
{
    QTemporaryDir tmp, elsewhere;
    EnvScope env;
    env.set("TMPDIR", tmp.path());
    env.set("XDG_RUNTIME_DIR", QString());
    const QString folder = tmp.path() + "/kwr-runtime-" + QString::number(::geteuid());
    const QString lock = folder + "/Tavora.lock";
    const QByteArray lockPath = QFile::encodeName(lock);
    const QString target = elsewhere.filePath("precious");  // a file this user may write
    const QString notYet = elsewhere.filePath("not-yet");
    const QByteArray kept = "not to be emptied\n";

    struct Case {
        const char* what;
        std::function<bool()> plant;  // false: it cannot be made here
        QString reason;
        QString keepsItsBytes;  // a file that must keep `kept`
    };
    const std::vector<Case> cases{
        {"a link to a file this user may write", [&] { return QFile::link(target, lock); },
         "este o legatura simbolica", target},
        {"a link to no file yet", [&] { return QFile::link(notYet, lock); }, "este o legatura simbolica", target},
        {"a second name of a file of this user",
         [&] { return ::link(QFile::encodeName(target).constData(), lockPath.constData()) == 0; },
         "are si alte nume (legaturi fixe)", target},
        {"a fifo", [&] { return ::mkfifo(lockPath.constData(), 0666) == 0; }, "nu este un fisier obisnuit", target},
        {"a folder", [&] { return QDir().mkdir(lock); }, "este un folder", target},
        {"a file of another user (made as root)",
         [&] {
             test::writeFile(lock, kept);
             return ::geteuid() == 0 && ::chown(lockPath.constData(), 65534, 65534) == 0;
         },
         "este al altui utilizator", lock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QFile::remove(lock);
        QFile::remove(notYet);
        test::writeFile(target, kept);
        // the folder as others could find it: open to everyone
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        if (!c.plant()) {
            std::cout << "[  SKIPPED ] " << c.what << ": cannot be made by this user\n";
            continue;
        }
        const mode_t planted = typeAt(lock);

        InstanceLock l("Tavora");
        EXPECT_EQ(l.path(), lock);
        EXPECT_FALSE(l.tryAcquire());
        EXPECT_FALSE(l.held());
        EXPECT_EQ(l.error().toStdString(),
                  QStringLiteral("Fisierul de blocare %1 nu poate fi folosit: %2. Stergeti-l si porniti din nou "
                                 "aplicatia.")
                      .arg(lock, c.reason)
                      .toStdString());
        EXPECT_EQ(test::readFile(c.keepsItsBytes), kept);
        EXPECT_FALSE(QFileInfo::exists(notYet)) << "made through a link";
        EXPECT_EQ(typeAt(lock), planted) << "what was left there is the user's to remove";
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the folder stays open to others";

        // removed by hand, as the message says
        if (planted == S_IFDIR)
            QDir().rmdir(lock);
        else
            QFile::remove(lock);
        InstanceLock fresh("Tavora");
        EXPECT_TRUE(fresh.tryAcquire()) << qPrintable(fresh.error());
        EXPECT_EQ(test::readFile(lock), QByteArray::number(qint64(::getpid())) + "\n");
        EXPECT_EQ(test::readFile(target), kept);
    }
}

// A folder that is not this user's in the fallback's place: no lock, and a
// message that names the folder (not "already running").
TEST(InstanceLock, NoPrivateFolderIsSaid)
{
    QTemporaryDir tmp, elsewhere;
    EnvScope env;
    env.set("TMPDIR", tmp.path());
    env.set("XDG_RUNTIME_DIR", QString());
    const QString folder = tmp.path() + "/kwr-runtime-" + QString::number(::geteuid());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    InstanceLock l("Tavora");
    EXPECT_FALSE(l.tryAcquire());
    EXPECT_TRUE(l.error().contains(folder)) << qPrintable(l.error());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "the lock was made through the link";
}
