// Sections:
//   1. The small operations: bones, entities, the bar
//   2. The geometry of the pedals, the bell and the bar
//   3. The steps of the three pieces
//   4. The reset and the check of the saved piece
//   5. The tick
#include "gym/gym_tick.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "home/world/home_world.hpp"
#include "lib/activity_board.hpp"
#include "lib/game_image.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "making/creation_tasks.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/position_cells.hpp"
#include "props/made_pieces.hpp"
#include "props/piece_key.hpp"
#include "props/tracked_headings.hpp"

namespace marrowick {
namespace {

constexpr float kHalfTurn = 3.1415927f;
constexpr float kFullTurn = 6.2831855f;
// The crank joint turns half a turn for each turn of the pedals.
constexpr float kCrankPhaseTurn = 12.566371f;
// In metres. It must stay above kBellSwingReach, otherwise a bell at the far end of its swing
// would count as a changed workout before step_kettlebell could judge it.
constexpr float kFarthestPieceMove = 2.5f;
// The rider's bones: the feet on the pedals, the spine and the hands.
constexpr uint32_t kRiderFootA = 10;
constexpr uint32_t kRiderFootB = 47;
constexpr uint32_t kRiderSpine = 119;
constexpr uint32_t kRiderHandA = 136;
constexpr uint32_t kRiderHandB = 344;
// The bike's crank and its two pedals at rest.
constexpr uint32_t kCrankJoint = 4;
constexpr uint32_t kBikeCrank = 4;
constexpr uint32_t kBikePedalA = 5;
constexpr uint32_t kBikePedalB = 6;
// With the hands at most this far apart the rider is taken to have both on the bell; farther apart
// means it was let go.
constexpr float kHandsApartToHold = 0.2f;
constexpr float kBellPickUpReach = 0.105f;
constexpr float kBellSwingReach = 2.4f;
// The bench's rack: along its facing and up from its saved position.
constexpr float kRackForward = 0.565f;
constexpr float kRackHeight = 0.856f;

// Set while a bar's creation was asked for and the workout ended before the bar arrived.
bool gym_bar_cleanup = false;

uint32_t low_word(uint64_t cell) {
    return static_cast<uint32_t>(cell);
}

// ---- 1. The small operations: bones, entities, the bar -------------------------------------

Status set_gym_rotation(EntityHandle entity, float x, float y, float z) {
    // The angles are in radians, with x and y packed into one cell and z in the next.
    const std::array<uint64_t, 6> arguments{entity.index,  entity.tag, pack_xy(x, y),
                                            float_cell(z), 2,          0};
    return call_native(kRotationNative, arguments, {});
}

// `phase` is the value measure_pedal_angle returns, from 0 up to one half, and not an angle in
// radians.
Status turn_crank(EntityHandle bike, float phase) {
    const std::array<uint64_t, 4> arguments{bike.index, bike.tag, kCrankJoint, float_cell(phase)};
    return call_native(kTurnJointNative, arguments, {});
}

}  // namespace

Result<Vector3> get_workout_bone(EntityHandle entity, uint32_t bone) {
    const std::array<uint64_t, 3> arguments{entity.index, entity.tag, bone};
    std::array<uint64_t, 2> result{};
    if (Status called = call_native(kBonePositionNative, arguments, result); !called) {
        return fail(called.error());
    }
    // A position of exactly zero on all three axes counts as a missing bone, as does a value that
    // is not finite. Used as a real point it would drag the piece towards the world's origin.
    const Vector3 at = position_of(result[0], result[1]);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) ||
        (at.x == 0 && at.y == 0 && at.z == 0)) {
        return failf("missing workout bone {}", bone);
    }
    return at;
}

// Keeps two outcomes apart: a failure means the game could not be asked, while false means the
// entity is gone, has another model or is attached to something. Callers must test the Result
// first and then its value.
Result<bool> check_gym_entity(EntityHandle entity, uint64_t model) {
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto entity_model = get_entity_model(entity);
    if (!entity_model) return fail(entity_model.error());
    if (!is_same_model_hash(*entity_model, model)) return false;
    const std::array<uint64_t, 2> cells = entity_cells(entity);
    std::array<uint64_t, 1> attached{};
    if (Status called = call_native(kAttachedNative, cells, attached); !called) {
        return fail(called.error());
    }
    return low_word(attached[0]) == 0;
}

// The model is compared again before deletion, so a handle that has come to name something else is
// left in place. The heading is untracked in every case, also when nothing was deleted.
void remove_gym_bar(EntityHandle entity) {
    auto present = is_entity_present(entity);
    auto model = present && *present ? get_entity_model(entity) : Result<uint64_t>(0);
    if (present && *present && model && is_same_model_hash(*model, kGymBarModel)) {
        if (Status removed = delete_entity(entity); !removed) {
            logf("gym: could not remove bar: {}", removed.error());
        }
    }
    untrack_heading(entity);
}

bool is_gym_bar_cleanup_pending() {
    return gym_bar_cleanup;
}

// ---- 2. The geometry of the pedals, the bell and the bar -----------------------------------

std::optional<float> measure_pedal_angle(Vector3 foot_a, Vector3 foot_b, Vector3 crank,
                                         float heading) {
    // Turns the offset between the feet into the bike's own axes: `across` runs sideways along
    // (cos, sin) and `f` runs forward along (-sin, cos).
    const float s = std::sin(heading);
    const float co = std::cos(heading);
    const Vector3 d{foot_a.x - foot_b.x, foot_a.y - foot_b.y, foot_a.z - foot_b.z};
    const float across = co * d.x + s * d.y;
    // The sign matters: foot a must lie on the negative side. At heading 0 with foot a at x -0.2
    // and foot b at 0.2, `across` is -0.4 and passes; with the feet swapped it is 0.4 and gives
    // none.
    if (!(across >= -0.58f && across < -0.18f)) return std::nullopt;
    const float f = co * d.y - s * d.x;
    const float g = foot_b.z - foot_a.z;
    const float spread = std::hypot(f, g);
    if (!(spread >= 0.18f && spread < 0.52f)) return std::nullopt;
    const Vector3 middle{(foot_a.x + foot_b.x) / 2, (foot_a.y + foot_b.y) / 2,
                         (foot_a.z + foot_b.z) / 2};
    // The point midway between the feet must lie near the crank, which rules out feet that are
    // spread like a rider's but are elsewhere.
    if (!(distance3(middle, crank) <= 0.21f)) return std::nullopt;
    // Foot a straight below foot b gives 0. With f 0.3 and g 0 the angle is a quarter turn, and
    // the result is 1.5708 / 12.566 = 0.125. With f -0.3 it is first raised by a full turn to
    // 4.712 and gives 0.375.
    float phase = std::fmod(std::atan2(f, g), kFullTurn);
    if (phase < 0) phase += kFullTurn;
    return phase / kCrankPhaseTurn;
}

std::optional<BellHold> find_bell_hold(Vector3 bone, Vector3 hand, float heading) {
    const float s = std::sin(heading);
    const float co = std::cos(heading);
    // `along` is how far the hand is in front of the bone and `drop` how far below it. Their
    // length must fit a narrow band, otherwise the pose is not a swing and gives none.
    const float along = (hand.y - bone.y) * co - (hand.x - bone.x) * s;
    const float drop = bone.z - hand.z;
    const float reach = std::hypot(along, drop);
    if (!(reach >= 0.08f && reach < 0.17f)) return std::nullopt;
    // The bell hangs 0.18 from the hand in the direction of the swing. At heading 0, with the bone
    // at height 1 and the hand straight below at 0.88, the swing is 0.16, so the bell is about
    // 0.029 forward, 0.032 to the side and at height 0.702.
    const float swing = std::clamp(std::atan2(along, drop) + 0.16f, -1.6f, 2.9f);
    const float out = 0.18f * std::sin(swing);
    return BellHold{{hand.x - out * s + 0.032f * co, hand.y + out * co + 0.032f * s,
                     hand.z - 0.18f * std::cos(swing)},
                    swing};
}

std::optional<Vector3> find_bar_hold(Vector3 saved, Vector3 hand_a, Vector3 hand_b, float heading) {
    const float s = std::sin(heading);
    const float co = std::cos(heading);
    const float apart = distance3(hand_a, hand_b);
    // The hands must be a bar's grip apart and nearly level. The tests are negated so that values
    // that are not numbers are refused too.
    if (!(apart >= 0.42f && apart < 1.1f) || !(std::fabs(hand_a.z - hand_b.z) <= 0.12f)) {
        return std::nullopt;
    }
    const Vector3 m{(hand_a.x + hand_b.x) / 2 - saved.x, (hand_a.y + hand_b.y) / 2 - saved.y,
                    (hand_a.z + hand_b.z) / 2 - saved.z};
    const float side = std::fabs(co * m.x + s * m.y);
    const float forward = co * m.y - s * m.x;
    if (!(side <= 0.12f) || !(forward >= 0 && forward <= 0.75f) || !(m.z >= 0.55f && m.z < 1.45f)) {
        return std::nullopt;
    }
    // The sideways offset is dropped, which keeps the bar on the bench's centre line, 0.267 below
    // the middle of the hands. At heading 0 with the piece at the origin and the hands at (-0.3,
    // 0.4, 1.0) and (0.3, 0.4, 1.0), the bar goes to (0, 0.4, 0.733).
    return Vector3{saved.x - s * forward, saved.y + co * forward, saved.z + m.z - 0.267f};
}

// ---- 3. The steps of the three pieces ------------------------------------------------------

namespace {

Status step_kettlebell(GymWorkout& workout, EntityHandle rider, Vector3 saved, float heading) {
    auto hand_a = get_workout_bone(rider, kRiderHandA);
    if (!hand_a) return fail(hand_a.error());
    auto hand_b = get_workout_bone(rider, kRiderHandB);
    if (!hand_b) return fail(hand_b.error());
    const EntityHandle bell = workout.entity;
    // Open hands put a held bell back upright at its saved position once; on later steps bell_held
    // is false and nothing is moved.
    if (distance3(*hand_a, *hand_b) > kHandsApartToHold) {
        if (!workout.bell_held) return {};
        workout.bell_held = false;
        if (Status upright = set_gym_rotation(bell, 0, 0, heading); !upright) return upright;
        if (Status placed = place_entity_at(bell, saved); !placed) return placed;
        log_line("gym: released the saved bell");
        return {};
    }
    auto spine = get_workout_bone(rider, kRiderSpine);
    if (!spine) return fail(spine.error());
    const float facing = heading + kHalfTurn;
    const std::optional<BellHold> hold = find_bell_hold(*spine, *hand_a, facing);
    // A pose that does not fit is no failure: the bell stays where the last step left it.
    if (!hold) return {};
    if (!workout.bell_held) {
        // The bell is taken up only once the hold point comes close to its saved place, so it does
        // not jump into the hand: 0.1 away picks it up, 0.2 away waits for a later step.
        if (distance3(hold->at, saved) > kBellPickUpReach) return {};
        workout.bell_held = true;
        log_line("gym: picked up the saved bell");
    }
    // A failure here ends the following: follow_running_workout then resets the workout and marks
    // it Stopped.
    if (distance3(hold->at, saved) > kBellSwingReach) return fail("outside swing");
    const std::array<uint64_t, 5> pair{bell.index, bell.tag, rider.index, rider.tag, 1};
    if (Status paired = call_native(kHeldPairNative, pair, {}); !paired) return paired;
    if (Status turned = set_gym_rotation(bell, hold->swing, 0, facing); !turned) return turned;
    return place_entity_at(bell, hold->at);
}

Status follow_bike_pedals(GymWorkout& workout, EntityHandle rider, float heading) {
    const EntityHandle bike = workout.entity;
    std::array<Vector3, 3> bones;
    // The order fixes the indexes used below: the feet in 0 and 1, the crank in 2.
    const std::array<std::pair<EntityHandle, uint32_t>, 3> asked{
        {{rider, kRiderFootA}, {rider, kRiderFootB}, {bike, kBikeCrank}}};
    for (size_t i = 0; i < asked.size(); ++i) {
        auto bone = get_workout_bone(asked[i].first, asked[i].second);
        if (!bone) return fail(bone.error());
        bones[i] = *bone;
    }
    const std::optional<float> phase = measure_pedal_angle(bones[0], bones[1], bones[2], heading);
    // Feet off the pedals leave the crank as it is for this step.
    if (!phase) return {};
    // The rest angle has to be measured before the first turn_crank, while the pedals still stand
    // as the game left them. reset_gym_workout turns the crank back to it.
    if (!workout.pedal_rest) {
        const std::array<uint64_t, 3> joint{bike.index, bike.tag, kCrankJoint};
        std::array<uint64_t, 1> has{};
        if (Status asked_joint = call_native(kHasJointNative, joint, has); !asked_joint) {
            return asked_joint;
        }
        if (low_word(has[0]) == 0) return fail("no crank joint");
        auto pedal_a = get_workout_bone(bike, kBikePedalA);
        if (!pedal_a) return fail(pedal_a.error());
        auto pedal_b = get_workout_bone(bike, kBikePedalB);
        if (!pedal_b) return fail(pedal_b.error());
        // The pedals are measured exactly as the feet are, so the result can be given to
        // turn_crank unchanged.
        const std::optional<float> rest =
            measure_pedal_angle(*pedal_a, *pedal_b, bones[2], heading);
        if (!rest) return fail("no resting pedal pose");
        workout.pedal_rest = *rest;
        log_line("gym: bike pedals following rider");
    }
    return turn_crank(bike, *phase);
}

// At heading 0 a bench saved at (10, 20, 0) has its rack point at (10, 20.565, 0.856).
Vector3 rack_point(Vector3 saved, float heading) {
    return {saved.x - kRackForward * std::sin(heading), saved.y + kRackForward * std::cos(heading),
            saved.z + kRackHeight};
}

// Makes at most one change of state in a step: NoBar asks for the bar, BarBeingMade waits for it,
// WithBar moves it. A returned failure leads to a reset, so the state must tell what there is to
// remove.
Status work_bench_bar(GymWorkout& workout, EntityHandle rider, Vector3 saved, float heading) {
    switch (workout.follow) {
        case GymFollow::NoBar: {
            // A bar left over from an ended workout is collected under the same request id, so a
            // new one must not be asked for until the old one is settled.
            if (is_creation_busy() || gym_bar_cleanup) return {};
            const uint64_t* image = gym_game_image().get();
            if (image == nullptr) return fail("no image");
            register_piece_creation_receivers();
            const CreationTask task{CreationKind::TaggedObject, kGymBarRequest,     0, kGymBarModel,
                                    rack_point(saved, heading), heading + kHalfTurn};
            if (Status started = start_creation_task(*image, task); !started) return started;
            // Changed only after the creation has started; after a failed start the reset finds
            // NoBar and looks for no bar.
            workout.follow = GymFollow::BarBeingMade;
            return {};
        }
        case GymFollow::BarBeingMade: {
            const TaggedCreation made = take_tagged_creation(kGymBarRequest);
            if (std::holds_alternative<CreationPending>(made)) return {};
            if (std::holds_alternative<CreationUnknown>(made)) return fail("bar creation failed");
            const EntityHandle bar = std::get<EntityHandle>(made);
            // The bar is recorded before the calls that set it up. If one of them fails, the reset
            // sees WithBar and removes it.
            workout.bar = bar;
            workout.follow = GymFollow::WithBar;
            if (Status claimed = claim_entity(bar); !claimed) return claimed;
            if (Status set = apply_entity_setting_2(bar, 1); !set) return set;
            const std::array<uint64_t, 5> further{bar.index, bar.tag, 0, 1, 0};
            if (Status set = call_native(kNewObjectSettingNative, further, {}); !set) return set;
            log_line("gym: racked the bar");
            return {};
        }
        case GymFollow::WithBar: {
            auto kept = check_gym_entity(workout.bar, kGymBarModel);
            if (!kept) return fail(kept.error());
            if (!*kept) return fail("lost the bar");
            auto hand_a = get_workout_bone(rider, kRiderHandA);
            if (!hand_a) return fail(hand_a.error());
            auto hand_b = get_workout_bone(rider, kRiderHandB);
            if (!hand_b) return fail(hand_b.error());
            // Hands that do not fit a grip send the bar to the rack: hands 0.3 apart, for example,
            // are below the 0.42 that find_bar_hold asks for.
            const Vector3 at = find_bar_hold(saved, *hand_a, *hand_b, heading)
                                   .value_or(rack_point(saved, heading));
            return place_entity_at(workout.bar, at);
        }
        case GymFollow::Stopped:
            return {};
    }
    return {};
}

}  // namespace

// Proves on each step that the player and the piece are still those of the workout before anything
// is moved, then hands over by model. A failure of any kind stops the following.
Status follow_workout_step(GymWorkout& workout, const GymPiece& piece, uint64_t model,
                           Vector3 saved_position) {
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    if (!(*player == piece.player)) return fail("workout changed");
    auto same = check_gym_entity(workout.entity, model);
    if (!same) return fail(same.error());
    if (!*same) return fail("workout changed");
    auto at = get_entity_position(workout.entity);
    if (!at) return fail(at.error());
    const float moved = distance3(*at, saved_position);
    // The lower bound looks idle for a distance, but together with the negation it spells out that
    // a value that is not a number is refused.
    if (!(moved >= 0 && moved <= kFarthestPieceMove)) return fail("workout changed");
    const float heading = piece.saved.heading_degrees * kDegreesToRadians;
    if (model == kExerciseBikeModel) return follow_bike_pedals(workout, *player, heading);
    if (model == kWeightBenchModel) {
        return work_bench_bar(workout, *player, saved_position, heading);
    }
    // What is left must be a kettlebell: start_workout gives a following state to just the three
    // models handled here.
    return step_kettlebell(workout, *player, saved_position, heading);
}

// ---- 4. The reset and the check of the saved piece -----------------------------------------

void reset_gym_workout(GymWorkout& workout, const GymPiece& piece) {
    // A rest angle is known only if the crank was about to be turned, so a bike that was never
    // followed is not touched.
    if (workout.pedal_rest) {
        auto bike = check_gym_entity(workout.entity, kExerciseBikeModel);
        if (bike && *bike) {
            if (Status turned = turn_crank(workout.entity, *workout.pedal_rest); !turned) {
                logf("gym: could not reset the pedals: {}", turned.error());
            }
        }
    }
    if (workout.follow == GymFollow::BarBeingMade) {
        // Set before the attempt to take the bar. If creation is still pending the flag stays, and
        // later ticks collect the bar through take_late_bar; a bar that arrived or a creation that
        // failed clears it at once.
        gym_bar_cleanup = true;
        const TaggedCreation made = take_tagged_creation(kGymBarRequest);
        if (const EntityHandle* bar = std::get_if<EntityHandle>(&made)) {
            remove_gym_bar(*bar);
            gym_bar_cleanup = false;
        } else if (std::holds_alternative<CreationUnknown>(made)) {
            gym_bar_cleanup = false;
        }
    } else if (workout.follow == GymFollow::WithBar) {
        remove_gym_bar(workout.bar);
    }
    // Restores the rotation alone. The position is put back by check_saved_gym_piece when the
    // workout ends.
    if (workout.bell_held) {
        auto bell = check_gym_entity(workout.entity, kKettlebellModel);
        if (bell && *bell) {
            const float heading = piece.saved.heading_degrees * kDegreesToRadians;
            if (Status upright = set_gym_rotation(workout.entity, 0, 0, heading); !upright) {
                logf("gym: could not set the bell upright: {}", upright.error());
            }
        }
    }
}

// Separates a piece that is gone, which is a normal answer, from a question the game failed to
// answer, which is an error. A handle that now names another model counts as gone, so nothing else
// is moved to the saved place.
Result<GymPieceCheck> check_saved_gym_piece(const GymPiece& piece) {
    auto present = is_entity_present(piece.entity);
    if (!present) return fail(present.error());
    if (!*present) return GymPieceGone{};
    auto model = get_entity_model(piece.entity);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, piece.model)) return GymPieceGone{};
    auto at = get_entity_position(piece.entity);
    if (!at) return fail(at.error());
    auto heading = get_entity_heading_degrees(piece.entity);
    if (!heading) return fail(heading.error());
    if (Status set = apply_entity_setting_2(piece.entity, 1); !set) return fail(set.error());
    if (is_same_placement(Pose{*at, *heading}, piece.saved)) return GymPieceStayed{};
    if (Status placed = place_entity_at(piece.entity, piece.saved.at); !placed) {
        return fail(placed.error());
    }
    if (Status turned = set_heading_tracked(piece.entity, piece.saved.heading_degrees); !turned) {
        return fail(turned.error());
    }
    // Uses the position read before the move: a piece found 0.35 away is logged by end_workout as
    // 35 cm.
    return GymPiecePutBack{distance3(*at, piece.saved.at)};
}

// ---- 5. The tick ---------------------------------------------------------------------------

namespace {

void take_late_bar() {
    const TaggedCreation made = take_tagged_creation(kGymBarRequest);
    // The flag stays set while the creation is pending, so the next tick asks again. A failed
    // creation clears it without anything to remove.
    if (std::holds_alternative<CreationPending>(made)) return;
    if (const EntityHandle* bar = std::get_if<EntityHandle>(&made)) remove_gym_bar(*bar);
    gym_bar_cleanup = false;
}

void follow_running_workout() {
    GymMutex& guard = gym_workout_mutex();
    // A busy mutex costs one step of movement, and the next tick tries again.
    std::unique_lock lock(guard.mutex, std::try_to_lock);
    if (!lock.owns_lock() || guard.poisoned) return;
    std::optional<GymWorkout>& workout = gym_workout();
    // A Stopped workout keeps its record: the script still runs it, and end_workout needs the
    // piece for the final check.
    if (!workout || workout->follow == GymFollow::Stopped) return;
    // Copied because the step changes the workout it is given, and the reset afterwards needs the
    // piece as it was.
    const GymPiece piece = workout->piece;
    Status followed = follow_workout_step(*workout, piece, workout->model, workout->saved_position);
    if (followed) return;
    logf("gym: stopped moving {}: {}", gym_model_word(workout->model), followed.error());
    // The reset reads `follow` to learn whether there is a bar to remove, so Stopped may be set
    // only after it. Stopped then keeps end_workout from resetting a second time.
    reset_gym_workout(*workout, piece);
    workout->follow = GymFollow::Stopped;
}

void end_workout(uint32_t thread) {
    uint32_t expected = thread;
    // Ends the workout only if the id is still the one the tick asked about. If another call has
    // ended it, or a workout of another thread has begun, the swap fails and nothing is touched.
    if (!active_workout_thread().compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
        return;
    }
    std::optional<GymWorkout> ended;
    {
        GymMutex& guard = gym_workout_mutex();
        std::lock_guard lock(guard.mutex);
        // The record is moved out under the lock, so the reset, the check and the logging below
        // run without holding it.
        ended.swap(gym_workout());
        guard.poisoned = false;
        publish_workout(0);
    }
    if (!ended) return;
    const char* word = gym_model_word(ended->model);
    // Comes before the check of the saved piece, so that the crank, the bar and the bell's
    // rotation are settled before the piece's placement is compared with the saved one.
    if (ended->follow != GymFollow::Stopped) reset_gym_workout(*ended, ended->piece);
    auto checked = check_saved_gym_piece(ended->piece);
    if (!checked) {
        logf("gym: {} workout ended, the saved piece is unchecked: {}", word, checked.error());
    } else if (std::holds_alternative<GymPieceGone>(*checked)) {
        logf("gym: {} workout ended, the saved piece is gone and layout replay makes it again",
             word);
    } else if (const auto* back = std::get_if<GymPiecePutBack>(&*checked)) {
        logf(
            "gym: {} workout ended, the saved piece was put back where it was saved from {:.0f} "
            "cm away",
            word, back->metres * 100);
    } else {
        logf("gym: {} workout ended, the saved piece stayed where it was saved", word);
    }
}

}  // namespace

void gym_tick() {
    // Runs before the test for a workout, because a late bar can arrive when none is running any
    // more.
    if (gym_bar_cleanup) take_late_bar();
    const uint32_t thread = active_workout_thread().load(std::memory_order_acquire);
    if (thread == 0) return;
    const std::array<uint64_t, 2> asked{thread, 0};
    std::array<uint64_t, 1> runs{};
    // The workout goes on only with a clear yes. A thread that no longer runs, and equally a
    // failed call, leads to end_workout.
    if (call_native(kScriptThreadRunsNative, asked, runs) && low_word(runs[0]) != 0) {
        follow_running_workout();
        return;
    }
    end_workout(thread);
}

}  // namespace marrowick
