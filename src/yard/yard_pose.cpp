/*
 * Turns the fields of a row into points and poses and back into text, and decides whether two
 * poses count as the same. Coordinates and headings are all read by parse_measurement, so its
 * limits hold for each of them. The pose reader builds on the point reader, and both hand up the
 * first failure as it is. Nothing is kept between calls.
 */
#include "yard/yard_pose.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "lib/numbers.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr float kMeasurementLimit = 100000.0f;
constexpr float kSameHeading = 0.1f;
constexpr float kSameCoordinate = 0.03f;

}  // namespace

bool pose_matches(const YardPose& a, const YardPose& b) {
    if (a.tint != b.tint) return false;
    // The remainder keeps the sign of the dividend; a negative one goes once round the circle.
    float d = std::fmod(a.heading - b.heading, 360.0f);
    // Headings 0.02 and 359.95 leave -359.93, which becomes 0.07. The other way round the
    // remainder is 359.93, and taking the shorter way round below gives 0.07 too.
    if (d < 0) d += 360.0f;
    // Written as a negation so that a NaN heading, which fails every comparison, is no match.
    if (!(std::min(d, 360.0f - d) <= kSameHeading)) return false;
    return std::fabs(a.x - b.x) <= kSameCoordinate && std::fabs(a.y - b.y) <= kSameCoordinate &&
           std::fabs(a.z - b.z) <= kSameCoordinate;
}

Result<float> parse_measurement(std::string_view field) {
    const std::optional<float> value = parse_float_text(field);
    // The limit itself is refused: 99999 passes, 100000 and -100000 do not.
    if (!value || !std::isfinite(*value) || !(std::fabs(*value) < kMeasurementLimit)) {
        return fail("invalid measurement");
    }
    return *value;
}

Result<Vector3> parse_point_fields(std::span<const std::string_view, 3> fields) {
    Vector3 point;
    for (auto [field, to] : {std::pair{fields[0], &point.x}, std::pair{fields[1], &point.y},
                             std::pair{fields[2], &point.z}}) {
        auto value = parse_measurement(field);
        if (!value) return fail(value.error());
        *to = *value;
    }
    return point;
}

Result<YardPose> parse_pose_fields(std::span<const std::string_view, 5> fields) {
    auto point = parse_point_fields(fields.first<3>());
    if (!point) return fail(point.error());
    auto heading = parse_measurement(fields[3]);
    if (!heading) return fail(heading.error());
    const std::optional<uint32_t> tint = parse_decimal<uint32_t>(fields[4]);
    if (!tint) return fail("invalid tint");
    return YardPose{point->x, point->y, point->z, *heading, *tint};
}

std::string format_measurement(float value) {
    return format_plain_float(value);
}

std::string format_pose_line(const YardPose& pose) {
    return fmt::format("{}\t{}\t{}\t{}\t{}\n", format_measurement(pose.x),
                       format_measurement(pose.y), format_measurement(pose.z),
                       format_measurement(pose.heading), pose.tint);
}

float ground_distance(float ax, float ay, float bx, float by) {
    return std::hypot(ax - bx, ay - by);
}

}  // namespace marrowick
