#include "AppPaths.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kwr {

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

QString dataFolder()
{
    const QString s = Settings::instance().value("paths/data_folder");
    if (!s.isEmpty())
        return QDir(s).absolutePath();
    // never the program's folder: deleting a build folder must not take the backups with it
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.local/share";
    const QString d = QDir(base).absoluteFilePath("kwr-system");
    QDir().mkpath(d);
    return d;
}

QString fallbackRuntimeFolder()
{
    return QDir::tempPath() + "/kwr-runtime-" + QString::number(::geteuid());
}

QString runtimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && QFileInfo(xdg).isDir())
        return xdg;
    // the shared temporary folder: a name someone else made first (or a link
    // there) is not ours to use. Checked and closed through one descriptor
    // opened without following a link, so what is checked is what is closed.
    const QString dir = fallbackRuntimeFolder();
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // what others left inside while it was open stays: the lock checks what it opens
    if (ours && (st.st_mode & 077) != 0)
        ours = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ours ? dir : QString();
}

void declarePlatformSettings()
{
    Settings::declare({"paths/data_folder", "",
                       "Folder the console writes its export and backup folders into; empty: "
                       "$XDG_DATA_HOME/kwr-system, else ~/.local/share/kwr-system"});
    Settings::declare({"ssh/known_hosts", "",
                       "Known-hosts file that SSH servers' keys are checked against (OpenSSH's form, "
                       "[host]:port for other ports than 22); empty: known_hosts in the console's config folder"});
    Settings::declare({"odbc/driver", "",
                       "Path of psqlODBC's Unicode driver (psqlodbcw.so); empty: found in the usual "
                       "places"});
    Settings::declare({"files/code_page", "windows-1250",
                       "Code page of text files from and for Windows programs (a .csv file that is "
                       "not UTF-8 is read in it)"});
    Settings::declare({"workbook/xls_reader", "",
                       "The .xls reader program; empty: kwr-xls-reader beside the program"});
    Settings::declare({"network/ca_file", "",
                       "PEM file of certification authorities trusted for HTTPS services besides the "
                       "system's"});
    Settings::declare({"network/reply_limit_mib", "64",
                       "Largest reply body taken from a web service, file downloaded or folder listed over "
                       "SFTP, in MiB (after decompression); a larger one is stopped with an error"});
    Settings::declare({"ui/messages", "box",
                       "Where messages to the user go: box (message boxes) or stderr (headless runs)"});
    Settings::declare({"signals/watchdog_s", "5",
                       "Seconds the orderly end after SIGTERM, SIGINT or SIGHUP may take before the "
                       "process ends at once"});
}

}  // namespace kwr
