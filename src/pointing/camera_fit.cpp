#include "pointing/camera_fit.hpp"

#include <cmath>

namespace marrowick {
namespace {

constexpr double kSmallestDeterminant = 1e-12;
constexpr double kInFront = 0.02;

struct Vec {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The determinant of the matrix of these rows.
double determinant_of(const Vec& r0, const Vec& r1, const Vec& r2) {
    return r0.x * (r1.y * r2.z - r1.z * r2.y) - r0.y * (r1.x * r2.z - r1.z * r2.x) +
           r0.z * (r1.x * r2.y - r1.y * r2.x);
}

// M v = b for M of the rows, by Cramer's rule (the adjugate of M times b over the determinant).
Vec solve(const Vec& r0, const Vec& r1, const Vec& r2, double determinant, const Vec& b) {
    return {determinant_of({b.x, r0.y, r0.z}, {b.y, r1.y, r1.z}, {b.z, r2.y, r2.z}) / determinant,
            determinant_of({r0.x, b.x, r0.z}, {r1.x, b.y, r1.z}, {r2.x, b.z, r2.z}) / determinant,
            determinant_of({r0.x, r0.y, b.x}, {r1.x, r1.y, b.y}, {r2.x, r2.y, b.z}) / determinant};
}

}  // namespace

std::optional<PointerRay> make_pointer_ray(const CameraFit& fit, float screen_x, float screen_y,
                                           float distance) {
    if (!fit.fitted) return std::nullopt;
    const auto& p = fit.p;
    const Vec r0{p[0], p[1], p[2]};
    const Vec r1{p[4], p[5], p[6]};
    const Vec r2{p[8], p[9], p[10]};
    const double determinant = determinant_of(r0, r1, r2);
    if (!(std::fabs(determinant) >= kSmallestDeterminant)) return std::nullopt;
    // The centre projects nowhere (w = 0); the points centre + t direction with t > 0 are those
    // in front of the camera that land on the screen point.
    const Vec centre = solve(r0, r1, r2, determinant, {-p[3], -p[7], -1});
    const Vec direction = solve(r0, r1, r2, determinant, {screen_x, screen_y, 1});
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                    direction.z * direction.z);
    const double scale = distance / length;
    const PointerRay ray{
        {static_cast<float>(centre.x + fit.centre_x), static_cast<float>(centre.y + fit.centre_y),
         static_cast<float>(centre.z + fit.centre_z)},
        {static_cast<float>(centre.x + direction.x * scale + fit.centre_x),
         static_cast<float>(centre.y + direction.y * scale + fit.centre_y),
         static_cast<float>(centre.z + direction.z * scale + fit.centre_z)}};
    if (!is_finite(ray.start) || !is_finite(ray.end)) return std::nullopt;
    return ray;
}

Result<std::optional<ScreenPoint>> project_to_screen(const std::optional<CameraFit>& camera,
                                                     Vector3 point) {
    if (!camera || !camera->fitted) return world_to_screen(point);
    const auto& p = camera->p;
    const double x = point.x - camera->centre_x;
    const double y = point.y - camera->centre_y;
    const double z = point.z - camera->centre_z;
    const double w = p[8] * x + p[9] * y + p[10] * z + 1;
    if (!(w >= kInFront)) return std::optional<ScreenPoint>();
    return std::optional<ScreenPoint>(
        ScreenPoint{static_cast<float>((p[0] * x + p[1] * y + p[2] * z + p[3]) / w),
                    static_cast<float>((p[4] * x + p[5] * y + p[6] * z + p[7]) / w)});
}

}  // namespace marrowick
