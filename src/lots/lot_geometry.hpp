// The tests on a lot outline that decide whether a point, a footprint or a piece stands on a
// property's grounds. An outline is a polygon of corners on x and y, closed from the last
// corner back to the first; the corners' heights only set its height window, from the lowest
// corner 3 m down to the highest corner 30 m up, both ends included.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "lib/vector3.hpp"
#include "lots/lots_table.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The lowest and highest corner heights, a NaN height passed over.
struct CornerHeights {
    float lowest;
    float highest;
};
CornerHeights corner_heights(std::span<const Vector3> corners);

// Whether z lies in the outline's height window.
bool is_in_height_window(std::span<const Vector3> corners, float z);

// The even-odd crossing test on x and y alone (no height, no margin).
bool crosses_inside(std::span<const Vector3> corners, const Vector3& p);

// The distance on x and y from the point to the edge from a to b; none for an edge of no
// length.
std::optional<float> distance_to_edge(const Vector3& p, const Vector3& a, const Vector3& b);

// Whether the edges pq and rs touch or cross; collinear overlapping edges and edges that only
// meet at an end touch.
bool edges_touch(const Vector3& p, const Vector3& q, const Vector3& r, const Vector3& s);

// At least three finite corners, no edge of no length, no two edges that touch other than
// neighbours at their shared corner, and an area.
bool is_lot_outline_valid(std::span<const Vector3> corners);

// Inside the lot: a finite point, a valid outline, the height window, the crossing test, and
// every edge farther than the margin (a point on the lot line is outside with margin 0).
bool point_in_lot(const LotEntries& lot, const Vector3& p, float margin);

// Only the height window and the crossing test, on at least three corners.
bool point_in_lot_unchecked(const LotEntries& lot, const Vector3& p);

// In the height window, and inside the corners or within the margin of one of their edges.
bool point_in_polygon(std::span<const Vector3> corners, const Vector3& p, float margin);

// Every corner of the footprint in the lot (margin 0), and no footprint edge touching an edge
// of the outline.
bool is_footprint_in_lot(const LotEntries& lot, std::span<const Vector3, 4> footprint);

// On x and y: 0 inside the outline, else the distance to its nearest edge; +infinity without
// corners.
float distance_to_lot_edge(const LotEntries& lot, const Vector3& p);

// On x and y: the distance from the point to the nearest outline edge, whether it lies inside
// or outside (an edge of no length measures to its corner); +infinity without corners.
float nearest_edge_distance(std::span<const Vector3> corners, const Vector3& p);

// On the key's lot, or within 120 m of one of its edges on x and y.
bool is_near_lot(PropertyKey key, const Vector3& p);

// In the key's lot with margin 0.
bool is_point_on_property_lot(PropertyKey key, const Vector3& p);

// How many points of a footprint edge of this length the overhang samples: 4 a metre, rounded
// up, from 1 to 400.
size_t count_edge_samples(float length);

// The farthest that the footprint's edges (closed, as an outline's) reach past the lot line,
// sampled along each edge; 0 when it stands wholly on the lot.
float max_footprint_overhang(const LotEntries& lot, std::span<const Vector3> footprint);

}  // namespace marrowick
