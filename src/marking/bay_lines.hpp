// The geometry of a marked bay: its outline, the points along it at which the ground is
// probed, the strokes that the decals paint, and the tests on a bay that the marking makes.
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/vector3.hpp"
#include "marking/marks_table.hpp"
#include "parking/parking_table.hpp"

namespace marrowick {

// One decal to ask for: a line of paint along a unit direction on the ground.
struct Stroke {
    float dx = 0;  // the unit direction along the line
    float dy = 0;
    uint32_t hash = 0;  // the decal setting of its marks row
    float x = 0;        // the centre
    float y = 0;
    float z = 0;
    float length = 0;
    bool operator==(const Stroke&) const = default;
};

// How a bay is painted: free, or taken by the player's vehicle.
enum class MarkStyle : uint8_t { Free = 0, Taken = 1 };

// The four corners of a bay of the width (across the heading) and length (along it), turned by
// the heading in degrees about its centre: front left, front right, back right, back left as
// the local corners (+w/2, +l/2), (-w/2, +l/2), (-w/2, -l/2), (+w/2, -l/2) run.
std::array<Vector3, 4> spot_outline(float width, float length, float heading, Vector3 centre);

// The closed outline with each edge cut into pieces of at most 8 m: every edge gives its start
// and the points between its pieces; the first point is not repeated at the end.
std::vector<Vector3> densify_outline(std::span<const Vector3> corners);

// The strokes of a line through the points (closed: back to the first), one per marks row and
// segment of some length on the ground, the rows side by side 0.025 m apart across the line.
std::vector<Stroke> make_strokes(std::span<const Vector3> points, bool closed,
                                 std::span<const MarkRow> rows);

// The distance on the ground plane from the bay's centre.
float mark_distance(const ParkingSpace& spot, float x, float y);

// Whether two spots are the same bay: the same place, flag and all six numbers.
bool same_mark(const ParkingSpace& a, const ParkingSpace& b);

// Taken when the vehicle is known and stands in the bay.
MarkStyle mark_style(const ParkingSpace& spot, const std::optional<Vector3>& vehicle);

// "the spot of {:08x} at {:.1} {:.1} {:.1}".
std::string describe_mark(const ParkingSpace& spot);

}  // namespace marrowick
