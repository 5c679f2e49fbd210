#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kwr {

// Writes filled buffers to a file on a thread of its own, in order, so the
// caller formats the next buffer while the kernel copies this one (writing
// into the page cache costs as much as formatting). At most two buffers
// wait; a write failure comes back as FileCreateError naming `target` from
// the next put() or from finish().
class FileFeeder {
public:
    FileFeeder(int fd, const QString& target);
    ~FileFeeder();
    FileFeeder(const FileFeeder&) = delete;
    FileFeeder& operator=(const FileFeeder&) = delete;

    // Takes buf's bytes for writing; buf comes back empty (keeping a
    // capacity from an earlier buffer).
    void put(std::string& buf);
    // Everything put so far is in the file.
    void finish();

private:
    void run();
    void check();  // rethrows the writer's failure

    int fd_;
    QString target_;
    std::mutex m_;
    std::condition_variable ready_, room_;
    std::deque<std::string> pending_;
    std::vector<std::string> spare_;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace kwr
