#include "doors/owner/garage_shutters.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "doors/game_door_table.hpp"
#include "gates/player_gates.hpp"
#include "inventory/item_ownership.hpp"
#include "lib/game_lists.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "listings/listing_checks.hpp"
#include "lots/lots_table.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/player_vehicle.hpp"
#include "settings/settings.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

constexpr GarageShutters kGarageShutters[] = {
    {0x242f09fb, {0x7d46c4046df27bd2}, 1, true},
    {0x3a65e599, {0xe16ea22ea686270f}, 1, true},
    {0x4b6dc92f, {0x9def36650948428a}, 1, true},
    {0x54b80379, {0xe4a460e12e8e56fd}, 1, false},
    {0x5f5294a6, {0x62e45e20fe77640d}, 1, true},
    {0x72254fb4, {0x1b4fad8bb0d8cdda, 0x3d1cd6b875557559}, 2, false},
    {0x82398b06, {0x40ea9b7accaebcc4}, 1, true},
    {0xa5e222d4, {0xd726202f5aaf6ee4}, 1, true},
    {0xbb1c2bf6, {0x1ec4bc1fb3da1ac7, 0xf380799bdfd98644}, 2, false},
};

constexpr size_t count_shutter_ids() {
    size_t count = 0;
    for (const GarageShutters& garage : kGarageShutters)
        count += garage.door_count;
    return count;
}
// Only the table's door ids are ever wanted, so only they are ever held.
constexpr size_t kShutterIds = count_shutter_ids();
static_assert(kShutterIds <= ShutterWant::kMostEntries);

// The owner's garages within this distance are asked what their shutters want.
constexpr float kGarageNear = 35;

struct Distances {
    float open_within;
    float shut_beyond;
};
constexpr Distances kOnFoot{6, 9};
constexpr Distances kAtTheWheel{12, 16};

// The game's door record, by its offsets.
constexpr uint64_t kRecordTypeOffset = 32;
constexpr uint8_t kShutterType = 10;
constexpr uint64_t kLockFlagsOffset = 52;
constexpr uint64_t kWorkedWordOffset = 128;
constexpr uint64_t kHeldBackWordOffset = 132;
constexpr uint32_t kLockedBit = 0x1;
constexpr uint32_t kBrokenMask = 0x280000;
constexpr uint32_t kBrokenBits = 0x80000;

const GarageShutters* find_garage_shutters(uint32_t item) {
    for (const GarageShutters& garage : kGarageShutters) {
        if (garage.item == item) return &garage;
    }
    return nullptr;
}

// A record the step may work: a shutter's type, with the first flag word's bit 0 set and the
// second's clear. A record that cannot be read is not workable.
bool is_workable_shutter(std::optional<uint64_t> record) {
    if (!record) return false;
    uint8_t type = 0;
    if (!read_game_memory(*record + kRecordTypeOffset, &type, 1) || type != kShutterType) {
        return false;
    }
    const std::optional<uint32_t> worked = read_game_u32(*record + kWorkedWordOffset);
    const std::optional<uint32_t> held_back = read_game_u32(*record + kHeldBackWordOffset);
    return worked && held_back && (*worked & 1) != 0 && (*held_back & 1) == 0;
}

Status set_shutter_ratio(uint64_t door_id, float ratio) {
    const std::array<uint64_t, 4> cells{door_id, float_cell(ratio), 0, 0};
    return call_native(kDoorRatioNative, cells, {});
}

Status set_shutter_state(uint64_t door_id, uint64_t unlocked, uint64_t released) {
    const std::array<uint64_t, 5> cells{door_id, 1, unlocked, 0, released};
    return call_native(kDoorLockNative, cells, {});
}

// Whether the shutter opens or stays open for its want: shut without one or when its garage
// does not open for the owner's approach; a distance that is not a number shuts it.
bool is_shutter_wanted_open(const ShutterWantEntry* want, bool held_open) {
    if (want == nullptr || want->approach == ShutterApproach::NotOpened) return false;
    const Distances& distances = want->approach == ShutterApproach::OnFoot ? kOnFoot : kAtTheWheel;
    return held_open ? want->distance < distances.shut_beyond
                     : want->distance <= distances.open_within;
}

// The garages near the owner that he owns and may use now, with their shutters' wants. Every
// refusal only leaves the garage out.
void collect_shutter_wants(uint64_t image_base, Vector3 player, ShutterWant& want) {
    // Kept between runs, so that a run beside the same garage allocates nothing.
    thread_local std::vector<PropertySlotRecord> slots;
    thread_local LotEntries lot;
    bool slots_read = false;
    PropertyRowsReadGuard table = read_property_table();
    for (const Property& row : *table) {
        if (row.source != PropertySource::Garage) continue;
        const GarageShutters* garage = find_garage_shutters(row.item);
        if (garage == nullptr) continue;
        const float to_row = distance3(player, {row.x, row.y, row.z});
        if (!(to_row <= kGarageNear)) continue;
        if (!check_settings_profile()) continue;
        const Result<uint64_t> mission_flag = find_mission_flag(image_base);
        if (!mission_flag || player_busy_reason(*mission_flag)) continue;
        const Result<bool> in_play = is_game_in_play();
        if (!in_play || !*in_play) continue;
        // A garage that no protagonist holds is left out before its receipt is asked, whose
        // refusal would make a text on every run beside a garage for sale.
        const Result<bool> held = is_item_held(row.item);
        if (!held || !*held || !check_listing_owned(row)) continue;
        if (!slots_read) {
            read_game_slot_list(slots);
            slots_read = true;
        }
        const std::optional<uint8_t> slot_flag = find_slot_flag(slots, row.item);
        if (!slot_flag || *slot_flag != 0) continue;
        const Result<std::optional<PlayerVehicle>> vehicle = find_player_entity_position();
        const bool at_the_wheel = vehicle && vehicle->has_value();
        read_lot_entries(row.key, lot);
        std::optional<float> to_room;
        if (!lot.rooms.empty()) to_room = distance3(player, lot.rooms.front());
        if (at_the_wheel) {
            // The nearer of the two; where one is not a number, the other.
            const float distance = to_room ? std::fmin(to_row, *to_room) : to_row;
            add_shutter_wants(garage->doors(), distance, ShutterApproach::AtTheWheel, want);
        } else if (!garage->opens_on_foot || !to_room) {
            add_shutter_wants(garage->doors(), to_row, ShutterApproach::NotOpened, want);
        } else {
            add_shutter_wants(garage->doors(), *to_room, ShutterApproach::OnFoot, want);
        }
    }
}

// The held shutters and the wanted ones, each once, and their game records.
struct ShutterRecords {
    std::array<uint64_t, 2 * kShutterIds> ids{};
    std::array<std::optional<uint64_t>, 2 * kShutterIds> records{};
    size_t count = 0;

    void add(uint64_t door_id) {
        const auto end = ids.begin() + static_cast<std::ptrdiff_t>(count);
        if (std::find(ids.begin(), end, door_id) == end && count < ids.size()) {
            ids[count++] = door_id;
        }
    }
    std::optional<uint64_t> record_of(uint64_t door_id) const {
        for (size_t index = 0; index < count; ++index) {
            if (ids[index] == door_id) return records[index];
        }
        return std::nullopt;
    }
};

// Steps 4 to 6 of a run: the held shutters worked and released, the locked wanted ones taken
// over. The first failure ends them.
Status work_shutters(GarageShutterState& state, const ShutterWant& want, uint64_t image_base) {
    // The held shutters as they stood before this step, in the order of their ids.
    std::array<std::pair<uint64_t, bool>, kShutterIds> held{};
    size_t held_count = 0;
    for (const auto& [door_id, open] : state.held_shutters) {
        if (held_count < held.size()) held[held_count++] = {door_id, open};
    }
    std::sort(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(held_count));

    ShutterRecords doors;
    for (size_t index = 0; index < held_count; ++index)
        doors.add(held[index].first);
    for (const ShutterWantEntry& entry : want.entries())
        doors.add(entry.door_id);
    if (Status found = find_game_door_objects(image_base, std::span(doors.ids.data(), doors.count),
                                              std::span(doors.records.data(), doors.count));
        !found) {
        return found;
    }

    for (size_t index = 0; index < held_count; ++index) {
        const auto [door_id, open] = held[index];
        if (!is_workable_shutter(doors.record_of(door_id))) {
            state.held_shutters.erase(door_id);
            continue;
        }
        const ShutterWantEntry* wanted = want.find(door_id);
        const bool target = is_shutter_wanted_open(wanted, open);
        if (target != open) {
            if (Status set = set_shutter_ratio(door_id, target ? 1.0f : 0.0f); !set) return set;
            state.held_shutters.insert_or_assign(door_id, target);
            logf("garage shutter {:x}: requested ratio {}", door_id, target ? 1 : 0);
        }
        if (wanted == nullptr) {
            if (Status released = set_shutter_state(door_id, 0, 1); !released) return released;
            state.held_shutters.erase(door_id);
            logf("garage shutter {:x}: released", door_id);
        }
    }

    for (const ShutterWantEntry& entry : want.entries()) {
        const std::optional<uint64_t> record = doors.record_of(entry.door_id);
        if (!is_workable_shutter(record)) continue;
        const std::optional<uint32_t> flags = read_game_u32(*record + kLockFlagsOffset);
        if (!flags) return fail(door_read_error("record", *record));
        const bool broken = (*flags & kBrokenMask) == kBrokenBits;
        if (broken || (*flags & kLockedBit) == 0) continue;
        if (Status unlocked = set_shutter_state(entry.door_id, 1, 0); !unlocked) return unlocked;
        state.held_shutters.insert_or_assign(entry.door_id, false);
        logf("garage shutter {:x}: unlocked for owner", entry.door_id);
    }
    return {};
}

}  // namespace

std::span<const GarageShutters> garage_shutter_table() {
    return kGarageShutters;
}

void ShutterWant::put(const ShutterWantEntry& entry) {
    for (size_t index = 0; index < count_; ++index) {
        if (entries_[index].door_id == entry.door_id) {
            entries_[index] = entry;
            return;
        }
    }
    if (count_ < entries_.size()) entries_[count_++] = entry;
}

const ShutterWantEntry* ShutterWant::find(uint64_t door_id) const {
    for (size_t index = 0; index < count_; ++index) {
        if (entries_[index].door_id == door_id) return &entries_[index];
    }
    return nullptr;
}

void add_shutter_wants(std::span<const uint64_t> door_ids, float distance, ShutterApproach approach,
                       ShutterWant& want) {
    for (uint64_t door_id : door_ids)
        want.put(ShutterWantEntry{door_id, distance, approach});
}

void work_gates_and_garage_doors(GarageShutterState& state, uint64_t image_base) {
    ShutterWant want;
    // Without the player's position nothing is wanted, and what is held is shut and released.
    if (const Result<Vector3> player = get_player_position(); player) {
        collect_shutter_wants(image_base, *player, want);
    }
    if (want.empty() && state.held_shutters.empty()) {
        state.last_error.clear();
        return;
    }
    if (Status worked = work_shutters(state, want, image_base); !worked) {
        if (worked.error() != state.last_error) {
            logf("garage shutters: {}", worked.error());
            state.last_error = worked.error();
        }
        return;
    }
    state.last_error.clear();
}

}  // namespace marrowick
