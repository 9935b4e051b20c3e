// The time that the doubles' code takes when the mod calls it, measured on the calling thread so
// that a benchmark can take it out of the mod's own share of a frame: the game's natives (their
// dispatch), the game's own routines that the mod calls outside the dispatch, and the host's
// services. Each timed call reads the steady clock at its C++ entry and before its return.
//
// A timed call made inside another one (a routine that dispatches a native, a service that reads
// the game's memory) counts in its own kind only: the outer call counts its time less the time
// that the calls inside it counted, so that the kinds add up to the time spent without counting
// any of it twice.
//
// Threads: any thread; every count here is the calling thread's own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace sim {

namespace call_timing {

// This thread's timed calls: the own time that all of them counted, the calls under way, and
// those that started with none under way. Constant-initialised, so that a read needs no call.
inline constinit thread_local uint64_t counted_nanoseconds = 0;
inline constinit thread_local uint32_t calls_under_way = 0;
inline constinit thread_local uint64_t outermost_calls = 0;
// Whether the game's routines are timed: with the current native registry's natives.
inline constinit std::atomic<bool> routines_on{false};

}  // namespace call_timing

// Times the code from its construction to `stop` (or its end) on this thread. Its own work
// falls inside the time it measures, but for a few instructions after the last clock read.
class CallTimer {
public:
    CallTimer() : start_(std::chrono::steady_clock::now()) {
        counted_before_ = call_timing::counted_nanoseconds;
        if (call_timing::calls_under_way++ == 0) ++call_timing::outermost_calls;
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
        const auto elapsed =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - start_)
                                      .count());
        const uint64_t own = elapsed > inside ? elapsed - inside : 0;
        call_timing::counted_nanoseconds += own;
        return own;
    }

private:
    std::chrono::steady_clock::time_point start_;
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
    TimedCall(CallTally& tally, bool on) : tally_(tally) {
        if (on) timer_.emplace();
    }
    ~TimedCall() {
        if (!timer_) return;
        tally_.nanoseconds += timer_->stop();
        ++tally_.calls;
    }
    TimedCall(const TimedCall&) = delete;
    TimedCall& operator=(const TimedCall&) = delete;

private:
    CallTally& tally_;
    std::optional<CallTimer> timer_;
};

// The timed calls on this thread that no other timed call was under way around: of each one's
// two clock reads, about one falls outside the time that the kinds count.
inline uint64_t outermost_timed_calls_on_this_thread() {
    return call_timing::outermost_calls;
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

private:
    TimedCall call_;
};

}  // namespace sim
