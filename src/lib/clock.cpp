/*
 * Takes the time and the sleeps from the replacement clock while one is set, and from the standard
 * library otherwise. The tick instant and the program's milliseconds are both built on `now()`, so
 * a replacement drives them too. The replacement is held as a bare pointer and must outlive its
 * use here.
 */
#include "lib/clock.hpp"

#include <atomic>
#include <thread>

namespace marrowick {
namespace {

std::atomic<ClockSource*> replaced_clock{nullptr};

Instant program_start() {
    // Initialised once, by the first caller, even when several threads arrive together; replacing
    // the clock later does not move it.
    static const Instant start = now();
    return start;
}

}  // namespace

Instant now() {
    if (ClockSource* clock = replaced_clock.load(std::memory_order_acquire)) return clock->now();
    return std::chrono::steady_clock::now();
}

Instant tick_instant_detail::first_ask() {
    TickInstant& tick = tick_instant;
    // Nothing is stored outside a tick, so each such ask reads the clock afresh.
    if (!tick.open) return now();
    if (!tick.read) {
        tick.at = now();
        tick.read = true;
    }
    return tick.at;
}

TickInstantScope::TickInstantScope() {
    tick_instant_detail::tick_instant = {true, false, {}};
}

TickInstantScope::~TickInstantScope() {
    // Closes the tick instead of restoring an earlier one, so scopes must not be nested on a
    // thread.
    tick_instant_detail::tick_instant = {};
}

void sleep_for(Duration duration) {
    if (ClockSource* clock = replaced_clock.load(std::memory_order_acquire)) {
        clock->sleep_for(duration);
        return;
    }
    std::this_thread::sleep_for(duration);
}

void pause_for(Duration duration) {
    if (ClockSource* clock = replaced_clock.load(std::memory_order_acquire)) {
        clock->pause_for(duration);
        return;
    }
    std::this_thread::sleep_for(duration);
}

CalendarTime calendar_now() {
    if (ClockSource* clock = replaced_clock.load(std::memory_order_acquire)) {
        return clock->calendar_now();
    }
    return std::chrono::system_clock::now();
}

Result<uint64_t> unix_seconds() {
    const auto since_1970 =
        std::chrono::duration_cast<std::chrono::seconds>(calendar_now().time_since_epoch());
    if (since_1970.count() < 0) return fail("the clock is set before 1970-01-01");
    return static_cast<uint64_t>(since_1970.count());
}

uint64_t program_millis() {
    // Taken before the `now()` below, so the first call does not measure from a later start.
    Instant start = program_start();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - start);
    // A replaced clock may stand before the start; the cast would turn -1 into a huge count.
    return elapsed.count() < 0 ? 0 : static_cast<uint64_t>(elapsed.count());
}

void replace_clock(ClockSource* clock) {
    replaced_clock.store(clock, std::memory_order_release);
}

}  // namespace marrowick
