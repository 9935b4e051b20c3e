/*
 * Keeps one optional waypoint that a set call places and the two query natives read back, and logs
 * each point asked for; malformed cells are recorded but do not stop the request.
 */
#include "game/world/waypoint.hpp"

namespace sim {

void Waypoint::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kWaypointSet, [this, &problems](NativeContext& call) {
        for (size_t cell = 0; cell < 3; ++cell) {
            if ((call.arguments[cell] >> 32) != 0) {
                problems.addf("waypoint_set: coordinate cell {} has a high half", cell);
            }
        }
        if (call.arguments[3] != 0) problems.add("waypoint_set: the last cell is not 0");
        const Vector3 asked{cell_float(call.arguments[0]), cell_float(call.arguments[1]),
                            cell_float(call.arguments[2])};
        requests.push_back(asked);
        // The request is already logged, and a waypoint set earlier stays as it was.
        if (refuse) return;
        at = Vector3{asked.x + offset.x, asked.y + offset.y, asked.z + offset.z};
    });
    add_native(natives, problems, native::kWaypointActive,
               [this](NativeContext& call) { call.results[0] = bool_answer(at.has_value()); });
    add_native(natives, problems, native::kWaypointPosition, [this](NativeContext& call) {
        // With no waypoint the answer is a default Vector3, so kWaypointActive is what tells the
        // two cases apart.
        const Vector3 shown = at.value_or(Vector3{});
        call.results[0] = pack_xy(shown.x, shown.y);
        // z in the low half; the game keeps other bits above it.
        call.results[1] = kHighNoise | float_cell(shown.z);
    });
}

}  // namespace sim
