#include "support/FakeLookups.h"
#include "support/TestFiles.h"
#include "support/TestSftp.h"

#include <QCryptographicHash>
#include <QMap>
#include <QTemporaryDir>

namespace kwr::test {

namespace {

// "SHA256:..." of the key in a known-hosts line, as ssh-keygen -l shows it.
QString fingerprintOf(const QByteArray& line)
{
    const QByteArray blob = QByteArray::fromBase64(line.split(' ').value(2).trimmed());
    QByteArray b64 = QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64();
    while (b64.endsWith('='))
        b64.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(b64);
}

}  // namespace

class SftpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = TestSftpServer::fromEnvironment();
        ASSERT_TRUE(server.valid()) << "no test sshd: run through scripts/test.sh";
        dir = server.freshFolder();
    }

    TestSftpServer server;
    QString dir;
};

// Upload, listing with entry types, download and rename, on the real server;
// a rename onto a name that exists is refused, not silently overwritten.
TEST_F(SftpClientTest, TransfersListsAndRenames)
{
    putServerFile(dir + "/outbox/a.xml", "old");
    QDir().mkpath(dir + "/outbox/sub");
    QFile::link(dir + "/outbox/a.xml", dir + "/outbox/link");

    SshClient ssh;
    server.configure(ssh);
    ssh.connect();
    SftpClient sftp(ssh);
    sftp.initialize();

    const QByteArray text = QStringLiteral("<comanda>Ţară şi „ghilimele”</comanda>").toUtf8();
    const QString name = QStringLiteral("/inbox/șoim_ă.xml");
    sftp.uploadBytes(text, dir + name);
    EXPECT_EQ(serverFile(dir + name), text);
    EXPECT_EQ(sftp.downloadBytes(dir + name), text);
    // a second upload replaces the content whole
    sftp.uploadBytes("x", dir + name);
    EXPECT_EQ(serverFile(dir + name), "x");

    QStringList seen;
    const QList<SftpEntry> entries = sftp.list(dir + "/outbox", [&](const SftpEntry& e) { seen << e.name; });
    QMap<QString, SftpEntry::Type> types;
    for (const SftpEntry& e : entries)
        types.insert(e.name, e.type);
    EXPECT_EQ(types.keys(), QStringList({"a.xml", "link", "sub"}));
    EXPECT_EQ(types.value("a.xml"), SftpEntry::Type::File);
    EXPECT_EQ(types.value("sub"), SftpEntry::Type::Directory);
    EXPECT_EQ(types.value("link"), SftpEntry::Type::Symlink);
    seen.sort();
    EXPECT_EQ(seen, types.keys());

    EXPECT_TRUE(sftp.exists(dir + "/outbox/a.xml"));
    EXPECT_FALSE(sftp.exists(dir + "/outbox/none.xml"));
    sftp.rename(dir + "/outbox/a.xml", dir + "/outbox_archive/a.xml");
    EXPECT_EQ(serverNames(dir + "/outbox_archive"), QStringList({"a.xml"}));

    putServerFile(dir + "/outbox/b.xml", "new");
    EXPECT_THROW(sftp.rename(dir + "/outbox/b.xml", dir + "/outbox_archive/a.xml"), SshError);
    EXPECT_EQ(serverFile(dir + "/outbox_archive/a.xml"), "old");
    EXPECT_THROW(sftp.downloadBytes(dir + "/outbox/none.xml"), SshError);
    EXPECT_THROW(sftp.list(dir + "/none"), SshError);
}

// A download is bounded by `network/reply_limit_mib`: a file the listing
// shows larger is refused unread, one that turns out larger than its listed
// size stops at the limit; both errors name the file and the setting. A
// file of exactly the limit is read whole.
TEST_F(SftpClientTest, DownloadsStopAtTheReplyLimit)
{
    ScopedEnv limit("KWR_NETWORK_REPLY_LIMIT_MIB", "1");
    constexpr qint64 kMiB = 1024 * 1024;
    putServerFile(dir + "/outbox/mare.xml", QByteArray(2 * kMiB, 'm'));
    putServerFile(dir + "/outbox/exact.xml", QByteArray(kMiB, 'e'));

    SshClient ssh;
    server.configure(ssh);
    ssh.connect();
    SftpClient sftp(ssh);
    sftp.initialize();
    qint64 listed = -1;
    for (const SftpEntry& e : sftp.list(dir + "/outbox"))
        if (e.name == "mare.xml")
            listed = e.size;
    EXPECT_EQ(listed, 2 * kMiB);
    for (qint64 size : {listed, qint64(-1), qint64(10)}) {
        SCOPED_TRACE(size);
        try {
            sftp.downloadBytes(dir + "/outbox/mare.xml", size);
            ADD_FAILURE() << "read";
        } catch (const SshError& e) {
            EXPECT_EQ(e.message(), "Fisierul " + dir + "/outbox/mare.xml depaseste 1 MiB (network/reply_limit_mib); "
                                   "nu a fost citit.");
        }
    }
    EXPECT_EQ(sftp.downloadBytes(dir + "/outbox/exact.xml", kMiB).size(), kMiB);
    // the session goes on after a refusal
    EXPECT_EQ(sftp.downloadBytes(dir + "/outbox/exact.xml").size(), kMiB);
}

// A server whose key the known-hosts file does not hold, or holds another
// key for, is refused before the password is sent; a wrong password and a
// server that is not there are clear errors; no text shows the password.
TEST_F(SftpClientTest, RefusesUnknownOrChangedKeysAndBadLogIns)
{
    QTemporaryDir tmp;
    const QByteArray realLine = serverFile(server.knownHosts).trimmed();
    const QString fp = fingerprintOf(realLine);
    const QByteArray hostPart = realLine.split(' ').value(0);
    const QByteArray otherKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIC8l8e7wuEETi4X6m+KpL7WWww+mT4afPK8weokOlD5a";
    writeFile(tmp.filePath("empty"), "");
    writeFile(tmp.filePath("other_host"), "[127.0.0.1]:1 " + realLine.split(' ').mid(1).join(' ') + "\n");
    writeFile(tmp.filePath("changed"), hostPart + ' ' + otherKey + "\n");

    struct Case {
        const char* what;
        QString knownHosts;
        QString password;
        int port;
        SshError::Kind kind;
        QString mustSay;
    };
    const QString secret = QStringLiteral("S3cret-parola");
    const Case cases[] = {
        {"unknown key", tmp.filePath("empty"), secret, server.port, SshError::Kind::HostKey, fp},
        {"no known-hosts file", tmp.filePath("missing"), secret, server.port, SshError::Kind::HostKey, fp},
        {"key known for another port only", tmp.filePath("other_host"), secret, server.port,
         SshError::Kind::HostKey, fp},
        {"changed key", tmp.filePath("changed"), secret, server.port, SshError::Kind::HostKey, fp},
        {"wrong password", server.knownHosts, secret, server.port, SshError::Kind::Auth, server.user},
        {"server not there", server.knownHosts, secret, 1, SshError::Kind::Connect, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SshClient ssh;
        server.configure(ssh);
        ssh.knownHostsFile = c.knownHosts;
        ssh.password = c.password;
        ssh.port = c.port;
        try {
            ssh.connect();
            ADD_FAILURE() << "connected";
        } catch (const SshError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.mustSay)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(secret)) << e.message().toStdString();
        }
        EXPECT_FALSE(ssh.connected());
    }
    // the changed-key text says so
    SshClient ssh;
    server.configure(ssh);
    ssh.knownHostsFile = tmp.filePath("changed");
    try {
        ssh.connect();
    } catch (const SshError& e) {
        EXPECT_TRUE(e.message().contains("s-a schimbat")) << e.message().toStdString();
    }
}

}  // namespace kwr::test
