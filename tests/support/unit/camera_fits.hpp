// A fitted camera for tests: a pinhole at a point looking along +y (the right along +x, up
// along +z), with the tangent of half its field of view, written as the projective coefficients
// of `CameraFit`. It projects as the game double's camera of the same place and view does.
#pragma once

#include "pointing/camera_fit.hpp"

namespace testing_support {

// The fit's centre lies `depth` in front of the camera.
inline marrowick::CameraFit camera_looking_north(marrowick::Vector3 at, double tan_half_fov = 1,
                                                 double depth = 4) {
    marrowick::CameraFit fit;
    fit.fitted = true;
    fit.centre_x = at.x;
    fit.centre_y = at.y + depth;
    fit.centre_z = at.z;
    // w = (depth + Y) / depth; x = 0.5 + 0.5 X / (w depth t); y = 0.5 - 0.5 Z / (w depth t).
    const double across = 0.5 / (depth * tan_half_fov);
    fit.p = {across, 0.5 / depth, 0, 0.5, 0, 0.5 / depth, -across, 0.5, 0, 1 / depth, 0};
    return fit;
}

}  // namespace testing_support
