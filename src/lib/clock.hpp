// The one monotonic clock and the one sleep of the program. Every wait and deadline goes
// through them, so tests can replace both and run minutes of waiting in an instant.
// Threads: any thread, but see `replace_clock`.
#pragma once

#include <chrono>
#include <cstdint>

namespace marrowick {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual Instant now() = 0;
    virtual void sleep_for(Duration duration) = 0;
};

Instant now();
void sleep_for(Duration duration);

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
