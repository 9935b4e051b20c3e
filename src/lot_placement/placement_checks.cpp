#include "lot_placement/placement_checks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "doors/doors_table.hpp"
#include "lib/numbers.hpp"
#include "lib/vector3.hpp"
#include "lots/lot_geometry.hpp"
#include "natives/entity_queries.hpp"
#include "parking/parking_table.hpp"
#include "props/furnishings.hpp"
#include "yard/outdoor_objects.hpp"

namespace marrowick {
namespace {

// How far a placed piece may reach past the lot line, and how near a door it may stand.
constexpr float kPieceOverhang = 0.5f;
constexpr float kDoorClearance = 1.0f;
// Doors and bays farther above or below the piece than these are on other floors.
constexpr float kDoorHeightReach = 2.0f;
constexpr float kBayHeightReach = 2.5f;
// Quads that overlap by no more than this on some axis only touch.
constexpr float kTouchingOverlap = 0.001f;
constexpr float kShortestAxisEdge = 1e-6f;
// Objects moved in the yard, by whether they are named furniture.
struct YardLimits {
    float across;
    float high;
    float overhang;
    const char* name;
};
constexpr YardLimits kNamedFurniture{8.0f, 6.0f, 0.5f, "named furniture"};
constexpr YardLimits kUnnamedObject{6.0f, 4.0f, 0.0f, "an unnamed object"};
// Within this distance and heading, a yard object still stands where it was found.
constexpr float kSameSpot = 0.035f;
constexpr float kSameHeading = 1.0f;

using Quad = std::array<Vector3, 4>;

float cross(float ux, float uy, float vx, float vy) {
    return ux * vy - uy * vx;
}

RefusedPlacement refused(PlacementRefusal refusal, std::string text) {
    return {refusal, std::move(text)};
}

// The distance on x and y from a point to a quad: 0 inside it or on its edges (every edge's
// cross product of one sign or zero, in either winding), else the distance to its nearest edge.
// A quad without any area holds no point: its edges' distances decide.
float distance_to_quad(const Quad& quad, float x, float y) {
    bool positive = false;
    bool negative = false;
    for (size_t k = 0; k < quad.size(); ++k) {
        const Vector3& a = quad[k];
        const Vector3& b = quad[(k + 1) % quad.size()];
        const float c = cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y);
        positive = positive || c > 0;
        negative = negative || c < 0;
    }
    if (positive != negative) return 0;
    float nearest = std::numeric_limits<float>::infinity();
    const Vector3 p{x, y, 0};
    for (size_t k = 0; k < quad.size(); ++k) {
        const Vector3& a = quad[k];
        const Vector3& b = quad[(k + 1) % quad.size()];
        const float d = distance_to_edge(p, a, b).value_or(std::hypot(x - a.x, y - a.y));
        nearest = std::min(nearest, d);
    }
    return nearest;
}

// Separating axes: the normals of both quads' edges. None when some axis separates them (an
// overlap of at most 0.001 m); else the least overlap, +infinity when no edge gives an axis.
std::optional<float> overlap_depth(const Quad& first, const Quad& second) {
    float depth = std::numeric_limits<float>::infinity();
    for (const Quad* edges : {&first, &second}) {
        for (size_t k = 0; k < edges->size(); ++k) {
            const Vector3& a = (*edges)[k];
            const Vector3& b = (*edges)[(k + 1) % edges->size()];
            const float ex = b.x - a.x;
            const float ey = b.y - a.y;
            const float length = std::hypot(ex, ey);
            if (length < kShortestAxisEdge) continue;
            auto project = [&](const Quad& quad) {
                float low = std::numeric_limits<float>::infinity();
                float high = -low;
                for (const Vector3& c : quad) {
                    const float along = (c.x * -ey + c.y * ex) / length;
                    low = std::min(low, along);
                    high = std::max(high, along);
                }
                return std::pair{low, high};
            };
            const auto [first_low, first_high] = project(first);
            const auto [second_low, second_high] = project(second);
            const float overlap =
                std::min(first_high, second_high) - std::max(first_low, second_low);
            if (overlap <= kTouchingOverlap) return std::nullopt;
            depth = std::min(depth, overlap);
        }
    }
    return depth;
}

std::optional<RefusedPlacement> check_doors(const Quad& footprint, const Pose& pose,
                                            const std::vector<DoorSpot>& doors) {
    for (const DoorSpot& door : doors) {
        const Vector3& at = door.position;
        if (std::fabs(at.z - pose.at.z) > kDoorHeightReach) continue;
        const float distance = distance_to_quad(footprint, at.x, at.y);
        if (distance < kDoorClearance) {
            return refused(
                PlacementRefusal::Door,
                fmt::format("its footprint is {:.2f} m from the door at {} (limit {} m)", distance,
                            format_point(at), format_plain_float(kDoorClearance)));
        }
    }
    return std::nullopt;
}

// Both quads are built around the piece's position: far from the world's origin a float in
// world coordinates resolves less than the 0.001 m by which quads only touch, and a piece flush
// against a bay would overlap it by rounding alone. The bay's centre less the piece's position
// is exact for a bay near the piece.
std::optional<RefusedPlacement> check_bays(const ModelExtents& box, const Pose& pose,
                                           const std::vector<ParkingSpace>& spaces) {
    const Quad footprint = box_footprint(box, {{0, 0, pose.at.z}, pose.heading_degrees});
    for (const ParkingSpace& space : spaces) {
        if (std::fabs(space.z - pose.at.z) > kBayHeightReach) continue;
        const Vector3 centre{space.x - pose.at.x, space.y - pose.at.y, space.z};
        auto depth = overlap_depth(
            footprint, spot_outline(space.width, space.length, space.heading_degrees, centre));
        if (!depth || !std::isfinite(*depth)) continue;
        return refused(
            PlacementRefusal::Bay,
            fmt::format("its footprint overlaps the {} x {} m bay of {:08x} at {} by "
                        "{:.2f} m",
                        format_plain_float(space.width), format_plain_float(space.length),
                        space.place, format_point(space.x, space.y, space.z), *depth));
    }
    return std::nullopt;
}

}  // namespace

std::array<Vector3, 4> place_box_corners(const std::array<PlanePoint, 4>& corners, float x, float y,
                                         float cosine, float sine, float z) {
    Quad placed;
    for (size_t k = 0; k < corners.size(); ++k) {
        const PlanePoint& c = corners[k];
        placed[k] = {c.x * cosine - c.y * sine + x, c.x * sine + c.y * cosine + y, z};
    }
    return placed;
}

std::array<Vector3, 4> box_footprint(const ModelExtents& box, const Pose& pose) {
    const Vector3& lo = box.minimum;
    const Vector3& hi = box.maximum;
    const float r = pose.heading_degrees * kDegreesToRadians;
    return place_box_corners({{{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}}, pose.at.x,
                             pose.at.y, std::cos(r), std::sin(r), pose.at.z);
}

std::optional<std::string> check_point_on_lot(const LotEntries& lot, const Vector3& p) {
    if (!is_lot_outline_valid(lot.corners)) return "on no closed lot outline";
    if (!is_finite(p)) return "not a finite point";
    if (point_in_lot(lot, p, 0)) return std::nullopt;
    const float distance = distance_to_lot_edge(lot, p);
    // A point on the lot line itself, at the lot's height, is outside by 0 m.
    if (distance > 0 || is_in_height_window(lot.corners, p.z)) {
        return fmt::format("{:.2f} m outside the lot line", distance);
    }
    const CornerHeights heights = corner_heights(lot.corners);
    return fmt::format(
        "at height {:.1f} m, out of the lot's height round its corners at {:.1f} to {:.1f} m", p.z,
        heights.lowest, heights.highest);
}

Result<std::optional<std::string>> check_model_on_lot(PropertyKey key, const Vector3& p) {
    using Answer = std::optional<std::string>;
    if (auto refusal = check_point_on_lot(lot_entries(key), p)) return refusal;
    auto by_coordinates = get_interior_at(p);
    if (!by_coordinates) return fail(by_coordinates.error());
    if (*by_coordinates == 0) return Answer();
    auto by_collision = get_collision_interior_at(p);
    if (!by_collision) return fail(by_collision.error());
    if (*by_collision == 0) return Answer();
    // Both say indoors: the text names what they say when asked again.
    by_coordinates = get_interior_at(p);
    if (!by_coordinates) return fail(by_coordinates.error());
    by_collision = get_collision_interior_at(p);
    if (!by_collision) return fail(by_collision.error());
    return Answer(
        fmt::format("indoors: interior {} by its coordinates and {} by the collision there",
                    *by_coordinates, *by_collision));
}

std::optional<std::string> check_footprint_on_lot(const LotEntries& lot, const Pose& pose,
                                                  const ModelExtents& box, float limit) {
    if (auto refusal = check_point_on_lot(lot, pose.at)) return "its pivot is " + *refusal;
    const float overhang = max_footprint_overhang(lot, box_footprint(box, pose));
    if (overhang <= limit) return std::nullopt;
    const std::string bounds = limit > 0 ? fmt::format("limit {} m", format_plain_float(limit))
                                         : std::string("it must stand wholly on the lot");
    return fmt::format("its footprint reaches {:.2f} m past the lot line ({})", overhang, bounds);
}

PlacementOutcome check_placement_on_lot(PropertyKey key, uint64_t model, const Pose& pose) {
    using Answer = std::optional<RefusedPlacement>;
    auto on_lot = check_model_on_lot(key, pose.at);
    if (!on_lot) return fail(on_lot.error());
    if (*on_lot) return Answer(refused(PlacementRefusal::Lot, "its pivot is " + **on_lot));
    // The game keys models by their low 32 bits.
    auto extents = get_model_extents(static_cast<uint32_t>(model));
    if (!extents) return fail(extents.error());
    const ModelExtents box = extents->value_or(kDefaultBox);
    const LotEntries lot = lot_entries(key);
    auto doors = find_place_doors(key);
    if (!doors) return fail(doors.error());
    const std::vector<ParkingSpace> spaces = snapshot_parking_spaces();
    if (auto refusal = check_footprint_on_lot(lot, pose, box, kPieceOverhang)) {
        return Answer(refused(PlacementRefusal::Lot, std::move(*refusal)));
    }
    if (auto refusal = check_doors(box_footprint(box, pose), pose, *doors)) return refusal;
    return check_bays(box, pose, spaces);
}

YardObjectOutcome check_yard_object_movable(PropertyKey key, EntityHandle entity) {
    using Answer = std::variant<MovableYardObject, std::string>;
    auto reason = check_static_outdoor_object(entity);
    if (!reason) return Answer(reason.error());
    if (*reason) return Answer("it is not a static outdoor object: " + **reason);
    auto found = read_object_pose(entity);
    if (!found) return Answer(found.error());
    auto model_cell = get_entity_model(entity);
    if (!model_cell) return fail(model_cell.error());
    auto extents = get_model_extents(static_cast<uint32_t>(*model_cell));
    if (!extents) return fail(extents.error());
    if (!*extents) return Answer(std::string("its model has no bounds"));
    const ModelExtents& box = **extents;
    const LotEntries lot = lot_entries(key);
    const std::optional<FurnitureKind> kind = find_furnishing_kind(*model_cell);
    const bool named = kind && kind->name != "Clutter" && kind->name != "Object";
    const YardLimits& limits = named ? kNamedFurniture : kUnnamedObject;
    const float width = box.maximum.x - box.minimum.x;
    const float depth = box.maximum.y - box.minimum.y;
    const float height = box.maximum.z - box.minimum.z;
    for (float side : {width, depth, height}) {
        if (!std::isfinite(side) || side < 0)
            return Answer(std::string("its bounds are not a box"));
    }
    if (std::max(width, depth) > limits.across || height > limits.high) {
        return Answer(fmt::format(
            "it is {:.1f} x {:.1f} m and {:.1f} m high, over {} m across or {} m high for {}",
            width, depth, height, format_plain_float(limits.across),
            format_plain_float(limits.high), limits.name));
    }
    const Pose pose{found->point(), found->heading};
    if (auto refusal = check_footprint_on_lot(lot, pose, box, limits.overhang)) {
        return Answer(std::move(*refusal));
    }
    // The word the game gives beside the pose (the yard's tint) is the model's low half.
    return Answer(MovableYardObject{pose, *model_cell, found->tint});
}

bool is_static_outdoor_object(EntityHandle entity, const Pose& expected, uint32_t expected_model) {
    auto reason = check_static_outdoor_object(entity);
    if (!reason || *reason) return false;
    auto found = read_object_pose(entity);
    if (!found || found->tint != expected_model) return false;
    return distance3(found->point(), expected.at) < kSameSpot &&
           headings_agree(expected.heading_degrees, found->heading);
}

bool headings_agree(float expected, float actual) {
    float h = std::fmod(expected - actual + 180.0f, 360.0f);
    if (h < 0) h += 360.0f;
    return std::fabs(h - 180.0f) < kSameHeading;
}

}  // namespace marrowick
