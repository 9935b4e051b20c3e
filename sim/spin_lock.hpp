// A lock that spins, for state of the doubles that the library's threads read at once and that
// the real platform answers without a wait in the kernel. (The doubles include none of the
// library's headers but the host table's, so they keep their own.)
// Threads: any thread; a hold must never wait for anything.
#pragma once

#include <atomic>

namespace sim {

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

}  // namespace sim
