#include "ForcedEndFiles.h"

#include <QFile>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace kwr {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kPlaces = 32;
constexpr sig_atomic_t kFile = 1, kFolder = 2;

struct Place {
    std::atomic<bool> taken{false};
    volatile sig_atomic_t published = 0;  // 0, kFile or kFolder; set once path is whole
    char path[PATH_MAX] = {};
};

Place g_places[kPlaces];
volatile sig_atomic_t g_removing = 0;

}  // namespace

ForcedEndFiles::Entry& ForcedEndFiles::Entry::operator=(Entry&& o) noexcept
{
    if (this != &o) {
        withdraw();
        slot_ = o.slot_;
        o.slot_ = -1;
    }
    return *this;
}

void ForcedEndFiles::Entry::withdraw()
{
    if (slot_ < 0)
        return;
    Place& p = g_places[slot_];
    p.published = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    p.taken.store(false, std::memory_order_release);
    slot_ = -1;
}

ForcedEndFiles::Entry ForcedEndFiles::publish(const QString& path, Kind kind)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= PATH_MAX || g_removing)
        return {};
    for (int i = 0; i < kPlaces; ++i) {
        Place& p = g_places[i];
        bool free = false;
        if (!p.taken.compare_exchange_strong(free, true, std::memory_order_acquire))
            continue;
        std::memcpy(p.path, bytes.constData(), size_t(bytes.size()) + 1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        p.published = kind == Kind::File ? kFile : kFolder;
        return Entry(i);
    }
    return {};
}

void ForcedEndFiles::removeNow() noexcept
{
    g_removing = 1;
    // the files first: a folder goes only once it is empty
    for (const sig_atomic_t kind : {kFile, kFolder}) {
        for (Place& p : g_places) {
            if (p.published != kind)
                continue;
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (kind == kFile)
                ::unlink(p.path);
            else
                ::rmdir(p.path);
        }
    }
}

}  // namespace kwr
