// The time that the doubles' code takes when the mod calls it, measured on the calling thread so
// that a benchmark can take it out of the mod's own share of a frame: the game's natives (their
// dispatch), the game's own routines that the mod calls outside the dispatch, and the host's
// services. Each timed call reads the processor's time-stamp counter at its C++ entry and before
// its return: a read costs a few nanoseconds, where the steady clock's costs tens on a virtual
// machine, and every timed call's reads fall into the share that the benchmark measures.
//
// A timed call made inside another one (a routine that dispatches a native, a service that reads
// the game's memory) counts in its own kind only: the outer call counts its time less the time
// that the calls inside it counted, so that the kinds add up to the time spent without counting
// any of it twice.
//
// Threads: any thread; every count here is the calling thread's own.
#pragma once

#include <x86intrin.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sim {

namespace call_timing {

// A steady-clock reading with the counter's reading at the same moment: the middle of two counter
// reads around the clock's, taken again until nothing came between the two.
struct ClockAndCounter {
    std::chrono::steady_clock::time_point clock;
    double counter = 0;
};

inline ClockAndCounter read_clock_and_counter() {
    ClockAndCounter best;
    uint64_t narrowest = UINT64_MAX;
    for (int attempt = 0; attempt < 50 && narrowest > 2000; ++attempt) {
        const uint64_t before = __rdtsc();
        const auto clock = std::chrono::steady_clock::now();
        const uint64_t after = __rdtsc();
        if (after >= before && after - before < narrowest) {
            narrowest = after - before;
            best = {clock, (static_cast<double>(before) + static_cast<double>(after)) / 2};
        }
    }
    return best;
}

// The nanoseconds of one count of the time-stamp counter, measured once against the steady clock
// over 2 ms, at the first timed call (before any frame that a benchmark times).
inline double nanoseconds_per_count() {
    static const double factor = [] {
        const ClockAndCounter first = read_clock_and_counter();
        while (std::chrono::steady_clock::now() - first.clock < std::chrono::milliseconds(2)) {
        }
        const ClockAndCounter last = read_clock_and_counter();
        const double nanoseconds =
            std::chrono::duration<double, std::nano>(last.clock - first.clock).count();
        return last.counter > first.counter ? nanoseconds / (last.counter - first.counter) : 1.0;
    }();
    return factor;
}

// The counter, in nanoseconds, for the length of a call.
inline uint64_t counter_nanoseconds(uint64_t counts) {
    return static_cast<uint64_t>(static_cast<double>(counts) * nanoseconds_per_count());
}

// This thread's timed calls: the own time that all of them counted, the calls under way, and
// those that started with none under way. Constant-initialised, so that a read needs no call.
inline constinit thread_local uint64_t counted_nanoseconds = 0;
inline constinit thread_local uint32_t calls_under_way = 0;
inline constinit thread_local uint64_t outermost_calls = 0;
// Of those, the natives' dispatches: a native called by the mod, not by a routine of the game.
inline constinit thread_local uint64_t outermost_natives = 0;
// Whether the game's routines are timed: with the current native registry's natives.
inline constinit std::atomic<bool> routines_on{false};

}  // namespace call_timing

// Times the code from its construction to `stop` (or its end) on this thread. Its own work
// falls inside the time it measures, but for a few instructions after the last counter read.
class CallTimer {
public:
    // A timer made off times nothing and counts nothing.
    explicit CallTimer(bool on = true) : stopped_(!on) {
        if (!on) return;
        (void)call_timing::nanoseconds_per_count();
        counted_before_ = call_timing::counted_nanoseconds;
        if (call_timing::calls_under_way++ == 0) ++call_timing::outermost_calls;
        start_ = __rdtsc();
    }
    ~CallTimer() { (void)stop(); }
    CallTimer(const CallTimer&) = delete;
    CallTimer& operator=(const CallTimer&) = delete;

    // The call's own time: from the start to now, less the time of the timed calls made inside
    // it. Only the first stop counts; later ones answer 0.
    uint64_t stop() {
        if (stopped_) return 0;
        stopped_ = true;
        --call_timing::calls_under_way;
        const uint64_t inside = call_timing::counted_nanoseconds - counted_before_;
        const uint64_t now = __rdtsc();
        const uint64_t elapsed = call_timing::counter_nanoseconds(now > start_ ? now - start_ : 0);
        const uint64_t own = elapsed > inside ? elapsed - inside : 0;
        call_timing::counted_nanoseconds += own;
        return own;
    }

    // The call's own time so far, at the counter reading `now`, as `stop` would count it then
    // (0 for a timer made off or stopped).
    uint64_t own_so_far(uint64_t now) const {
        if (stopped_) return 0;
        const uint64_t inside = call_timing::counted_nanoseconds - counted_before_;
        const uint64_t elapsed = call_timing::counter_nanoseconds(now > start_ ? now - start_ : 0);
        return elapsed > inside ? elapsed - inside : 0;
    }

private:
    uint64_t start_ = 0;
    uint64_t counted_before_ = 0;
    bool stopped_ = false;
};

// A count of timed calls and their own time.
struct CallTally {
    uint64_t calls = 0;
    uint64_t nanoseconds = 0;
};

// While it lives, times the call it is made in and adds it to the tally, if `on`.
class TimedCall {
public:
    TimedCall(CallTally& tally, bool on) : tally_(tally), on_(on), timer_(on) {}
    ~TimedCall() {
        if (!on_) return;
        tally_.nanoseconds += timer_.stop();
        ++tally_.calls;
    }
    TimedCall(const TimedCall&) = delete;
    TimedCall& operator=(const TimedCall&) = delete;
    uint64_t own_so_far(uint64_t now) const { return timer_.own_so_far(now); }

private:
    CallTally& tally_;
    bool on_;
    CallTimer timer_;
};

// The timed calls on this thread that no other timed call was under way around: of each one's
// two counter reads, about one falls outside the time that the kinds count.
inline uint64_t outermost_timed_calls_on_this_thread() {
    return call_timing::outermost_calls;
}

// Of those, the natives: each came in through the game's machine code (the native's stub and
// the dispatcher's prologue), which no timer is around.
inline uint64_t outermost_natives_on_this_thread() {
    return call_timing::outermost_natives;
}

namespace call_timing {
inline constinit thread_local CallTally routines;
}  // namespace call_timing

// The game's own routines that the mod calls outside the natives' dispatch (PLAYER_PED_ID's inner
// routine and the double's end of its handler, the sign props' and the lamps' routines, the
// strong handle routines, the script machinery's enter, leave and lookup), timed on this thread
// while the current native registry times its natives (NativeRegistry::set_timing switches them).
inline CallTally game_routines_on_this_thread() {
    return call_timing::routines;
}

// Put at a routine's C++ entry: times it into this thread's routines' tally.
class TimedRoutine {
public:
    TimedRoutine()
        : call_(call_timing::routines, call_timing::routines_on.load(std::memory_order_relaxed)) {}
    uint64_t own_so_far(uint64_t now) const { return call_.own_so_far(now); }

private:
    TimedCall call_;
};

// This thread's timing at one moment inside a timed routine: the counter, and the counts as they
// would stand if the routine ended there (its own time so far among the counted time).
struct TimingMark {
    uint64_t counter = 0;
    uint64_t counted_nanoseconds = 0;
    uint64_t outermost_calls = 0;
    uint64_t outermost_natives = 0;
};

inline TimingMark mark_inside(const TimedRoutine& routine) {
    const uint64_t now = __rdtsc();
    return {now, call_timing::counted_nanoseconds + routine.own_so_far(now),
            call_timing::outermost_calls, call_timing::outermost_natives};
}

}  // namespace sim
