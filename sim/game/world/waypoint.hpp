// The map's waypoint: the mod sets it at a point (each coordinate a float in a cell of its own,
// then a zero cell), asks whether one is active and where it lies. The game may put it a little
// off the point asked for (on the nearest road), or set none.
#pragma once

#include <optional>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

class Waypoint {
public:
    // The waypoint on the map; none while there is none.
    std::optional<Vector3> at;
    // Where the game puts a waypoint that it is asked for, from the point asked for.
    Vector3 offset;
    // The game sets no waypoint (a point it cannot route to).
    bool refuse = false;
    // The points the mod asked for, in order.
    std::vector<Vector3> requests;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
