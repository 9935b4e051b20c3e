// The game's gym as the mod meets it: the handlers of the four map-pin natives that the gym
// activity script calls and of its area clear, each real machine code at its place in the image
// (its prologue, then a few bytes of the double's own that undo it and jump to the game's
// behaviour in C++); the game's pins (of its own map objects, or empty); the gym script, which
// runs inside the game's script update on the game thread, as its own thread, and calls the
// handlers with the game's counts through code that keeps known values in the callee-saved
// registers; the script identity natives; the bones of the rider and of the pieces (the bike's
// crank and pedals, the rider's feet turning them), the crank joint and the calls that set a
// piece's rotation, pair a held piece and set up a new object.
//
// What the mod reads carries noise: the high halves of the pin ids and of the thread's id and
// name hash, true answers whose low byte is zero.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_image.hpp"
#include "game/register_guard.hpp"
#include "game/world/entities.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

// A workout of the gym script: the model it looks for and where, and how long it works out.
struct GymRun {
    uint64_t model = 0;
    Vector3 at{};
    // The thread's id as the game numbers it.
    uint32_t thread = 0x3D1;
    // Frames between the pin's entity and the pin's release; the thread ends with the release.
    uint32_t workout_frames = 40;
    // Frames that the script waits for its pin to be ready before it gives up.
    uint32_t ready_frames = 30;
    // Real time from the pin lookup to the first pin ready test (the frames wait it out).
    std::chrono::milliseconds ready_after{0};
    // Whether the script asks for the area round the piece to be cleared once it has it.
    bool clears_area = true;
};

// A call of one of the five handlers as it reached the game's code: which, its cells and what it
// answered.
struct GymCall {
    std::string handler;  // "lookup", "ready", "entity", "release", "clear"
    std::vector<uint64_t> arguments;
    std::vector<uint64_t> results;
};

struct JointTurn {
    EntityHandle entity;
    uint32_t joint;
    float phase;
};

struct EntityRotation {
    EntityHandle entity;
    Vector3 rotation;
};

class Gym {
public:
    // The gym script's phases.
    enum class Phase { Idle, Lookup, Ready, Entity, Workout, Done };

    // ---- The game's own gym
    // Objects of the game's own map, which its pin lookup finds (the owner's added pieces are not).
    std::vector<EntityHandle> map_objects;
    // Whether the game answers "ready" for a pin that holds no entity.
    bool empty_pins_ready = false;
    // The pin-by-entity native files no pin (answers 0), or files one that holds no entity.
    bool refuse_pins = false;
    bool empty_entity_pins = false;
    // The radius of the script's pin lookup.
    float lookup_radius = 1.5f;

    // ---- Bones and joints
    // A bone's world position set by the test (the rider's hands, a bell's spine...); bones not
    // set and not posed by the bike answer (0, 0, 0).
    std::map<std::pair<uint64_t, uint32_t>, Vector3> bones;
    // Entities of these models have the crank joint 4.
    std::set<uint64_t> models_with_crank = {0x851692f791f98f22};
    // While a workout runs, the rider works the piece (`pose_rider`): on a bike the feet (bones 10
    // and 47) turn its pedals about its crank (bone 4, with the pedals at rest as bones 5 and 6),
    // `pedal_step` each frame; on a bench the hands (136, 344) lift over it; with a kettlebell
    // they take it up, swing it and let go in the last three frames.
    bool rider_pedals = true;
    float pedal_step = 0.35f;

    // Writes the five handlers into the image and the script's calls of them.
    void install(GameImage& image, NativeRegistry& natives, Entities& entities, Problems& problems);
    // A call of one of the handlers (0 lookup, 1 ready, 2 entity, 3 release, 4 clear) as a game
    // script makes it on the calling thread, with the call context as given: the argument cells
    // (the count unless `count` says otherwise), the result capacity, and null pointers where
    // asked; `as_gym_script` makes the script identity natives answer for the gym script.
    struct Shape {
        std::optional<uint32_t> count{};
        uint32_t capacity = 32;
        bool null_arguments = false;
        bool null_results = false;
        bool as_gym_script = true;
    };
    std::vector<uint64_t> call(size_t handler, const std::vector<uint64_t>& arguments,
                               uint32_t results, const Shape& shape);
    // The gym script starts on the next frame.
    void start(const GymRun& run);
    // One frame of the gym script (inside the game's script update, on the game thread).
    void next_frame();

    Phase phase() const;
    bool thread_runs() const;
    // The pin the script holds, the entity it got.
    uint32_t pin() const;
    EntityHandle workout_entity() const;

    // What the double saw.
    std::vector<GymCall> calls() const;
    std::vector<Vector3> cleared_areas() const;
    std::vector<JointTurn> joint_turns() const;
    std::vector<EntityRotation> rotations() const;
    std::vector<std::pair<EntityHandle, EntityHandle>> held_pairs() const;
    std::vector<EntityHandle> new_object_settings() const;
    std::map<uint32_t, EntityHandle> pins() const;
    std::vector<uint32_t> released_pins() const;

    static Gym* current();

private:
    static void __attribute__((ms_abi)) game_pin_lookup(uint8_t* call);
    static void __attribute__((ms_abi)) game_pin_ready(uint8_t* call);
    static void __attribute__((ms_abi)) game_pin_entity(uint8_t* call);
    static void __attribute__((ms_abi)) game_pin_release(uint8_t* call);
    static void __attribute__((ms_abi)) game_area_clear(uint8_t* call);

    void write_code();
    void install_natives(NativeRegistry& natives);
    // The script's call of a handler, with these argument cells and that many result cells.
    std::vector<uint64_t> call_handler(size_t handler, const std::vector<uint64_t>& arguments,
                                       uint32_t results) {
        return call(handler, arguments, results, Shape{});
    }
    void record(const char* handler, const uint8_t* call, uint32_t result_count);
    uint32_t file_pin(EntityHandle entity);
    void pose_rider();
    Vector3 bone_of(EntityHandle entity, uint32_t bone) const;

    GameImage* image_ = nullptr;
    Entities* entities_ = nullptr;
    Problems* problems_ = nullptr;
    std::optional<RegisterGuard> registers_;
    std::array<uint64_t, 5> script_calls_{};

    mutable std::mutex mutex_;
    std::optional<GymRun> run_;
    Phase phase_ = Phase::Idle;
    bool thread_runs_ = false;
    uint32_t pin_ = 0;
    EntityHandle entity_;
    uint32_t frames_ = 0;
    std::chrono::steady_clock::time_point looked_up_at_{};
    float pedal_angle_ = 0;
    Vector3 bell_origin_;  // where the script found the kettlebell
    uint32_t next_pin_ = 0x1F40;
    std::map<uint32_t, EntityHandle> pins_;  // none: an empty pin
    std::vector<uint32_t> released_;
    std::vector<GymCall> calls_;
    std::vector<Vector3> cleared_;
    std::vector<JointTurn> joint_turns_;
    std::vector<EntityRotation> rotations_;
    std::vector<std::pair<EntityHandle, EntityHandle>> held_pairs_;
    std::vector<EntityHandle> new_object_settings_;
    std::set<std::string> register_faults_;
};

}  // namespace sim
