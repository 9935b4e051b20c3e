#include "lib/clock.hpp"

#include <atomic>
#include <thread>

namespace marrowick {
namespace {

std::atomic<ClockSource*> replaced_clock{nullptr};

Instant program_start() {
    static const Instant start = now();
    return start;
}

}  // namespace

Instant now() {
    if (ClockSource* clock = replaced_clock.load(std::memory_order_acquire)) return clock->now();
    return std::chrono::steady_clock::now();
}

void sleep_for(Duration duration) {
    if (ClockSource* clock = replaced_clock.load(std::memory_order_acquire)) {
        clock->sleep_for(duration);
        return;
    }
    std::this_thread::sleep_for(duration);
}

uint64_t program_millis() {
    Instant start = program_start();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - start);
    return elapsed.count() < 0 ? 0 : static_cast<uint64_t>(elapsed.count());
}

void replace_clock(ClockSource* clock) {
    replaced_clock.store(clock, std::memory_order_release);
}

}  // namespace marrowick
