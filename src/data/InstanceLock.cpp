#include "InstanceLock.h"

#include "AppPaths.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kwr {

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
    if (fd_ >= 0)
        return true;
    if (path_.isEmpty())
        return false;
    const QByteArray p = QFile::encodeName(path_);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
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
