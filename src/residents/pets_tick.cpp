/*
 * Steps the pets table on each due tick: it requests the animals that the pet files name, checks a
 * created one before taking it over, and then watches it until it has to go. `pets_tick` holds the
 * table's lock while `load_step` starts creations and `record_step` moves records from New to
 * Verified and DeletionRequested, or to Blocked. Once an animal is taken over, a set `stop` is not
 * cleared again and leads to its deletion. A record leaves the table when its creation is
 * cancelled or its entity is gone, and `plan_next_pass` then sets when the next pass is due.
 */
#include "residents/pets_tick.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "adoption/coats/breeds.hpp"
#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/numbers.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "making/creation_tasks.hpp"
#include "natives/address_cell.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/position_cells.hpp"
#include "owned/owned_keys.hpp"
#include "pets/pet_creation_point.hpp"
#include "pets/pet_files.hpp"
#include "pets/pet_spots.hpp"
#include "pets/pets_table.hpp"
#include "residents/animal_homes.hpp"
#include "residents/idle_actions.hpp"
#include "settings/settings.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

using namespace std::chrono_literals;

constexpr Duration kLookEvery = 2s;
constexpr Duration kLookSoonAfterRemoval = 1s;
constexpr Duration kLookLaterAfterRemoval = 4s;
constexpr Duration kCheckEvery = 1s;
// A record that is stopping or waiting for its deletion is looked at more often, so that its
// entity's disappearance is noticed soon.
constexpr Duration kCheckWhileStopping = 150ms;
// A creation result may come back up to 6 s after the request and still be taken over. A later one
// is blocked, and with no result at all the record is blocked after 16 s.
constexpr Duration kStaleCreation = 6s;
constexpr Duration kMissingResult = 16s;
// For this long after an idle action starts, the game is not asked whether it is running, so an
// action that has yet to begin is not taken for a finished one.
constexpr Duration kIdleActionSettles = 4s;
constexpr Duration kIdleAfterFurniture = 40s;
constexpr Duration kSteerEvery = 5s;
constexpr Duration kIdleAfterSteer = 5s;
// Compared with `>` in whole seconds cut downwards: 29.9 s counts as 29 and passes, and 30 s ends
// the animal.
constexpr int64_t kMostSecondsOutside = 29;
constexpr float kPlanBesideOwnerWithin = 3.0f;
constexpr float kStoredSpotFrom = 1.5f;
constexpr float kMostOwnerFromSpot = 80.0f;
constexpr float kMostAnimalFromSpot = 25.0f;
constexpr float kOwnerAtHomeMargin = 12.0f;
constexpr float kMostBeyondCircle = 2.0f;
constexpr float kMostWanderRadius = 3.0f;
constexpr uint32_t kScriptedPopulation = 8;

// Also compared as text: `end_pet` and `record_step` recognise this reason by its wording to ask
// for an early reload. Produce it only through this constant.
constexpr std::string_view kRecordChanged = "its record changed";
constexpr std::string_view kIdentityRefused = "identity or owner changed, trial blocked";
constexpr std::string_view kStoppedReason =
    "stopped by a load, a mission, the editor or the Pets switch, or made unseen";

// Said once until a creation point is next found.
bool said_no_point = false;

// The lot of the record being stepped, read into kept storage (the pets table's lock).
LotEntries& kept_lot() {
    // Each user refills this one object before reading it, so a reference to its contents must not
    // be kept across a call to another function that reads a lot.
    static auto* lot = new LotEntries();
    return *lot;
}

float horizontal(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

int64_t whole_seconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// 0 inside the outline (or without one), else the horizontal distance to its nearest edge.
float distance_outside_lines(std::span<const Vector3> corners, const Vector3& at) {
    if (corners.size() < 3 || crosses_inside(corners, at)) return 0;
    return nearest_edge_distance(corners, at);
}

bool is_busy() {
    // Any of these makes the load give up silently; the next look, two seconds later, tries again.
    return is_creation_busy() || is_home_editor_open() || is_directory_selected_recently() ||
           is_fixture_action_under_way() || workout_thread() != 0;
}

void set_next_look(Duration after) {
    PetsLoadCheck& check = pets_load_check();
    // This mutex is taken while the table's lock is held, so code holding it must not go on to
    // take the table's lock.
    std::lock_guard lock(check.mutex);
    check.next_look = now() + after;
}

// ---- The checks of a living animal ------------------------------------------------------------

// What the record's file holds now is the row the animal came from (its name aside).
bool is_same_pet_row(const PetRow& a, const PetRow& b) {
    return a.id == b.id && a.home_key == b.home_key && a.home_time == b.home_time &&
           a.home_price == b.home_price && a.breed.species == b.breed.species &&
           a.breed.coat_key == b.breed.coat_key && a.spot == b.spot;
}

using StopReason = std::optional<std::string>;

// The result has three forms: a native failure, a reason to end the animal, or an empty reason
// when the owner is still at home. Indoors the interior must match; outdoors the owner may stand
// within a margin around the lot's outline.
Result<StopReason> find_owner_away_reason(const PetRecord& record, const Vector3& owner_at) {
    if (record.interior != 0) {
        auto interior = get_entity_interior(record.owner);
        if (!interior) return fail(interior.error());
        if (*interior != record.interior) return StopReason("the owner left its room");
        return StopReason();
    }
    LotEntries& lot = kept_lot();
    read_lot_entries(record.home_key, lot);
    if (point_in_polygon(lot.corners, owner_at, kOwnerAtHomeMargin)) return StopReason();
    return StopReason(fmt::format("the owner is {:.1f} m outside the lot's lines, at height {:.1f}",
                                  distance_outside_lines(lot.corners, owner_at), owner_at.z));
}

// Runs through the conditions that keep an animal in the world and answers with the first that no
// longer holds. `record_step` also calls it before the animal exists, passing the requested point
// as its position, so the distance from the spot is then 0.
Result<StopReason> find_pet_stop_reason(const PetRecord& record, const Vector3& animal_at) {
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    if (*player != record.owner) return StopReason("the player changed");
    auto owner_at = get_entity_position(record.owner);
    if (!owner_at) return fail(owner_at.error());
    const std::optional<std::string_view> folder = find_save_folder_view();
    if (!folder || *folder != record.resident.save_folder) return StopReason("the profile changed");
    auto away = find_owner_away_reason(record, *owner_at);
    // Passes on a failure and a found reason alike; only an empty reason goes on to the next
    // checks.
    if (!away || *away) return away;
    if (is_fixture_action_under_way() || workout_thread() != 0) {
        return StopReason("the browser is open");
    }
    auto usable = is_ped_usable(record.owner);
    if (!usable) return fail(usable.error());
    if (!*usable) return StopReason("the owner is off foot, down or falling");
    if (is_trip_under_way() || is_landing_under_way()) return StopReason("the owner is travelling");
    const Result<std::optional<PetRow>>& row = watched_pets_file(record.is_farm_animal());
    // An unreadable file, an absent row and a differing row all count as a changed record, which
    // ends the animal and lets the file be read again soon.
    if (!row || !*row || !is_same_pet_row(**row, record.resident.row)) {
        return StopReason(std::string(kRecordChanged));
    }
    auto receipt = read_owned_receipt(record.home_key);
    // The same home bought again has another receipt time or price, so a matching key alone does
    // not keep the animal.
    if (!receipt || receipt->time != record.home_time || receipt->price != record.home_price) {
        return StopReason("the home is no longer the owner's");
    }
    // Measured from where the animal was made, which can differ from the stored spot when it was
    // made beside its owner.
    const float owner_from_spot = distance3(record.made_at, *owner_at);
    if (owner_from_spot > kMostOwnerFromSpot) {
        return StopReason(fmt::format("the owner is {} m from its spot", owner_from_spot));
    }
    const float animal_from_spot = distance3(record.made_at, animal_at);
    if (animal_from_spot > kMostAnimalFromSpot) {
        return StopReason(fmt::format("the animal is {:.1f} m from its spot", animal_from_spot));
    }
    return StopReason();
}

// Accepted (none) or the refusal; a failed native call is the failure. `as_new` checks the
// animal as a new one, whatever the state (which the first check sets to Blocked beforehand,
// so that a refusal or a failure leaves it there).
Result<StopReason> check_pet_identity(PetRecord& record, EntityHandle entity, bool as_new) {
    // A refusal blocks the record for good, while a failed native call leaves the state as it was,
    // so a verified animal is checked again at its next step.
    auto refuse = [&record]() {
        record.state = PetState::Blocked;
        return StopReason(std::string(kIdentityRefused));
    };
    auto ownership = read_entity_ownership(entity);
    if (!ownership) return fail(ownership.error());
    const auto owner = static_cast<uint32_t>(ownership->script);
    bool accepted = owner != 0 && ownership->population == kScriptedPopulation;
    if (accepted && !as_new) {
        // Once taken over, the entity must still belong to the script recorded at the claim, and
        // that must be the script running now.
        accepted = record.state == PetState::Verified && owner == record.owner_script &&
                   record.population == kScriptedPopulation && owner == script_thread_id();
    }
    if (!accepted) return refuse();
    auto model = get_entity_model(entity);
    if (!model) return fail(model.error());
    // Only the low 32 bits count: 0xffffffff80000001 and 0x80000001 are taken as the same model.
    if (static_cast<uint32_t>(*model) != static_cast<uint32_t>(record.request.model)) {
        return refuse();
    }
    auto grouped = get_ped_group(entity);
    if (!grouped) return fail(grouped.error());
    if (*grouped) return refuse();
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    if (*player == entity) return refuse();
    return StopReason();
}

// Sends the animal into the circle stored in the record. Calling it again is also how a straying
// animal is steered back and how wandering resumes after an idle action.
Status start_wander(const PetRecord& record, EntityHandle entity) {
    const std::array<uint64_t, 2> centre = position_cells(record.wander_centre);
    const std::array<uint64_t, 8> arguments{
        entity.index,     entity.tag,       centre[0], centre[1], float_cell(record.wander_radius),
        float_cell(1.0f), float_cell(3.0f), 0};
    return call_native(kWanderNative, arguments, {});
}

Status end_pet(PetRecord& record, EntityHandle entity, const Vector3& at, std::string_view reason) {
    logf("pets: ending trial at {}: {}", format_shortest_point(at), reason);
    record.reload_soon = reason == kRecordChanged;
    // Set before the native call, so even when that call fails the record does not go back to
    // `living_step`. It stays in this state until the entity is found to be gone.
    record.state = PetState::DeletionRequested;
    // The native gets the address of this local copy, so whatever it writes there leaves the
    // record's handle intact for the later presence checks.
    std::array<uint64_t, 2> cells{entity.index, entity.tag};
    const std::array<uint64_t, 1> arguments{address_cell(cells.data())};
    return call_native(kDeleteNative, arguments, {});
}

Status calm_farm_animal(PetRecord& record, EntityHandle entity) {
    if (record.calm.applied) return {};
    auto before = get_ped_relationship_group(entity);
    if (!before) return fail(before.error());
    auto owner_group = get_ped_relationship_group(record.owner);
    if (!owner_group) return fail(owner_group.error());
    if (Status set = set_ped_relationship_group(entity, *owner_group); !set) return set;
    if (Status set = set_ped_blocking_events(entity, true); !set) return set;
    // Set only after both calls succeeded. If either fails, `watch_farm_animal_calm` finds nothing
    // applied and leaves the animal alone.
    record.calm.applied = true;
    record.calm.applied_at = now();
    record.calm.group_before = *before;
    record.calm.owner_group = *owner_group;
    record.calm.group_resets = 0;
    record.calm.blocking_resets = 0;
    record.calm.calm_on = true;
    record.calm.events_blocked = true;
    auto back = get_ped_relationship_group(entity);
    if (!back) return fail(back.error());
    logf(
        "pets: calm {} for {:08x}: SET_PED_RELATIONSHIP_GROUP_HASH(animal, {:08x}) from group "
        "{:08x}, SET_BLOCKING_OF_NON_TEMPORARY_EVENTS(animal, {}); reads back group {:08x}, "
        "events blocked {}; checked each second",
        "on", record.home_key, *owner_group, *before, true, *back, record.calm.events_blocked);
    return {};
}

// Compares the animal's group with the one given by `calm_farm_animal` and sets it again when the
// game changed it. The counters keep the number of repeats, but only the first repeat is logged.
Status watch_farm_animal_calm(PetRecord& record, EntityHandle entity, const Vector3& at) {
    if (!record.calm.applied) return {};
    auto group = get_ped_relationship_group(entity);
    if (!group) return fail(group.error());
    auto fleeing = call_native_bool(kFleeingNative, entity_cells(entity));
    if (!fleeing) return fail(fleeing.error());
    const Instant instant = now();
    const int64_t since_request = whole_seconds(instant - record.requested_at);
    if (record.calm.calm_on && *group != record.calm.owner_group) {
        if (Status set = set_ped_relationship_group(entity, record.calm.owner_group); !set) {
            return set;
        }
        if (record.calm.group_resets++ == 0) {
            logf(
                "pets: the game put the animal in group {:08x} {} s after its request; set to "
                "{:08x} again, said once",
                *group, since_request, record.calm.owner_group);
        }
    }
    if (record.calm.calm_on && !record.calm.events_blocked) {
        if (Status set = set_ped_blocking_events(entity, true); !set) return set;
        record.calm.events_blocked = true;
        if (record.calm.blocking_resets++ == 0) {
            logf(
                "pets: the game cleared the animal's blocked events {} s after its request; set "
                "again, said once",
                since_request);
        }
    }
    // Logs the change from calm to fleeing and back, not each second of it; `fleeing` holds what
    // was last logged.
    if (*fleeing && !record.calm.fleeing) {
        record.calm.fleeing = true;
        record.calm.fleeing_since = instant;
        auto owner_at = get_entity_position(record.owner);
        if (!owner_at) return fail(owner_at.error());
        logf(
            "pets: animal fleeing at {}, {:.1f} m from its owner, group {:08x}, events blocked "
            "{}, calm on {}, group set again {} times, block set again {} times",
            format_shortest_point(at), distance3(at, *owner_at), *group, record.calm.events_blocked,
            record.calm.calm_on, record.calm.group_resets, record.calm.blocking_resets);
    } else if (!*fleeing && record.calm.fleeing) {
        record.calm.fleeing = false;
        logf("pets: animal stopped fleeing at {} after {} s", format_shortest_point(at),
             whole_seconds(instant - record.calm.fleeing_since.value_or(instant)));
    }
    return {};
}

// A failure, a reason to end the animal, or none.
Result<StopReason> check_animal_in_lot(PetRecord& record, EntityHandle entity, const Vector3& at) {
    if (!record.is_farm_animal() || record.interior != 0) return StopReason();
    LotEntries& lot = kept_lot();
    read_lot_entries(record.home_key, lot);
    const Instant instant = now();
    const float outside = distance_outside_lines(lot.corners, at);
    // How far the animal is past the edge of its circle, never negative: 5.5 m from the centre of
    // a 3 m circle gives 2.5, which is steered, while 5 m gives 2.0, which is still let be.
    const float beyond =
        std::max(0.0f, horizontal(at, record.wander_centre) - record.wander_radius);
    const float from_spot = horizontal(at, record.made_at);
    if (outside > 0) {
        // The clock starts at the first check that finds the animal outside and is cleared by any
        // check that finds it inside, so only an unbroken stay counts.
        if (!record.outside_since) record.outside_since = instant;
        const int64_t seconds = whole_seconds(instant - *record.outside_since);
        if (seconds > kMostSecondsOutside) {
            return StopReason(fmt::format(
                "the animal stayed outside the lot's lines for {} s, {:.1f} m out and {:.1f} m "
                "from its spot at the end, after {} steers",
                seconds, outside, from_spot, record.steer_count));
        }
    } else {
        record.outside_since.reset();
        if (beyond <= kMostBeyondCircle) {
            // The steering series ends only once the animal is fully inside its circle. Between
            // the edge and 2 m beyond it nothing is sent, but the count and times stay for the
            // next steer.
            if (beyond == 0 && record.first_steer) {
                logf(
                    "pets: back in its circle at {}, {} s after it was made or first steered there",
                    format_shortest_point(at), whole_seconds(instant - *record.first_steer));
                record.first_steer.reset();
                record.last_steer.reset();
                record.steer_count = 0;
            }
            return StopReason();
        }
    }
    // An idle action is not interrupted by a steer. The clock for being outside the lot has
    // already been read above, so it runs on during the action.
    if (record.last_action_at) return StopReason();
    // The pause grows with each steer: 5 s after the first, 10 s after the second, 15 s after the
    // third. The minimum of 1 covers `verify`, which sets the steer times while the count is still
    // 0.
    const auto wait = kSteerEvery * std::max<uint32_t>(record.steer_count, 1);
    if (record.last_steer && instant - *record.last_steer < wait) return StopReason();
    if (!record.first_steer) record.first_steer = instant;
    record.last_steer = instant;
    ++record.steer_count;
    if (Status wander = start_wander(record, entity); !wander) return fail(wander.error());
    // Only ever moves the idle time later, giving the animal a few seconds to walk back first.
    if (record.next_idle < instant + kIdleAfterSteer) record.next_idle = instant + kIdleAfterSteer;
    logf(
        "pets: steered back at {}, {:.1f} m from its spot, {:.1f} m beyond its {:.1f} m circle, "
        "{:.1f} m outside the lot's lines, steer {}",
        format_shortest_point(at), from_spot, beyond, record.wander_radius, outside,
        record.steer_count);
    return StopReason();
}

// ---- The record step --------------------------------------------------------------------------

// What one step of a record ends with: an outcome text to log once, or the record's removal.
struct StepEnd {
    std::optional<std::string> outcome;
    bool remove = false;
    // The record was not due: no step ran, and its last outcome stands.
    bool not_due = false;
};

StepEnd outcome(std::string text) {
    return {std::move(text), false};
}

StepEnd living_step(PetRecord& record, EntityHandle entity) {
    auto at = get_entity_position(entity);
    if (!at) return outcome(at.error());
    // A successful request returns an empty step end, not a removal: the record must stay until
    // `record_step` sees that the entity is gone.
    auto end = [&](std::string_view reason) -> StepEnd {
        if (Status ended = end_pet(record, entity, *at, reason); !ended) {
            return outcome(ended.error());
        }
        return {};
    };
    if (record.stop) return end(kStoppedReason);
    auto reason = find_pet_stop_reason(record, *at);
    if (!reason) return outcome(reason.error());
    if (*reason) return end(**reason);
    // A calm failure is held back so that the lot and idle checks still run; it is reported only
    // if nothing later in the step returns first.
    std::optional<std::string> later;
    if (Status calm = watch_farm_animal_calm(record, entity, *at); !calm) later = calm.error();
    auto in_lot = check_animal_in_lot(record, entity, *at);
    if (!in_lot) return outcome(in_lot.error());
    if (*in_lot) return end(**in_lot);
    const Instant instant = now();
    if (record.last_action_at && instant - *record.last_action_at > kIdleActionSettles) {
        // Asks the game whether the last action still runs on the animal. When it does not, the
        // animal wanders again and the next idle action is put 40 s off, replacing the 8 s set
        // when the action began.
        const std::array<uint64_t, 3> arguments{entity.index, entity.tag, record.last_action};
        auto running = call_native_byte_bool(kFixtureModelNative, arguments);
        if (!running) return outcome(running.error());
        if (!*running) {
            record.last_action_at.reset();
            record.next_idle = instant + kIdleAfterFurniture;
            if (Status wander = start_wander(record, entity); !wander) {
                return outcome(wander.error());
            }
            log_line("pets: resumed wandering after furniture");
        }
    }
    // A pending `last_action_at` keeps a second action from starting over the first.
    if (!record.last_action_at && instant >= record.next_idle) {
        auto idle = resident_idle_step(record, entity, *at);
        if (!idle) return outcome(idle.error());
    }
    if (later) return outcome(*later);
    return {};
}

// Takes over a newly created entity in a fixed order: check it as new, claim it, record its owner,
// check it again as owned, and only then let it live. Each early return leaves the record either
// Blocked or with `stop` set, so an animal that was not fully set up is not left to wander.
StepEnd verify(PetRecord& record, EntityHandle entity) {
    // Blocked comes first, so that a failure of the identity check or the claim leaves the record
    // there and the entity is not touched again.
    record.state = PetState::Blocked;
    {
        auto identity = check_pet_identity(record, entity, true);
        if (!identity) return outcome(identity.error());
        if (*identity) return outcome(**identity);
    }
    if (Status claimed = claim_entity(entity); !claimed) return outcome(claimed.error());
    auto ownership = read_entity_ownership(entity);
    if (!ownership) return outcome(ownership.error());
    record.owner_script = static_cast<uint32_t>(ownership->script);
    record.population = ownership->population;
    record.state = PetState::Verified;
    {
        auto identity = check_pet_identity(record, entity, false);
        if (!identity) return outcome(identity.error());
        if (*identity) return outcome(**identity);
    }
    const bool stopped_before = record.stop;
    // Assumed until the animal is known to be visible. If a call below fails, the next step finds
    // the record Verified with `stop` set and ends the animal.
    record.stop = true;
    auto at = get_entity_position(entity);
    if (!at) return outcome(at.error());
    // The request was already called off while the creation could not be cancelled; with `stop`
    // set, `living_step` deletes the animal at once.
    if (stopped_before) return living_step(record, entity);
    auto interior = get_entity_interior(entity);
    if (!interior) return outcome(interior.error());
    // An animal that came into being in another interior than the one asked for is ended in the
    // same way.
    if (*interior != record.interior) return living_step(record, entity);
    auto reason = find_pet_stop_reason(record, *at);
    if (!reason) return outcome(reason.error());
    if (*reason) return living_step(record, entity);
    const std::array<uint64_t, 3> setting{entity.index, entity.tag, 1};
    if (Status set = call_native(kSettingNative, setting, {}); !set) return outcome(set.error());
    auto visible = is_entity_visible(entity);
    if (!visible) return outcome(visible.error());
    record.stop = !*visible;
    auto owner_at = get_entity_position(record.owner);
    if (!owner_at) return outcome(owner_at.error());
    logf(
        "pets: created for {:08x}, held by {:x}, visible {}, at {}, {:.1f} m above its request, "
        "{:.1f} m from its owner and {:.1f} m from its spot",
        record.home_key, record.owner_script, *visible, format_shortest_point(*at),
        at->z - record.request.at.z, distance3(*at, *owner_at), horizontal(*at, record.made_at));
    // Calm is applied before the animal starts to wander. A failure is only logged, because the
    // animal can live without it.
    if (!record.stop && record.is_farm_animal()) {
        if (Status calm = calm_farm_animal(record, entity); !calm) {
            logf("pets: calm not applied: {}", calm.error());
        }
    }
    if (!record.stop) {
        if (Status wander = start_wander(record, entity); !wander) return outcome(wander.error());
        // An animal made beside its owner can start outside the circle around its stored spot.
        // Starting the steer clock now gives it 5 s to walk there before the first steer, and lets
        // its arrival be logged.
        if (horizontal(*at, record.wander_centre) > record.wander_radius) {
            record.first_steer = now();
            record.last_steer = record.first_steer;
        }
        logf("pets: resident wandering within {:.1f} m of {}", record.wander_radius,
             format_shortest_point(record.wander_centre));
    }
    return living_step(record, entity);
}

StepEnd record_step(PetRecord& record, bool pets_on, std::optional<uint64_t> mission_flag) {
    if (!pets_on) record.stop = true;
    const Instant instant = now();
    // A record still waiting for its creation result is stepped on every pass, whatever its check
    // time.
    if (record.created && instant < record.next_check) return {std::nullopt, false, true};
    record.next_check =
        instant + (record.stop || record.state == PetState::DeletionRequested ? kCheckWhileStopping
                                                                              : kCheckEvery);
    std::array<uint64_t, 1> answer{};
    if (Status asked = call_native(kPlayerBlockedNative, {}, answer); !asked) {
        return outcome(asked.error());
    }
    const bool blocked =
        static_cast<uint32_t>(answer[0]) != 0 || player_busy_reason(mission_flag).has_value();
    // A block lasting a moment is enough: `stop` stays set after the block is over, and the animal
    // is then ended.
    record.stop = record.stop || blocked;

    if (!record.created) {
        if (!record.stop) {
            auto in_play = is_game_in_play();
            if (in_play && *in_play) {
                auto reason = find_pet_stop_reason(record, record.request.at);
                // Before creation any doubt stops the request: a failed check counts the same as a
                // reason, and so does a game that is not in play.
                if (!reason || *reason) record.stop = true;
            } else {
                record.stop = true;
            }
        }
        // When the task can no longer be cancelled, the record stays with `stop` set and waits for
        // the entity, which `verify` then ends.
        if (record.stop && cancel_pet_creation()) {
            if (!blocked) {
                auto reason = find_pet_stop_reason(record, record.request.at);
                // An early new look is worthwhile when the reason has passed or the file's row
                // changed. For other reasons, a failed check or a block, the longer wait applies.
                record.reload_soon = reason && (!*reason || **reason == kRecordChanged);
            }
            log_line("pets: cancelled before creation");
            return {std::nullopt, true};
        }
        if (instant - record.requested_at > kMissingResult) {
            record.state = PetState::Blocked;
            return outcome("missing creation result, restart the private run");
        }
        return {};
    }

    // While the player is blocked, the entity is neither queried nor deleted; the `stop` set above
    // takes effect on the first step after the block.
    if (blocked) return {};
    auto in_play = is_game_in_play();
    if (!in_play) return outcome(in_play.error());
    if (!*in_play) return {};
    const EntityHandle entity = *record.created;
    auto present = is_entity_present(entity);
    if (!present) return outcome(present.error());
    // Reached in every state, so this is how a blocked record leaves the table too: once its
    // entity is gone for whatever reason.
    if (!*present) {
        logf("pets: gone, deletion requested = {}", record.state == PetState::DeletionRequested);
        return {std::nullopt, true};
    }
    switch (record.state) {
        case PetState::New:
            if (instant - record.requested_at > kStaleCreation) {
                record.state = PetState::Blocked;
                return outcome("stale creation");
            }
            return verify(record, entity);
        case PetState::Verified: {
            auto identity = check_pet_identity(record, entity, false);
            if (!identity) return outcome(identity.error());
            if (*identity) return outcome(**identity);
            return living_step(record, entity);
        }
        case PetState::DeletionRequested:
            return outcome("deletion unconfirmed");
        // The entity may no longer be the program's own, so it is not deleted. Until it is gone
        // the record stays, and keeps `load_pet_file` from asking for another animal of its sort.
        case PetState::Blocked:
            return outcome(std::string(kIdentityRefused));
    }
    return {};
}

// ---- The load step ----------------------------------------------------------------------------

// The circle that a farm animal wanders in: around its spot, as wide as the lot lets it.
struct WanderCircle {
    Vector3 centre;
    float radius = 0;
};

WanderCircle fit_wander_circle(const LotEntries& lot, const Vector3& spot) {
    if (lot.corners.size() < 3) return {spot, kMostWanderRadius};
    // The stored spot stays the centre when it has at least 1.5 m of room: a clearance of 2.2 m
    // gives a radius of 2.2 m, and 5 m is cut to 3 m.
    if (auto clearance = lot_clearance(lot.corners, spot.x, spot.y);
        clearance && *clearance >= 1.5f) {
        return {spot, std::min(*clearance, kMostWanderRadius)};
    }
    // Otherwise rings of 16 points are tried around the spot, from 0.5 m out to 6 m in half-metre
    // steps. The nearest ring with an answer supplies the centre, and the spot's height is kept.
    for (int step = 1; step <= 12; ++step) {
        const float radius = 0.5f * static_cast<float>(step);
        if (!next_ring_point(lot.corners, spot, radius, 0, 16)) continue;
        auto best = best_ring_point(lot.corners, spot, radius, 0, 16);
        if (!best) continue;
        return {{best->x, best->y, spot.z}, std::min(best->clearance, kMostWanderRadius)};
    }
    return {spot, 1.5f};
}

// Asks for the animal of one file; silent on every refusal.
void load_pet_file(PetsTable& table, bool farm) {
    // Any record of this sort, even a blocked one, holds the place, so there is at most one farm
    // animal and one home animal at a time.
    for (const PetRecord& record : table.records) {
        if (record.is_farm_animal() == farm) return;
    }
    if (is_busy()) return;
    const Result<std::optional<PetRow>>& read = watched_pets_file(farm);
    if (!read || !*read) return;
    const PetRow& row = **read;
    // A row of the wrong sort in this file is ignored; otherwise the test above would miss its
    // record and request it again.
    if ((row.breed.kind == PetKind::Farm) != farm) return;
    std::optional<std::string> folder = find_save_folder();
    if (!folder) return;
    const std::optional<FarmSpecies> species = species_record(row.breed.species);
    const uint64_t* image = pets_game_image().get();
    if (image == nullptr) return;
    auto mission_flag = find_mission_flag(*image);
    if (!mission_flag) return;
    uint32_t interior = 0;
    if (species) {
        if (player_blocked_reason(*mission_flag)) return;
        auto can_act = can_player_act();
        if (!can_act || !*can_act) return;
    } else {
        // The home state compares the interior too: the one the owner stands in is asked.
        auto player = get_player_ped();
        if (!player) return;
        auto in = get_entity_interior(*player);
        if (!in || *in == 0) return;
        auto saved = require_saved_interior({row.home_key, row.home_time, row.home_price, *in});
        if (!saved) return;
        interior = saved->interior;
    }
    // A creation without a script thread could not pass `check_pet_identity`, which needs a
    // nonzero owner equal to this thread.
    if (script_thread_id() == 0) return;
    auto receipt = read_owned_receipt(row.home_key);
    if (!receipt || receipt->time != row.home_time || receipt->price != row.home_price) return;
    auto owner = get_player_ped();
    if (!owner) return;
    auto owner_at = get_entity_position(*owner);
    if (!owner_at) return;
    auto standing = is_ped_standing_at(*owner, *owner_at);
    if (!standing || !*standing) return;

    PetRecord record;
    record.home_key = row.home_key;
    record.home_time = row.home_time;
    record.home_price = row.home_price;
    record.owner = *owner;
    record.interior = interior;
    record.resident.row = row;
    Result<PetSpot> spot = fail("");
    if (species) {
        spot = find_pet_spot(record, *owner, *owner_at, species->stand_height, species->clearance);
    } else {
        spot = find_spot_beside_owner(row.home_key, *owner, *owner_at, interior);
    }
    if (!spot) return;
    const LotEntries lot = lot_entries(row.home_key);
    std::vector<Vector3> keepouts;
    if (species) {
        auto found = find_keepout_points(row.home_key);
        if (!found) return;
        keepouts = std::move(*found);
    }

    const Vector3 spot_at{spot->x, spot->y, spot->z};
    const float d = horizontal(*owner_at, spot_at);
    PetSpot point = *spot;
    std::string label = "its spot";
    std::string tallies_text = "none";
    // A farm animal whose spot is less than 3 m from the owner gets a planned point beside them if
    // there is one. Failing that, at 2 m it is made on its stored spot, while at 1 m, where the
    // owner would be in the way, the best point on the lot is looked for. From 3 m on the spot is
    // used as it is.
    if (species && d < kPlanBesideOwnerWithin) {
        SpotTallies tallies;
        auto planned = plan_point_beside_owner(*owner, *owner_at, lot.corners, keepouts,
                                               species->stand_height, species->clearance, tallies);
        if (!planned) return;
        tallies_text = format_spot_tallies(tallies);
        if (*planned) {
            point = (*planned)->spot;
            label = std::string(planned_point_label((*planned)->label));
        } else if (d >= kStoredSpotFrom) {
            label = "its stored spot";
        } else {
            auto best = find_best_lot_point(*owner, *owner_at, lot.corners, keepouts,
                                            species->stand_height, species->clearance);
            if (!best) return;
            if (!*best) {
                // The look repeats every two seconds while the owner stands there, so the line is
                // logged once until a point is found again.
                if (!said_no_point) {
                    said_no_point = true;
                    logf(
                        "pets: no point on the lot beside the owner for the {} at {:08x}, and "
                        "they stand on its spot; it comes when they step {} m from it; "
                        "rejected: {}",
                        species->name, row.home_key, kStoredSpotFrom, tallies_text);
                }
                return;
            }
            point = **best;
            label = "best point on the lot";
        }
    }
    said_no_point = false;

    const Vector3 made_at{point.x, point.y, point.z};
    record.request = CreationTask{CreationKind::Pet, 0,       row.breed.coat_key,
                                  row.breed.species, made_at, point.heading};
    // Registered before the task starts, so that a receiver is in place for its result.
    register_pet_creation_receiver();
    // The record joins the table only after the task has started; a refused start leaves nothing
    // behind to clean up.
    if (Status started = start_creation_task(*image, record.request); !started) return;
    record.requested_at = now();
    record.next_check = record.requested_at;
    record.next_idle = record.requested_at;
    record.made_at = made_at;
    record.mission_flag = *mission_flag;
    record.game_image = *image;
    if (species) {
        // The circle lies around the stored spot even when the animal is made beside its owner, so
        // its first wandering leads it home.
        const WanderCircle circle = fit_wander_circle(lot, spot_at);
        record.wander_centre = circle.centre;
        record.wander_radius = circle.radius;
    } else {
        // An animal indoors wanders around the point where it was made and keeps the record's
        // default radius.
        record.wander_centre = made_at;
    }
    const std::string placement =
        made_at == spot_at
            ? fmt::format("made at its spot ({})", label)
            : fmt::format(
                  "made beside its owner at {} ({}; rejected before: {}), {:.1f} m from "
                  "them and {:.1f} m from its spot",
                  format_shortest_point(made_at), label, tallies_text,
                  horizontal(made_at, *owner_at), horizontal(made_at, spot_at));
    logf(
        "pets: resident requested for {:08x} at {}, model {:016x}, outfit {:016x}, {}; {}; owner "
        "{:.1f} m from its spot; wanders within {:.1f} m of {}",
        row.home_key, format_shortest_point(made_at), row.breed.species, row.breed.coat_key,
        row.spot ? "chosen spot" : "open ground", placement, d, record.wander_radius,
        format_shortest_point(record.wander_centre));
    // `find_pet_stop_reason` compares this folder with the current one, so a change of profile
    // ends the animal.
    record.resident.save_folder = std::move(*folder);
    table.records.push_back(std::move(record));
}

void load_step(PetsTable& table) {
    {
        PetsLoadCheck& check = pets_load_check();
        std::lock_guard lock(check.mutex);
        const Instant instant = now();
        if (check.next_look && instant < *check.next_look) return;
        // Put forward before the files are looked at, so a refused load also waits for the full
        // interval. The mutex is released before the loads, which call natives.
        check.next_look = instant + kLookEvery;
    }
    load_pet_file(table, false);
    load_pet_file(table, true);
}

}  // namespace

namespace {

// The moment of the next pass's first work: every tick while a record waits for its creation
// result or the pet files have not been looked at, else the first record's check or the files'
// next look, whichever comes first.
void plan_next_pass(PetsTable& table) {
    std::optional<Instant> earliest;
    {
        PetsLoadCheck& check = pets_load_check();
        std::lock_guard lock(check.mutex);
        earliest = check.next_look;
    }
    for (const PetRecord& record : table.records) {
        // Once one record waits for its creation the earliest time no longer matters, because the
        // test below then asks for every tick.
        if (!earliest || !record.created) break;
        earliest = std::min(*earliest, record.next_check);
    }
    const bool every_tick =
        !earliest || std::any_of(table.records.begin(), table.records.end(),
                                 [](const PetRecord& record) { return !record.created; });
    if (every_tick) {
        table.pass_from.reset();
    } else {
        table.pass_from = *earliest;
    }
}

}  // namespace

PetsLoadCheck& pets_load_check() {
    // Never deleted, so its mutex stays valid during static destruction.
    static auto* check = new PetsLoadCheck();
    return *check;
}

void pets_tick() {
    PetsTable& table = pets_table();
    if (!table.pass_from.is_due(tick_now())) return;  // the lock only when something is due
    std::lock_guard lock(table.mutex);
    // The flag works in reverse: a set bit switches the pets off, and a clear one leaves them on.
    const bool pets_on = (read_key_and_flags().feature_flags & feature::kPetVisits) == 0;
    // No file is looked at while a creation result is outstanding, so a new request does not
    // overlap an older one.
    bool all_created = true;
    for (const PetRecord& record : table.records)
        all_created = all_created && record.created;
    if (pets_on && all_created) load_step(table);
    for (size_t i = 0; i < table.records.size();) {
        PetRecord& record = table.records[i];
        const std::optional<uint64_t> mission_flag =
            record.mission_flag != 0 ? std::optional<uint64_t>(record.mission_flag) : std::nullopt;
        StepEnd end = record_step(record, pets_on, mission_flag);
        if (end.remove) {
            // Copied before the erase, after which `record` no longer refers to this animal. The
            // index stays where it is, because the next record has moved into its place.
            const bool soon = record.reload_soon;
            table.records.erase(table.records.begin() + static_cast<ptrdiff_t>(i));
            set_next_look(soon ? kLookSoonAfterRemoval : kLookLaterAfterRemoval);
            continue;
        }
        if (end.outcome) {
            // A lasting outcome is logged once, not at every check. A step that ran without one
            // clears the text, so the same trouble is logged anew if it returns, while a step that
            // was not due leaves it alone.
            if (*end.outcome != record.last_text) {
                logf("pets: {}", *end.outcome);
                record.last_text = std::move(*end.outcome);
            }
        } else if (!end.not_due && !record.last_text.empty()) {
            record.last_text.clear();
        }
        ++i;
    }
    // Must come last, since the steps above change the check times, the next look and the records
    // it is worked out from.
    plan_next_pass(table);
}

}  // namespace marrowick
