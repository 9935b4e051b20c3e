// Sections:
//   1. The code: the five handlers and the script's calls of them
//   2. The natives: the script's identity, the pins, bones, joints and the pieces' settings
//   3. The gym script
//   4. The game's handlers behind the code
#include "game/world/gym.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"
#include "game/game_build.hpp"

namespace sim {
namespace {

std::atomic<Gym*> current_gym{nullptr};

// True while the gym script calls a handler: the natives that the mod asks inside it answer for
// the gym script's thread.
thread_local bool gym_script_calls = false;

constexpr uint64_t kGuardSeed = 0x6E70000000C00000;
// What the other script threads answer: the thread of the script that runs the mod's tick.
constexpr uint32_t kOtherThread = 0x11;
constexpr uint32_t kOtherScriptHash = 0x5d3a71c2;
// The bike's crank above and ahead of its origin, the pedals' crank arm and their half spread.
constexpr float kCrankHeight = 0.35f;
constexpr float kCrankAhead = 0.1f;
constexpr float kCrankArm = 0.17f;
constexpr float kPedalHalfSpread = 0.15f;
constexpr float kRestAngle = 0.5f;
constexpr uint64_t kWeightBench = 0xb824137e01b61cbe;

struct HandlerCode {
    uint64_t offset;
    std::string_view pattern;
    uint32_t frame;  // the prologue's sub rsp
    bool pushes_rbx;
    uint32_t exit;  // where its js lands, from its start
    void(__attribute__((ms_abi)) * behaviour)(uint8_t*);
};

uint32_t low(uint64_t cell) {
    return static_cast<uint32_t>(cell);
}

using ScriptCall = void(__attribute__((ms_abi)) *)(uint8_t* call);

float distance3(const Vector3& a, const Vector3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

}  // namespace

Gym* Gym::current() {
    return current_gym.load();
}

// ---- 1. The code: the five handlers and the script's calls of them ---------------------------

void Gym::install(GameImage& image, NativeRegistry& natives, Entities& entities,
                  Problems& problems) {
    image_ = &image;
    entities_ = &entities;
    problems_ = &problems;
    registers_.emplace(image, kGuardSeed);
    write_code();
    install_natives(natives);
    current_gym.store(this);
}

void Gym::write_code() {
    // Each handler: its prologue (ending in the js over its body, or the first byte of the
    // instruction after it), then the double's own: rcx back from rsi, the prologue undone and a
    // jump to C++; at the js's target the handler's exit.
    const HandlerCode handlers[] = {
        {gym::kPinLookup, gym::kPinLookupPattern, 0x38, false, 15 + 0x43, &Gym::game_pin_lookup},
        {gym::kPinReady, gym::kPinReadyPattern, 0x28, false, 15 + 0x31, &Gym::game_pin_ready},
        {gym::kPinEntity, gym::kPinEntityPattern, 0x30, true, 16 + 0x3C, &Gym::game_pin_entity},
        {gym::kPinRelease, gym::kPinReleasePattern, 0x28, false, 15 + 0x27, &Gym::game_pin_release},
        {gym::kAreaClear, gym::kAreaClearPattern, 0x38, false, 15 + 0x3B, &Gym::game_area_clear},
    };
    for (size_t i = 0; i < std::size(handlers); ++i) {
        const HandlerCode& handler = handlers[i];
        CodeWriter code(*image_, handler.offset);
        code.pattern(handler.pattern);
        // The pattern's last byte is the REX prefix of mov rcx, rsi where it ends in one.
        if (handler.pushes_rbx) {
            code.mov(Reg::rcx, Reg::rsi);
        } else {
            code.bytes({0x89, 0xF1});
        }
        code.add_rsp(handler.frame);
        if (handler.pushes_rbx) code.pop(Reg::rbx);
        code.pop(Reg::rdi).pop(Reg::rsi).jmp_abs(address_of(handler.behaviour));
        if (code.offset() > handler.offset + handler.exit)
            throw std::logic_error("a gym handler runs into its exit");
        code.nops_to(handler.offset + handler.exit);
        code.add_rsp(handler.frame);
        if (handler.pushes_rbx) code.pop(Reg::rbx);
        code.pop(Reg::rdi).pop(Reg::rsi).ret();

        // The script's call of it, with known values in every callee-saved register.
        constexpr size_t kCallRoom = 1024;
        script_calls_[i] = image_->alloc_stub(kCallRoom);
        CodeWriter call(*image_, script_calls_[i]);
        registers_->write_enter(call);
        call.call_rel32(handler.offset);
        registers_->write_leave(call);
        if (call.offset() > script_calls_[i] + kCallRoom)
            throw std::logic_error("a gym script's call runs past its room");
    }
}

std::vector<uint64_t> Gym::call(size_t handler, const std::vector<uint64_t>& arguments,
                                uint32_t results, const Shape& shape) {
    std::array<uint64_t, call_context::kArgumentCells> argument_cells{};
    std::array<uint64_t, call_context::kResultCells> result_cells{};
    std::copy(arguments.begin(), arguments.end(), argument_cells.begin());
    std::array<uint8_t, call_context::kSize> call{};
    const uint64_t argument_address =
        shape.null_arguments ? 0 : reinterpret_cast<uint64_t>(argument_cells.data());
    const uint64_t result_address =
        shape.null_results ? 0 : reinterpret_cast<uint64_t>(result_cells.data());
    const auto count = shape.count.value_or(static_cast<uint32_t>(arguments.size()));
    const uint32_t capacity = shape.capacity;
    std::memcpy(call.data() + call_context::kArguments, &argument_address, 8);
    std::memcpy(call.data() + call_context::kResults, &result_address, 8);
    std::memcpy(call.data() + call_context::kArgumentCount, &count, 4);
    std::memcpy(call.data() + call_context::kResultCapacity, &capacity, 4);
    gym_script_calls = shape.as_gym_script;
    reinterpret_cast<ScriptCall>(image_->address(script_calls_[handler]))(call.data());
    gym_script_calls = false;
    static constexpr const char* kNames[] = {"lookup", "ready", "entity", "release", "clear"};
    std::vector<uint64_t> answer(result_cells.begin(), result_cells.begin() + results);
    std::lock_guard lock(mutex_);
    std::set<std::string> faults;
    registers_->check(faults);
    for (const std::string& fault : faults) {
        if (register_faults_.insert(fault).second)
            problems_->addf("the gym script's call of its {} handler did not keep {}",
                            kNames[handler], fault);
    }
    if (std::memcmp(call.data() + call_context::kArguments, &argument_address, 8) != 0 ||
        std::memcmp(call.data() + call_context::kResults, &result_address, 8) != 0) {
        problems_->addf("the {} handler's call context was changed", kNames[handler]);
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (argument_cells[i] != arguments[i])
            problems_->addf("the {} handler's argument {} was changed", kNames[handler], i);
    }
    calls_.push_back({kNames[handler], arguments, answer});
    return answer;
}

// ---- 2. The natives: the script's identity, the pins, bones, joints and the pieces' settings -

void Gym::install_natives(NativeRegistry& natives) {
    Problems& problems = *problems_;
    add_native(natives, problems, native::kScriptThreadId, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        const uint32_t id = gym_script_calls && run_ ? run_->thread : kOtherThread;
        call.results[0] = word_answer(id);
    });
    // The running script's name: the gym script's in its calls, else what the rest of the game
    // (the story controller's turn) answers.
    add_native(natives, problems, native::kScriptNameHash,
               [others = natives.handler_of(native::kScriptNameHash.hash)](NativeContext& call) {
                   if (!gym_script_calls && others && *others) return (*others)(call);
                   call.results[0] =
                       word_answer(gym_script_calls ? gym::kScriptHash : kOtherScriptHash);
               });
    add_native(natives, problems, native::kScriptThreadRuns, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        if (call.arguments[1] != 0) problems_->add("script_thread_runs: second cell not 0");
        call.results[0] =
            bool_answer(thread_runs_ && run_ && low(call.arguments[0]) == run_->thread);
    });
    add_native(natives, problems, native::kScriptLoaded, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        call.results[0] = bool_answer(low(call.arguments[0]) == gym::kScriptHash && thread_runs_);
    });
    add_native(natives, problems, native::kPinByEntity, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        const EntityHandle entity = entity_argument(call, 0);
        call.results[0] = word_answer(refuse_pins || entity.index == 0
                                          ? 0
                                          : file_pin(empty_entity_pins ? EntityHandle{} : entity));
    });
    add_native(natives, problems, native::kPinRelease, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        pins_.erase(low(call.arguments[0]));
        released_.push_back(low(call.arguments[0]));
    });
    add_native(natives, problems, native::kBonePosition, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        answer_position(call, 0, bone_of(entity_argument(call, 0), low(call.arguments[2])));
    });
    add_native(natives, problems, native::kHasJoint, [this](NativeContext& call) {
        const Entity* entity = entities_->find(entity_argument(call, 0));
        call.results[0] = bool_answer(entity != nullptr && low(call.arguments[2]) == 4 &&
                                      models_with_crank.contains(entity->model_hash));
    });
    add_native(natives, problems, native::kTurnJoint, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        joint_turns_.push_back(
            {entity_argument(call, 0), low(call.arguments[2]), call.float_argument(3)});
    });
    add_native(natives, problems, native::kSetRotation, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        if (call.arguments[4] != 2 || call.arguments[5] != 0)
            problems_->add("set_rotation: the order cells are not 2, 0");
        const float x = cell_float(call.arguments[2]);
        const float y = cell_float(call.arguments[2] >> 32);
        rotations_.push_back({entity_argument(call, 0), {x, y, call.float_argument(3)}});
    });
    add_native(natives, problems, native::kHeldPair, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        if (call.arguments[4] != 1) problems_->add("held_pair: the last cell is not 1");
        held_pairs_.emplace_back(entity_argument(call, 0), entity_argument(call, 2));
    });
    add_native(natives, problems, native::kNewObjectSetting, [this](NativeContext& call) {
        std::lock_guard lock(mutex_);
        if (call.arguments[2] != 0 || call.arguments[3] != 1 || call.arguments[4] != 0)
            problems_->add("new_object_setting: the cells are not 0, 1, 0");
        new_object_settings_.push_back(entity_argument(call, 0));
    });
}

uint32_t Gym::file_pin(EntityHandle entity) {
    // Pin ids whose low byte is zero come in turn, as a true answer's may.
    next_pin_ += 0x80;
    pins_[next_pin_] = entity;
    return next_pin_;
}

Vector3 Gym::bone_of(EntityHandle entity, uint32_t bone) const {
    auto found = bones.find({entity.index, bone});
    if (found != bones.end()) return found->second;
    return {};
}

// ---- 3. The gym script -----------------------------------------------------------------------

void Gym::start(const GymRun& run) {
    std::lock_guard lock(mutex_);
    run_ = run;
    phase_ = Phase::Lookup;
    thread_runs_ = true;
    frames_ = 0;
    pin_ = 0;
    entity_ = {};
}

Gym::Phase Gym::phase() const {
    std::lock_guard lock(mutex_);
    return phase_;
}

bool Gym::thread_runs() const {
    std::lock_guard lock(mutex_);
    return thread_runs_;
}

uint32_t Gym::pin() const {
    std::lock_guard lock(mutex_);
    return pin_;
}

EntityHandle Gym::workout_entity() const {
    std::lock_guard lock(mutex_);
    return entity_;
}

void Gym::next_frame() {
    if (image_ == nullptr) return;
    Phase phase;
    GymRun run;
    uint32_t pin;
    {
        std::lock_guard lock(mutex_);
        if (!run_ || phase_ == Phase::Idle || phase_ == Phase::Done) return;
        phase = phase_;
        run = *run_;
        pin = pin_;
    }
    const auto finish = [this] {
        std::lock_guard lock(mutex_);
        phase_ = Phase::Done;
        thread_runs_ = false;
    };
    switch (phase) {
        case Phase::Lookup: {
            const std::vector<uint64_t> answer =
                call_handler(0,
                             {run.model, pack_xy(run.at.x, run.at.y), float_cell(run.at.z),
                              float_cell(lookup_radius)},
                             1);
            std::lock_guard lock(mutex_);
            pin_ = low(answer[0]);
            looked_up_at_ = std::chrono::steady_clock::now();
            phase_ = Phase::Ready;
            frames_ = 0;
            return;
        }
        case Phase::Ready: {
            {
                std::lock_guard lock(mutex_);
                if (std::chrono::steady_clock::now() - looked_up_at_ < run.ready_after) return;
            }
            const std::vector<uint64_t> answer = call_handler(1, {pin}, 1);
            std::lock_guard lock(mutex_);
            if (low(answer[0]) != 0) {
                phase_ = Phase::Entity;
            } else if (++frames_ >= run.ready_frames) {
                phase_ = Phase::Done;
                thread_runs_ = false;
            }
            return;
        }
        case Phase::Entity: {
            const std::vector<uint64_t> answer = call_handler(2, {pin}, 2);
            const EntityHandle entity{answer[0], answer[1]};
            if (entity.index == 0 && entity.tag == 0) {
                (void)call_handler(3, {pin}, 0);
                finish();
                return;
            }
            {
                std::lock_guard lock(mutex_);
                entity_ = entity;
                phase_ = Phase::Workout;
                frames_ = 0;
                pedal_angle_ = kRestAngle;
                bell_origin_ = run.at;
            }
            // The rider mounts at once.
            pose_rider();
            return;
        }
        case Phase::Workout: {
            uint32_t frames;
            EntityHandle entity;
            {
                std::lock_guard lock(mutex_);
                frames = frames_++;
                entity = entity_;
            }
            if (frames == 0 && run.clears_area) {
                const Entity* piece = entities_->find(entity);
                const Vector3 at = piece != nullptr ? piece->position : run.at;
                (void)call_handler(
                    4,
                    {pack_xy(at.x, at.y), float_cell(at.z), float_cell(1.0f), 0x0000000100000000},
                    0);
            }
            if (frames >= run.workout_frames) {
                (void)call_handler(3, {pin}, 0);
                finish();
                return;
            }
            pose_rider();
            return;
        }
        case Phase::Idle:
        case Phase::Done:
            return;
    }
}

// The rider works the piece: on a bike the feet turn its pedals about its crank (the crank's
// and the pedals' rest bones stand with the bike); on a weight bench the hands lift a bar up and
// down over it; with a kettlebell the hands take it up from the floor where it stands, swing it
// and, in the last frames, let go (the hands apart). The rider's bones follow the frame.
void Gym::pose_rider() {
    std::lock_guard lock(mutex_);
    const Entity* piece = entities_->find(entity_);
    if (!rider_pedals || piece == nullptr || !run_) return;
    const float s = std::sin(piece->heading);
    const float co = std::cos(piece->heading);
    const uint64_t rider = entities_->player().handle.index;
    if (models_with_crank.contains(piece->model_hash)) {
        const Vector3 crank{piece->position.x - kCrankAhead * s,
                            piece->position.y + kCrankAhead * co, piece->position.z + kCrankHeight};
        const auto feet = [&](float angle) {
            const float along = kCrankArm * std::sin(angle);
            const float up = kCrankArm * std::cos(angle);
            const Vector3 a{crank.x - kPedalHalfSpread * co - along * s,
                            crank.y - kPedalHalfSpread * s + along * co, crank.z - up};
            const Vector3 b{crank.x + kPedalHalfSpread * co + along * s,
                            crank.y + kPedalHalfSpread * s - along * co, crank.z + up};
            return std::pair{a, b};
        };
        const auto [rest_a, rest_b] = feet(kRestAngle);
        bones[{piece->handle.index, 4}] = crank;
        bones[{piece->handle.index, 5}] = rest_a;
        bones[{piece->handle.index, 6}] = rest_b;
        pedal_angle_ += pedal_step;
        const auto [foot_a, foot_b] = feet(pedal_angle_);
        bones[{rider, 10}] = foot_a;
        bones[{rider, 47}] = foot_b;
        return;
    }
    const float phase = static_cast<float>(frames_) * 0.3f;
    if (piece->model_hash == kWeightBench) {
        // The hands 0.6 m apart across the bench, 0.3 m along its facing, 0.7 to 1.1 m up.
        const Vector3 middle{piece->position.x - 0.3f * s, piece->position.y + 0.3f * co,
                             piece->position.z + 0.9f + 0.2f * std::sin(phase)};
        bones[{rider, 136}] = {middle.x - 0.3f * co, middle.y - 0.3f * s, middle.z};
        bones[{rider, 344}] = {middle.x + 0.3f * co, middle.y + 0.3f * s, middle.z};
        return;
    }
    // The kettlebell: the rider faces the way opposite to the bell's heading. The hand hangs
    // 0.12 m below the shoulder bone with the bell 0.18 m below it, rising with the swing.
    const float fs = std::sin(piece->heading + 3.1415927f);
    const float fc = std::cos(piece->heading + 3.1415927f);
    const bool letting_go = frames_ + 3 >= run_->workout_frames;
    const float lift = std::min(0.05f * static_cast<float>(frames_), 0.6f);
    const float swing = 0.16f;
    const Vector3 hand{bell_origin_.x + 0.18f * std::sin(swing) * fs - 0.032f * fc,
                       bell_origin_.y - 0.18f * std::sin(swing) * fc - 0.032f * fs,
                       bell_origin_.z + 0.18f * std::cos(swing) + lift};
    bones[{rider, 119}] = {hand.x, hand.y, hand.z + 0.12f};
    bones[{rider, 136}] = hand;
    bones[{rider, 344}] = letting_go ? Vector3{hand.x + 0.5f * fc, hand.y + 0.5f * fs, hand.z}
                                     : Vector3{hand.x + 0.05f * fc, hand.y + 0.05f * fs, hand.z};
}

std::vector<GymCall> Gym::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Vector3> Gym::cleared_areas() const {
    std::lock_guard lock(mutex_);
    return cleared_;
}

std::vector<JointTurn> Gym::joint_turns() const {
    std::lock_guard lock(mutex_);
    return joint_turns_;
}

std::vector<EntityRotation> Gym::rotations() const {
    std::lock_guard lock(mutex_);
    return rotations_;
}

std::vector<std::pair<EntityHandle, EntityHandle>> Gym::held_pairs() const {
    std::lock_guard lock(mutex_);
    return held_pairs_;
}

std::vector<EntityHandle> Gym::new_object_settings() const {
    std::lock_guard lock(mutex_);
    return new_object_settings_;
}

std::map<uint32_t, EntityHandle> Gym::pins() const {
    std::lock_guard lock(mutex_);
    return pins_;
}

std::vector<uint32_t> Gym::released_pins() const {
    std::lock_guard lock(mutex_);
    return released_;
}

// ---- 4. The game's handlers behind the code --------------------------------------------------

namespace {

struct RawCall {
    uint64_t* arguments;
    uint64_t* results;
    uint32_t count;
};

RawCall decode(const uint8_t* call) {
    RawCall raw{};
    std::memcpy(&raw.arguments, call + call_context::kArguments, 8);
    std::memcpy(&raw.results, call + call_context::kResults, 8);
    std::memcpy(&raw.count, call + call_context::kArgumentCount, 4);
    return raw;
}

}  // namespace

void Gym::game_pin_lookup(uint8_t* call) {
    Gym* self = current();
    const RawCall raw = decode(call);
    // The game's handler answers nothing to a call it cannot read.
    if (raw.arguments == nullptr || raw.count < 4 || raw.results == nullptr) return;
    std::lock_guard lock(self->mutex_);
    const Vector3 at{cell_float(raw.arguments[1]), cell_float(raw.arguments[1] >> 32),
                     cell_float(raw.arguments[2])};
    const float radius = cell_float(raw.arguments[3]);
    EntityHandle found;
    for (const EntityHandle& handle : self->map_objects) {
        const Entity* object = self->entities_->find(handle);
        if (object != nullptr && low(object->model_hash) == low(raw.arguments[0]) &&
            distance3(object->position, at) <= radius) {
            found = handle;
            break;
        }
    }
    raw.results[0] = word_answer(self->file_pin(found));
}

void Gym::game_pin_ready(uint8_t* call) {
    Gym* self = current();
    const RawCall raw = decode(call);
    // The game's handler answers nothing to a call it cannot read.
    if (raw.arguments == nullptr || raw.count < 1 || raw.results == nullptr) return;
    std::lock_guard lock(self->mutex_);
    auto pin = self->pins_.find(low(raw.arguments[0]));
    const bool ready = pin != self->pins_.end() &&
                       (pin->second.index != 0 || pin->second.tag != 0 || self->empty_pins_ready);
    raw.results[0] = bool_answer(ready);
}

void Gym::game_pin_entity(uint8_t* call) {
    Gym* self = current();
    const RawCall raw = decode(call);
    // The game's handler answers nothing to a call it cannot read.
    if (raw.arguments == nullptr || raw.count < 1 || raw.results == nullptr) return;
    std::lock_guard lock(self->mutex_);
    auto pin = self->pins_.find(low(raw.arguments[0]));
    const EntityHandle entity = pin != self->pins_.end() ? pin->second : EntityHandle{};
    raw.results[0] = entity.index;
    raw.results[1] = entity.tag;
}

void Gym::game_pin_release(uint8_t* call) {
    Gym* self = current();
    const RawCall raw = decode(call);
    // The game's handler answers nothing to a call it cannot read.
    if (raw.arguments == nullptr || raw.count < 1) return;
    std::lock_guard lock(self->mutex_);
    self->pins_.erase(low(raw.arguments[0]));
    self->released_.push_back(low(raw.arguments[0]));
}

void Gym::game_area_clear(uint8_t* call) {
    Gym* self = current();
    const RawCall raw = decode(call);
    // The game's handler answers nothing to a call it cannot read.
    if (raw.arguments == nullptr || raw.count < 2) return;
    std::lock_guard lock(self->mutex_);
    self->cleared_.push_back({cell_float(raw.arguments[0]), cell_float(raw.arguments[0] >> 32),
                              cell_float(raw.arguments[1])});
}

}  // namespace sim
