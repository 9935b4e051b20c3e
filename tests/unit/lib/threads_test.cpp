// Named threads: the operating system keeps 15 bytes of a name, the thread the whole name.
#include <gtest/gtest.h>

#include <pthread.h>

#include <future>

#include "lib/threads.hpp"

namespace {

TEST(Threads, NamesAreCutForTheSystemAndKeptWhole) {
    EXPECT_EQ(marrowick::os_thread_name("Marrowick start"), "Marrowick start");
    EXPECT_EQ(marrowick::os_thread_name("Marrowick directory"), "Marrowick direc");
    // The first 14 bytes end at "d" and the two bytes of "é" would be 15 and 16, so the whole
    // letter goes; below, "é" takes bytes 13 and 14 and "f" is the 15th, so both stay.
    EXPECT_EQ(marrowick::os_thread_name("Marrowick abcdé"), "Marrowick abcd");
    EXPECT_EQ(marrowick::os_thread_name("Marrowick préfixé"), "Marrowick préf");

    std::promise<std::pair<std::string, std::string>> names;
    ASSERT_TRUE(marrowick::start_named_thread("Marrowick directory", [&] {
        // 15 bytes of name and the closing NUL.
        char os_name[16] = {};
        pthread_getname_np(pthread_self(), os_name, sizeof os_name);
        names.set_value({os_name, marrowick::current_thread_name()});
    }));
    // Waits until the thread has set both names.
    auto [os_name, full_name] = names.get_future().get();
    EXPECT_EQ(os_name, "Marrowick direc");
    EXPECT_EQ(full_name, "Marrowick directory");
}

}  // namespace
