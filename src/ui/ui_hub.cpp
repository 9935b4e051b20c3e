#include "ui/ui_hub.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kSlots = 16;
constexpr uint8_t kEmptyBit = 0x80;

// The tick's own state: the event key it watches, which nothing asks it to do, so it stays unset.
struct UiHubWatch {
    std::mutex mutex;
    std::optional<uint32_t> watched_key;
    // Whether `watched_key` is set: written with it under the mutex, read without it by the tick.
    std::atomic<bool> watching{false};
};

UiHubWatch& hub_watch() {
    static UiHubWatch watch;
    return watch;
}

}  // namespace

Result<std::vector<uint8_t>> read_hub_map(uint64_t hub, uint64_t map_offset, uint32_t entry_size) {
    const char* unreadable = "the hub cannot be read";
    auto count = read_game_u32(hub + map_offset);
    if (!count) return fail(unreadable);
    if (*count > kUiHubMostGroups) {
        return failf("the hub's map at +{:#x} has {} groups", map_offset, *count);
    }
    auto groups = read_game_u64(hub + map_offset + kUiHubGroupsAfterCount);
    if (!groups) return fail(unreadable);
    std::vector<uint8_t> bytes(uint64_t{*count} * (kSlots + kSlots * entry_size));
    if (!bytes.empty() && !read_game_memory(*groups, bytes.data(), bytes.size())) {
        return failf("the hub's map at +{:#x} cannot be read at {:#x}", map_offset, *groups);
    }
    return bytes;
}

Result<bool> is_ui_event_absent(uint64_t image_base, uint32_t key) {
    auto variable = resolve_rel32(image_base + kUiHubLoad, kUiHubLoadOpcode);
    if (!variable) return fail(variable.error());
    auto hub = read_game_u64(*variable);
    if (!hub || *hub == 0) return fail("no UI event hub yet");
    // Group by group into one buffer on the stack: the fridge asks at every tick while its list
    // waits for a choice, and a tick where nothing changed allocates nothing.
    const char* unreadable = "the hub cannot be read";
    auto count = read_game_u32(*hub + kUiHubEventMap);
    if (!count) return fail(unreadable);
    if (*count > kUiHubMostGroups) {
        return failf("the hub's map at +{:#x} has {} groups", kUiHubEventMap, *count);
    }
    auto groups = read_game_u64(*hub + kUiHubEventMap + kUiHubGroupsAfterCount);
    if (!groups) return fail(unreadable);
    constexpr uint64_t kGroupSize = kSlots + kSlots * kUiHubEventEntry;
    uint8_t bytes[kGroupSize];
    for (uint64_t group = 0; group < *count; ++group) {
        if (!read_game_memory(*groups + group * kGroupSize, bytes, kGroupSize)) {
            return failf("the hub's map at +{:#x} cannot be read at {:#x}", kUiHubEventMap,
                         *groups);
        }
        for (uint64_t slot = 0; slot < kSlots; ++slot) {
            if ((bytes[slot] & kEmptyBit) != 0) continue;
            uint32_t entry_key;
            std::memcpy(&entry_key, bytes + kSlots + slot * kUiHubEventEntry, sizeof entry_key);
            if (entry_key == key) return false;
        }
    }
    return true;
}

void ui_hub_tick() {
    UiHubWatch& watch = hub_watch();
    // Without a watched key the locked step would find nothing to do.
    if (!watch.watching.load(std::memory_order_acquire)) return;
    std::lock_guard lock(watch.mutex);
    if (!watch.watched_key) return;
}

}  // namespace marrowick
