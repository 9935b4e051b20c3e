#include "support/lock_counter.hpp"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using MutexLock = int (*)(pthread_mutex_t*);

// Constant-initialised, so they are usable before any constructor runs.
thread_local bool counting = false;
thread_local uint64_t locks = 0;

MutexLock find_real_lock() {
    auto found = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (found == nullptr) {
        std::fputs("lock counter: no pthread_mutex_lock after the program's own\n", stderr);
        std::abort();
    }
    return found;
}

// Found before main, while one thread runs; a lock taken before (by another library's start-up)
// finds it on the way. Written once with the same value by whichever finds it first.
std::atomic<MutexLock> real_lock{nullptr};
[[maybe_unused]] const bool found_at_start = [] {
    real_lock.store(find_real_lock(), std::memory_order_relaxed);
    return true;
}();

}  // namespace

namespace testing_support {

uint64_t thread_mutex_locks() {
    return locks;
}

void count_thread_mutex_locks(bool on) {
    counting = on;
}

}  // namespace testing_support

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    if (counting) ++locks;
    MutexLock real = real_lock.load(std::memory_order_relaxed);
    if (__builtin_expect(real == nullptr, 0)) {
        real = find_real_lock();
        real_lock.store(real, std::memory_order_relaxed);
    }
    return real(mutex);
}
