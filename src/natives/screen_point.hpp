// Where a point of the world lies on the screen.
// Threads: the script thread only (natives); `is_on_screen` any thread.
#pragma once

#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// Fractions of the screen's width and height, each in 0 to 1.
struct ScreenPoint {
    float x = 0;
    float y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Whether both fractions lie within 0 to 1.
bool is_on_screen(const ScreenPoint& point);

// None when the point is off screen, also when the game says yes but gives a place outside
// the screen.
Result<std::optional<ScreenPoint>> world_to_screen(Vector3 at);

}  // namespace marrowick
