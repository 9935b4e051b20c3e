/*
 * Opens and shuts doors around the player by distance, keeps the lock bits of owned places as
 * their settings ask, and gives doors back when a place is no longer owned. doors_tick drives two
 * timed passes; each gathers doors of owned places, looks up their game objects in one call and
 * reads the object before changing the door through a native. Both passes feed
 * GatePass::taken_places, from which give_back_place removes a place when it is done. Mutexes are
 * taken in the order owner-doors state, gates state, doors table, and new code has to keep to it.
 */
#include "doors/owner/owner_doors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <shared_mutex>
#include <vector>

#include <fmt/format.h>

#include "catalogue/catalogue.hpp"
#include "doors/doors_table.hpp"
#include "layouts/home_registry.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {
namespace {

constexpr Duration kGatesEvery = std::chrono::milliseconds(500);
constexpr Duration kOwnerDoorsEvery = std::chrono::seconds(2);
constexpr float kLongestReach = 60;
// The open and shut limits lie apart so that a player who lingers at the edge does not make the
// door swing at each pass: a gate opened at 12 m is left as it is at 14 m and shuts from 16 m on.
constexpr float kGateOpen = 12;
constexpr float kGateShut = 16;
constexpr float kGarageOpen = 6;
constexpr float kGarageShut = 9;
// The owner-doors pass works the doors of owned places within this distance of the player.
constexpr float kOwnerDoorsNear = 80;

constexpr uint32_t kLockedBit = 0x1;
// Contains kLockedBit as well (0x270001 & 0x1 is 0x1), so a door that the owner-doors pass locked
// is found as one to unlock once the home is no longer set to locked.
constexpr uint32_t kLockBits = 0x270001;
constexpr uint32_t kBrokenMask = 0x280000;
constexpr uint32_t kBrokenBits = 0x80000;

// The gym home's two sliding doors, and where the player stands to work them.
constexpr uint32_t kGymHome = 0xd320f240;
constexpr std::array<uint64_t, 2> kSlidingDoors = {0xfd3dc3e68ae56d3f, 0xfe93a716cf5c1a28};
constexpr Vector3 kSlidersSpot{587.8f, 390.9f, 8.8f};
constexpr float kSlidersAcross = 1.85f;
constexpr float kSlidersHeight = 0.6f;
constexpr float kSlidersOpen = 0.5f;

// Two bits decide: 0x80000 must be set while 0x200000 is clear. A state of 0x80001 is broken;
// 0x280001 is not, because the mask leaves 0x280000 of it.
bool is_broken(uint32_t state) {
    return (state & kBrokenMask) == kBrokenBits;
}

std::string_view kind_word(uint8_t kind) {
    switch (static_cast<GameDoorKind>(kind)) {
        case GameDoorKind::Door:
            return "door";
        case GameDoorKind::Gate:
            return "gate";
        case GameDoorKind::GarageDoor:
            return "garage door";
    }
    return "door";
}

// A door the gates pass may work: not one of the built-in doors unless its record has a reach
// of its own, and a gate, a garage door or a hinged door with a reach of its own.
bool is_workable(const DoorRecord& record, uint8_t kind) {
    if (is_built_in_door(record.door_id) && !record.reach) return false;
    switch (static_cast<GameDoorKind>(kind)) {
        case GameDoorKind::Gate:
        case GameDoorKind::GarageDoor:
            return true;
        case GameDoorKind::Door:
            return record.reach.has_value();
    }
    // Reached by a raw byte that is none of the three kinds; such a door is left alone.
    return false;
}

struct Limits {
    float open;
    float shut;
};

// The open and shut limits of a workable door: its own reach or its kind's, moved by the home's
// distance for its kind (the garage distance for garage doors, the gate distance for the rest).
Limits limits_of(const DoorRecord& record, uint8_t kind, const Access& access) {
    float open = record.reach ? record.reach->open_within : 0;
    float shut = record.reach ? record.reach->shut_beyond : 0;
    std::optional<float> override_distance = access.gate;
    if (kind == static_cast<uint8_t>(GameDoorKind::Gate) && !record.reach) {
        open = kGateOpen;
        shut = kGateShut;
    } else if (kind == static_cast<uint8_t>(GameDoorKind::GarageDoor)) {
        if (!record.reach) {
            open = kGarageOpen;
            shut = kGarageShut;
        }
        override_distance = access.garage;
    }
    if (!override_distance) return {open, shut};
    // The home's distance replaces the open limit and the gap between the two limits is kept, up
    // to the cap: a gate distance of 20 m gives a plain gate 20 and 24, a garage distance of 58 m
    // gives a plain garage door 58 and 60 instead of 61.
    return {*override_distance, std::min(*override_distance + (shut - open), kLongestReach)};
}

// Whether the first filter takes the door, without reading the game's memory.
bool is_candidate(const GatePass& pass, const DoorRecord& record, float distance, bool held,
                  const Access& access) {
    // In a locked home no door is to be opened, so just the ones still held open go on, to be
    // shut.
    if (access.locked) return held;
    auto known = pass.kinds.find(record.door_id);
    if (known != pass.kinds.end() && is_workable(record, known->second)) {
        const Limits limits = limits_of(record, known->second, access);
        // With the kind known from an earlier pass this asks the same as the later decision, so a
        // door that needs no change is dropped before its object is looked up. A plain gate at 14
        // m is dropped whether it is held or not.
        return held ? !(limits.shut > distance) : !(limits.open < distance);
    }
    // The kind is not known yet, so the widest open limit the door might have is used. The gate's
    // 12 m covers the garage door's 6 m too. With a garage distance of 20 m and nothing else set,
    // a door at 18 m goes on and has its kind read.
    const float own = record.reach ? std::max(record.reach->open_within, kGateOpen) : kGateOpen;
    const float limit = std::max({access.garage.value_or(0), access.gate.value_or(0), own});
    return (distance <= limit) != held;
}

Status set_door_ratio(uint64_t door, float ratio) {
    const std::array<uint64_t, 4> cells{door, float_cell(ratio), 0, 0};
    return call_native(kDoorRatioNative, cells, {});
}

// `taken` names the bits the program decides, `locked` those among them to be set, `given_back`
// those that are the game's again. The calls in use are (1, 1, 0) to lock, (kLockBits, 0, 0) to
// clear the lock bits and (0, 0, kLockBits) to return them.
Status change_lock_bits(uint64_t door, uint32_t taken, uint32_t locked, uint32_t given_back) {
    const std::array<uint64_t, 5> cells{door, 1, taken, locked, given_back};
    return call_native(kDoorLockNative, cells, {});
}

Result<uint8_t> read_door_kind(uint64_t object) {
    uint8_t kind = 0;
    if (!read_game_memory(object + kDoorKindOffset, &kind, 1)) {
        return fail(door_read_error("record", object));
    }
    return kind;
}

Result<uint32_t> read_door_state(uint64_t object) {
    auto state = read_game_u32(object + kDoorStateOffset);
    if (!state) return fail(door_read_error("record", object));
    return *state;
}

// Logs the failure of a pass once until a pass ends without one.
void note_failure(std::string& last_error, std::string_view prefix, const std::string& error) {
    // Just the last text is compared, so two failures that alternate are logged at each change.
    // The caller clears last_error after a good pass, which lets the same text be logged again.
    if (error == last_error) return;
    logf("doors: {}{}", prefix, error);
    last_error = error;
}

// The record pointer leads into the doors table, so it may be followed only under that table's
// read lock, which doors_tick keeps for the whole pass.
struct Candidate {
    const DoorRecord* record;
    float distance;
    bool held;
};

// ---- Giving the doors back -------------------------------------------------------------------

void note_place(std::vector<uint32_t>& places, uint32_t place) {
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
}

// Gives what the program took of a place for its owner back to the game, whichever road ended
// the ownership: each door of the place held open is shut and its lock bits are the game's own
// again. The place is no longer taken once every door is given back; a failure leaves it taken,
// for the next pass to finish.
Status give_back_place(GatePass* pass, const std::vector<DoorRecord>& records,
                       const GameDoorMap& doors, uint32_t key) {
    for (const DoorRecord& record : records) {
        if (record.place_key != key) continue;
        bool was_held = false;
        // Null when the gates state has no pass yet: nothing can be held open then, and just the
        // lock bits are returned.
        if (pass != nullptr) {
            auto held = pass->held_open.find(record.door_id);
            if (held != pass->held_open.end()) {
                was_held = held->second;
                pass->held_open.erase(held);
            }
        }
        // A door that the game's table does not list gets no native call, and it does not keep the
        // place from counting as given back.
        if (!doors.contains(record.door_id)) continue;
        if (was_held) {
            if (Status shut = set_door_ratio(record.door_id, 0.0f); !shut)
                return fail(shut.error());
        }
        // Done whether or not the door was held open, because the owner-doors pass changes lock
        // bits without an entry in held_open.
        if (Status given = change_lock_bits(record.door_id, 0, 0, kLockBits); !given) {
            return fail(given.error());
        }
    }
    if (pass != nullptr) std::erase(pass->taken_places, key);
    return {};
}

// Gives back the places taken for an owner who no longer has them. While every taken place is
// still owned it reads nothing and allocates nothing.
Status give_back_unowned_places(GatePass& pass, const std::vector<DoorRecord>& records,
                                const OwnedKeys& owned, uint64_t image_base,
                                std::vector<std::string>& lines) {
    auto is_unowned = [&](uint32_t place) { return !owned.contains(place); };
    // Also true for an empty list, so a program that has taken nothing stops here.
    if (std::none_of(pass.taken_places.begin(), pass.taken_places.end(), is_unowned)) return {};
    auto doors = read_game_door_table(image_base);
    if (!doors) return fail(doors.error());
    // A copy, because give_back_place erases from pass.taken_places; a loop over that list itself
    // would go on with iterators that the erase has made invalid.
    const std::vector<uint32_t> places = pass.taken_places;
    for (uint32_t place : places) {
        if (!is_unowned(place)) continue;
        if (Status given = give_back_place(&pass, records, *doors, place); !given) return given;
        lines.push_back(
            fmt::format("{:08x} is no longer its owner's: its doors are the game's again", place));
    }
    return {};
}

// ---- The gates pass --------------------------------------------------------------------------

Status run_gates_pass(GatePass& pass, const std::vector<DoorRecord>& records, uint64_t image_base,
                      std::vector<std::string>& lines) {
    auto player = get_player_position();
    if (!player) return fail(player.error());

    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    // Comes before the search for candidates, since the pass ends early when there are none: the
    // doors of a lost place are given back even if the player is far from them.
    if (Status given = give_back_unowned_places(pass, records, *owned, image_base, lines); !given) {
        return given;
    }
    // Kept between passes, so that a pass near the same doors allocates nothing.
    thread_local std::vector<Candidate> candidates;
    thread_local std::vector<uint64_t> ids;
    thread_local std::vector<std::optional<uint64_t>> objects;
    // Keeps the capacity but drops the record pointers of the last pass, which are not to be
    // followed once that pass's lock is gone.
    candidates.clear();
    for (const DoorRecord& record : records) {
        if (!record.position || !owned->contains(record.place_key)) continue;
        const float distance = distance3(*player, *record.position);
        auto held = pass.held_open.find(record.door_id);
        // An entry of false, left by an earlier shutting, counts the same as no entry.
        const bool is_held = held != pass.held_open.end() && held->second;
        if (is_candidate(pass, record, distance, is_held, find_registry_access(record.place_key))) {
            candidates.push_back({&record, distance, is_held});
        }
    }
    if (candidates.empty()) return {};

    ids.clear();
    for (const Candidate& candidate : candidates)
        ids.push_back(candidate.record->door_id);
    objects.resize(ids.size());
    // The answers are matched by position: objects[i] belongs to ids[i] and candidates[i], so the
    // three lists must keep the same order and length.
    if (Status found = find_game_door_objects(image_base, ids, objects); !found) {
        return fail(found.error());
    }
    for (size_t index = 0; index < candidates.size(); ++index) {
        const Candidate& candidate = candidates[index];
        const DoorRecord& record = *candidate.record;
        if (!objects[index]) {
            // Without an object there is nothing to work. The door is forgotten, so once its
            // object is there again it counts as not held and is opened anew if the player is
            // within the open limit.
            pass.held_open.erase(record.door_id);
            continue;
        }
        const uint64_t object = *objects[index];
        auto kind = read_door_kind(object);
        if (!kind) return fail(kind.error());
        const Access access = find_registry_access(record.place_key);
        if (!is_workable(record, *kind)) {
            // Without a known kind the door goes back to the wider first filter, so its kind is
            // read again while the player is near. The report below is made once for each change
            // of kind, not at each pass.
            pass.kinds.erase(record.door_id);
            auto reported = pass.reported.find(record.door_id);
            if (reported == pass.reported.end() || reported->second != *kind) {
                lines.push_back(fmt::format(
                    "door {:x} of {:08x} has a place, but its record reads kind {}, no gate or "
                    "garage door, nor hinged with a reach of its own: not worked while it does",
                    record.door_id, record.place_key, *kind));
            }
            pass.reported[record.door_id] = *kind;
            continue;
        }
        pass.kinds[record.door_id] = *kind;
        // A door that can be worked loses its old report, so a later turn to an unworkable kind is
        // logged again.
        pass.reported.erase(record.door_id);
        const Limits limits = limits_of(record, *kind, access);
        // Stays empty when the door is right as it is. Both limits are inclusive: a plain garage
        // door not held opens at 6 m, is left alone at 8 m and shuts at exactly 9 m.
        std::optional<bool> open;
        if (access.locked) {
            if (candidate.held) open = false;
        } else if (candidate.held && candidate.distance >= limits.shut) {
            open = false;
        } else if (!candidate.held && candidate.distance <= limits.open) {
            open = true;
        }
        if (!open) continue;
        // On failure held_open keeps its old value, so the next pass comes to the same decision
        // and tries again; doors worked earlier in this pass keep their new state.
        if (Status set = set_door_ratio(record.door_id, *open ? record.open_ratio : 0.0f); !set) {
            return fail(set.error());
        }
        pass.held_open[record.door_id] = *open;
        // A shutting counts too: the place stays noted until give_back_place drops it, not until
        // its doors are shut.
        note_place(pass.taken_places, record.place_key);
        lines.push_back(fmt::format("{} {:x} of {:08x} {} for its owner, {:.1f} m off",
                                    kind_word(*kind), record.door_id, record.place_key,
                                    *open ? "opened" : "shut", candidate.distance));
    }
    return {};
}

// ---- The owner-doors pass --------------------------------------------------------------------

struct OwnedDoor {
    const DoorRecord* record;
    // The key is copied because the property row may be relied on only under the table's guard,
    // which is gone by the time the doors are worked.
    PropertyKey key;
};

// The name of a home of the property table, for a log line.
std::string home_name(PropertyKey key) {
    PropertyRowsReadGuard table = read_property_table();
    auto property = std::find_if(table->begin(), table->end(), [&](const Property& row) {
        return row.source == PropertySource::Home && row.key == key;
    });
    // A key with no home row is printed as eight hex digits, so the log line still tells which
    // place it was.
    return property == table->end() ? fmt::format("{:08x}", key) : property->name;
}

// The places whose lock bits the pass changed go into `taken`, each once.
Status run_owner_doors_pass(const std::vector<DoorRecord>& records, uint64_t image_base,
                            std::vector<std::string>& lines, std::vector<uint32_t>& taken) {
    auto player = get_player_position();
    if (!player) return fail(player.error());
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());

    // The doors near an owned home, found without copying anything, and kept between passes, so
    // that a pass allocates nothing while the player stays.
    thread_local std::vector<OwnedDoor> pairs;
    thread_local std::vector<uint64_t> ids;
    thread_local std::vector<std::optional<uint64_t>> objects;
    pairs.clear();
    {
        // The guard ends with this block, before home_name takes one of its own in the loop below.
        PropertyRowsReadGuard table = read_property_table();
        for (const DoorRecord& record : records) {
            if (!owned->contains(record.place_key)) continue;
            if (const std::optional<DoorNear> near = find_door_near(*table, *player, record)) {
                pairs.push_back({&record, near->place->key});
            }
        }
    }
    if (pairs.empty()) return {};

    ids.clear();
    for (const OwnedDoor& pair : pairs)
        ids.push_back(pair.record->door_id);
    objects.resize(ids.size());
    if (Status found = find_game_door_objects(image_base, ids, objects); !found) {
        return fail(found.error());
    }
    for (size_t index = 0; index < pairs.size(); ++index) {
        const OwnedDoor& pair = pairs[index];
        const uint64_t door = pair.record->door_id;
        // A door without an object is passed over unchanged; a later pass takes it up if the
        // player is still near.
        if (!objects[index]) continue;
        auto state = read_door_state(*objects[index]);
        if (!state) return fail(state.error());
        if (is_broken(*state)) continue;
        if (find_registry_access(pair.key).locked) {
            // Locking looks at the lowest bit alone: a state of 0x10000 still gets locked, 0x10001
            // is left as it is.
            if ((*state & kLockedBit) != 0) continue;
            if (Status locked = change_lock_bits(door, 1, 1, 0); !locked) {
                return fail(locked.error());
            }
            // Noted door by door, so that a failure at a later door still leaves this place in
            // `taken` for doors_tick to hand on.
            note_place(taken, pair.record->place_key);
            lines.push_back(
                fmt::format("door {:x} of {} locked for its owner", door, home_name(pair.key)));
        } else if ((*state & kLockBits) != 0) {
            // One set bit of the mask is enough for the whole mask to be taken and cleared:
            // 0x10001 leads here, 0x8 does not, as 0x8 & 0x270001 is 0.
            if (Status unlocked = change_lock_bits(door, kLockBits, 0, 0); !unlocked) {
                return fail(unlocked.error());
            }
            note_place(taken, pair.record->place_key);
            lines.push_back(fmt::format("door {:x} of {} unlocked for its owner (state was {:08x})",
                                        door, home_name(pair.key), *state));
        }
    }
    return {};
}

void log_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        logf("doors: {}", line);
}

}  // namespace

std::optional<DoorNear> find_door_near(std::span<const Property> table, Vector3 point,
                                       const DoorRecord& record) {
    auto place = std::find_if(table.begin(), table.end(),
                              [&](const Property& row) { return row.key == record.place_key; });
    // A place key without a row makes the door not near, however close the door itself is.
    if (place == table.end()) return std::nullopt;
    // The door's own position helps where a gate lies far from its house: with the home's row at
    // 95 m and the gate at 70 m, the door counts as near.
    const bool near = distance3(point, {place->x, place->y, place->z}) <= kOwnerDoorsNear ||
                      (record.position && distance3(point, *record.position) <= kOwnerDoorsNear);
    if (!near) return std::nullopt;
    // The pointer leads into the caller's table and is good only as long as that row stays in
    // place.
    return DoorNear{record.door_id, &*place};
}

GateState& gate_state() {
    // Not deleted, so the state and its mutex stay usable while static objects are destroyed at
    // exit.
    static auto* state = new GateState();
    return *state;
}

void doors_tick() {
    const uint64_t* base = doors_image_base().get();
    if (base == nullptr) return;
    DoorsTable& table = doors_table();
    const Instant moment = tick_now();
    // Each pass takes its locks only when it is due.
    if (GateState& gates = gate_state(); gates.next_due.is_due(moment)) {
        std::lock_guard gates_lock(gates.mutex);
        std::shared_lock table_lock(table.mutex);
        if (!gates.pass) gates.pass.emplace();
        GatePass& pass = *gates.pass;
        // Asked again because the first test ran without the mutex, and the due time may have
        // moved before the lock was got.
        if (gates.next_due.is_due(moment)) {
            // Set before the work, so that a failing pass also waits its 500 ms instead of running
            // at each tick.
            gates.next_due = moment + kGatesEvery;
            std::vector<std::string> lines;
            if (Status worked = run_gates_pass(pass, table.records, *base, lines); worked) {
                log_lines(lines);
                pass.last_error.clear();
            } else {
                note_failure(pass.last_error,
                             "the gates and garage doors are not worked: ", worked.error());
            }
            // The shutters are no rows of the doors table.
            table_lock.unlock();
            // Reached after a failed gates pass too, and still under the gates mutex, which guards
            // the shutters' state.
            if (!gates.shutters) gates.shutters.emplace();
            work_gates_and_garage_doors(*gates.shutters, *base);
        }
    }

    OwnerDoorsState& owner = owner_doors_state();
    if (!owner.next_due.is_due(moment)) return;
    std::lock_guard owner_lock(owner.mutex);
    if (owner.next_due && moment < *owner.next_due) return;
    owner.next_due = moment + kOwnerDoorsEvery;
    std::shared_lock table_lock(table.mutex);
    // The next due time is already set, so an empty table is looked at again after 2 s.
    if (table.records.empty()) return;
    std::vector<std::string> lines;
    std::vector<uint32_t> taken;
    if (Status kept = run_owner_doors_pass(table.records, *base, lines, taken); kept) {
        log_lines(lines);
        owner.last_error.clear();
    } else {
        note_failure(owner.last_error, "not kept open: ", kept.error());
    }
    // Also after a failure: the bits changed before it are the program's until given back.
    if (taken.empty()) return;
    table_lock.unlock();  // the gates state comes before the table's lock
    // The owner-doors mutex is still held, which the order allows. Without this hand-over the
    // gates pass would not know that these places were taken and would not return their lock bits
    // when the ownership ends.
    GateState& gates = gate_state();
    std::lock_guard gates_lock(gates.mutex);
    if (!gates.pass) gates.pass.emplace();
    for (uint32_t place : taken)
        note_place(gates.pass->taken_places, place);
}

Status restore_home_doors(uint32_t key) {
    const uint64_t* base = doors_image_base().get();
    if (base == nullptr) return fail("no doors");
    // Read before a lock is taken or a record changed, so a failure here leaves the place noted as
    // it was.
    auto doors = read_game_door_table(*base);
    if (!doors) return fail(doors.error());
    GateState& gates = gate_state();
    std::lock_guard gates_lock(gates.mutex);
    DoorsTable& table = doors_table();
    std::shared_lock table_lock(table.mutex);
    return give_back_place(gates.pass ? &*gates.pass : nullptr, table.records, *doors, key);
}

Result<std::optional<bool>> probe_door_state(uint64_t image_base, uint32_t key, Vector3 player) {
    // Height is judged apart from the distance on the ground: about 8.2 to 9.4 passes for z, and a
    // player 1.5 m to the side passes where one 2 m away does not.
    if (key != kGymHome || std::fabs(player.z - kSlidersSpot.z) > kSlidersHeight ||
        std::hypot(player.x - kSlidersSpot.x, player.y - kSlidersSpot.y) > kSlidersAcross) {
        return std::optional<bool>{};
    }
    if (find_registry_access(key).locked) return std::optional<bool>{};
    DoorsTable& table = doors_table();
    std::shared_lock table_lock(table.mutex);
    for (uint64_t door : kSlidingDoors) {
        // A gate whose record has a reach of its own is worked by distance in the gates pass, so
        // it is not answered for here.
        const bool listed =
            std::any_of(table.records.begin(), table.records.end(), [&](const DoorRecord& r) {
                return r.place_key == kGymHome && r.door_id == door && !r.reach;
            });
        if (!listed) return std::optional<bool>{};
    }
    std::array<std::optional<uint64_t>, kSlidingDoors.size()> objects;
    if (Status found = find_game_door_objects(image_base, kSlidingDoors, objects); !found) {
        return fail(found.error());
    }
    bool open = true;
    for (size_t index = 0; index < kSlidingDoors.size(); ++index) {
        const uint64_t door = kSlidingDoors[index];
        if (!objects[index]) return std::optional<bool>{};
        auto state = read_door_state(*objects[index]);
        if (!state) return fail(state.error());
        auto kind = read_door_kind(*objects[index]);
        if (!kind) return fail(kind.error());
        if (*kind != static_cast<uint8_t>(GameDoorKind::Gate)) return std::optional<bool>{};
        if (is_broken(*state) || (*state & kLockBits) != 0) return std::optional<bool>{};
        const std::array<uint64_t, 1> cells{door};
        std::array<uint64_t, 1> result{};
        if (Status read = call_native(kDoorOpenRatioNative, cells, result); !read) {
            return fail(read.error());
        }
        const float ratio = cell_float(result[0]);
        // Written as a negation so that a NaN, for which the comparison is false, also ends in
        // none.
        if (!(std::fabs(ratio) <= 1)) return std::optional<bool>{};
        // Ratios of 1.0 and 0.4 give false, as one door is not open enough. False is an answer
        // about the doors; none means that the question does not apply.
        open = open && ratio > kSlidersOpen;
    }
    return std::optional<bool>{open};
}

Status set_sliding_door_ratio(bool open) {
    const float ratio = open ? 1.0f : 0.0f;
    for (uint64_t door : kSlidingDoors) {
        // A failure at the second door leaves the first at its new ratio; nothing is undone.
        if (Status set = set_door_ratio(door, ratio); !set) return fail(set.error());
    }
    logf("doors: gym sliders requested ratio {}", open ? 1 : 0);
    return {};
}

}  // namespace marrowick
