/*
 * Plays idle actions for adopted animals: `resident_idle_step` sends a farm species to `yard_step`
 * and a dog or cat to `furniture_step`, which tries the saved pieces of the current step's design
 * through `use_pet_furniture`. The pet record carries the progress between calls, namely the step,
 * the tries spent on it and the last action with its time. That time is set only after the game
 * accepted the action, and the pets tick reads it to learn that an action may still be running.
 */
#include "residents/idle_actions.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "adoption/coats/breeds.hpp"
#include "layouts/home_registry.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"
#include "lib/numbers.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ground_probe.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/probe.hpp"
#include "residents/animal_homes.hpp"

namespace marrowick {
namespace {

constexpr auto kIdlePause = std::chrono::seconds(8);
constexpr float kYardOwnerRoom = 2.5f;
constexpr float kHomeOwnerRoom = 1.85f;
constexpr float kYardProbeAbove = 0.5f;
constexpr float kYardProbeBelow = 2.5f;
// Compared with `>` after counting, so three failed visits keep the step and the fourth gives it
// up.
constexpr uint8_t kMostFurnitureTries = 3;

// The furniture steps of a dog or cat, in order.
struct FurnitureStep {
    uint64_t design;
    std::string_view word;
};
constexpr std::array<FurnitureStep, 2> kFurnitureSteps{{
    {kDrinkingDesign, "drink"},
    {kNappingDesign, "nap"},
}};

// How an animal comes up to a piece of the design.
struct Approach {
    float distance;
    float height;
};
std::optional<Approach> approach_of(uint64_t design) {
    if (design == kDrinkingDesign) return Approach{0.78f, -0.043f};
    if (design == kNappingDesign) return Approach{1.0f, -0.02f};
    return std::nullopt;
}
constexpr float kOwnerFromPiece = 1.1f;
constexpr float kOwnerFromApproach = 0.85f;
constexpr float kSightAbove = 0.38f;
constexpr float kFootAcross = 0.31f;
constexpr float kFootAbove = 0.85f;
constexpr float kFootBelow = 0.18f;
constexpr float kFootTolerance = 0.1f;

// The action of an animal, word and design, and where it takes place from the piece.
struct FurnitureAction {
    PetKind kind;
    std::string_view word;
    uint64_t design;
    uint32_t action;
    float distance;
    float height;
    float turn;  // radians added to the piece's heading
    bool nap;
};
// There is no nap row for a dog; `furniture_step` passes that step over before it gets here. The
// nap is played on the piece itself, a quarter turn from its heading.
constexpr std::array<FurnitureAction, 3> kFurnitureActions{{
    {PetKind::Dog, "drink", kDrinkingDesign, 0x8a4063db, 0.4f, -0.043f, 0, false},
    {PetKind::Cat, "drink", kDrinkingDesign, 0x9f077be2, 0.232f, -0.043f, 0, false},
    {PetKind::Cat, "nap", kNappingDesign, 0x4597bc15, 0, 0.14f, 1.5707964f, true},
}};
constexpr float kMostFromTarget = 4.0f;
constexpr float kMostHeightFromTarget = 0.65f;

float horizontal(const Vector3& a, float x, float y) {
    return std::hypot(a.x - x, a.y - y);
}

AnimalHome home_of(const PetRecord& record) {
    return {record.home_key, record.home_time, record.home_price, record.interior};
}

Result<Vector3> owner_position() {
    auto owner = get_player_ped();
    if (!owner) return fail(owner.error());
    return get_entity_position(*owner);
}

// Call it only after the action was accepted: while `last_action_at` is set, the pets tick starts
// no other idle action and does not steer the animal back.
void mark_action(PetRecord& record, uint32_t action) {
    record.last_action = action;
    record.last_action_at = now();
}

// Whether the animal can come up to the piece: the owner is not in the way, the way is in
// sight and the floor at the approach point is level across it.
Result<bool> is_approach_clear(EntityHandle animal, const Vector3& at, const Vector3& piece,
                               float h, const Approach& approach) {
    // With the piece at (10, 20) and heading 0 the drinking approach point is (10, 19.22); with a
    // heading of 90 degrees it is (10.78, 20).
    const Vector3 point{piece.x + approach.distance * std::sin(h),
                        piece.y - approach.distance * std::cos(h), piece.z + approach.height};
    auto owner = owner_position();
    if (!owner) return fail(owner.error());
    // The owner must leave both the piece and the point before it free; standing near either one
    // is enough to refuse.
    if (horizontal(*owner, piece.x, piece.y) < kOwnerFromPiece ||
        horizontal(*owner, point.x, point.y) < kOwnerFromApproach) {
        return false;
    }
    auto sight = probe_ray(at, {point.x, point.y, point.z + kSightAbove}, animal, 0);
    if (!sight) return fail(sight.error());
    // A hit means that something stands between the animal and the point. The ray ends 0.38 m
    // above the point rather than at floor level.
    if (*sight) return false;
    // This offset is at right angles to the approach direction: at heading 0 the approach runs
    // along y and the two outer probes lie 0.31 m to either side along x.
    const float across_x = std::cos(h) * kFootAcross;
    const float across_y = std::sin(h) * kFootAcross;
    for (const auto& [fx, fy] : std::array<std::array<float, 2>, 3>{
             {{across_x, across_y}, {-across_x, -across_y}, {0, 0}}}) {
        auto ground = find_ground_below(animal, point.x + fx, point.y + fy, point.z + kFootAbove,
                                        point.z - kFootBelow);
        if (!ground) return fail(ground.error());
        // Written as a negated `<=` so that a NaN height is refused as well. A point at height 5.0
        // accepts ground from 4.9 to 5.1.
        if (!*ground || !(std::fabs((*ground)->z - point.z) <= kFootTolerance)) return false;
    }
    return true;
}

Result<IdleOutcome> yard_step(PetRecord& record, EntityHandle animal, const Vector3& at,
                              const Vector3& owner, const FarmSpecies& species) {
    if (horizontal(owner, at.x, at.y) < kYardOwnerRoom) return IdleOutcome::Nothing;
    if (species.idle.empty()) return IdleOutcome::Nothing;
    // Alternates between the first two actions of the species; with a single action the second
    // remainder brings the index back to 0.
    const IdleAction& idle = species.idle[record.idle_step % 2 % species.idle.size()];
    // Counted before the checks below, so after a refusal the next attempt takes the other action.
    ++record.idle_step;
    // Only an animal kept outdoors is held to the lot's outline.
    if (record.interior == 0 && !point_in_lot_unchecked(lot_entries(record.home_key), at)) {
        return fail("the animal is off the lot");
    }
    auto ground =
        find_ground_below(animal, at.x, at.y, at.z + kYardProbeAbove, at.z - kYardProbeBelow);
    if (!ground) return fail(ground.error());
    if (!*ground) return fail("no open ground under the animal");
    auto heading = get_entity_heading_radians(animal);
    if (!heading) return fail(heading.error());
    // The action is placed on the ground found under the animal, not at the entity's own height.
    const Vector3 place{at.x, at.y, (*ground)->z};
    if (Status played = play_idle_action(animal, idle.action, place, *heading, false); !played) {
        return fail(played.error());
    }
    mark_action(record, idle.action);
    logf("pets: resident {} in the yard at {}", idle.word, format_shortest_point(place));
    return IdleOutcome::Done;
}

Result<IdleOutcome> furniture_step(PetRecord& record, EntityHandle animal, const Vector3& at,
                                   const Vector3& owner) {
    // Once both steps are behind it, the record gets no more furniture actions.
    if (record.idle_step >= kFurnitureSteps.size()) return IdleOutcome::Nothing;
    const FurnitureStep& step = kFurnitureSteps[record.idle_step];
    // An owner standing too close only postpones the step, and no try is counted.
    if (horizontal(owner, at.x, at.y) < kHomeOwnerRoom) return IdleOutcome::Nothing;
    auto interior = get_entity_interior(animal);
    if (!interior) return fail(interior.error());
    if (*interior != record.interior) return IdleOutcome::Nothing;
    auto saved = require_saved_interior(home_of(record));
    if (!saved) return fail(saved.error());
    const std::vector<uint64_t> pieces =
        find_registry_entities(record.home_key, record.home_time, step.design);
    const bool dog_naps = record.resident.row.breed.kind == PetKind::Dog && step.word == "nap";
    // No piece of this design, or a dog at the nap step, moves on to the next step without
    // counting as a failure.
    if (pieces.empty() || dog_naps) {
        ++record.idle_step;
        record.furniture_tries = 0;
        return IdleOutcome::Nothing;
    }
    ++record.furniture_tries;
    std::string refusal;
    // The first piece that works ends the visit. When all of them refuse, the last piece's refusal
    // is the answer.
    for (uint64_t piece : pieces) {
        Status used = use_pet_furniture(record, animal, at, step.word, step.design, piece);
        if (used) {
            logf("pets: resident {} at saved addition {:016x}", step.word, piece);
            ++record.idle_step;
            record.furniture_tries = 0;
            return IdleOutcome::Done;
        }
        refusal = used.error();
    }
    if (record.furniture_tries > kMostFurnitureTries) {
        ++record.idle_step;
        record.furniture_tries = 0;
    }
    return fail(refusal);
}

}  // namespace

Result<IdleOutcome> resident_idle_step(PetRecord& record, EntityHandle animal, const Vector3& at) {
    const std::optional<FarmSpecies> species = species_record(record.resident.row.breed.species);
    const PetKind kind = record.resident.row.breed.kind;
    if (!species && kind != PetKind::Dog && kind != PetKind::Cat) return IdleOutcome::Nothing;
    // Set before anything can fail, so a refused step also waits eight seconds before the next
    // one.
    record.next_idle = now() + kIdlePause;
    auto owner = owner_position();
    if (!owner) return fail(owner.error());
    if (species) return yard_step(record, animal, at, *owner, *species);
    return furniture_step(record, animal, at, *owner);
}

Status use_pet_furniture(PetRecord& record, EntityHandle animal, const Vector3& at,
                         std::string_view word, uint64_t design, uint64_t instance) {
    auto piece = find_animal_furniture(home_of(record), animal, design, instance);
    if (!piece) return fail(piece.error());
    const Vector3& p = piece->pose.at;
    const float h = piece->pose.heading_degrees * kDegreesToRadians;
    // The approach is checked only for a record whose animal has been created; without one the
    // distance limits below are the only position check.
    if (record.created) {
        const std::optional<Approach> approach = approach_of(design);
        if (!approach) return fail("unmeasured animal, action or furniture");
        auto clear = is_approach_clear(animal, at, p, h, *approach);
        if (!clear) return fail(clear.error());
        if (!*clear) return fail("blocked furniture approach");
    }
    const PetKind kind = record.resident.row.breed.kind;
    const FurnitureAction* action = nullptr;
    for (const FurnitureAction& each : kFurnitureActions) {
        if (each.kind == kind && each.word == word && each.design == design) action = &each;
    }
    if (action == nullptr) return fail("unmeasured animal, action or furniture");
    // Uses the action's own distance, which is shorter than the approach's: a dog drinks 0.4 m
    // from the piece after its way was checked up to 0.78 m.
    const Vector3 target{p.x + action->distance * std::sin(h), p.y - action->distance * std::cos(h),
                         p.z + action->height};
    // The negated comparisons also refuse NaN positions. The height limit is separate because a
    // piece 1 m higher could still lie within 4 m.
    if (!(distance3(at, target) <= kMostFromTarget) ||
        !(std::fabs(at.z - target.z) <= kMostHeightFromTarget)) {
        return fail("choose a nearby floor piece");
    }
    if (Status played =
            play_idle_action(animal, action->action, target, h + action->turn, action->nap);
        !played) {
        return played;
    }
    mark_action(record, action->action);
    return {};
}

}  // namespace marrowick
