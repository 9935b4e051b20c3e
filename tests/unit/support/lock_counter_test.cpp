// The counter of one thread's mutex locks: every lock of the counting thread while its count is
// on, none while it is off nor of another thread, and each lock still locks. Its own program
// (tests/CMakeLists.txt): the counter stands in front of every lock of the program that links it.
#include <gtest/gtest.h>

#include <pthread.h>

#include <mutex>
#include <thread>

#include "support/lock_counter.hpp"

namespace {

using testing_support::count_thread_mutex_locks;
using testing_support::thread_mutex_locks;

TEST(LockCounter, CountsTheLocksOfTheCountingThreadWhileItsCountIsOn) {
    std::mutex standard;
    pthread_mutex_t plain = PTHREAD_MUTEX_INITIALIZER;
    const uint64_t before = thread_mutex_locks();
    count_thread_mutex_locks(true);
    for (int i = 0; i < 3; ++i) {
        const std::lock_guard lock(standard);
    }
    ASSERT_EQ(pthread_mutex_lock(&plain), 0);
    // Held: another thread cannot take it while this one has it.
    bool taken_elsewhere = true;
    std::thread([&] { taken_elsewhere = pthread_mutex_trylock(&plain) == 0; }).join();
    ASSERT_EQ(pthread_mutex_unlock(&plain), 0);
    // Another thread's locks are its own, whether or not it counts them.
    std::thread([&] { const std::lock_guard lock(standard); }).join();
    uint64_t counted_elsewhere = 0;
    std::thread([&] {
        count_thread_mutex_locks(true);
        const std::lock_guard lock(standard);
        counted_elsewhere = thread_mutex_locks();
        count_thread_mutex_locks(false);
    }).join();
    count_thread_mutex_locks(false);
    const uint64_t counted = thread_mutex_locks() - before;
    for (int i = 0; i < 5; ++i) {
        const std::lock_guard lock(standard);
    }
    EXPECT_FALSE(taken_elsewhere) << "the lock went on to the real one";
    // The three std::mutex locks and the plain one.
    EXPECT_EQ(counted, 4u);
    EXPECT_EQ(thread_mutex_locks() - before, 4u) << "none counted while off";
    EXPECT_EQ(counted_elsewhere, 1u);
}

}  // namespace
