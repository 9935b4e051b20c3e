// The presets tick: one pass every 2 s over the owned homes near the player, each place's
// chosen look switched in, and then its pieces and added objects.
//
// Sections:
//   1. The state
//   2. One place of a pass
//   3. The pass

#include "presets/presets_tick.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "interiors/interior_pool.hpp"
#include "interiors/set_switches.hpp"
#include "layouts/home_registry.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "natives/ped_wrappers.hpp"
#include "owned/owned_keys.hpp"
#include "placing/placed_objects.hpp"
#include "placing/preset_pieces.hpp"
#include "presets/preset_choices.hpp"
#include "presets/presets_table.hpp"

namespace marrowick {
namespace {

// ---- 1. The state -----------------------------------------------------------------------------

constexpr Duration kPassEvery = std::chrono::seconds(2);
constexpr Duration kHoldAfterSwitch = std::chrono::seconds(5);
constexpr float kNearPlayer = 80.0f;
constexpr uint32_t kMostSwitches = 3;

struct PresetsState {
    std::mutex mutex;
    DueTime next_pass;
    // Switch attempts by (interior, set).
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> switch_counts;
    // The moment until which an interior is left alone, by interior.
    std::map<uint32_t, Instant> holds;
    std::string last_not_given;
};

PresetsState& presets_state() {
    static auto* state = new PresetsState();
    return *state;
}

void forget_switch_counts(PresetsState& state, uint32_t interior) {
    std::erase_if(state.switch_counts,
                  [&](const auto& entry) { return entry.first.first == interior; });
}

bool contains(const std::vector<uint32_t>& list, uint32_t hash) {
    return std::find(list.begin(), list.end(), hash) != list.end();
}

// What one pass found to log, and why looks were not given.
struct PassLines {
    std::vector<std::string> not_given;
    std::vector<std::string> logged;
};

// Whether the pass goes on to the next place.
enum class Next : uint8_t { Place, EndPass };

// ---- 2. One place of a pass -------------------------------------------------------------------

struct Switches {
    std::vector<uint32_t> on;
    std::vector<uint32_t> off;
};

// The sets that differ from the look: its own on and off lists, then the governed sets that it
// does not name, which go back to the interior's sets as found.
Switches find_switches(const Preset& look, const InteriorSets& sets,
                       const std::vector<uint32_t>& found, const std::vector<uint32_t>& governed) {
    Switches switches;
    auto want = [&](uint32_t hash, bool on) {
        const bool active = contains(sets.active, hash);
        if (on && !active) switches.on.push_back(hash);
        if (!on && active) switches.off.push_back(hash);
    };
    for (uint32_t hash : look.sets_on)
        want(hash, true);
    for (uint32_t hash : look.sets_off)
        want(hash, false);
    for (uint32_t hash : governed) {
        if (contains(look.sets_on, hash) || contains(look.sets_off, hash)) continue;
        const bool defined = std::any_of(sets.defined.begin(), sets.defined.end(),
                                         [&](const DefinedSet& set) { return set.hash == hash; });
        if (defined) want(hash, std::binary_search(found.begin(), found.end(), hash));
    }
    return switches;
}

// The look's hashes that the interior does not define, as text; empty when it defines them all.
std::string find_missing_sets(const Preset& look, const InteriorSets& sets) {
    std::string missing;
    for (const std::vector<uint32_t>* list : {&look.sets_on, &look.sets_off}) {
        for (uint32_t hash : *list) {
            const bool defined =
                std::any_of(sets.defined.begin(), sets.defined.end(),
                            [&](const DefinedSet& set) { return set.hash == hash; });
            if (defined) continue;
            if (!missing.empty()) missing += ' ';
            missing += fmt::format("{:08x}", hash);
        }
    }
    return missing;
}

// Once nothing is left to switch: the look's pieces, and the objects it adds.
void apply_look_pieces(const Property& place, const Preset& look, PassLines& lines) {
    std::vector<PieceChange> changes = find_look_changes(place.key, look.name);
    const std::vector<PieceChange> place_changes = find_place_changes(place.key);
    std::vector<PieceChange> back = changes_taken_back(changes, place_changes);
    // The pieces that the owner moved or removed stay as the owner left them.
    find_registry_record(place.key, changes, back);
    auto counts = apply_preset_pieces(look.interior, changes, back);
    if (!counts) {
        lines.not_given.push_back(fmt::format("{}: pieces: {}", place.name, counts.error()));
    } else if (counts->made != 0 || counts->taken_back != 0) {
        lines.logged.push_back(fmt::format("{}, {}: {} piece changes made, {} taken back",
                                           place.name, look.name, counts->made,
                                           counts->taken_back));
    }
    auto objects = sync_preset_objects(place.key, changes);
    if (!objects) {
        lines.not_given.push_back(fmt::format("{}: added pieces: {}", place.name, objects.error()));
        return;
    }
    for (const std::string& line : *objects)
        lines.logged.push_back(fmt::format("{}, {}: {}", place.name, look.name, line));
}

Next give_place_look(PresetsState& state, uint64_t image_base, Instant moment,
                     std::span<const Preset> rows, const Property& place,
                     const PresetChoices& choices, std::optional<uint32_t> styled,
                     PassLines& lines) {
    auto choice = choices.find(place.key);
    if (choice == choices.end() || styled == place.key) return Next::Place;
    auto look = std::find_if(rows.begin(), rows.end(), [&](const Preset& row) {
        return row.key == place.key && row.name == choice->second;
    });
    if (look == rows.end()) {
        lines.not_given.push_back(fmt::format("{}: the chosen preset {} is not in {}", place.name,
                                              choice->second, "presets.tsv"));
        return Next::Place;
    }
    const uint32_t interior = look->interior;
    if (auto hold = state.holds.find(interior);
        hold != state.holds.end() && hold->second > moment) {
        return Next::Place;
    }
    auto sets = read_interior_sets(image_base, interior);
    if (!sets) {
        lines.not_given.push_back(sets.error());
        return Next::EndPass;
    }
    if (!*sets) {
        // Not loaded: a set left alone is tried again once the interior is loaded again.
        forget_switch_counts(state, interior);
        return Next::Place;
    }
    const InteriorSets& read = **sets;
    const std::optional<std::vector<uint32_t>> found = note_interior_sets(interior, read.active);
    if (!found) return Next::Place;
    const std::vector<uint32_t> governed = find_governed_sets(rows, place.key, interior);
    if (const std::string missing = find_missing_sets(*look, read); !missing.empty()) {
        lines.not_given.push_back(
            fmt::format("{}: preset {} names sets interior {:#x} does not hold: {}", place.name,
                        look->name, interior, missing));
        return Next::Place;
    }

    const Switches switches = find_switches(*look, read, *found, governed);
    std::erase_if(state.switch_counts, [&](const auto& entry) {
        return entry.first.first == interior && !contains(switches.on, entry.first.second) &&
               !contains(switches.off, entry.first.second);
    });
    Switches switched;
    for (const auto& [list, on] :
         {std::pair{&switches.on, true}, std::pair{&switches.off, false}}) {
        for (uint32_t hash : *list) {
            const uint32_t count = ++state.switch_counts[{interior, hash}];
            if (count <= kMostSwitches) {
                if (Status done = switch_entity_set(interior, hash, on); !done) {
                    lines.not_given.push_back(done.error());
                    return Next::EndPass;
                }
                (on ? switched.on : switched.off).push_back(hash);
            } else if (count == kMostSwitches + 1) {
                lines.logged.push_back(fmt::format(
                    "{}, {}: set {:08x} did not take after {} switches; left until the interior "
                    "is loaded again ({} sets of it disabled)",
                    place.name, look->name, hash, kMostSwitches, read.disabled_sets));
            }
        }
    }
    if (!switched.on.empty() || !switched.off.empty()) {
        state.holds[interior] = moment + kHoldAfterSwitch;
        lines.logged.push_back(
            fmt::format("{}, {}: switched on {}, off {} (interior {:#x}, {} sets were active)",
                        place.name, look->name, format_set_list(switched.on),
                        format_set_list(switched.off), interior, read.active.size()));
        return Next::Place;
    }
    apply_look_pieces(place, *look, lines);
    return Next::Place;
}

// ---- 3. The pass ------------------------------------------------------------------------------

void run_pass(PresetsState& state, uint64_t image_base, Instant moment, PassLines& lines) {
    auto player = get_player_position();
    if (!player) {
        lines.not_given.push_back(player.error());
        return;
    }
    auto places = find_owned_properties_near(*player, kNearPlayer);
    if (!places) {
        lines.not_given.push_back(places.error());
        return;
    }
    if (places->empty()) return;
    auto path = make_save_path(kPresetChoicesFileName);
    if (!path) {
        lines.not_given.push_back(path.error());
        return;
    }
    auto choices = read_preset_choices(*path);
    if (!choices) {
        lines.not_given.push_back(choices.error());
        return;
    }
    // The place being styled is the styling's to change.
    const std::optional<uint32_t> styled = styling_pending_place();

    PresetsTable& table = presets_table();
    std::shared_lock lock(table.lock);
    for (const Property& place : *places) {
        if (give_place_look(state, image_base, moment, table.rows, place, *choices, styled,
                            lines) == Next::EndPass) {
            break;
        }
    }
}

}  // namespace

void presets_tick() {
    const uint64_t* image_base = presets_game_image().get();
    if (image_base == nullptr) return;
    PresetsState& state = presets_state();
    const Instant moment = tick_now();
    if (!state.next_pass.is_due(moment)) return;  // the lock only when the pass is due
    std::lock_guard lock(state.mutex);
    if (state.next_pass && moment < *state.next_pass) return;
    state.next_pass = moment + kPassEvery;
    {
        PresetsTable& table = presets_table();
        std::shared_lock table_lock(table.lock);
        if (table.rows.empty()) return;
        // No owned place has a look: nothing to read or ask for. The owned keys' answer makes
        // no system call and allocates nothing; a failure is the pass's to report.
        if (auto owned = visible_owned_keys();
            owned && std::none_of(table.rows.begin(), table.rows.end(),
                                  [&](const Preset& row) { return owned->contains(row.key); })) {
            return;
        }
    }

    PassLines lines;
    run_pass(state, *image_base, moment, lines);
    for (const std::string& line : lines.logged)
        logf("presets: {}", line);
    std::string joined;
    for (const std::string& reason : lines.not_given) {
        if (!joined.empty()) joined += "; ";
        joined += reason;
    }
    if (joined != state.last_not_given) {
        if (!joined.empty()) logf("presets: not given: {}", joined);
        state.last_not_given = std::move(joined);
    }
}

void clear_interior_presets_state(uint32_t interior) {
    PresetsState& state = presets_state();
    std::lock_guard lock(state.mutex);
    forget_switch_counts(state, interior);
    state.holds.erase(interior);
}

}  // namespace marrowick
