#include "travel/travel.hpp"

#include <atomic>
#include <mutex>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"

namespace marrowick {
namespace {

struct QuickWarpTrip {
    std::mutex mutex;
    // Written only under the mutex, and read without it by the tick's early-out.
    std::atomic<uint32_t> state{kTripIdle};
    // When the step is next due; not read while the trip is idle.
    Instant due{};
};

QuickWarpTrip& trip() {
    static auto* state = new QuickWarpTrip();
    return *state;
}

}  // namespace

void travel_tick() {
    QuickWarpTrip& state = trip();
    // The step only publishes the state: an idle trip that the board already holds as idle
    // leaves it nothing to do. The state is read as the lock would find it (it changes only
    // under the lock), and the board is an atomic word either way.
    if (state.state.load(std::memory_order_acquire) == kTripIdle && !is_trip_under_way()) return;
    std::lock_guard lock(state.mutex);
    // Idle, as always: nothing to do. The board answers what the state says.
    publish_trip(state.state.load(std::memory_order_relaxed) != kTripIdle);
}

uint32_t read_trip_state() {
    QuickWarpTrip& state = trip();
    std::lock_guard lock(state.mutex);
    return state.state.load(std::memory_order_relaxed);
}

}  // namespace marrowick
