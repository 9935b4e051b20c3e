// The piece of the current home under the pointer, for the furniture editor while it holds
// nothing: the pointer's ray is cast into the world, the entity it meets is recognised as a
// piece (in the yard, a game object may be taken as one), and among the pieces whose boxes the
// ray enters or whose screen points lie near the pointer one is chosen. The answer goes into the
// editing session's pointer fields.
// Threads: the script thread only (natives), under the home state's lock; `ray_hits_box`,
// `is_near_screen_point` and `find_built_piece_near` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "lib/result.hpp"
#include "natives/entity_handle.hpp"
#include "natives/screen_point.hpp"
#include "pointing/camera_fit.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The piece whose entity the ray met, with that entity.
struct RayHit {
    KeyedPiece piece;
    EntityHandle entity;
    bool operator==(const RayHit&) const = default;
};

// The fields of the editing session that a pick reads and writes.
struct PointerPick {
    std::optional<ScreenPoint> pointer;  // written: where the pointer was last seen (0 to 1)
    float aspect = 1;                    // read: makes a difference across as long as one down
    std::optional<CameraFit> camera;     // read
    std::optional<KeyedPiece> aimed;     // written: the piece chosen, or none
    std::optional<RayHit> ray_hit;       // written
};

// The place the editor works on: its property, the room point of its pieces, and whether the
// editor works on its yard.
struct EditingPlace {
    PropertyKey key = 0;
    Vector3 anchor;
    bool yard = false;
};

// The pick. A failing native or projection is the answer, and the aimed piece stays as it was.
Status find_aimed_piece(PointerPick& pick, const EditingPlace& place, HomeWorld& world,
                        std::span<const LayoutRow> layout, float pointer_x, float pointer_y);

// A game object in the yard: taken as a piece of the home (a live piece that stands for it, or
// one appended for it), left (none; its refusal kept for 3 s and logged once), or the failure
// of the yard check.
Result<std::optional<KeyedPiece>> classify_yard_object(HomeWorld& world, const EditingPlace& place,
                                                       EntityHandle entity);

// Where a segment enters and leaves a box turned by the pose's heading: distances from the
// segment's start.
struct BoxCrossing {
    float entry = 0;
    float exit = 0;
    bool operator==(const BoxCrossing&) const = default;
};
std::optional<BoxCrossing> ray_hits_box(const ModelBox& box, const Pose& pose, Vector3 start,
                                        Vector3 end);

// A point of a piece as projected: on the screen or not, where, and how far the piece stands.
struct ScreenMark {
    bool on_screen = false;
    float x = 0;
    float y = 0;
    float depth = 0;
};

// The index of the best point near the pointer (its offset within a reach that shrinks with
// its depth; the smallest offset plus a hundredth of the depth, the first on a tie), or none.
std::optional<size_t> is_near_screen_point(std::span<const ScreenMark> points, float pointer_x,
                                           float pointer_y, float aspect);

// The first piece of the interior's own list without an entity of ours, of the model and within
// 0.15 of the point.
std::optional<LivePiece> find_built_piece_near(std::span<const LivePiece> pieces, uint64_t model,
                                               Vector3 point);

}  // namespace marrowick
