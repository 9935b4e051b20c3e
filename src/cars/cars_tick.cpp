/*
 * Deletes vehicles that the game parked on grounds near the player that the player owns, and logs
 * what was done with each. `cars_tick` limits the rate and takes the lock, then `run_cars` gathers
 * the vehicles standing on those grounds as candidates, `update_first_seen` keeps how long each
 * has stood still, and `judge_candidate` deletes or leaves those that waited long enough.
 * Everything remembered between runs sits in one `CarsState`, guarded by its mutex. A failed game
 * query ends the run, and its error travels back to `cars_tick`, which logs it.
 */
#include "cars/cars_tick.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "lib/log.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/player_vehicle.hpp"
#include "parking/nearby_vehicles.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {
namespace {

constexpr Duration kRunInterval = std::chrono::seconds(1);
// A candidate that moved farther than this between runs starts its wait again.
constexpr float kStillWithin = 0.5f;
constexpr uint32_t kGamesParkedPopulation = 6;

bool contains(const std::vector<EntityHandle>& handles, const EntityHandle& handle) {
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

// The first seen entries of this run: those of candidates that still stand where they were
// first seen, then the new candidates with the run's time.
void update_first_seen(CarsState& state, Instant t) {
    // The old entries move to `seen_before` so that `first_seen` can be rebuilt from them. An
    // entry whose vehicle is no longer a candidate is dropped here, so a vehicle that leaves and
    // returns waits anew.
    state.seen_before.swap(state.first_seen);
    state.first_seen.clear();
    for (const CarsState::Seen& seen : state.seen_before) {
        for (const CarsState::Candidate& candidate : state.candidates) {
            if (candidate.vehicle.handle == seen.handle &&
                planar_distance(candidate.vehicle.x, candidate.vehicle.y, seen.x, seen.y) <=
                    kStillWithin) {
                // The old entry is kept with its first position, so slow drift adds up: from x
                // 10.0 to 10.3 the wait goes on, but at 10.6 the distance is 0.6, over the limit,
                // and it restarts.
                state.first_seen.push_back(seen);
                break;
            }
        }
    }
    for (const CarsState::Candidate& candidate : state.candidates) {
        const bool listed =
            std::any_of(state.first_seen.begin(), state.first_seen.end(),
                        [&](const CarsState::Seen& seen) { return seen.handle == candidate.vehicle.handle; });
        if (!listed) {
            state.first_seen.push_back(
                {t, candidate.vehicle.handle, candidate.vehicle.x, candidate.vehicle.y});
        }
    }
}

// The reason to leave a candidate that stood long enough, or none.
Result<const char*> leave_reason(const CarsState& state, const NearbyVehicle& vehicle,
                                 const EntityOwnership& ownership) {
    // A handle already known as protected spares the script pair query. The other queries still
    // run before any reason is given, so a failed one ends the run instead of passing for a
    // reason.
    bool owners = contains(state.protected_handles, vehicle.handle);
    if (!owners) {
        auto pair = read_entity_script_pair(vehicle.handle);
        if (!pair) return fail(pair.error());
        owners = *pair;
    }
    auto at_wheel = get_entity_owner_script(vehicle.handle);
    if (!at_wheel) return fail(at_wheel.error());
    auto last_driver = read_last_driver(vehicle.handle);
    if (!last_driver) return fail(last_driver.error());
    if (owners) return "it is the owner's or a car kept parked";
    if (at_wheel->has_value()) return "someone is at its wheel";
    if (last_driver->has_value()) return "someone drove it last";
    if (ownership.script != 0) return "a script owns it";
    if (ownership.population != kGamesParkedPopulation) return "it is of no type the game parks";
    // Null is a successful answer, distinct from a failure: nothing speaks against deleting the
    // vehicle.
    return nullptr;
}

Status judge_candidate(CarsState& state, const CarsState::Candidate& candidate) {
    const NearbyVehicle& vehicle = candidate.vehicle;
    // `spot.ground` is an index into the grounds found in this same run, so candidates must not be
    // judged after the grounds are searched again.
    const Property& place = state.grounds.grounds()[candidate.spot.ground].place;
    const char* where = candidate.spot.in_room ? "in a room of" : "on the lot of";
    auto ownership = read_entity_ownership(vehicle.handle);
    if (!ownership) return fail(ownership.error());
    auto reason = leave_reason(state, vehicle, *ownership);
    if (!reason) return fail(reason.error());
    if (*reason != nullptr) {
        // `run_cars` skips these handles from the next run on, so the note is made once and the
        // decision holds until `reset_cars_state`, even if the reason passes.
        state.left_alone.push_back(vehicle.handle);
        state.notes.push_back(fmt::format(
            "a vehicle of model {:016x} (population type {}) at {:.1f} {:.1f} {:.1f} {} {}: left, "
            "{}",
            vehicle.model, ownership->population, vehicle.x, vehicle.y, vehicle.z, where,
            place.name, *reason));
        return {};
    }
    auto found = state.deletions.find(place.key);
    const uint32_t deleted = found == state.deletions.end() ? 0 : found->second;
    // The count per place has three stages. Below the limit a vehicle is deleted and the count
    // rises, but only after the deletion succeeded. At the limit one note is made and the count
    // goes one past it, which matches neither branch, so later candidates there are left without a
    // note.
    if (deleted < kMostCarsDeletedAtAPlace) {
        if (Status removed = delete_vehicle(vehicle.handle); !removed) return removed;
        state.deletions[place.key] = deleted + 1;
        state.notes.push_back(fmt::format(
            "a vehicle the game parked (model {:016x}, population type {}) at {:.1f} {:.1f} "
            "{:.1f} {} {} deleted: its cars go",
            vehicle.model, ownership->population, vehicle.x, vehicle.y, vehicle.z, where,
            place.name));
    } else if (deleted == kMostCarsDeletedAtAPlace) {
        state.deletions[place.key] = kMostCarsDeletedAtAPlace + 1;
        state.notes.push_back(fmt::format("{} vehicles deleted at {}: left alone in this run of the game",
                                          kMostCarsDeletedAtAPlace, place.name));
    }
    return {};
}

Status run_cars(CarsState& state, Instant t) {
    auto last = read_player_last_vehicle();
    if (!last) return fail(last.error());
    // Recorded before the check for grounds, so a car driven far from them is still known as the
    // player's when it later stands on one.
    if (!last->is_none() && !contains(state.driven, *last)) state.driven.push_back(*last);

    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto player = get_entity_position(*ped);
    if (!player) return fail(player.error());

    if (Status found = find_owned_grounds_near(*player, kOwnedGroundsReach, state.grounds);
        !found) {
        return found;
    }
    if (state.grounds.count == 0) {
        // With no owned grounds near, the waits are forgotten and start over when the player comes
        // back.
        state.first_seen.clear();
        return {};
    }

    if (Status found = find_nearby_vehicles_into(*ped, state.nearby); !found) return found;
    if (Status parked = collect_parked_for_cars(state.nearby, state.protected_handles); !parked) {
        return parked;
    }
    // Driven cars join the protected handles, so `leave_reason` needs a single lookup. Duplicates
    // do no harm to it.
    state.protected_handles.insert(state.protected_handles.end(), state.driven.begin(),
                                   state.driven.end());

    state.candidates.clear();
    for (const NearbyVehicle& vehicle : state.nearby) {
        if (contains(state.left_alone, vehicle.handle)) continue;
        auto interior = get_entity_interior(vehicle.handle);
        if (!interior) return fail(interior.error());
        const auto spot = locate_on_grounds(state.grounds.grounds(), *interior,
                                            {vehicle.x, vehicle.y, vehicle.z});
        if (spot) state.candidates.push_back({vehicle, *spot});
    }
    update_first_seen(state, t);

    for (const CarsState::Candidate& candidate : state.candidates) {
        const auto seen = std::find_if(
            state.first_seen.begin(), state.first_seen.end(),
            [&](const CarsState::Seen& entry) { return entry.handle == candidate.vehicle.handle; });
        if (seen == state.first_seen.end() || !is_expired_entry(seen->since, t)) continue;
        // A failure here leaves the remaining candidates to the next run; their entries in
        // `first_seen` stay, so they lose no waiting time.
        if (Status judged = judge_candidate(state, candidate); !judged) return judged;
    }
    return {};
}

}  // namespace

CarsState& cars_state() {
    static CarsState state;
    return state;
}

// Candidates, notes and `seen_before` are not cleared here, because a run empties or replaces them
// before reading them.
void reset_cars_state() {
    CarsState& state = cars_state();
    std::lock_guard lock(state.mutex);
    state.next_due.reset();
    state.last_failure.clear();
    state.first_seen.clear();
    state.left_alone.clear();
    state.driven.clear();
    state.deletions.clear();
}

void cars_tick() {
    CarsState& state = cars_state();
    const Instant t = tick_now();
    if (!state.next_due.is_due(t)) return;  // the lock only when the run is due
    std::unique_lock lock(state.mutex);
    // Checked again under the lock, since another thread may have finished a run after the first
    // check.
    if (state.next_due && t < *state.next_due) return;
    // Set before the run and counted from its start, so a failing run also waits: one begun at
    // 10.0 s makes the next due at 11.0 s.
    state.next_due = t + kRunInterval;
    state.notes.clear();
    Status ran = run_cars(state, t);
    std::vector<std::string> notes;
    // Notes and failure text are taken into locals so that logging happens after the lock is
    // released.
    notes.swap(state.notes);
    std::string failure;
    // A failure is logged only when its text differs from the last one logged: A, A, B, A gives
    // three lines.
    if (!ran && ran.error() != state.last_failure) {
        state.last_failure = ran.error();
        failure = ran.error();
    }
    lock.unlock();
    // The notes of a run that failed on the way were made all the same: each tells what was
    // done (a vehicle deleted or left), which the failure does not undo.
    for (const std::string& note : notes)
        logf("cars: {}", note);
    if (!failure.empty()) logf("cars: not cleared: {}", failure);
}

}  // namespace marrowick
