/*
 * Once a second, decides what becomes of the peds near the player on or around the owned places:
 * left alone, removed, or taken into the owner's relationship group and kept calm. A run finds the
 * grounds near the player, lists the nearby peds, reviews those already held, and then judges the
 * others by place, origin, population type and group. What it learns of a ped lasts between runs
 * in the shared state, in the seen and held records. The timing mutex is held for the whole run,
 * the state's mutex only from the review of the held peds onward.
 */
#include "occupants/occupants_tick.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lots/lot_geometry.hpp"
#include "natives/address_cell.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"

namespace marrowick {
namespace {

constexpr Duration kRunInterval = std::chrono::seconds(1);
constexpr float kReach = 100.0f;
constexpr float kNeighbourhoodMargin = 50.0f;
constexpr float kEdgeMargin = 3.0f;
constexpr float kDoorAcross = 10.0f;
constexpr float kDoorHeight = 2.0f;
constexpr float kNearOwner = 40.0f;
// A ped first seen on the grounds but 40 m or more from the owner is not judged at once: seen at
// second 0, it still waits at second 29 and is judged from second 30.
constexpr Duration kFarWait = std::chrono::seconds(30);
constexpr Duration kForgetAfter = std::chrono::seconds(600);
constexpr uint32_t kMostNearbyPeds = 256;
constexpr uint32_t kHomeKind = 0;

// The tick's due time and the last failure logged, and the notes of the run being logged.
struct OccupantsTiming {
    std::mutex mutex;
    DueTime next_due;
    std::string last_failure;
    std::vector<std::string> logged;
};

OccupantsTiming& occupants_timing() {
    static OccupantsTiming timing;
    return timing;
}

const char* place_words(GroundsPlace place) {
    switch (place) {
        case GroundsPlace::Room:
            return "in a room of";
        case GroundsPlace::Lot:
            return "on the lot of";
        case GroundsPlace::Door:
            return "at the door of";
    }
    return "";
}

bool is_held(const OccupantsState& state, const EntityHandle& ped) {
    return std::any_of(state.held.begin(), state.held.end(),
                       [&](const HeldOccupant& held) { return held.ped == ped; });
}

bool is_one_of(const EntityHandle& ped, const EntityHandle& player, const EntityHandle& partner) {
    // An absent partner is a none handle, which must not be compared as if it were a ped.
    return ped == player || (!partner.is_none() && ped == partner);
}

// The owner hurt the ped.
Result<bool> owner_hurt(const EntityHandle& ped, const EntityHandle& player) {
    return is_ped_near_point({ped.index, ped.tag, player.index, player.tag});
}

Result<bool> fights_owner(const EntityHandle& ped, const EntityHandle& player) {
    const std::array<uint64_t, 4> arguments{ped.index, ped.tag, player.index, player.tag};
    return call_native_bool(kPedFightsNative, arguments);
}

Status stop_fight(const EntityHandle& ped) {
    const std::array<uint64_t, 4> arguments{ped.index, ped.tag, 1, 0};
    return call_native(kStopFightNative, arguments, {});
}

// Within 3 m of the outline of any place (or inside it).
bool near_any_outline(std::span<const OwnedGround> grounds, const Vector3& p) {
    return std::any_of(grounds.begin(), grounds.end(), [&](const OwnedGround& ground) {
        // Fewer than three corners enclose no area, so such a place has no outline to be near.
        return ground.lot.corners.size() >= 3 &&
               point_in_polygon(ground.lot.corners, p, kEdgeMargin);
    });
}

// The first nearby lot whose neighbourhood holds the point within 3 m.
const OwnedGround* neighbourhood_at(const OccupantsState& state, const Vector3& p) {
    // The indexes point into the grounds list of the current run, so both they and the returned
    // pointer are good only until the next search for grounds.
    for (size_t index : state.nearby_lots) {
        const OwnedGround& ground = state.grounds.list[index];
        if (point_in_polygon(ground.lot.neighbourhood, p, kEdgeMargin)) return &ground;
    }
    return nullptr;
}

// A held ped stays on the grounds in a room or within 3 m of the lot of a place where people
// stay, or within 3 m of a nearby lot's neighbourhood.
bool held_still_on_grounds(const OccupantsState& state, uint32_t interior, const Vector3& p) {
    for (const OwnedGround& ground : state.grounds.grounds()) {
        // A place where people do not stay cannot keep a held ped through its rooms or outline;
        // the neighbourhood test at the end does not ask this.
        if (!ground.lot.people_stay) continue;
        if (interior != 0 && std::find(ground.interiors.begin(), ground.interiors.end(),
                                       interior) != ground.interiors.end()) {
            return true;
        }
        if (ground.lot.corners.size() >= 3 &&
            point_in_polygon(ground.lot.corners, p, kEdgeMargin)) {
            return true;
        }
    }
    return neighbourhood_at(state, p) != nullptr;
}

// Moves the ped into the player's current group and records it as held. The caller must have read
// own_group beforehand, because the group set here replaces it and the record is what a later
// release restores. The group taken from the player goes back through owners_group for the
// caller's note.
Status take_ped(OccupantsState& state, const EntityHandle& ped, uint32_t own_group,
                const EntityHandle& player, uint32_t& owners_group) {
    auto group = get_ped_relationship_group(player);
    if (!group) return fail(group.error());
    owners_group = *group;
    if (Status set = set_ped_relationship_group(ped, owners_group); !set) return set;
    if (Status blocked = set_ped_blocking_events(ped, true); !blocked) return blocked;
    state.held.push_back({ped, own_group});
    return {};
}

Status remove_ped(OccupantsState& state, const EntityHandle& ped, const std::string& description) {
    if (Status removed = delete_entity(ped); !removed) return removed;
    state.notes.push_back(fmt::format("a ped the game set {}, removed", description));
    return {};
}

// The held peds, in list order: kept calm while they and the owner stay on the grounds,
// released to their own group otherwise.
Status watch_held(OccupantsState& state, const EntityHandle& player) {
    for (size_t index = 0; index < state.held.size();) {
        // A copy, since the entry may be erased below while its group and handle are still needed.
        // After an erase the index stays put, as the next ped has moved into that slot.
        const HeldOccupant held = state.held[index];
        auto present = is_entity_present(held.ped);
        if (!present) return fail(present.error());
        // A ped that no longer exists has no group to restore, so only its record goes.
        if (!*present) {
            state.held.erase(state.held.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        auto at = get_entity_position(held.ped);
        if (!at) return fail(at.error());
        auto hurt = owner_hurt(held.ped, player);
        if (!hurt) return fail(hurt.error());
        auto interior = get_entity_interior(held.ped);
        if (!interior) return fail(interior.error());
        // The owner's leaving shows here too: the grounds were searched around the player at the
        // start of the run, so places out of reach are missing from the list and no longer keep
        // the ped.
        if (!*hurt && held_still_on_grounds(state, *interior, *at)) {
            if (Status blocked = set_ped_blocking_events(held.ped, true); !blocked) return blocked;
            ++index;
            continue;
        }
        // The record is erased only after both calls succeed; if one fails, the ped is still held
        // and the next run tries the release again.
        if (Status set = set_ped_relationship_group(held.ped, held.own_group); !set) return set;
        if (Status calm = set_ped_blocking_events(held.ped, false); !calm) return calm;
        state.held.erase(state.held.begin() + static_cast<std::ptrdiff_t>(index));
        // Marked as handled so that the pass over the nearby peds, later in the same run, does not
        // take it straight back. A ped that merely left the grounds gets no mark and may be taken
        // again.
        if (*hurt) {
            if (auto seen = state.seen.find(held.ped); seen != state.seen.end()) {
                seen->second.handled = true;
            }
        }
        state.notes.push_back(fmt::format(
            "a ped at {:.1f} {:.1f} {:.1f} is the owner's no longer, {}: back in group {:08x}",
            at->x, at->y, at->z, *hurt ? "the owner hurt it" : "it or its owner left the grounds",
            held.own_group));
    }
    return {};
}

// A ped at the edge of a nearby lot's neighbourhood, off the grounds themselves.
Status decide_neighbourhood_ped(OccupantsState& state, Occupant& occupant, const EntityHandle& ped,
                                const Vector3& at, const OwnedGround& lot,
                                const EntityHandle& player) {
    auto flag = is_ped_flag_set(ped);
    if (!flag) return fail(flag.error());
    // This return and the next leave the ped without a mark, so it is looked at again in the next
    // run.
    if (!*flag) return {};
    auto ownership = read_entity_ownership(ped);
    if (!ownership) return fail(ownership.error());
    if (ownership->script != 0) return {};
    const uint32_t population = ownership->population;
    auto group = get_ped_relationship_group(ped);
    if (!group) return fail(group.error());
    auto fighting = fights_owner(ped, player);
    if (!fighting) return fail(fighting.error());
    // Either sign is enough to count as the law; the second native is asked only when the group
    // does not settle it.
    bool law = *group == kLawGroup;
    if (!law) {
        auto state_answer = is_ped_state(ped);
        if (!state_answer) return fail(state_answer.error());
        law = *state_answer;
    }
    auto has_group = get_ped_group(ped);
    if (!has_group) return fail(has_group.error());

    bool candidate = false;
    const char* leave = nullptr;
    if (!law) {
        // A ped outside the law is wanted when it is in the story group or has no group, and also
        // either fights the owner or has population type 5. With type 4 in the story group it is
        // passed over while peaceful and taken once it fights. In another group it is left with a
        // note if it fights, and passed over silently if not.
        if ((*group == kStoryGroup || !*has_group) && (*fighting || population == 5)) {
            candidate = true;
        } else if (*fighting) {
            leave = "a persistent character of another group, the story's";
        }
    } else if (*fighting) {
        leave = "it is of the law";
    }
    // Nothing to do and nothing to report yet: without the handled mark, a fight that starts later
    // is still noticed.
    if (!candidate && leave == nullptr) return {};

    auto model = get_entity_model(ped);
    if (!model) return fail(model.error());
    const std::string description = fmt::format(
        "(model {:016x}, population type {}, group {:08x}) at {:.1f} {:.1f} {:.1f}, in the "
        "neighbourhood of {}",
        *model, population, *group, at.x, at.y, at.z, lot.place.name);
    if (!candidate) {
        // The mark ends the matter for this ped, so its note is written once and not every second.
        occupant.handled = true;
        state.notes.push_back(fmt::format("a ped {}, left: {}", description, leave));
        return {};
    }
    auto hurt = owner_hurt(ped, player);
    if (!hurt) return fail(hurt.error());
    if (*hurt) {
        occupant.handled = true;
        state.notes.push_back(fmt::format("a ped {}, left: the owner hurt it", description));
        return {};
    }
    uint32_t owners_group = 0;
    if (Status taken = take_ped(state, ped, *group, player, owners_group); !taken) return taken;
    if (*fighting) {
        if (Status stopped = stop_fight(ped); !stopped) return stopped;
    }
    state.notes.push_back(fmt::format("a ped {}, is the owner's now: in group {:08x}, kept calm{}",
                                      description, owners_group,
                                      *fighting ? ", its fight with the owner stopped" : ""));
    return {};
}

// A ped in a room, on the lot or at the door of a place.
Status decide_grounds_ped(OccupantsState& state, Occupant& occupant, const EntityHandle& ped,
                          const Vector3& at, const GroundsSpot& spot, const EntityHandle& player) {
    auto flag = is_ped_flag_set(ped);
    if (!flag) return fail(flag.error());
    if (!*flag) return {};
    auto ownership = read_entity_ownership(ped);
    if (!ownership) return fail(ownership.error());
    if (ownership->script != 0) return {};
    const uint32_t population = ownership->population;
    auto model = get_entity_model(ped);
    if (!model) return fail(model.error());
    auto group = get_ped_relationship_group(ped);
    if (!group) return fail(group.error());
    const OwnedGround& ground = state.grounds.list[spot.ground];
    // Made only for a note: most peds are looked at every second and left without one.
    auto describe = [&] {
        return fmt::format(
            "(model {:016x}, population type {}, group {:08x}) at {:.1f} {:.1f} {:.1f}, {} {}",
            *model, population, *group, at.x, at.y, at.z, place_words(spot.place),
            ground.place.name);
    };
    auto has_group = get_ped_group(ped);
    if (!has_group) return fail(has_group.error());

    const bool on_the_place = spot.place != GroundsPlace::Door;
    // A local copy: the change made below for the guarded place holds for this call only and
    // leaves the recorded origin as it was.
    OccupantOrigin origin = occupant.origin;
    bool law = false;
    if (origin == OccupantOrigin::FarFromOwner && on_the_place &&
        ground.place.key == kGuardedPlaceKey) {
        // At the guarded place a far ped need not wait out the 30 seconds if it has population
        // type 5 and a group, and that group is the story's. Another far ped there is left for a
        // later run. The group is thus already known, and only the ped's state is asked to tell
        // the law.
        if (population != 5 || !*has_group || *group != kStoryGroup) return {};
        origin = OccupantOrigin::NearOwner;
        auto state_answer = is_ped_state(ped);
        if (!state_answer) return fail(state_answer.error());
        law = *state_answer;
    } else if (origin == OccupantOrigin::NearOwner) {
        law = *group == kLawGroup;
        if (!law) {
            auto state_answer = is_ped_state(ped);
            if (!state_answer) return fail(state_answer.error());
            law = *state_answer;
        }
    }

    // Both verdicts are final while the ped is remembered, even if it later stands in a room.
    if (law || origin == OccupantOrigin::Outside) {
        occupant.handled = true;
        state.notes.push_back(fmt::format("a ped {}, left: {}", describe(),
                                          law ? "it is of the law" : "it came from outside"));
        return {};
    }
    // Still waiting: a later run sees it as NearOwner once the time is up, or as Outside if it has
    // left the grounds.
    if (origin == OccupantOrigin::FarFromOwner) return {};

    if (!on_the_place) {
        // At the door a ped is removed or left, never taken. Type 4 or 6 without a group is
        // removed; type 5 is left standing.
        if ((population == 4 || population == 6) && !*has_group) {
            return remove_ped(state, ped, describe());
        }
        return {};
    }
    // Inside, type 5 counts as well. A groupless ped of type 5 in a room is removed where people
    // do not stay, and is taken where they do, unless the owner hurt it.
    const bool candidate = (!*has_group && population >= 4 && population <= 6) ||
                           (*has_group && *group == kStoryGroup);
    if (!candidate) return {};
    if (!ground.lot.people_stay) return remove_ped(state, ped, describe());
    auto hurt = owner_hurt(ped, player);
    if (!hurt) return fail(hurt.error());
    if (*hurt) {
        occupant.handled = true;
        state.notes.push_back(
            fmt::format("a ped the game set {}, left: the owner hurt it", describe()));
        return {};
    }
    uint32_t owners_group = 0;
    if (Status taken = take_ped(state, ped, *group, player, owners_group); !taken) return taken;
    state.notes.push_back(
        fmt::format("a ped the game set {}, is the owner's now: in group {:08x}, kept calm",
                    describe(), owners_group));
    return {};
}

Status read_nearby_peds(const EntityHandle& player, std::vector<EntityListEntry>& entries) {
    alignas(8) uint64_t list = 0;
    const std::array<uint64_t, 4> arguments{player.index, player.tag, address_cell(&list),
                                            ~uint64_t{0}};
    if (Status called = call_native(kNearbyPedsNative, arguments, {}); !called) {
        // The vector is reused from run to run, so the last run's peds must not remain after a
        // failed call.
        entries.clear();
        return fail(called.error());
    }
    return read_game_entity_list_into(entries, list, "nearby peds", kMostNearbyPeds);
}

// The lock arrives unlocked and is taken only after the searches for grounds and peds. It is left
// locked on return, on failure too, so that the caller can collect the notes under it.
Status run_occupants(OccupantsState& state, Instant now, std::unique_lock<std::mutex>& lock) {
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto player = get_entity_position(*ped);
    if (!player) return fail(player.error());
    if (Status found =
            find_owned_grounds_near(*player, kReach, state.grounds, /*keep_bare_places=*/true);
        !found) {
        return found;
    }
    state.nearby_lots.clear();
    for (size_t index = 0; index < state.grounds.count; ++index) {
        const OwnedGround& ground = state.grounds.list[index];
        // Only homes have a neighbourhood that counts, and only while the player is inside it or
        // within 50 m of it.
        if (ground.place.kind == kHomeKind &&
            point_in_polygon(ground.lot.neighbourhood, *player, kNeighbourhoodMargin)) {
            state.nearby_lots.push_back(index);
        }
    }
    {
        // Its own short scope, because the same mutex is locked again further down and a second
        // lock by this thread would deadlock.
        std::lock_guard held_lock(state.mutex);
        // With no grounds near but peds still held, the run goes on, so that the review below can
        // release them.
        if (state.grounds.count == 0 && state.held.empty()) return {};
    }

    auto owner = get_player_ped();
    if (!owner) return fail(owner.error());
    auto pair = read_player_group_pair();
    if (!pair) return fail(pair.error());
    const EntityHandle partner{(*pair)[0], (*pair)[1]};
    if (Status read = read_nearby_peds(*owner, state.nearby); !read) return read;

    lock.lock();
    // The player's ped and the partner are struck from the nearby list and from both records, so
    // that nothing below can remove, regroup or calm them.
    std::erase_if(state.nearby, [&](const EntityListEntry& entry) {
        return is_one_of({entry.first, entry.second}, *owner, partner);
    });
    std::erase_if(state.held,
                  [&](const HeldOccupant& held) { return is_one_of(held.ped, *owner, partner); });
    state.seen.erase(*owner);
    if (!partner.is_none()) state.seen.erase(partner);

    // Comes before the nearby peds are judged, because a release changes who is held and who is
    // handled, and the loop skips peds by both.
    if (Status watched = watch_held(state, *owner); !watched) return watched;

    // A ped unseen for 600 seconds loses its origin and handled mark and is judged as new if it
    // returns.
    std::erase_if(state.seen,
                  [&](const auto& entry) { return now - entry.second.last_seen >= kForgetAfter; });

    auto here = get_entity_position(*owner);
    if (!here) return fail(here.error());
    const std::span<const OwnedGround> grounds = state.grounds.grounds();
    for (const EntityListEntry& entry : state.nearby) {
        const EntityHandle nearby{entry.first, entry.second};
        auto at = get_entity_position(nearby);
        if (!at) return fail(at.error());
        auto interior = get_entity_interior(nearby);
        if (!interior) return fail(interior.error());
        const std::optional<GroundsSpot> spot = locate_occupant(grounds, *interior, *at);
        // Wider than the spot: a ped up to 3 m outside an outline counts as on the grounds for its
        // origin, though it may have no spot to be judged by.
        const bool on_grounds = spot.has_value() || near_any_outline(grounds, *at);

        auto [found, added] = state.seen.try_emplace(nearby);
        Occupant& occupant = found->second;
        if (added) {
            occupant.first_seen = now;
            // Fixed at first sight: a ped first met off the grounds stays Outside when it walks
            // in, and one met on them at 39 m from the owner is NearOwner at once. Only
            // FarFromOwner is revised in later runs.
            occupant.origin = !on_grounds                           ? OccupantOrigin::Outside
                              : distance3(*at, *here) >= kNearOwner ? OccupantOrigin::FarFromOwner
                                                                    : OccupantOrigin::NearOwner;
        }
        occupant.last_seen = now;
        if (occupant.origin == OccupantOrigin::FarFromOwner) {
            occupant.origin = !on_grounds                            ? OccupantOrigin::Outside
                              : now - occupant.first_seen < kFarWait ? OccupantOrigin::FarFromOwner
                                                                     : OccupantOrigin::NearOwner;
        }
        if (occupant.handled || is_held(state, nearby)) continue;
        // Off the grounds the origin plays no part; only a nearby home's neighbourhood can bring
        // the ped under a decision.
        if (!spot) {
            if (const OwnedGround* lot = neighbourhood_at(state, *at)) {
                if (Status decided =
                        decide_neighbourhood_ped(state, occupant, nearby, *at, *lot, *owner);
                    !decided) {
                    return decided;
                }
            }
            continue;
        }
        if (Status decided = decide_grounds_ped(state, occupant, nearby, *at, *spot, *owner);
            !decided) {
            return decided;
        }
    }
    return {};
}

}  // namespace

std::optional<GroundsSpot> locate_occupant(std::span<const OwnedGround> grounds, uint32_t interior,
                                           const Vector3& point) {
    // Rooms and lots of all places are tried before a door, so a ped inside one place is not
    // counted as standing at a neighbour's door.
    if (auto spot = locate_on_grounds(grounds, interior, point)) {
        return GroundsSpot{spot->ground, spot->in_room ? GroundsPlace::Room : GroundsPlace::Lot};
    }
    for (size_t index = 0; index < grounds.size(); ++index) {
        const Property& place = grounds[index].place;
        const float dx = point.x - place.x;
        const float dy = point.y - place.y;
        // Across and height are measured apart, limits included: 6 m by 8 m away is exactly 10 m
        // and still at the door, but 2.5 m higher is not. Where doors overlap, the first place in
        // the list wins.
        if (std::sqrt(dx * dx + dy * dy) <= kDoorAcross &&
            std::fabs(point.z - place.z) <= kDoorHeight) {
            return GroundsSpot{index, GroundsPlace::Door};
        }
    }
    return std::nullopt;
}

OccupantsState& occupants_state() {
    static OccupantsState state;
    return state;
}

void reset_occupants_state() {
    OccupantsTiming& timing = occupants_timing();
    // The timing mutex first, then the state's, as in the tick; the opposite order could deadlock
    // with a run. Holding it also means that no run is under way during the reset.
    std::lock_guard timing_lock(timing.mutex);
    timing.next_due.reset();
    timing.last_failure.clear();
    OccupantsState& state = occupants_state();
    std::lock_guard lock(state.mutex);
    state.seen.clear();
    state.held.clear();
}

void occupants_tick() {
    OccupantsTiming& timing = occupants_timing();
    const Instant now = tick_now();
    if (!timing.next_due.is_due(now)) return;  // the lock only when the run is due
    std::lock_guard timing_lock(timing.mutex);
    // Asked again under the lock, since another caller may have finished a run while this one
    // waited.
    if (timing.next_due && now < *timing.next_due) return;
    // Set before the run, so a failing run also waits its second instead of being repeated every
    // tick.
    timing.next_due = now + kRunInterval;

    OccupantsState& state = occupants_state();
    std::unique_lock lock(state.mutex, std::defer_lock);
    Status ran = run_occupants(state, now, lock);
    // Notes are added only under this lock, so a run that returned before taking it has none to
    // collect.
    if (lock.owns_lock()) {
        // The notes of a run that failed on the way are not logged: its failure is.
        if (ran) timing.logged.swap(state.notes);
        state.notes.clear();
        lock.unlock();
    }
    // Written after the state's mutex is released, so that logging does not hold it up. After a
    // failed run the list is empty.
    for (const std::string& note : timing.logged)
        logf("occupants: {}", note);
    timing.logged.clear();
    if (ran) {
        // A success forgets the failure: the same error in three runs on end is logged once, and
        // again if it returns after a good run.
        timing.last_failure.clear();
    } else if (ran.error() != timing.last_failure) {
        timing.last_failure = ran.error();
        logf("occupants: not cleared: {}", timing.last_failure);
    }
}

}  // namespace marrowick
