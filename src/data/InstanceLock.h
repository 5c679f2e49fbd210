#pragma once

#include <QString>

namespace kwr {

// Keeps a second copy of the program from running: an exclusive flock on a
// file in the user's runtime folder (runtimeFolder()). The kernel drops the lock when the
// process ends, so a crashed run leaves nothing stale behind. The file is
// never reached through a link, and only a regular file of this user with no
// other name is used: the fallback folder may have been open to others once.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock, or when the lock can't be
    // used: then error() says why.
    bool tryAcquire();
    bool held() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // The user's message for the last tryAcquire() that failed other than by
    // another process holding the lock; empty otherwise.
    QString error() const { return error_; }

private:
    QString path_;
    QString error_;
    int fd_ = -1;
};

}  // namespace kwr
