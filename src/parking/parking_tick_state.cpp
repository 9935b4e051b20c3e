/*
 * Creates the one shared tick state on first use, without freeing it.
 */
#include "parking/parking_tick_state.hpp"

namespace marrowick {

ParkingTickState& parking_tick_state() {
    static auto* state = new ParkingTickState();
    return *state;
}

}  // namespace marrowick
