/*
 * Establishes which sets an interior had on before switch_entity_set may change them.
 * note_interior_sets takes an interior from pending to confirmed, switch_entity_set refuses until
 * then and afterwards records the interior with the time, and is_interior_recently_switched ages
 * and searches that record. The two globals have separate mutexes that are never held together, so
 * there is no lock order to keep.
 */
#include "interiors/set_switches.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "lib/clock.hpp"
#include "lib/known_build.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

// Pending while `first_reading` is set: the list of that reading, not yet confirmed.
struct FoundSets {
    std::vector<uint32_t> sets;
    std::optional<Instant> first_reading;
};

struct SetsAsFound {
    std::mutex mutex;
    std::unordered_map<uint32_t, FoundSets> map;
};

SetsAsFound& sets_as_found() {
    static auto* found = new SetsAsFound();
    return *found;
}

struct RecentSwitch {
    uint32_t id;
    Instant at;
};

struct RecentSwitches {
    std::mutex mutex;
    std::vector<RecentSwitch> list;
};

RecentSwitches& recent_switches() {
    static auto* recent = new RecentSwitches();
    return *recent;
}

constexpr auto kConfirmingWait = std::chrono::seconds(1);
constexpr int64_t kRecentSeconds = 2;  // whole seconds since a switch that still count

}  // namespace

std::optional<std::vector<uint32_t>> note_interior_sets(uint32_t id,
                                                        std::span<const uint32_t> active) {
    std::vector<uint32_t> sets(active.begin(), active.end());
    // Sorted and without repeats, two readings compare equal whatever order the game lists the
    // sets in.
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    const Instant moment = now();

    SetsAsFound& found = sets_as_found();
    std::lock_guard lock(found.mutex);
    // The new entry takes a copy of the list, because the local one is still needed for the
    // comparison below when the interior is already in the map.
    auto [entry, added] = found.map.try_emplace(id, FoundSets{sets, moment});
    if (added) return std::nullopt;
    FoundSets& known = entry->second;
    // A confirmed list is final: later readings, which may show our own switches, are ignored.
    if (!known.first_reading) return known.sets;
    if (known.sets != sets) {
        // A different reading starts the wait again: A at 0 s, B at 0.6 s and B at 1.2 s is still
        // pending, as B has stood for 0.6 s, while B at 1.7 s confirms it.
        known = FoundSets{std::move(sets), moment};
        return std::nullopt;
    }
    // An early match leaves the first time as it is, so that frequent calls cannot put off the
    // confirmation.
    if (moment - *known.first_reading < kConfirmingWait) return std::nullopt;
    known.first_reading.reset();
    return known.sets;
}

Status switch_entity_set(uint32_t id, uint32_t set, bool on) {
    bool known = false;
    {
        SetsAsFound& found = sets_as_found();
        std::lock_guard lock(found.mutex);
        auto entry = found.map.find(id);
        known = entry != found.map.end() && !entry->second.first_reading;
    }
    if (!known) {
        return failf("interior {:#x}: its sets as found are not known yet (read twice, {} s apart)",
                     id, 1);
    }
    Status switched = on ? call_native(kSetOnNative, std::array<uint64_t, 4>{id, set, 0, 0}, {})
                         : call_native(kSetOffNative, std::array<uint64_t, 3>{id, set, 0}, {});
    if (!switched) return switched;
    RecentSwitches& recent = recent_switches();
    std::lock_guard lock(recent.mutex);
    // One entry for each interior is enough, since only its latest switch matters.
    std::erase_if(recent.list, [&](const RecentSwitch& each) { return each.id == id; });
    recent.list.push_back({id, now()});
    return {};
}

bool is_interior_recently_switched(uint32_t id) {
    const Instant moment = now();
    RecentSwitches& recent = recent_switches();
    std::lock_guard lock(recent.mutex);
    std::erase_if(recent.list, [&](const RecentSwitch& each) {
        // The cast cuts off fractions, so 2.9 s counts as 2 and stays while 3.0 s goes. Old
        // entries of all interiors are dropped here, which leaves the search below with no time to
        // check.
        return std::chrono::duration_cast<std::chrono::seconds>(moment - each.at).count() >
               kRecentSeconds;
    });
    return std::any_of(recent.list.begin(), recent.list.end(),
                       [&](const RecentSwitch& each) { return each.id == id; });
}

}  // namespace marrowick
