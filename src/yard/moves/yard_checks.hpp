// The checks that the yard move makes before it touches the game's objects: the tables and the
// survey are still those of start-up, the player may act and stands near the surveyed
// furniture of the owned home, the piece found at a point is the approved furniture at its
// surveyed pose, the ground under the source and the target is level and clear, and a copy is
// what it should be or an edit's own; with the ground probe and the creation point they use.
// Each answers acceptance or a short English text (a log text), `is_own_copy` whether the entity
// is the copy; a failed native call ends a check with the call's text. Nothing here changes
// state, logs or touches an object.
// Threads: the script thread only (natives); `check_yard_tables` and `jitter_point` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "natives/model_extents.hpp"
#include "yard/yard_pose.hpp"
#include "yard/yard_survey.hpp"

namespace marrowick {

// doors.tsv and parking.tsv beside yard.tsv ("door or parking survey missing"), yard.tsv
// readable ("survey missing") and byte for byte the text start-up read ("survey changed, reload
// the tables").
Status check_yard_tables(const std::string& survey_path, const std::string& survey_text);

// No landing, trip, return home or styling ("finish the current interaction first"), the
// player-state gate's reason, the game in play ("cutscene, load or pause"), and the player able
// to act and standing on foot ("stand on foot in free roam").
Status check_yard_player_state(std::optional<uint64_t> mission_flag);

// The home still owned ("you no longer own this home"), its lot usable ("no usable lot boundary
// for this home"), and the player within 25 m of the source on the ground plane and 4 m in
// height, on the surveyed home's lot ("stand near the surveyed furniture on your lot").
Status check_yard_owner_here(const YardSurvey& survey);

// The model's box ("missing dimensions", "invalid dimensions"), a low floor-standing prop
// ("only low, floor-standing props are supported"), and the clearance of the target point.
Result<ModelExtents> check_yard_target(const YardSurvey& survey, const YardPose& target);

// The footprint radius of a model's box: the hypotenuse of the larger magnitudes on x and y.
float footprint_radius(const ModelExtents& box);

// The level, clear ground under the source and the target, probed over the footprint's grid,
// each probe leaving out its entity (none for none); the player clear of the target.
Status check_yard_ground(const YardSurvey& survey, const YardPose& target,
                         EntityHandle ignore_under_source, EntityHandle ignore_under_target);

// The grid of the footprint at a pose: (nx + 1) × (ny + 1) points at the pose's height, nx the
// x extent over 0.3 rounded up (at least 1), ny likewise.
std::vector<Vector3> footprint_grid(const ModelExtents& box, const YardPose& pose);

// What a probe from 2.5 m above a point to 0.4 m below it met first: an entity (none for the
// world itself) and the height of the hit; "collision not loaded" when it met nothing.
struct FirstProbeHit {
    EntityHandle entity;
    float height = 0;
};
Result<FirstProbeHit> probe_ground_below(const Vector3& point, EntityHandle ignore);

// The copy present, of the survey's model and at the expected pose ("unconfirmed copy identity
// or pose").
Status check_yard_copy(EntityHandle copy, const YardSurvey& survey, const YardPose& expected);

// Whether the entity is the copy that an edit took from its creation, known by its identity
// whatever its pose, since the game may have nudged it: the handle itself (its tag tells it from
// a later entity of the same index), present, an object of the model, and none of the game's
// own pieces that the edit works on. The yard move's removal and the outside edits' undo both
// know their copies by it.
Result<bool> is_own_copy(EntityHandle copy, uint64_t model,
                         std::span<const EntityHandle> game_pieces);

// `is_own_copy` with the survey's model, neither of the game's two pieces ("unconfirmed copy
// identity or pose").
Status check_own_yard_copy(EntityHandle copy, const YardSurvey& survey, EntityHandle source_piece,
                           EntityHandle neighbour);

// `check_yard_copy`, and the copy visible and met by the probe at the expected point ("copy is
// not visible and solid").
Status check_yard_preview(EntityHandle copy, const YardSurvey& survey, const YardPose& expected);

// The entity's pose when it is a static outdoor object of the model with a furniture entry of
// the furnishings table ("not the approved static exterior furniture") that stands at the pose
// ("surveyed position, heading or tint changed").
Result<YardPose> check_surveyed_piece(EntityHandle entity, uint64_t model, const YardPose& pose);

// The pose of a static outdoor object ("pick a static outdoor object, clear of doors and
// scripts").
Result<YardPose> read_movable_piece(EntityHandle entity);

// The game's own piece at the survey's source, alone on its ground ("ambiguous or unsupported
// original").
struct FoundPiece {
    EntityHandle entity;
    YardPose pose;
};
Result<FoundPiece> find_source_piece(const YardSurvey& survey);

// The game's piece at the survey's neighbour.
Result<EntityHandle> find_yard_neighbour(const YardSurvey& survey);

// The copy that a creation left at the point although its task was lost: present, of the
// model, within 0.001 m of the point, neither attached nor a door. Any failure is none.
std::optional<EntityHandle> find_staged_copy(uint64_t model, const Vector3& point);

// The point moved by the sub-second nanoseconds of the calendar clock, so that a copy starts a
// little above its target at a point that no other object shares.
Vector3 jitter_creation_point(const Vector3& point);
Vector3 jitter_point(const Vector3& point, uint64_t nanoseconds);

}  // namespace marrowick
