#include "InstanceLock.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kwr {

namespace {

QString isALink()
{
    return QStringLiteral("este o legatura simbolica");
}

// Why a file found at the lock's name is not one to lock; empty when it is.
QString unfit(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return isALink();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("este un folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("nu este un fisier obisnuit");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("este al altui utilizator");
    if (st.st_nlink != 1)
        return QStringLiteral("are si alte nume (legaturi fixe)");
    return {};
}

QString refused(const QString& path, const QString& why)
{
    return QStringLiteral("Fisierul de blocare %1 nu poate fi folosit: %2. Stergeti-l si porniti din nou aplicatia.")
        .arg(QDir::toNativeSeparators(path), why);
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

InstanceLock::InstanceLock(const QString& name)
{
    const QString dir = runtimeFolder();
    if (!dir.isEmpty())
        path_ = dir + "/" + name + ".lock";
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceLock::tryAcquire()
{
    error_.clear();
    if (fd_ >= 0)
        return true;
    if (path_.isEmpty()) {
        error_ = QStringLiteral("Folderul %1 lipseste sau nu este un folder al acestui utilizator: fisierul de "
                                "blocare nu poate fi facut acolo.")
                     .arg(QDir::toNativeSeparators(fallbackRuntimeFolder()));
        return false;
    }
    const QByteArray p = QFile::encodeName(path_);
    // looked at before it is opened: opening a fifo or a device may itself do something
    struct stat st {};
    if (::lstat(p.constData(), &st) == 0) {
        if (const QString why = unfit(st); !why.isEmpty()) {
            error_ = refused(path_, why);
            return false;
        }
    }
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        error_ = err == ELOOP ? refused(path_, isALink())
                              : QStringLiteral("Fisierul de blocare %1 nu poate fi deschis: %2.")
                                    .arg(QDir::toNativeSeparators(path_), systemError(err));
        return false;
    }
    // and what was opened, which is what gets locked and written
    const QString why = ::fstat(fd, &st) == 0 ? unfit(st) : systemError(errno);
    if (!why.isEmpty()) {
        ::close(fd);
        error_ = refused(path_, why);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK)
            error_ = QStringLiteral("Fisierul de blocare %1 nu poate fi blocat: %2.")
                         .arg(QDir::toNativeSeparators(path_), systemError(err));
        return false;
    }
    // Note who holds it, for someone looking at the folder.
    if (::ftruncate(fd, 0) == 0) {
        const QByteArray pid = QByteArray::number(qint64(getpid())) + "\n";
        [[maybe_unused]] auto n = ::write(fd, pid.constData(), size_t(pid.size()));
    }
    fd_ = fd;
    return true;
}

}  // namespace kwr
