// The gym's shared records: a placed gym piece as the detours found it (`GymPiece`), the
// workout that runs on one (`GymWorkout`, under the workout mutex) and the id of the gym
// script's thread that runs it (`workout_thread`); the gym models with their words in log lines.
// The detours (gym_natives.hpp) start a workout, the gym tick (gym_tick.hpp) follows and ends it.
// Threads: the game's script threads (the detours and the tick); the thread id any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "lib/vector3.hpp"
#include "listings/listing_checks.hpp"
#include "natives/entity_handle.hpp"
#include "natives/pose.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr uint64_t kKettlebellModel = 0x97e36ecf6715b6d0;
inline constexpr uint64_t kTreadmillModel = 0x8c70002e3fc3f2a3;
inline constexpr uint64_t kWeightBenchModel = 0xb824137e01b61cbe;
inline constexpr uint64_t kExerciseBikeModel = 0x851692f791f98f22;
inline constexpr uint64_t kChestFlyModel = 0x09e01cc0ad6cdb41;
// The bench's bar, made for the workout.
inline constexpr uint64_t kGymBarModel = 0xddfe43f30d1a8276;
inline constexpr uint32_t kGymBarRequest = 0x7a0b0002;

// The gym model that an entity's or a call's model names (by the game's 32-bit hash), or none.
std::optional<uint64_t> find_gym_model(uint64_t model);
// "kettlebell", "treadmill", "weight bench", "exercise bike", "chest fly machine", else
// "gym piece".
const char* gym_model_word(uint64_t model);

// A placed gym piece of the current home, as the detours found it at one moment.
struct GymPiece {
    PropertyKey home = 0;
    ListingOwnership identity;
    Pose saved;  // the layout row's pose
    EntityHandle player;
    EntityHandle entity;
    uint64_t model = 0;
    uint32_t interior = 0;
    bool operator==(const GymPiece&) const = default;
};

enum class GymFollow : uint8_t {
    NoBar = 0,     // following, the bench's bar not asked for (or not a bench)
    BarBeingMade,  // following, the bar's creation asked for
    WithBar,       // following, the bar in `bar`
    Stopped,       // the workout runs, nothing follows it
};

struct GymWorkout {
    GymFollow follow = GymFollow::Stopped;
    EntityHandle bar;
    std::optional<float> pedal_rest;  // the crank's rest angle, once known
    bool bell_held = false;
    GymPiece piece;
    EntityHandle entity;
    uint64_t model = 0;
    Vector3 saved_position;
};

// A mutex with the mark of a body that failed while it held it: its record is then not to be
// trusted, and the detours and the tick pass by it.
struct GymMutex {
    std::mutex mutex;
    bool poisoned = false;
};

// The workout, none while none runs; under `gym_workout_mutex`.
GymMutex& gym_workout_mutex();
std::optional<GymWorkout>& gym_workout();

// The id of the gym script's thread that runs the workout, 0 when none: written with release
// order (the start through the pin entity answer, the end by one swap to 0).
std::atomic<uint32_t>& active_workout_thread();

}  // namespace marrowick
