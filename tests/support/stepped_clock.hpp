// A clock for the library of an end-to-end test: its time moves on only when the test says so,
// and a sleep on a thread of the library lets a little real time pass, so that a waiting thread
// does not spin. The test hands it to the library through the library's own `replace_clock`.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "lib/clock.hpp"

namespace testing_support {

class SteppedClock : public marrowick::ClockSource {
public:
    marrowick::Instant now() override {
        return marrowick::Instant(std::chrono::nanoseconds(nanos_.load()));
    }
    void sleep_for(marrowick::Duration) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void advance(double seconds) { nanos_ += static_cast<int64_t>(seconds * 1e9); }

private:
    std::atomic<int64_t> nanos_{1'000'000'000'000};
};

}  // namespace testing_support
