// The checks that the outside edits make before they touch the game's objects: the place may be
// edited and the owner stands on it, the object that an edit names is still there, unchanged
// and unhidden, the object and its destination lie wholly on the lot, a move's destination is
// outdoors, clear of doors, paths and bays and on solid, level ground, a copy is the program's
// own before it is touched, and a hidden object no longer shows. Each answers none or a short
// English text (a log text), a failed native call its own text; nothing here changes anything.
// Threads: the script thread only (natives); `box_corners_at_pose`, `is_box_on_lot`,
// `destination_samples`, `is_near_door_or_bay` and `point_along_ray` any thread.
// `verify_outside_object` and `is_on_surveyed_path` take the yard state's mutex for a short read:
// call them with the outside state's mutex held or none, never with the yard's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doors/doors_table.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_handle.hpp"
#include "parking/parking_table.hpp"
#include "yard/outside_file.hpp"
#include "yard/yard_pose.hpp"

namespace marrowick {

// A model's box as the game gives it, relative to the object's origin and heading (also called
// its model box; props/live_piece.hpp's `ModelBox` is the furniture's centred box).
struct ObjectBox {
    Vector3 minimum;
    Vector3 maximum;
    float radius = 0;  // the footprint's: the hypotenuse of the larger magnitudes on x and y
    bool operator==(const ObjectBox&) const = default;
};

// The lot usable ("draw a closed lot in Rooms and lot first"), the place owned ("buy this home
// before editing outside") and the player on its lot alone ("stand inside this home's lot,
// clear of overlapping lots").
Status check_outside_edit_allowed(uint32_t key);

// The yard's check of the player, then `check_outside_edit_allowed`.
Status check_outside_conditions(std::optional<uint64_t> mission_flag, uint32_t key);

// "object has no dimensions", "invalid object dimensions".
Result<ObjectBox> read_model_box(uint64_t model);

std::array<Vector3, 4> box_corners_at_pose(const ObjectBox& box, const YardPose& pose);
bool is_box_on_lot(const LotEntries& lot, const YardPose& pose, const ObjectBox& box);

// The game's object that the edit names, at its site, unhidden and not the yard's surveyed
// pieces; with an expected entity, that one.
Result<EntityHandle> verify_outside_object(std::optional<uint64_t> mission_flag,
                                           const OutsideEdit& edit,
                                           std::optional<EntityHandle> expected);

// None for a hide; for a move, the destination outdoors on the lot, apart from the site, the
// player near it but clear of it, clear of doors, paths and bays, on solid and level ground
// (probes leaving out the copy when one is given).
Status check_outdoor_destination(const OutsideEdit& edit, std::optional<EntityHandle> copy);

// The ground samples of a destination: (nx + 1) × (ny + 1) points, n the side over 0.4 rounded
// up within 1..8, i outer, j inner.
std::vector<Vector3> destination_samples(const ObjectBox& box, const YardPose& pose);

bool is_near_door_or_bay(const Vector3& point, std::span<const ParkingSpace> spaces,
                         std::span<const DoorSpot> doors, float radius);

// Whether the point lies within a protected path of the yard survey of the edit's place.
bool is_on_surveyed_path(const OutsideEdit& edit, const Vector3& point, float radius);

// The entity is the move's copy at its destination ("outdoor copy changed, refusing to touch
// it"): the confirmation of a copy just placed.
Status check_outside_copy(const OutsideEdit& edit, EntityHandle entity);

// The entity is the copy that the move took from its creation, known by its identity wherever
// the game may have nudged it (`is_own_copy`), and not the game's object that the edit hides
// ("outdoor copy changed, refusing to touch it"): what an undo asks before it deletes the copy.
Status check_own_outside_copy(const OutsideEdit& edit, EntityHandle entity,
                              EntityHandle game_object);

// Whether the saved ray still meets the game's object of the edit at its site.
Result<bool> is_object_still_hit(const OutsideEdit& edit);

Vector3 point_along_ray(const OutsideEdit& edit, float factor);

}  // namespace marrowick
