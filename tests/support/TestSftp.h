#pragma once

#include "data/net/SftpClient.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

namespace kwr::test {

// The run's sshd (scripts/sftp-server.sh): its port, login, known-hosts file
// and the folder its login sees. Each fixture works in a folder of its own
// under that one, with the exchange's three folders in it.
struct TestSftpServer {
    int port = 0;
    QString user;
    QString password;
    QString knownHosts;
    QString root;

    static TestSftpServer fromEnvironment()
    {
        TestSftpServer s;
        s.port = qEnvironmentVariableIntValue("KWR_TEST_SFTP_PORT");
        s.user = qEnvironmentVariable("KWR_TEST_SFTP_USER");
        s.password = qEnvironmentVariable("KWR_TEST_SFTP_PASSWORD");
        s.knownHosts = qEnvironmentVariable("KWR_TEST_SFTP_KNOWN_HOSTS");
        s.root = qEnvironmentVariable("KWR_TEST_SFTP_ROOT");
        return s;
    }
    bool valid() const { return port > 0 && !user.isEmpty() && !root.isEmpty(); }

    void configure(SshClient& c) const
    {
        c.hostName = QStringLiteral("127.0.0.1");
        c.port = port;
        c.user = user;
        c.password = password;
        c.knownHostsFile = knownHosts;
        c.timeoutMs = 10000;
    }

    // A new folder with inbox, outbox and outbox_archive, writable by the
    // server's user (who may not be us).
    QString freshFolder() const
    {
        const QString dir = root + QStringLiteral("/t-") + QUuid::createUuid().toString(QUuid::Id128);
        for (const char* sub : {"", "/inbox", "/outbox", "/outbox_archive"}) {
            const QString p = dir + QLatin1String(sub);
            QDir().mkpath(p);
            QFile::setPermissions(p, QFileDevice::Permissions(0x7777));
        }
        return dir;
    }
};

inline void putServerFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    f.setPermissions(QFileDevice::Permissions(0x6666));
}

inline QByteArray serverFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Names in a server folder, sorted.
inline QStringList serverNames(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

}  // namespace kwr::test
