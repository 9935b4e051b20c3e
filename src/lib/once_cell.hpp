// A cell that is filled at most once and then read without a lock from any thread.
// Threads: any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace marrowick {

// The value is never destroyed: cells are process-wide and may still be read by detached
// threads or by the game's code while the process exits.
template <class T>
class OnceCell {
public:
    // The value, or null while the cell is unset.
    const T* get() const { return value_.load(std::memory_order_acquire); }

    // Fills the cell; false (and the value dropped) when it was already set.
    bool set(T value) {
        std::lock_guard lock(mutex_);
        if (value_.load(std::memory_order_relaxed) != nullptr) return false;
        value_.store(new T(std::move(value)), std::memory_order_release);
        return true;
    }

    // The value, made by `make` on first use; concurrent first users wait for one another.
    template <class Make>
    const T& get_or_init(Make&& make) {
        if (const T* v = get()) return *v;
        std::lock_guard lock(mutex_);
        if (const T* v = value_.load(std::memory_order_relaxed)) return *v;
        T* made = new T(make());
        value_.store(made, std::memory_order_release);
        return *made;
    }

private:
    std::atomic<T*> value_{nullptr};
    std::mutex mutex_;
};

}  // namespace marrowick
