#include "SftpClient.h"

#include "data/Settings.h"
#include "data/net/RemoteLimits.h"
#include "data/net/Secrets.h"

#include <QFileInfo>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <cstring>
#include <fcntl.h>

#include <memory>

namespace kwr {

namespace {

QString sftpErrorText(int code)
{
    switch (code) {
    case SSH_FX_EOF: return QStringLiteral("sfarsit de fisier");
    case SSH_FX_NO_SUCH_FILE: return QStringLiteral("fisierul nu exista");
    case SSH_FX_PERMISSION_DENIED: return QStringLiteral("acces refuzat");
    case SSH_FX_FAILURE: return QStringLiteral("serverul a refuzat operatia");
    case SSH_FX_BAD_MESSAGE: return QStringLiteral("mesaj invalid");
    case SSH_FX_NO_CONNECTION: return QStringLiteral("fara conexiune");
    case SSH_FX_CONNECTION_LOST: return QStringLiteral("conexiunea s-a pierdut");
    case SSH_FX_OP_UNSUPPORTED: return QStringLiteral("operatie nesuportata");
    case SSH_FX_INVALID_HANDLE: return QStringLiteral("handle invalid");
    case SSH_FX_NO_SUCH_PATH: return QStringLiteral("calea nu exista");
    case SSH_FX_FILE_ALREADY_EXISTS: return QStringLiteral("fisierul exista deja");
    case SSH_FX_WRITE_PROTECT: return QStringLiteral("protejat la scriere");
    default: return QStringLiteral("eroarea SFTP %1").arg(code);
    }
}

SftpEntry::Type entryType(uint8_t type)
{
    switch (type) {
    case SSH_FILEXFER_TYPE_REGULAR: return SftpEntry::Type::File;
    case SSH_FILEXFER_TYPE_DIRECTORY: return SftpEntry::Type::Directory;
    case SSH_FILEXFER_TYPE_SYMLINK: return SftpEntry::Type::Symlink;
    case SSH_FILEXFER_TYPE_SPECIAL: return SftpEntry::Type::Special;
    default: return SftpEntry::Type::Unknown;
    }
}

struct KeyFree {
    void operator()(ssh_key k) const { ssh_key_free(k); }
};

}  // namespace

QString sshKnownHostsFile()
{
    const QString configured = Settings::instance().value(QStringLiteral("ssh/known_hosts")).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QFileInfo(Settings::instance().filePath()).absolutePath() + QStringLiteral("/known_hosts");
}

SshClient::~SshClient()
{
    disconnect();
}

QString SshClient::where() const
{
    return QStringLiteral("%1@%2:%3").arg(user, hostName, QString::number(port));
}

QString SshClient::masked(QString text) const
{
    return Secrets{password}.mask(text);
}

void SshClient::disconnect()
{
    if (!session_)
        return;
    ssh_disconnect(session_);
    ssh_free(session_);
    session_ = nullptr;
}

void SshClient::connect()
{
    disconnect();
    session_ = ssh_new();
    if (!session_)
        throw SshError(SshError::Kind::Connect, QStringLiteral("Sesiunea SSH nu a putut fi creata."));
    const QByteArray host = hostName.trimmed().toUtf8();
    const QByteArray login = user.toUtf8();
    const QByteArray known = knownHostsFile.toUtf8();
    const long seconds = std::max(1, (timeoutMs + 999) / 1000);
    const int p = port;
    const bool no = false;
    ssh_options_set(session_, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(session_, SSH_OPTIONS_PORT, &p);
    ssh_options_set(session_, SSH_OPTIONS_USER, login.constData());
    ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &seconds);
    // only our known-hosts file speaks for the server, never ~/.ssh's files
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, known.constData());
    ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, known.constData());

    if (ssh_connect(session_) != SSH_OK) {
        const QString text = masked(QString::fromUtf8(ssh_get_error(session_)));
        disconnect();
        throw SshError(SshError::Kind::Connect,
                       QStringLiteral("Conectarea la serverul SSH %1 a esuat: %2").arg(where(), text));
    }
    try {
        if (onServerKeyValidate)
            onServerKeyValidate(*this);
        else
            verifyServerKey();
    } catch (...) {
        disconnect();
        throw;
    }
    const QByteArray pass = password.toUtf8();
    const int rc = ssh_userauth_password(session_, nullptr, pass.constData());
    if (rc != SSH_AUTH_SUCCESS) {
        const QString text = masked(QString::fromUtf8(ssh_get_error(session_)));
        disconnect();
        throw SshError(SshError::Kind::Auth,
                       QStringLiteral("Autentificarea la serverul SSH %1 a esuat (utilizator sau parola gresite)%2")
                           .arg(where(), text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    }
}

QString SshClient::serverKeyFingerprint() const
{
    if (!session_)
        return {};
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session_, &raw) != SSH_OK)
        return {};
    std::unique_ptr<ssh_key_struct, KeyFree> key(raw);
    unsigned char* hash = nullptr;
    size_t len = 0;
    if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &hash, &len) != SSH_OK)
        return {};
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, len);
    ssh_clean_pubkey_hash(&hash);
    const QString out = QString::fromUtf8(text);
    ssh_string_free_char(text);
    return out;
}

void SshClient::verifyServerKey()
{
    if (!session_)
        throw SshError(SshError::Kind::HostKey, QStringLiteral("Nu exista conexiune SSH."));
    const QString fp = serverKeyFingerprint();
    const QString file = knownHostsFile.isEmpty() ? QStringLiteral("(nespecificat)") : knownHostsFile;
    switch (ssh_session_is_known_server(session_)) {
    case SSH_KNOWN_HOSTS_OK:
        return;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        throw SshError(SshError::Kind::HostKey,
                       QStringLiteral("Cheia serverului SSH %1:%2 s-a schimbat fata de cea din %3 (amprenta noua %4). "
                                      "Conexiunea a fost refuzata.")
                           .arg(hostName, QString::number(port), file, fp));
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        throw SshError(SshError::Kind::HostKey,
                       QStringLiteral("Cheia serverului SSH %1:%2 nu este cunoscuta (amprenta %3). Adaugati-o in %4 "
                                      "dupa ce o verificati; conexiunea a fost refuzata.")
                           .arg(hostName, QString::number(port), fp, file));
    default:
        throw SshError(SshError::Kind::HostKey,
                       QStringLiteral("Cheia serverului SSH %1:%2 (amprenta %3) nu a putut fi verificata in %4: %5")
                           .arg(hostName, QString::number(port), fp, file,
                                masked(QString::fromUtf8(ssh_get_error(session_)))));
    }
}

SftpClient::~SftpClient()
{
    close();
}

void SftpClient::close()
{
    if (sftp_) {
        sftp_free(sftp_);
        sftp_ = nullptr;
    }
}

void SftpClient::initialize()
{
    close();
    if (!ssh_.connected())
        throw SshError(SshError::Kind::Sftp, QStringLiteral("Nu exista conexiune SSH pentru SFTP."));
    sftp_ = sftp_new(ssh_.session());
    if (!sftp_)
        throw SshError(SshError::Kind::Sftp,
                       QStringLiteral("Sesiunea SFTP nu a putut fi deschisa: %1")
                           .arg(ssh_.masked(QString::fromUtf8(ssh_get_error(ssh_.session())))));
    if (sftp_init(sftp_) != SSH_OK) {
        const int code = sftp_get_error(sftp_);
        close();
        throw SshError(SshError::Kind::Sftp,
                       QStringLiteral("Sesiunea SFTP nu a putut fi initializata: %1").arg(sftpErrorText(code)));
    }
}

void SftpClient::require() const
{
    if (!sftp_)
        throw SshError(SshError::Kind::Sftp, QStringLiteral("Sesiunea SFTP nu este initializata."));
}

void SftpClient::fail(const QString& what, const QString& path) const
{
    const int code = sftp_ ? sftp_get_error(sftp_) : 0;
    QString detail = code ? sftpErrorText(code) : QString();
    const QString ssh = ssh_.masked(QString::fromUtf8(ssh_get_error(ssh_.session())));
    if (!ssh.isEmpty() && (code == 0 || code == SSH_FX_CONNECTION_LOST || code == SSH_FX_NO_CONNECTION))
        detail += (detail.isEmpty() ? QString() : QStringLiteral("; ")) + ssh;
    throw SshError(SshError::Kind::Sftp, QStringLiteral("%1 %2 a esuat: %3").arg(what, path, detail));
}

void SftpClient::uploadBytes(const QByteArray& data, const QString& path)
{
    require();
    sftp_file f = sftp_open(sftp_, path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!f)
        fail(QStringLiteral("Scrierea fisierului"), path);
    qsizetype done = 0;
    while (done < data.size()) {
        const size_t chunk = std::min<qsizetype>(data.size() - done, 32768);
        const ssize_t n = sftp_write(f, data.constData() + done, chunk);
        if (n <= 0) {
            sftp_close(f);
            fail(QStringLiteral("Scrierea fisierului"), path);
        }
        done += n;
    }
    if (sftp_close(f) != SSH_NO_ERROR)
        fail(QStringLiteral("Inchiderea fisierului"), path);
}

QByteArray SftpClient::downloadBytes(const QString& path, qint64 listedSize)
{
    require();
    const qint64 limit = remoteReplyLimit();
    const auto tooLarge = [&] {
        return SshError(SshError::Kind::Sftp,
                        QStringLiteral("Fisierul %1 depaseste %2 MiB (network/reply_limit_mib); nu a fost citit.")
                            .arg(path, QString::number(limit / (1024 * 1024))));
    };
    if (listedSize > limit)
        throw tooLarge();
    sftp_file f = sftp_open(sftp_, path.toUtf8().constData(), O_RDONLY, 0);
    if (!f)
        fail(QStringLiteral("Citirea fisierului"), path);
    QByteArray out;
    char buf[32768];
    for (;;) {
        // one byte past the limit tells a file that is larger
        const ssize_t n = sftp_read(f, buf, std::min<qint64>(sizeof buf, limit + 1 - out.size()));
        if (n == 0)
            break;
        if (n < 0) {
            sftp_close(f);
            fail(QStringLiteral("Citirea fisierului"), path);
        }
        out.append(buf, n);
        if (out.size() > limit) {
            sftp_close(f);
            throw tooLarge();
        }
    }
    sftp_close(f);
    return out;
}

QList<SftpEntry> SftpClient::list(const QString& path, const std::function<void(const SftpEntry&)>& onEntry)
{
    require();
    sftp_dir dir = sftp_opendir(sftp_, path.toUtf8().constData());
    if (!dir)
        fail(QStringLiteral("Deschiderea folderului"), path);
    QList<SftpEntry> out;
    // a listing is a reply like any other: a server sending names without
    // end must not fill the memory
    const qint64 limit = remoteReplyLimit();
    qint64 held = 0;
    try {
        while (sftp_attributes a = sftp_readdir(sftp_, dir)) {
            held += kListEntryCharge + qint64(a->name ? std::strlen(a->name) : 0)
                + qint64(a->longname ? std::strlen(a->longname) : 0);
            if (held > limit) {
                sftp_attributes_free(a);
                throw SshError(SshError::Kind::Sftp,
                               QStringLiteral("Listarea folderului %1 depaseste %2 MiB (network/reply_limit_mib); "
                                              "a fost oprita.")
                                   .arg(path, QString::number(limit / (1024 * 1024))));
            }
            SftpEntry e;
            e.name = QString::fromUtf8(a->name);
            e.type = entryType(a->type);
            e.size = static_cast<qint64>(a->size);
            sftp_attributes_free(a);
            if (e.name == QLatin1String(".") || e.name == QLatin1String(".."))
                continue;
            out << e;
            if (onEntry)
                onEntry(e);
        }
        if (!sftp_dir_eof(dir))
            fail(QStringLiteral("Citirea folderului"), path);
    } catch (...) {
        sftp_closedir(dir);
        throw;
    }
    sftp_closedir(dir);
    return out;
}

void SftpClient::rename(const QString& from, const QString& to)
{
    require();
    if (sftp_rename(sftp_, from.toUtf8().constData(), to.toUtf8().constData()) != 0)
        fail(QStringLiteral("Mutarea fisierului"), from + QStringLiteral(" -> ") + to);
}

bool SftpClient::exists(const QString& path)
{
    require();
    sftp_attributes a = sftp_lstat(sftp_, path.toUtf8().constData());
    if (a) {
        sftp_attributes_free(a);
        return true;
    }
    const int code = sftp_get_error(sftp_);
    if (code == SSH_FX_NO_SUCH_FILE || code == SSH_FX_NO_SUCH_PATH)
        return false;
    fail(QStringLiteral("Citirea atributelor"), path);
}

}  // namespace kwr
