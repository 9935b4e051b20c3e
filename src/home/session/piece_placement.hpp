// The geometric steps of the editing session: where a new piece from the shelf is first put,
// how a dragged piece slides along the floor or lifts under the pointer, the held new piece's
// change of variant, and the checks that decide whether a piece may stand where it is (inside
// the edited interior, on the lot in the yard, clear of the player, of doors and of other added
// pieces, with a floor under its foot). Each works on the session's current edit, its drag and
// its held new piece; it changes them, sets the status line, or fails the session's step with a
// user text (or a native's failure).
// Threads: the script thread only (natives), under the home state's lock; `format_piece_at`,
// `slide_from_jacobian` and `lift_from_jacobian` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "home/place/place_queries.hpp"
#include "home/session/edit_session.hpp"
#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/pose.hpp"

namespace marrowick {

// Where a new piece is aimed on the screen, how far the aimed point may lie, and how far ahead
// of the player it goes instead.
inline constexpr ScreenPoint kAimedScreenPoint{0.5f, 0.62f};
inline constexpr float kFarthestAim = 8.0f;
inline constexpr float kAheadOfPlayer = 1.5f;
inline constexpr int kMostDragSteps = 5;
inline constexpr float kFarthestSlide = 25.0f;
inline constexpr float kPlayerClearance = 0.45f;
inline constexpr float kDoorClearance = 0.7f;
inline constexpr float kDoorHeightWindow = 2.0f;
inline constexpr float kAddedPieceClearance = 0.08f;

// "piece {:016x} at {}".
std::string format_piece_at(uint64_t model, const Vector3& at);

// The model's bottom relative to its origin, from the game's extents: none unless the lowest z
// lies strictly within 5 of the origin, the highest is finite and above the lowest.
Result<std::optional<float>> find_model_bottom(uint64_t model);

// None when the spot is allowed, else the user text; a native's failure fails.
Result<std::optional<std::string>> check_in_interior(const HomeVisit& visit, uint64_t model,
                                                     const Pose& pose);

// None, or the reason (for the log) why the point is not in the home.
Result<std::optional<std::string>> check_spot_in_home(const HomeVisit& visit, uint64_t model,
                                                      const Vector3& point);

// "Look at the ground on your property" in the yard, "Look at the floor inside your home" in an
// interior.
std::string aiming_hint(const HomeVisit& visit);

// Starts placing a shelf row: a piece already in the home is only selected; a new one is put at
// the aimed point, or 1.5 m ahead of the player.
Status start_new_piece(EditSession& session, const ShelfRow& row, const HomeVisit& visit,
                       HomeWorld& world, const HomeLayout& layout);

// Holds the row as the new piece at the pose.
Status check_aim(EditSession& session, const ShelfRow& row, const HomeVisit& visit,
                 const Pose& pose, uint64_t instance_id, float bottom, bool bottom_known);

// The held piece's previous (-1) or next (+1) variant, its foot at the same height.
Status change_held_variant(EditSession& session, int32_t step, const HomeVisit& visit,
                           HomeWorld& world);

// One pointer move of the dragged piece.
Status move_held_piece(EditSession& session, bool lift, const HomeVisit& visit, HomeWorld& world,
                       float pointer_x, float pointer_y);

// Once the preview of a new piece stands: its height put right for its model's bottom. True
// when the pose changed.
Result<bool> settle_held_piece(EditSession& session, const HomeVisit& visit);

// Places the held new piece where it stands, or says on the status line why not.
Status step_held_piece(EditSession& session, const HomeVisit& visit, HomeWorld& world,
                       const HomeLayout& layout);

// The two steps of a drag as arithmetic on the screen's change per metre: a slide's move on the
// ground (none when the matrix is singular), held to 0.6 m; a lift's height change, held to
// -0.6 .. 0.6 (none when the screen does not change with the height).
std::optional<std::pair<float, float>> slide_from_jacobian(const double j[2][2], double rx,
                                                           double ry);
std::optional<float> lift_from_jacobian(double jx, double jy, double rx, double ry);

}  // namespace marrowick
