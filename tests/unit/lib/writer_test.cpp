// The writer thread: jobs run one after the other in the order handed over, each answer waits
// until it is taken, once, and a job that throws answers with the exception's text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "lib/threads.hpp"
#include "lib/writer.hpp"

namespace {

using marrowick::Status;

TEST(Writer, JobsRunInTheirOrderOffTheAskingThreadAndEachAnswerIsTakenOnce) {
    std::vector<int> ran;
    std::vector<std::string> threads;
    auto job = [&](int number, Status answer) {
        return [&, number, answer] {
            ran.push_back(number);
            threads.push_back(marrowick::current_thread_name());
            return answer;
        };
    };
    const uint64_t first = marrowick::hand_to_writer(job(1, {}));
    const uint64_t second = marrowick::hand_to_writer(job(2, marrowick::fail("disk full")));
    const uint64_t third =
        marrowick::hand_to_writer([]() -> Status { throw std::runtime_error("no such disk"); });
    marrowick::wait_for_writer();
    EXPECT_THAT(ran, ::testing::ElementsAre(1, 2));
    EXPECT_THAT(threads, ::testing::Each(std::string("Marrowick writer")));
    EXPECT_EQ(marrowick::writes_in_flight(), 3u) << "answered, not taken";

    EXPECT_EQ(marrowick::take_written(second), Status(marrowick::fail("disk full")));
    EXPECT_EQ(marrowick::take_written(second), std::nullopt) << "taken once";
    EXPECT_EQ(marrowick::take_written(third),
              Status(marrowick::fail("the write failed: no such disk")));
    EXPECT_EQ(marrowick::take_written(first), Status{});
    EXPECT_EQ(marrowick::writes_in_flight(), 0u);
    EXPECT_EQ(marrowick::take_written(9999), std::nullopt) << "never handed over";
}

}  // namespace
