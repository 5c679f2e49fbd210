#pragma once

#include <QString>

namespace kwr {

// Temporary files of work running in the console that an end without the
// work's own clean-up (a second signal, the stop watchdog) removes before the
// process goes. That end runs in a signal handler, which may neither lock nor
// allocate: each path is published beforehand as fixed bytes, and removed
// with unlink/rmdir. Folder trees are not for this: a folder given here must
// be empty once its published files are gone.
class ForcedEndFiles {
public:
    enum class Kind { File, Folder };

    // Published while held. Withdraw it once the file is gone or has been
    // renamed to its final name, never before.
    class Entry {
    public:
        Entry() = default;
        Entry(Entry&& o) noexcept : slot_(o.slot_) { o.slot_ = -1; }
        Entry& operator=(Entry&& o) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry() { withdraw(); }
        void withdraw();

    private:
        friend class ForcedEndFiles;
        explicit Entry(int slot) : slot_(slot) {}
        int slot_ = -1;
    };

    // Any thread. When every place is taken (or the path is too long) nothing
    // is published and the work's own clean-up stays the only one.
    [[nodiscard]] static Entry publish(const QString& path, Kind kind);

    // Async-signal-safe: unlinks every published file, then removes every
    // published folder. Nothing is published after it has begun.
    static void removeNow() noexcept;
};

}  // namespace kwr
