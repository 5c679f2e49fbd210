#pragma once

#include <QString>

namespace kwr {

// Keeps a second copy of the program from running: an exclusive flock on a
// file in the user's runtime folder (runtimeFolder()). The kernel drops the lock when the
// process ends, so a crashed run leaves nothing stale behind.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock or the file can't be made.
    bool tryAcquire();
    bool held() const { return fd_ >= 0; }
    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace kwr
