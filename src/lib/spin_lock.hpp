// A lock for a hold of a few instructions (the copy of a pointer) that a thread which must never
// sleep in the kernel shares with others: whoever finds it held spins until it is free, so that
// neither taking it nor letting it go is a system call on any side. Meets the standard library's
// Lockable, for `std::lock_guard`.
// Threads: any thread; a hold must never wait for anything.
#pragma once

#include <atomic>

namespace marrowick {

class SpinLock {
public:
    void lock() noexcept {
        while (held_.exchange(true, std::memory_order_acquire)) {
            while (held_.load(std::memory_order_relaxed))
                __builtin_ia32_pause();
        }
    }
    bool try_lock() noexcept {
        return !held_.load(std::memory_order_relaxed) &&
               !held_.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

}  // namespace marrowick
