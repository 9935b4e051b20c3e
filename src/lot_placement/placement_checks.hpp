// Whether a piece or one of the game's yard objects may stand where the owner puts it: its
// pivot on the lot and not indoors, its footprint at most a little past the lot line, clear of
// the place's doors and of every parking bay; and for a yard object, that it is a static
// outdoor object of a bounded size. Each refusal is a plain English text that the caller logs
// or puts into its own refusal; nothing here logs or shows anything.
// Threads: the script thread only (natives); `check_point_on_lot`, `check_footprint_on_lot`,
// `place_box_corners` and `headings_agree` any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_handle.hpp"
#include "natives/model_extents.hpp"
#include "natives/pose.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// Why a placement is refused; the codes are the callers'.
enum class PlacementRefusal : uint8_t {
    Lot = 0,   // not wholly on the lot
    Door = 1,  // too close to a door
    Bay = 2,   // over a parking bay
};

struct RefusedPlacement {
    PlacementRefusal refusal = PlacementRefusal::Lot;
    std::string text;
    bool operator==(const RefusedPlacement&) const = default;
};

// Accepted (none), refused, or the failure of a game call or of the doors table.
using PlacementOutcome = Result<std::optional<RefusedPlacement>>;

// A yard object that may be moved: its pose and model as the game gives them.
struct MovableYardObject {
    Pose pose;
    uint64_t model_cell = 0;  // the entity's model cell
    uint32_t model = 0;       // the model of its pose
    bool operator==(const MovableYardObject&) const = default;
};

// Movable, or refused with a text; or the failure of a game call.
using YardObjectOutcome = Result<std::variant<MovableYardObject, std::string>>;

// The box of a model that the game gives no extents for: 1 m by 1 m on the ground.
inline constexpr ModelExtents kDefaultBox{{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};

// None when the point stands on the lot (margin 0); else why not.
std::optional<std::string> check_point_on_lot(const LotEntries& lot, const Vector3& p);

// The point on the key's lot and not in an interior by both its coordinates and the collision
// there; none, a refusal, or the failure of a game call.
Result<std::optional<std::string>> check_model_on_lot(PropertyKey key, const Vector3& p);

// The pivot on the lot and the footprint of the box at the pose reaching at most `limit` m
// past the lot line (0: wholly on the lot).
std::optional<std::string> check_footprint_on_lot(const LotEntries& lot, const Pose& pose,
                                                  const ModelExtents& box, float limit);

// The full check of a placed piece: its pivot, its footprint (0.5 m past the lot line at most),
// the place's doors (1 m) and every parking bay.
PlacementOutcome check_placement_on_lot(PropertyKey key, uint64_t model, const Pose& pose);

// A static outdoor object that fits on the key's lot: named furniture up to 8 m across and 6 m
// high and 0.5 m past the lot line, any other object up to 6 m across and 4 m high and wholly
// on the lot.
YardObjectOutcome check_yard_object_movable(PropertyKey key, EntityHandle entity);

// Still a static outdoor object of the model, within 0.035 m of the pose and 1 degree of its
// heading; false on any failure.
bool is_static_outdoor_object(EntityHandle entity, const Pose& expected, uint32_t expected_model);

// Whether two headings in degrees lie within 1 degree of each other, across the wrap at 360.
bool headings_agree(float expected, float actual);

// Four corners (x, y) turned by the angle whose cosine and sine are given, moved to the origin,
// at the height.
struct PlanePoint {
    float x = 0;
    float y = 0;
};
std::array<Vector3, 4> place_box_corners(const std::array<PlanePoint, 4>& corners, float x, float y,
                                         float cosine, float sine, float z);

// The footprint of a box at a pose: its corners (min.x, min.y), (max.x, min.y), (max.x, max.y),
// (min.x, max.y) turned by the heading.
std::array<Vector3, 4> box_footprint(const ModelExtents& box, const Pose& pose);

}  // namespace marrowick
