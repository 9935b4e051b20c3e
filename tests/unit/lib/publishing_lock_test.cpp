// The lock that publishes a record's summary before it lets go, on every way out.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include "lib/publishing_lock.hpp"

namespace {

// Whether another thread could take the mutex right now.
bool is_free(std::mutex& mutex) {
    // The attempt is made on a thread of its own because calling try_lock on a std::mutex the
    // calling thread already holds is undefined. The join comes before the return, so the flag is
    // written before it is read.
    bool taken = false;
    std::thread([&] {
        if (mutex.try_lock()) {
            taken = true;
            mutex.unlock();
        }
    }).join();
    return taken;
}

TEST(PublishingLock, PublishesUnderTheLockOnEveryWayOut) {
    std::mutex mutex;
    int value = 0;
    int published = -1;
    bool held_while_publishing = false;
    const auto publish = [&] {
        published = value;
        // Asked from inside the callback, so the flag tells whether the mutex was still held at
        // the moment of publishing.
        held_while_publishing = !is_free(mutex);
    };
    {
        const marrowick::PublishingLock lock(mutex, publish);
        EXPECT_FALSE(is_free(mutex)) << "the lock is held from the start";
        value = 1;
        EXPECT_EQ(published, -1) << "nothing published before the change ends";
    }
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(held_while_publishing);
    EXPECT_TRUE(is_free(mutex));

    // Cleared again, or the check after the throw would pass on what the first block left behind.
    held_while_publishing = false;
    EXPECT_THROW(
        {
            const marrowick::PublishingLock lock(mutex, publish);
            value = 2;
            throw std::runtime_error("a change that ends early");
        },
        std::runtime_error);
    EXPECT_EQ(published, 2) << "an early way out publishes too";
    EXPECT_TRUE(held_while_publishing);
    EXPECT_TRUE(is_free(mutex));
}

}  // namespace
