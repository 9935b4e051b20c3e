/*
 * Decides on x and y how points and footprints lie against a lot outline, with height kept apart
 * as a window around the corner heights. The crossing test, the point-to-edge distance and the
 * edge-touch test are the building blocks that the lot, footprint and overhang tests combine.
 * Functions that take a key first copy its entries from the lots table; the others work on the
 * corners handed to them, and no state is kept between calls. Some tests validate the whole
 * outline on each call, while the polygon and distance functions take the corners as they come.
 */
#include "lots/lot_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marrowick {
namespace {

constexpr float kBelowLowestCorner = 3.0f;
constexpr float kAboveHighestCorner = 30.0f;
constexpr float kNearLotDistance = 120.0f;
// 2^-23: the least area an outline must enclose, and the least squared edge length that the
// bare polygon test divides by.
constexpr float kTiny = 1.1920929e-7f;
constexpr float kSamplesPerMetre = 4.0f;
constexpr size_t kMostSamples = 400;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// U x V on x and y.
float cross(float ux, float uy, float vx, float vy) {
    return ux * vy - uy * vx;
}

// The distance on x and y from p to the edge from a to b, its squared length given.
float segment_distance(const Vector3& p, const Vector3& a, const Vector3& b, float squared) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // Projects p onto the edge as a fraction of its length, held to 0..1 so that a point past an
    // end measures to that end. For the edge (0,0) to (10,0) and p (12,3), 120 / 100 = 1.2 becomes
    // 1, and the distance is hypot(2, 3), about 3.6. The caller must pass a squared length above
    // zero, since it is the divisor.
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0f, 1.0f);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

const Vector3& next_corner(std::span<const Vector3> corners, size_t i) {
    return corners[i + 1 == corners.size() ? 0 : i + 1];
}

// Whether any edge of the outline lies within `reach` of p (none for an outline without
// edges of any length).
bool any_edge_within(std::span<const Vector3> corners, const Vector3& p, float reach) {
    for (size_t i = 0; i < corners.size(); ++i) {
        auto d = distance_to_edge(p, corners[i], next_corner(corners, i));
        if (d && *d <= reach) return true;
    }
    return false;
}

}  // namespace

CornerHeights corner_heights(std::span<const Vector3> corners) {
    // The bounds start inverted so that the first usable height replaces both. With no corners, or
    // only NaN heights, they stay inverted and the height window then accepts no z.
    CornerHeights heights{kInfinity, -kInfinity};
    for (const Vector3& corner : corners) {
        if (std::isnan(corner.z)) continue;
        heights.lowest = std::min(heights.lowest, corner.z);
        heights.highest = std::max(heights.highest, corner.z);
    }
    return heights;
}

bool is_in_height_window(std::span<const Vector3> corners, float z) {
    const CornerHeights heights = corner_heights(corners);
    return z >= heights.lowest - kBelowLowestCorner && z <= heights.highest + kAboveHighestCorner;
}

bool crosses_inside(std::span<const Vector3> corners, const Vector3& p) {
    bool inside = false;
    // Wraps round for an empty outline, but the loop then never runs and the answer is false.
    size_t previous = corners.size() - 1;
    for (size_t i = 0; i < corners.size(); previous = i++) {
        const Vector3& a = corners[previous];
        const Vector3& b = corners[i];
        // Each edge that spans p.y and passes to the right of p flips the answer. In a square from
        // (0,0) to (10,10), p (5,5) lies left of the edge at x = 10 but not of the one at x = 0:
        // one flip, so inside. The strict comparison on both ends counts a corner level with p for
        // one of two rising edges, not both, and skips level edges, whose b.y - a.y would divide
        // by zero.
        if ((p.y < a.y) != (p.y < b.y) && p.x < (p.y - a.y) / (b.y - a.y) * (b.x - a.x) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

std::optional<float> distance_to_edge(const Vector3& p, const Vector3& a, const Vector3& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float squared = dx * dx + dy * dy;
    if (squared == 0) return std::nullopt;
    return segment_distance(p, a, b, squared);
}

bool edges_touch(const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& s) {
    const bool x_ranges_meet =
        std::max(r.x, s.x) >= std::min(p.x, q.x) && std::min(r.x, s.x) <= std::max(p.x, q.x);
    const bool y_ranges_meet =
        std::max(r.y, s.y) >= std::min(p.y, q.y) && std::min(r.y, s.y) <= std::max(p.y, q.y);
    // The cross products alone can't separate collinear edges: for (0,0)-(1,0) and (2,0)-(3,0) all
    // four are 0, and only the x ranges show the gap.
    if (!x_ranges_meet || !y_ranges_meet) return false;
    const float d1 = cross(q.x - p.x, q.y - p.y, r.x - p.x, r.y - p.y);
    const float d2 = cross(q.x - p.x, q.y - p.y, s.x - p.x, s.y - p.y);
    const float e1 = cross(s.x - r.x, s.y - r.y, p.x - r.x, p.y - r.y);
    const float e2 = cross(s.x - r.x, s.y - r.y, q.x - r.x, q.y - r.y);
    // Edges touch when r and s are not strictly on one side of pq, and p and q not strictly on one
    // side of rs. A zero product means an end on the other edge's line, which counts as touching.
    return d1 * d2 <= 0 && e1 * e2 <= 0;
}

bool is_lot_outline_valid(std::span<const Vector3> corners) {
    const size_t n = corners.size();
    if (n < 3 || !std::all_of(corners.begin(), corners.end(), is_finite)) return false;
    const Vector3& c0 = corners[0];
    float twice_area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = next_corner(corners, i);
        if (a.x == b.x && a.y == b.y) return false;
        // Sums twice the signed area in coordinates relative to corner 0, which keeps the products
        // small when the lot lies far from the origin. The sign depends on the winding, so the
        // final test takes the absolute value and accepts either direction.
        twice_area += (a.x - c0.x) * (b.y - c0.y) - (b.x - c0.x) * (a.y - c0.y);
        // The earlier edges that share no corner with this one: the closing edge shares
        // corner 0 with edge 0.
        const size_t first = i == n - 1 ? 1 : 0;
        // Written as j + 2 <= i because i - 2 would wrap for the unsigned i below 2. In a
        // four-corner outline the pairs tested are edge 2 with 0 and edge 3 with 1; a triangle has
        // none.
        for (size_t j = first; j + 2 <= i; ++j) {
            if (edges_touch(a, b, corners[j], corners[j + 1])) return false;
        }
    }
    return std::isfinite(twice_area) && std::fabs(twice_area) > kTiny;
}

bool point_in_lot(const LotEntries& lot, const Vector3& p, float margin) {
    const std::span<const Vector3> corners = lot.corners;
    // The negated comparison also turns away a NaN margin. Validation compares pairs of edges, so
    // its cost grows with the square of the corner count on every call.
    if (!is_finite(p) || !(margin >= 0) || !is_lot_outline_valid(corners)) return false;
    if (!point_in_lot_unchecked(lot, p)) return false;
    for (size_t i = 0; i < corners.size(); ++i) {
        auto d = distance_to_edge(p, corners[i], next_corner(corners, i));
        // Refuses a point exactly at the margin, and also one whose distance came out as NaN.
        if (d && !(*d > margin)) return false;
    }
    return true;
}

bool point_in_lot_unchecked(const LotEntries& lot, const Vector3& p) {
    return lot.corners.size() >= 3 && is_in_height_window(lot.corners, p.z) &&
           crosses_inside(lot.corners, p);
}

bool point_in_polygon(std::span<const Vector3> corners, const Vector3& p, float margin) {
    if (corners.size() <= 2 || !is_in_height_window(corners, p.z)) return false;
    if (crosses_inside(corners, p)) return true;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = next_corner(corners, i);
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        // Raising the divisor to the tiny minimum lets an edge of no length through: its fraction
        // is 0 / kTiny = 0, which measures to its corner.
        if (segment_distance(p, a, b, std::max(dx * dx + dy * dy, kTiny)) <= margin) return true;
    }
    return false;
}

bool is_footprint_in_lot(const LotEntries& lot, std::span<const Vector3, 4> footprint) {
    for (const Vector3& corner : footprint) {
        if (!point_in_lot(lot, corner, 0)) return false;
    }
    const std::span<const Vector3> corners = lot.corners;
    for (size_t k = 0; k < footprint.size(); ++k) {
        const Vector3& f0 = footprint[k];
        const Vector3& f1 = footprint[(k + 1) % footprint.size()];
        for (size_t i = 0; i < corners.size(); ++i) {
            // Four inside corners are not enough on a lot with a notch: a footprint side can span
            // the notch with both its ends on the lot, and only the edge test catches that.
            if (edges_touch(f0, f1, corners[i], next_corner(corners, i))) return false;
        }
    }
    return true;
}

float distance_to_lot_edge(const LotEntries& lot, const Vector3& p) {
    const std::span<const Vector3> corners = lot.corners;
    if (corners.empty()) return kInfinity;
    // Height plays no part here, so a point far above or below the lot still gives 0.
    if (corners.size() >= 3 && crosses_inside(corners, p)) return 0;
    float nearest = kInfinity;
    for (size_t i = 0; i < corners.size(); ++i) {
        auto d = distance_to_edge(p, corners[i], next_corner(corners, i));
        if (d && *d < nearest) nearest = *d;
    }
    return nearest;
}

float nearest_edge_distance(std::span<const Vector3> corners, const Vector3& p) {
    float nearest = kInfinity;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = next_corner(corners, i);
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        nearest = std::min(nearest, segment_distance(p, a, b, std::max(dx * dx + dy * dy, kTiny)));
    }
    return nearest;
}

bool is_near_lot(PropertyKey key, const Vector3& p) {
    const LotEntries lot = lot_entries(key);
    if (!is_lot_outline_valid(lot.corners)) return false;
    if (is_in_height_window(lot.corners, p.z) && crosses_inside(lot.corners, p)) return true;
    return any_edge_within(lot.corners, p, kNearLotDistance);
}

bool is_point_on_property_lot(PropertyKey key, const Vector3& p) {
    return point_in_lot(lot_entries(key), p, 0);
}

size_t count_edge_samples(float length) {
    const float wanted = std::ceil(kSamplesPerMetre * length);
    // A zero or NaN length fails this test and gives one sample, so an edge shrunk to a point is
    // still measured. A length of 2.6 m gives 10.4, rounded up to 11; from 100 m on the cap holds
    // and the samples lie farther apart.
    if (!(wanted >= 1)) return 1;
    if (wanted >= static_cast<float>(kMostSamples)) return kMostSamples;
    return static_cast<size_t>(wanted);
}

float max_footprint_overhang(const LotEntries& lot, std::span<const Vector3> footprint) {
    float farthest = 0;
    for (size_t k = 0; k < footprint.size(); ++k) {
        const Vector3& a = footprint[k];
        const Vector3& b = next_corner(footprint, k);
        const size_t samples = count_edge_samples(std::hypot(b.x - a.x, b.y - a.y));
        for (size_t i = 0; i < samples; ++i) {
            // The fraction stops short of 1, since the end corner is the next edge's first sample.
            // With 4 samples it takes 0, 0.25, 0.5 and 0.75.
            const float t = static_cast<float>(i) / static_cast<float>(samples);
            const Vector3 sample{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                 a.z + t * (b.z - a.z)};
            const float d = distance_to_lot_edge(lot, sample);
            if (d > farthest) farthest = d;
        }
    }
    return farthest;
}

}  // namespace marrowick
