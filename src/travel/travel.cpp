#include "travel/travel.hpp"

#include <mutex>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"

namespace marrowick {
namespace {

struct QuickWarpTrip {
    std::mutex mutex;
    uint32_t state = kTripIdle;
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
    std::lock_guard lock(state.mutex);
    // Idle, as always: nothing to do. The board answers what the state says.
    publish_trip(state.state != kTripIdle);
}

uint32_t read_trip_state() {
    QuickWarpTrip& state = trip();
    std::lock_guard lock(state.mutex);
    return state.state;
}

}  // namespace marrowick
