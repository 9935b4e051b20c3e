// The gym pieces' tick: while the game's gym script runs a workout on one of the owner's placed
// gym pieces, the piece follows the rider (the exercise bike's crank turns with the feet, the
// weight bench gets a bar on its rack that moves with the hands, the kettlebell is lifted and
// swung); when the script's thread ends, everything is put back, the saved piece is checked
// against its layout pose and the workout's end is published on the activity board.
// Threads: the script thread only (natives, the in-script flag set by the dispatcher).
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "gym/gym_state.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// Step 3 of the tick.
void gym_tick();

// One tick of a following workout: "workout changed" when the rider, the piece or its place is
// not the workout's, else the model's own step; a failed native gives its error.
Status follow_workout_step(GymWorkout& workout, const GymPiece& piece, uint64_t model,
                           Vector3 saved_position);

// Puts back what the workout moved: the crank to its rest angle, the bar removed (or marked for
// removal when it is still being made), the bell upright. Logs its own failures.
void reset_gym_workout(GymWorkout& workout, const GymPiece& piece);

struct GymPieceStayed {};
struct GymPieceGone {};
struct GymPiecePutBack {
    float metres;  // how far from its saved place it stood
};
using GymPieceCheck = std::variant<GymPieceStayed, GymPiecePutBack, GymPieceGone>;
// The saved piece after a workout: stayed at its saved pose, put back there, or gone.
Result<GymPieceCheck> check_saved_gym_piece(const GymPiece& piece);

// A bone's world position: "missing workout bone {}" for a position that is not finite or is
// (0, 0, 0).
Result<Vector3> get_workout_bone(EntityHandle entity, uint32_t bone);
// Whether the entity is present, of that model and not attached.
Result<bool> check_gym_entity(EntityHandle entity, uint64_t model);
// The bar removed when it is one, and forgotten by the tracked headings in every case.
void remove_gym_bar(EntityHandle entity);

// The geometry of the three steps, in the piece's heading h (radians).
// The pedal phase of the crank joint from two feet about the crank; none outside the pose.
std::optional<float> measure_pedal_angle(Vector3 foot_a, Vector3 foot_b, Vector3 crank,
                                         float heading);
// The bell's hold point and swing angle from the rider's bone a and hand b; none outside.
struct BellHold {
    Vector3 at;
    float swing = 0;
};
std::optional<BellHold> find_bell_hold(Vector3 bone, Vector3 hand, float heading);
// The bar's position from the two hands over the bench at p; none outside the lift zone.
std::optional<Vector3> find_bar_hold(Vector3 saved, Vector3 hand_a, Vector3 hand_b, float heading);

// Whether a bar's removal waits for its creation to finish.
bool is_gym_bar_cleanup_pending();

}  // namespace marrowick
