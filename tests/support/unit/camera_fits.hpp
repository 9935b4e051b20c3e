// A fitted camera for tests: a pinhole at a point looking along +y (the right along +x, up
// along +z), with the tangent of half its field of view, written as the projective coefficients
// of `CameraFit`. It projects as the game double's camera of the same place and view does.
#pragma once

#include <cmath>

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

// The same pinhole pitched up by the angle (down for a negative one): it looks along
// (0, cos, sin), its up (0, -sin, cos), so that w, and both screen coordinates, take the
// height of a point into account as well.
inline marrowick::CameraFit camera_pitched_north(marrowick::Vector3 at, double pitch_radians,
                                                 double tan_half_fov = 1, double depth = 4) {
    const double c = std::cos(pitch_radians);
    const double s = std::sin(pitch_radians);
    marrowick::CameraFit fit;
    fit.fitted = true;
    fit.centre_x = at.x;
    fit.centre_y = at.y + depth * c;
    fit.centre_z = at.z + depth * s;
    // w = 1 + (forward . X) / depth; screen x w = 0.5 w + 0.5 (right . X) / (depth t);
    // screen y w = 0.5 w - 0.5 (up . X) / (depth t).
    const double across = 0.5 / (depth * tan_half_fov);
    fit.p = {across,
             0.5 * c / depth,
             0.5 * s / depth,
             0.5,
             0,
             0.5 * c / depth + across * s,
             0.5 * s / depth - across * c,
             0.5,
             0,
             c / depth,
             s / depth};
    return fit;
}

}  // namespace testing_support
