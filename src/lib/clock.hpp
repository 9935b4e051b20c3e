// The one monotonic clock, the one calendar clock and the one sleep of the program. Every wait,
// deadline and time stamp goes through them, so tests can replace them and run minutes of
// waiting in an instant.
// Threads: any thread, but see `replace_clock`; `tick_now` and `TickInstantScope` on the thread
// that runs a tick, for itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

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

// The instant of the tick that runs on this thread: read from the clock at the first ask within
// the tick and answered to every later ask of it, so that the steps of one tick compare their
// due times with one instant and a tick reads the clock once. `now()` outside a tick. Defined
// here, so that the many asks of a tick (one by each step that keeps a due time) are a read.
namespace tick_instant_detail {
// The tick that runs on this thread: whether one is open, and its instant once read.
struct TickInstant {
    bool open = false;
    bool read = false;
    Instant at{};
};
inline constinit thread_local TickInstant tick_instant;
// The first ask within a tick, and every ask outside one.
Instant first_ask();
}  // namespace tick_instant_detail

inline Instant tick_now() {
    const tick_instant_detail::TickInstant& tick = tick_instant_detail::tick_instant;
    if (tick.read) [[likely]]
        return tick.at;
    return tick_instant_detail::first_ask();
}

// Opens a tick on this thread for its lifetime: the tick's dispatcher, around its steps.
class TickInstantScope {
public:
    TickInstantScope();
    ~TickInstantScope();
    TickInstantScope(const TickInstantScope&) = delete;
    TickInstantScope& operator=(const TickInstantScope&) = delete;
};

// When a step is due next, or none before its first run: written under the step's own lock,
// and also read without it, so that a tick on which the step is not due returns before taking
// the lock. An atomic word; copies take its value.
class DueTime {
public:
    DueTime() = default;
    DueTime(const DueTime& other) : rep_(other.rep_.load(std::memory_order_acquire)) {}
    DueTime& operator=(const DueTime& other) {
        rep_.store(other.rep_.load(std::memory_order_acquire), std::memory_order_release);
        return *this;
    }
    DueTime& operator=(Instant at) {
        rep_.store(at.time_since_epoch().count(), std::memory_order_release);
        return *this;
    }
    void reset() { rep_.store(kNone, std::memory_order_release); }

    bool has_value() const { return rep_.load(std::memory_order_acquire) != kNone; }
    explicit operator bool() const { return has_value(); }
    Instant operator*() const { return Instant(Duration(rep_.load(std::memory_order_acquire))); }
    // Whether the step is due at `at`: it has not run yet, or its due time has come.
    bool is_due(Instant at) const {
        const int64_t due = rep_.load(std::memory_order_acquire);
        return due == kNone || at.time_since_epoch().count() >= due;
    }

private:
    static constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
    std::atomic<int64_t> rep_{kNone};
};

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
