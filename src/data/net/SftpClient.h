#pragma once

#include "data/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct ssh_session_struct;
struct sftp_session_struct;

namespace kwr {

// A failed SSH or SFTP step. The text never carries the password.
class SshError : public Error {
public:
    enum class Kind { Connect, HostKey, Auth, Sftp };
    SshError(Kind kind, const QString& message) : Error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// One SSH connection, password log-in. The server's key must be the one the
// known-hosts file holds for host and port: an unknown or changed key is
// refused with its SHA256 fingerprint.
class SshClient {
public:
    SshClient() = default;
    SshClient(const SshClient&) = delete;
    SshClient& operator=(const SshClient&) = delete;
    ~SshClient();

    QString hostName;
    int port = 22;
    QString user;
    QString password;
    QString knownHostsFile;
    int timeoutMs = 60000;  // connecting, and each later operation

    // Called once the server's key is known, before the log-in; it raises to
    // refuse the server. Unset: verifyServerKey().
    std::function<void(SshClient&)> onServerKeyValidate;

    void connect();
    void disconnect();
    bool connected() const { return session_ != nullptr; }

    // Checks the server's key against knownHostsFile.
    void verifyServerKey();
    // "SHA256:..." of the server's key.
    QString serverKeyFingerprint() const;

    ssh_session_struct* session() const { return session_; }
    // "user@host:port", for messages.
    QString where() const;
    // The text with the password masked.
    QString masked(QString text) const;

private:
    ssh_session_struct* session_ = nullptr;
};

// The known-hosts file of setting ssh/known_hosts; empty: known_hosts in the
// console's config folder (beside its settings file).
QString sshKnownHostsFile();

struct SftpEntry {
    enum class Type { File, Directory, Symlink, Special, Unknown };
    QString name;
    Type type = Type::Unknown;
    qint64 size = 0;
};

// The SFTP subsystem over a connected SshClient. Names travel as UTF-8.
class SftpClient {
public:
    explicit SftpClient(SshClient& ssh) : ssh_(ssh) {}
    SftpClient(const SftpClient&) = delete;
    SftpClient& operator=(const SftpClient&) = delete;
    ~SftpClient();

    void initialize();
    void close();

    // Writes the whole file (created or truncated).
    void uploadBytes(const QByteArray& data, const QString& path);
    // The whole file. One larger than `network/reply_limit_mib` is refused
    // unread when its size is known from a listing (`listedSize`, -1: not
    // known); reading stops at the limit in any case.
    QByteArray downloadBytes(const QString& path, qint64 listedSize = -1);
    // Each entry of the folder but "." and "..", in the server's order; the
    // callback (when given) sees each as it is read. The listing counts
    // against `network/reply_limit_mib` (each entry's name and long name plus
    // kListEntryCharge), checked before an entry is handed on: past the limit
    // it stops with an error naming the folder.
    QList<SftpEntry> list(const QString& path, const std::function<void(const SftpEntry&)>& onEntry = {});
    // What an entry costs besides its names: its attributes and the list's own keeping.
    static constexpr qint64 kListEntryCharge = 128;
    // Fails when the target exists (OpenSSH does not overwrite).
    void rename(const QString& from, const QString& to);
    bool exists(const QString& path);

private:
    [[noreturn]] void fail(const QString& what, const QString& path) const;
    void require() const;

    SshClient& ssh_;
    sftp_session_struct* sftp_ = nullptr;
};

}  // namespace kwr
