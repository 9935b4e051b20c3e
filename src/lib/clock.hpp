// The one monotonic clock, the one calendar clock and the one sleep of the program. Every wait,
// deadline and time stamp goes through them, so tests can replace them and run minutes of
// waiting in an instant.
// Threads: any thread, but see `replace_clock`.
#pragma once

#include <chrono>
#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;
using CalendarTime = std::chrono::system_clock::time_point;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual Instant now() = 0;
    virtual void sleep_for(Duration duration) = 0;
    // A background thread's pause of about this long that keeps pace with the clock and never
    // moves it: a test's clock holds the thread until the test has moved its time past the
    // pause's end, or until the clock goes.
    virtual void pause_for(Duration duration) { sleep_for(duration); }
    // The calendar time: the system's own unless a clock says otherwise.
    virtual CalendarTime calendar_now() { return std::chrono::system_clock::now(); }
};

Instant now();
void sleep_for(Duration duration);
// The pause of a thread that runs beside the others for the whole process (a watcher): a sleep
// under the system's clock, a wait for a test's clock to move on under a test's.
void pause_for(Duration duration);
CalendarTime calendar_now();

// Whole seconds since 1970-01-01 UTC; a clock set before that is a failure.
Result<uint64_t> unix_seconds();

// Milliseconds of the monotonic clock since it was first read in this process.
uint64_t program_millis();

// Replaces the clock for the whole process (null restores the system's clock). Tests only,
// while no other thread reads the clock.
void replace_clock(ClockSource* clock);

// Seconds as a clock duration.
constexpr Duration seconds_f(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace marrowick
