/*
 * Recovers the game camera's projection from sampled points and uses it to turn screen points into
 * world points or rays and back. refit_camera projects points around the player through the game,
 * and fit_camera_projection solves eleven coefficients from them by least squares and accepts them
 * only if they reproduce every sample. The coefficients apply to positions relative to the fit's
 * centre, so each user subtracts the centre before projecting and adds it back to world results. A
 * fit that did not succeed is a normal value with fitted unset, which the users test first;
 * failures come only from the natives.
 */
#include "pointing/camera_fit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "natives/ped_wrappers.hpp"

namespace marrowick {
namespace {

constexpr double kSmallestDeterminant = 1e-12;
// Least w that counts as in front of the camera. w is 1 at the fit's centre and falls linearly to
// 0 at the camera's own plane, so 0.02 is a fiftieth of the centre's depth.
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
    // Each component replaces one column of M by b. The determinant is not tested here, so the
    // caller must have ruled out one near zero.
    return {determinant_of({b.x, r0.y, r0.z}, {b.y, r1.y, r1.z}, {b.z, r2.y, r2.z}) / determinant,
            determinant_of({r0.x, b.x, r0.z}, {r1.x, b.y, r1.z}, {r2.x, b.z, r2.z}) / determinant,
            determinant_of({r0.x, r0.y, b.x}, {r1.x, r1.y, b.y}, {r2.x, r2.y, b.z}) / determinant};
}

// A 3 by 4 projection matrix has twelve entries, but its scale is free; fixing the last entry at 1
// leaves eleven. The extra column of the rows holds the right side.
constexpr size_t kUnknowns = 11;
constexpr size_t kColumns = kUnknowns + 1;
constexpr double kPivotShare = 1e-12;

using NormalRows = std::array<std::array<double, kColumns>, kUnknowns>;

// Adds one equation (its coefficients and its right side) to the normal equations.
void accumulate(NormalRows& rows, const std::array<double, kUnknowns>& row, double right) {
    for (size_t i = 0; i < kUnknowns; ++i) {
        if (row[i] == 0) continue;
        for (size_t j = 0; j < kUnknowns; ++j)
            rows[i][j] += row[i] * row[j];
        // The right side gets the same weight row[i] as the coefficients, so the rows end up as
        // the sums of A^T A and A^T b over all equations.
        rows[i][kUnknowns] += row[i] * right;
    }
}

// Gauss-Jordan elimination with partial pivoting (on equal sizes the later row); none for a
// pivot no larger than the threshold.
std::optional<std::array<double, kUnknowns>> solve_normal_rows(NormalRows rows) {
    double largest_diagonal = 0;
    for (size_t i = 0; i < kUnknowns; ++i) {
        largest_diagonal = std::max(largest_diagonal, std::fabs(rows[i][i]));
    }
    // Relative to the largest diagonal entry, so that the size of the coordinates does not decide
    // what counts as zero: a diagonal of 50 gives 5e-11. It is taken before the elimination
    // changes the entries.
    const double threshold = kPivotShare * largest_diagonal;
    for (size_t column = 0; column < kUnknowns; ++column) {
        size_t pivot = column;
        for (size_t row = column + 1; row < kUnknowns; ++row) {
            if (std::fabs(rows[row][column]) >= std::fabs(rows[pivot][column])) pivot = row;
        }
        // A NaN pivot fails here too.
        if (!(std::fabs(rows[pivot][column]) > threshold)) return std::nullopt;
        std::swap(rows[pivot], rows[column]);
        const auto& lead = rows[column];
        // Rows above the pivot are cleared as well as those below, so the matrix ends up diagonal
        // and each unknown is a single division, with no back substitution. The pivot row is
        // skipped, so lead stays unchanged while it is in use.
        for (size_t row = 0; row < kUnknowns; ++row) {
            if (row == column) continue;
            const double factor = rows[row][column] / lead[column];
            if (factor == 0) continue;
            for (size_t j = 0; j < kColumns; ++j)
                rows[row][j] -= lead[j] * factor;
        }
    }
    std::array<double, kUnknowns> p{};
    for (size_t k = 0; k < kUnknowns; ++k)
        p[k] = rows[k][kUnknowns] / rows[k][k];
    return p;
}

// The projection of a point relative to the fit's centre, or none behind the camera.
std::optional<std::array<double, 2>> project_relative(const std::array<double, 11>& p, double x,
                                                      double y, double z) {
    const double w = p[8] * x + p[9] * y + p[10] * z + 1;
    // Written as a negated comparison so that a NaN w also gives none.
    if (!(w >= kInFront)) return std::nullopt;
    return std::array<double, 2>{(p[0] * x + p[1] * y + p[2] * z + p[3]) / w,
                                 (p[4] * x + p[5] * y + p[6] * z + p[7]) / w};
}

// The samples of one fit, in a buffer of the most that its sampling asks for, so that a refit
// allocates nothing.
struct CameraSamples {
    std::array<CameraSample, kMostCameraProjections> kept{};
    size_t count = 0;
    std::span<const CameraSample> span() const { return {kept.data(), count}; }
};

// Projects each point through the game and keeps those on screen.
Status sample_points(std::span<const Vector3> points, CameraSamples& samples) {
    for (const Vector3& point : points) {
        auto screen = world_to_screen(point);
        if (!screen) return fail(screen.error());
        // Samples are appended after those already held, which lets a second call add to the
        // first. Points past the buffer's end are dropped.
        if (*screen && samples.count < samples.kept.size()) {
            samples.kept[samples.count++] = {point.x, point.y, point.z, (*screen)->x, (*screen)->y};
        }
    }
    return {};
}

}  // namespace

CameraFit fit_camera_projection(std::span<const CameraSample> samples) {
    if (samples.size() < kFewestCameraSamples) return {};
    CameraFit fit;
    // Centring keeps the products in the normal equations small at large world coordinates. It
    // also makes the fixed entry valid: the mean of points in front of the camera is itself in
    // front, so its w cannot be 0.
    for (const CameraSample& s : samples) {
        fit.centre_x += s.x;
        fit.centre_y += s.y;
        fit.centre_z += s.z;
    }
    const double count = static_cast<double>(samples.size());
    fit.centre_x /= count;
    fit.centre_y /= count;
    fit.centre_z /= count;
    NormalRows rows{};
    for (const CameraSample& s : samples) {
        const double x = s.x - fit.centre_x;
        const double y = s.y - fit.centre_y;
        const double z = s.z - fit.centre_z;
        const double u = s.screen_x;
        const double v = s.screen_y;
        // Multiplying u = (p0 x + p1 y + p2 z + p3) / w by w and moving the u terms left gives
        // this linear row. For x = 2, y = 0, z = 1, u = 0.5 it is 2, 0, 1, 1, 0, 0, 0, 0, -1, 0,
        // -0.5 with right side 0.5. Two rows per sample mean that at least six samples are needed
        // for eleven unknowns.
        accumulate(rows, {x, y, z, 1, 0, 0, 0, 0, -u * x, -u * y, -u * z}, u);
        accumulate(rows, {0, 0, 0, 0, x, y, z, 1, -v * x, -v * y, -v * z}, v);
    }
    const auto p = solve_normal_rows(rows);
    // Samples that do not determine a camera, such as points all in one plane, leave a pivot near
    // zero and end here.
    if (!p) return {};
    for (const CameraSample& s : samples) {
        const auto screen =
            project_relative(*p, s.x - fit.centre_x, s.y - fit.centre_y, s.z - fit.centre_z);
        if (!screen) return {};
        // The projection is rounded to float like the sample it is compared with. A single sample
        // that is too far off, or a NaN, rejects the whole fit.
        const double dx = static_cast<float>((*screen)[0]) - static_cast<double>(s.screen_x);
        const double dy = static_cast<float>((*screen)[1]) - static_cast<double>(s.screen_y);
        if (!(std::sqrt(dx * dx + dy * dy) <= kMostReprojectionError)) return {};
    }
    fit.p = *p;
    fit.fitted = true;
    return fit;
}

std::array<Vector3, kCameraRingPoints> camera_ring_points(Vector3 player) {
    std::array<Vector3, kCameraRingPoints> points{};
    size_t at = 0;
    // 3 radii by 8 directions by 2 heights fill 48 entries, nearest ring first. The two heights
    // keep the points out of one plane; the first is the player's position plus (1.2, 0, -0.9).
    for (const double radius : {1.2, 3.0, 7.0}) {
        for (int i = 0; i < 8; ++i) {
            const double angle = i * 2 * std::numbers::pi / 8;
            for (const double height : {-0.9, 0.5}) {
                points[at++] = {static_cast<float>(player.x + radius * std::cos(angle)),
                                static_cast<float>(player.y + radius * std::sin(angle)),
                                static_cast<float>(player.z + height)};
            }
        }
    }
    return points;
}

std::array<Vector3, kCameraGridPoints> camera_grid_points(Vector3 last) {
    std::array<Vector3, kCameraGridPoints> points{};
    size_t at = 0;
    // 3 by 3 by 2 offsets fill 18 entries, from (-0.75, -0.75, -0.5) to (0.75, 0.75, 0.5).
    for (const float dx : {-0.75f, 0.0f, 0.75f}) {
        for (const float dy : {-0.75f, 0.0f, 0.75f}) {
            for (const float height : {-0.5f, 0.5f}) {
                points[at++] = {last.x + dx, last.y + dy, last.z + height};
            }
        }
    }
    return points;
}

Result<CameraFit> refit_camera() {
    auto player = get_player_position();
    if (!player) return fail(player.error());
    CameraSamples samples;
    if (Status sampled = sample_points(camera_ring_points(*player), samples); !sampled) {
        return fail(sampled.error());
    }
    CameraFit fit = fit_camera_projection(samples.span());
    // With nothing on screen there is no point to build the grid around, so the unfitted result is
    // returned as a success.
    if (fit.fitted || samples.count == 0) return fit;
    // The rings run outwards, so this lies on the farthest ring with a point on screen. The grid's
    // samples join the ring's, and the second fit uses both.
    const CameraSample& last = samples.kept[samples.count - 1];
    if (Status sampled = sample_points(camera_grid_points({last.x, last.y, last.z}), samples);
        !sampled) {
        return fail(sampled.error());
    }
    return fit_camera_projection(samples.span());
}

std::optional<Vector3> ray_to_plane(const CameraFit& fit, float screen_x, float screen_y,
                                    float height) {
    if (!fit.fitted) return std::nullopt;
    const auto& p = fit.p;
    const double sx = screen_x;
    const double sy = screen_y;
    const double z = height - fit.centre_z;
    // With z fixed by the plane, the two projection equations become a x + b y = e and c x + d y =
    // f.
    const double a = p[0] - sx * p[8];
    const double b = p[1] - sx * p[9];
    const double c = p[4] - sy * p[8];
    const double d = p[5] - sy * p[9];
    const double e = sx * (p[10] * z + 1) - p[2] * z - p[3];
    const double f = sy * (p[10] * z + 1) - p[6] * z - p[7];
    const double determinant = a * d - b * c;
    // The determinant nears zero when the line of sight runs parallel to the plane.
    if (!(std::fabs(determinant) >= kSmallestDeterminant)) return std::nullopt;
    const double x = (e * d - b * f) / determinant;
    const double y = (a * f - e * c) / determinant;
    // The equations also hold where the line, extended backwards, meets the plane behind the
    // camera; w tells the two apart.
    const double w = p[8] * x + p[9] * y + p[10] * z + 1;
    if (!(w >= kInFront)) return std::nullopt;
    const Vector3 point{static_cast<float>(x + fit.centre_x), static_cast<float>(y + fit.centre_y),
                        height};
    if (!is_finite(point)) return std::nullopt;
    return point;
}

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
    // M times centre cancels the fourth column, so centre + t direction projects to t (screen_x,
    // screen_y, 1) before the division: w equals t, and the quotient is the screen point for every
    // t above 0.
    const Vec direction = solve(r0, r1, r2, determinant, {screen_x, screen_y, 1});
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                    direction.z * direction.z);
    // Makes the ray end at the given distance from the camera, not from the player: a direction of
    // length 4 and a distance of 10 give 2.5.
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
    // Without a usable fit the game projects the point itself; only this path can fail.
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

Result<std::optional<ScreenPoint>> project_within_screen(const std::optional<CameraFit>& camera,
                                                         Vector3 point) {
    auto screen = project_to_screen(camera, point);
    if (!screen) return fail(screen.error());
    // A fitted projection may land outside the screen, since project_to_screen tests only w. Such
    // a point becomes an empty result, not a failure.
    if (*screen && !is_on_screen(**screen)) return std::optional<ScreenPoint>();
    return *screen;
}

}  // namespace marrowick
