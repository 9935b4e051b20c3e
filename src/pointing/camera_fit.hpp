// The camera as the furniture editor fits it to the game's own projection, and the two things a
// pick of the piece under the pointer asks of it: the ray through a point of the screen, and
// where a point of the world lies on the screen. A fitted camera is pure arithmetic; without a
// fit, a point is projected by the game.
// Threads: `make_pointer_ray` any thread; `project_to_screen` the script thread only (without
// a fit it calls a native).
#pragma once

#include <array>
#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/screen_point.hpp"

namespace marrowick {

// A projective camera: for a world point relative to the centre (X, Y, Z),
// w = p8 X + p9 Y + p10 Z + 1, screen x = (p0 X + p1 Y + p2 Z + p3) / w and
// screen y = (p4 X + p5 Y + p6 Z + p7) / w; a point lies in front when w is at least 0.02.
struct CameraFit {
    bool fitted = false;  // the coefficients hold
    double centre_x = 0;
    double centre_y = 0;
    double centre_z = 0;
    std::array<double, 11> p{};
    bool operator==(const CameraFit&) const = default;
};

// The camera's centre and the point at the distance along the ray through the screen point,
// in front of the camera.
struct PointerRay {
    Vector3 start;
    Vector3 end;
    bool operator==(const PointerRay&) const = default;
};

// None for a camera that is not fitted, one whose view cannot be turned back into rays, or a
// ray that leaves the numbers.
std::optional<PointerRay> make_pointer_ray(const CameraFit& fit, float screen_x, float screen_y,
                                           float distance);

// With a fitted camera: none for a point less than 0.02 in front of it, else its screen point,
// which may lie beyond the screen's edges. Without one the game is asked, and a point off the
// screen is none.
Result<std::optional<ScreenPoint>> project_to_screen(const std::optional<CameraFit>& camera,
                                                     Vector3 point);

}  // namespace marrowick
