// A simple camera: a point, a heading (degrees; 0 looks along +y) and the tangent of half its
// field of view. The screen native says yes for every point in front of it, also one beyond
// the screen's edges, and gives the place as fractions of the screen; with `only_on_screen` it
// says yes only for a point on the screen, as the game does for what it draws. The view-reset
// native answers whether the view was reset since its acknowledgement. The scripted cameras are
// made, shown, asked after and removed through their natives.
#pragma once

#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

// A scripted camera that the mod made: where, its pitch, heading and field of view (the three
// values after the position), and whether it was removed.
struct ScriptCamera {
    uint32_t handle = 0;
    Vector3 at;
    float pitch = 0;
    float heading = 0;
    float field_of_view = 0;
    bool removed = false;
};

struct Camera {
    Vector3 at;
    float heading = 0;
    float tan_half_fov = 1;
    bool only_on_screen = false;
    bool view_reset = false;
    uint32_t view_resets_taken = 0;
    // The scripted cameras made, and whether the view is the scripted camera's (set by the
    // camera value native's first cell, handed back by its 0).
    std::vector<ScriptCamera> scripted;
    bool scripted_view = false;
    // A scripted camera that the game dropped by itself.
    bool drop_scripted = false;
    // The scripted cameras not removed.
    size_t live_scripted() const;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
