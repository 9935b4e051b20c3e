// The roll-up shutters of the owner's garages: the game keeps them shut and locked, so while the
// owner is near one of his garages the doors tick takes its shutter over, unlocks it, opens it
// as he comes close on foot or at the wheel, shuts it again as he moves off, and hands it back
// to the game as soon as no garage near the owner wants it, however his ownership ended.
// Threads: the script thread only (natives, inside the doors tick, under the gates state's
// mutex, which comes before the property table's read lock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

namespace marrowick {

// One garage of the fixed shutter table: its item, its shutters' door ids and whether they open
// for an owner on foot (the others open only at the wheel).
struct GarageShutters {
    uint32_t item;
    std::array<uint64_t, 2> door_ids;
    size_t door_count;
    bool opens_on_foot;

    std::span<const uint64_t> doors() const { return {door_ids.data(), door_count}; }
};

std::span<const GarageShutters> garage_shutter_table();

// The shutter step's state, made empty at the doors tick's first run and kept as long as the
// gates state.
struct GarageShutterState {
    // The text of the last failure that was logged; empty when there is none.
    std::string last_error;
    // The shutters taken over from the game, and whether they were last asked open.
    std::unordered_map<uint64_t, bool> held_shutters;
};

enum class ShutterApproach : uint8_t { OnFoot = 0, AtTheWheel = 1, NotOpened = 2 };

struct ShutterWantEntry {
    uint64_t door_id = 0;
    float distance = 0;  // the owner's, in metres
    ShutterApproach approach = ShutterApproach::NotOpened;
};

// The shutters that the garages near the owner want this run, each with the owner's distance
// and approach. Fixed in size (every door id of the shutter table fits), so that a run that
// changes nothing allocates nothing.
class ShutterWant {
public:
    static constexpr size_t kMostEntries = 16;

    // Puts the entry in place of one under the same door id.
    void put(const ShutterWantEntry& entry);
    const ShutterWantEntry* find(uint64_t door_id) const;
    std::span<const ShutterWantEntry> entries() const { return {entries_.data(), count_}; }
    bool empty() const { return count_ == 0; }

private:
    std::array<ShutterWantEntry, kMostEntries> entries_{};
    size_t count_ = 0;
};

// One garage's shutters into the want, all with the same distance and approach.
void add_shutter_wants(std::span<const uint64_t> door_ids, float distance, ShutterApproach approach,
                       ShutterWant& want);

// One run of the shutter step: the garages near the owner asked what they want, then each held
// shutter opened, shut or released, and each wanted shutter that the game keeps locked taken
// over. Failures are logged as "garage shutters: {}", once until a run ends without one.
void work_gates_and_garage_doors(GarageShutterState& state, uint64_t image_base);

}  // namespace marrowick
