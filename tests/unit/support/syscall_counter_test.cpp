// The counter of one thread's system calls: every call of the watched thread while counting is
// on, none while it is off, and the calls go on as the system answers them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "support/syscall_counter.hpp"

namespace {

using ::testing::Each;
using ::testing::Eq;

TEST(SyscallCounter, CountsEveryCallOfTheWatchedThreadWhileItIsOn) {
    testing_support::SyscallCounter counter;
    std::string refused;
    long parent = 0;
    std::thread watched([&] {
        if (!counter.watch_calling_thread()) {
            refused = counter.failure();
            return;
        }
        counter.start();
        for (int i = 0; i < 3; ++i)
            parent = ::syscall(SYS_getppid);
        counter.stop();
        for (int i = 0; i < 5; ++i)
            (void)::syscall(SYS_getppid);
        counter.start();
        (void)::syscall(SYS_getppid);
        counter.stop();
    });
    watched.join();
    ASSERT_TRUE(refused.empty()) << refused;
    EXPECT_EQ(counter.count(), 4u);
    EXPECT_THAT(counter.numbers(), Each(Eq(long{SYS_getppid})));
    EXPECT_EQ(parent, ::getppid()) << "the call went on and answered as the system does";
    EXPECT_EQ(testing_support::syscall_name(SYS_openat), "openat");
    EXPECT_FALSE(counter.watch_calling_thread()) << "one thread a counter";
}

}  // namespace
