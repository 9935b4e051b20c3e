/*
 * Turns a bay's corners into strokes of paint and answers the marking step's tests on a bay.
 * densify_outline cuts the edges into points, the marking step lowers those onto the ground, and
 * make_strokes lays the rows along each segment. Lengths ignore height, and nothing is kept
 * between calls.
 */
#include "marking/bay_lines.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace marrowick {
namespace {

constexpr float kPiecesPerMetre = 0.125f;
constexpr float kRowSpacing = 0.025f;
// The same value as DecalRequest's default width; the two must change together.
constexpr float kLineWidth = 0.12f;
constexpr float kMostPieces = 64;

float ground_length(const Vector3& from, const Vector3& to) {
    return std::hypot(to.x - from.x, to.y - from.y);
}

}  // namespace

std::vector<Vector3> densify_outline(std::span<const Vector3> corners) {
    std::vector<Vector3> points;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3& from = corners[i];
        const Vector3& to = corners[(i + 1) % corners.size()];
        // parking.tsv's bays are at most 30 m a side (4 pieces); the bound keeps a corner far
        // out in the world from asking for a vast or undefined count.
        const float pieces = std::ceil(kPiecesPerMetre * ground_length(from, to));
        // A 10 m edge gives 1.25, rounded up to 2 pieces of 5 m. A zero or NaN length fails the
        // test and stays one piece, so its corner is still kept.
        const int count = pieces >= 1 ? static_cast<int>(std::min(pieces, kMostPieces)) : 1;
        points.push_back(from);
        for (int step = 1; step < count; ++step) {
            const float t = static_cast<float>(step) / static_cast<float>(count);
            points.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                              from.z + (to.z - from.z) * t});
        }
    }
    return points;
}

std::vector<Stroke> make_strokes(std::span<const Vector3> points, bool closed,
                                 std::span<const MarkRow> rows) {
    std::vector<Stroke> strokes;
    if (points.empty() || rows.empty()) return strokes;
    // The early return for no points keeps size() - 1 from wrapping round.
    const size_t segments = closed ? points.size() : points.size() - 1;
    // Centres the rows on the line: 3 rows are offset by -0.025, 0 and 0.025 m, 2 rows by -0.0125
    // and 0.0125 m.
    const float middle = static_cast<float>(rows.size() - 1) / 2;
    for (size_t i = 0; i < segments; ++i) {
        const Vector3& from = points[i];
        const Vector3& to = points[(i + 1) % points.size()];
        const float a = ground_length(from, to);
        // Without a length there is no direction to divide out; the negated test also drops NaN.
        if (!(a > 0)) continue;
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        const float ux = dx / a;
        const float uy = dy / a;
        for (size_t j = 0; j < rows.size(); ++j) {
            const float offset = (static_cast<float>(j) - middle) * kRowSpacing;
            // A positive offset moves the stroke to the right of its direction. The 0.12 m added
            // to the length carries it half a line width past both ends, so strokes overlap at
            // corners.
            strokes.push_back({ux, uy, rows[j].hash, from.x + dx / 2 + offset * uy,
                               from.y + dy / 2 - offset * ux, std::max(from.z, to.z),
                               (a + kLineWidth) / rows[j].fill});
        }
    }
    return strokes;
}

float mark_distance(const ParkingSpace& spot, float x, float y) {
    return std::hypot(spot.x - x, spot.y - y);
}

// Compares the floats exactly, so a bay with any number changed counts as another one: its old
// paint is taken up and it is marked anew.
bool same_mark(const ParkingSpace& a, const ParkingSpace& b) {
    return a.clear == b.clear && a.place == b.place && a.x == b.x && a.y == b.y && a.z == b.z &&
           a.width == b.width && a.length == b.length && a.heading_degrees == b.heading_degrees;
}

MarkStyle mark_style(const ParkingSpace& spot, const std::optional<Vector3>& vehicle) {
    if (vehicle && is_point_in_bay(spot, vehicle->x, vehicle->y, vehicle->z)) {
        return MarkStyle::Taken;
    }
    return MarkStyle::Free;
}

std::string describe_mark(const ParkingSpace& spot) {
    return fmt::format("the spot of {:08x} at {:.1f} {:.1f} {:.1f}", spot.place, spot.x, spot.y,
                       spot.z);
}

}  // namespace marrowick
