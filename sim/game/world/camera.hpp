// A simple camera: a point, a heading (degrees; 0 looks along +y) and the tangent of half its
// field of view. The screen native says yes for every point in front of it, also one beyond
// the screen's edges, and gives the place as fractions of the screen.
#pragma once

#include "game/world/world_natives.hpp"

namespace sim {

struct Camera {
    Vector3 at;
    float heading = 0;
    float tan_half_fov = 1;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
