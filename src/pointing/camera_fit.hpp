// The camera as the furniture editor fits it to the game's own projection: world points around
// the player are projected by the game, and a projective camera is fitted to the pairs by least
// squares. Then the pointer's ray through a point of the screen, where such a ray meets a level
// plane, and where a point of the world lies on the screen are pure arithmetic; without a fit, a
// point is projected by the game.
// Threads: `refit_camera` the script thread only; `project_to_screen` and
// `project_within_screen` too (without a fit they call a native); the rest any thread.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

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

// One world point and where the game showed it.
struct CameraSample {
    float x = 0;
    float y = 0;
    float z = 0;
    float screen_x = 0;
    float screen_y = 0;
    bool operator==(const CameraSample&) const = default;
};

// The fewest pairs that a fit takes, the most that a fit's sampling asks the game for, and the
// largest distance on the screen between a pair's point and its projection by the fit.
inline constexpr size_t kFewestCameraSamples = 8;
inline constexpr size_t kMostCameraProjections = 66;
inline constexpr double kMostReprojectionError = 0.01;

// The least-squares camera of the pairs: not fitted with fewer than 8, when the normal
// equations are (nearly) singular, or when any pair lies behind the fit or more than 0.01 from
// its projection.
CameraFit fit_camera_projection(std::span<const CameraSample> samples);

// The points that a fit samples around the player's position: three rings of eight at two
// heights (48); with `last` the grid of 18 round the last kept sample.
inline constexpr size_t kCameraRingPoints = 48;
inline constexpr size_t kCameraGridPoints = 18;
static_assert(kCameraRingPoints + kCameraGridPoints == kMostCameraProjections);
std::array<Vector3, kCameraRingPoints> camera_ring_points(Vector3 player);
std::array<Vector3, kCameraGridPoints> camera_grid_points(Vector3 last);

// Projects the rings round the player and fits them; when they do not fit, adds the grid round
// the last kept sample and fits all of them. A native's failure is the answer.
Result<CameraFit> refit_camera();

// The point where the ray through the screen point meets the plane z = height, in front of
// the camera; none without a fit, for a ray along the plane or one that meets it behind.
std::optional<Vector3> ray_to_plane(const CameraFit& fit, float screen_x, float screen_y,
                                    float height);

// None for a camera that is not fitted, one whose view cannot be turned back into rays, or a
// ray that leaves the numbers.
std::optional<PointerRay> make_pointer_ray(const CameraFit& fit, float screen_x, float screen_y,
                                           float distance);

// With a fitted camera: none for a point less than 0.02 in front of it, else its screen point,
// which may lie beyond the screen's edges. Without one the game is asked, and a point off the
// screen is none.
Result<std::optional<ScreenPoint>> project_to_screen(const std::optional<CameraFit>& camera,
                                                     Vector3 point);

// As `project_to_screen`, but a point beyond the screen's edges is none too: the screen point
// of a point that shows on the screen.
Result<std::optional<ScreenPoint>> project_within_screen(const std::optional<CameraFit>& camera,
                                                         Vector3 point);

}  // namespace marrowick
