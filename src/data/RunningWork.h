#pragma once

#include <QtGlobal>
#include <functional>

namespace kwr {

// Work running in the console that must not outlive it (a dump, a reader
// process). Each piece registers how it is stopped; every end of the console
// stops what is still registered, the newest first. A piece that ends by
// itself drops its registration.
class RunningWork {
public:
    // Held by the piece while it runs; destroying or releasing it unregisters.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& o) noexcept : id_(o.id_) { o.id_ = 0; }
        Registration& operator=(Registration&& o) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { release(); }
        void release();

    private:
        friend class RunningWork;
        explicit Registration(quint64 id) : id_(id) {}
        quint64 id_ = 0;
    };

    // Any thread. A stop runs on the thread that ends the console, while no
    // piece can unregister: it must not wait for another thread that might.
    [[nodiscard]] static Registration add(std::function<void()> stop);
    // Stops every registered piece; each stop is called once.
    static void stopAll();
};

}  // namespace kwr
