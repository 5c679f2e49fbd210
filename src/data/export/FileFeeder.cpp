#include "FileFeeder.h"

#include "Exporters.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kwr {

namespace {
constexpr size_t kWaiting = 2;
}

FileFeeder::FileFeeder(int fd, const QString& target) : fd_(fd), target_(target)
{
    thread_ = std::thread([this] { run(); });
}

FileFeeder::~FileFeeder()
{
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    ready_.notify_all();
    thread_.join();
}

void FileFeeder::check()
{
    if (error_)
        std::rethrow_exception(error_);
}

void FileFeeder::put(std::string& buf)
{
    if (buf.empty())
        return;
    std::unique_lock lock(m_);
    room_.wait(lock, [&] { return pending_.size() < kWaiting || error_; });
    check();
    pending_.push_back(std::move(buf));
    if (!spare_.empty()) {
        buf = std::move(spare_.back());
        spare_.pop_back();
    } else {
        buf = std::string();
    }
    buf.clear();
    lock.unlock();
    ready_.notify_one();
}

void FileFeeder::finish()
{
    std::unique_lock lock(m_);
    room_.wait(lock, [&] { return (pending_.empty() && !busy_) || error_; });
    check();
}

void FileFeeder::run()
{
    std::unique_lock lock(m_);
    for (;;) {
        ready_.wait(lock, [&] { return stop_ || !pending_.empty(); });
        if (stop_)
            return;  // finished, or given up: what waits is not wanted
        std::string buf = std::move(pending_.front());
        pending_.pop_front();
        busy_ = true;
        lock.unlock();
        const char* p = buf.data();
        size_t left = buf.size();
        int err = 0;
        while (left > 0 && !err) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno != EINTR)
                    err = errno;
                continue;
            }
            p += n;
            left -= size_t(n);
        }
        lock.lock();
        busy_ = false;
        if (err) {
            error_ = std::make_exception_ptr(FileCreateError(
                QStringLiteral("Fisierul \"%1\" nu a putut fi scris: %2")
                    .arg(QDir::toNativeSeparators(target_), QString::fromLocal8Bit(strerror(err)))));
            pending_.clear();
        } else {
            buf.clear();
            spare_.push_back(std::move(buf));
        }
        room_.notify_all();
        if (err)
            return;
    }
}

}  // namespace kwr
