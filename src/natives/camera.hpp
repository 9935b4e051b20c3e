// The two camera natives that the fixtures' views use.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// A scripted camera at the position with the three given values; "camera unavailable" when the
// game gives none.
Result<uint32_t> get_camera_view(Vector3 position, float first_angle, float second_angle,
                                 float third);

Status set_camera_value(uint32_t value);

}  // namespace marrowick
