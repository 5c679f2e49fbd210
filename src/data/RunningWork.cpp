#include "RunningWork.h"

#include <map>
#include <mutex>

namespace kwr {

namespace {

// Recursive: a stop may end its piece, which unregisters on the same thread.
std::recursive_mutex& lock()
{
    static std::recursive_mutex m;
    return m;
}

std::map<quint64, std::function<void()>>& pieces()
{
    static std::map<quint64, std::function<void()>> p;
    return p;
}

quint64 g_lastId = 0;

}  // namespace

RunningWork::Registration& RunningWork::Registration::operator=(Registration&& o) noexcept
{
    if (this != &o) {
        release();
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void RunningWork::Registration::release()
{
    if (id_ == 0)
        return;
    std::lock_guard<std::recursive_mutex> g(lock());
    pieces().erase(id_);
    id_ = 0;
}

RunningWork::Registration RunningWork::add(std::function<void()> stop)
{
    std::lock_guard<std::recursive_mutex> g(lock());
    const quint64 id = ++g_lastId;
    pieces().emplace(id, std::move(stop));
    return Registration(id);
}

void RunningWork::stopAll()
{
    // held while stopping, so a piece cannot end and free what its stop uses
    std::lock_guard<std::recursive_mutex> g(lock());
    while (!pieces().empty()) {
        const auto newest = std::prev(pieces().end());
        const std::function<void()> stop = std::move(newest->second);
        pieces().erase(newest);
        try {
            stop();
        } catch (...) {
            // the others are stopped all the same
        }
    }
}

}  // namespace kwr
