// A simple camera: a point, a heading (degrees; 0 looks along +y) and the tangent of half its
// field of view. The screen native says yes for every point in front of it, also one beyond
// the screen's edges, and gives the place as fractions of the screen; with `only_on_screen` it
// says yes only for a point on the screen, as the game does for what it draws. The view-reset
// native answers whether the view was reset since its acknowledgement.
#pragma once

#include "game/world/world_natives.hpp"

namespace sim {

struct Camera {
    Vector3 at;
    float heading = 0;
    float tan_half_fov = 1;
    bool only_on_screen = false;
    bool view_reset = false;
    uint32_t view_resets_taken = 0;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
