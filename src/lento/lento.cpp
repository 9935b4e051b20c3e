// Key Lento's step.
//
// Sections:
//   1. The natives, the world parts and the entity sets
//   2. The step's state
//   3. Restoring and returning
//   4. One step
//   5. The story test, the purchase's check and the tick
#include "lento/lento.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "gates/player_gates.hpp"
#include "lib/clock.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. The natives, the world parts and the entity sets -----------------------------------

// The value that names Key Lento's interior to the interior native.
constexpr uint64_t kInteriorName = 0xE2289C634905FBC6;
// A point inside the restored interior.
constexpr Vector3 kInsideInterior{-2353.32f, -5531.1f, 7.0f};

// The story steps: the first one done keeps the home away; then any of the next three, else
// the last, lets it be listed.
constexpr uint32_t kStoryPastTheHome = 0x01612DBB;
constexpr std::array<uint32_t, 3> kStoryAnyOf{0x63F7F2EB, 0x35C1167E, 0x47B03A5C};
constexpr uint32_t kStoryOtherwise = 0x98175B29;

// The natives that restoring and returning need, in the order they are looked for.
constexpr std::array<uint64_t, 7> kRestorationNatives{
    kPartOnNative,  kPartOffNative, kHomeInteriorNative, kInteriorReadyNative,
    kIsSetOnNative, kSetOnNative,   kSetOffNative};

// On while the home is fire-damaged.
constexpr uint64_t kDamagePart = 0xB4F08AC777FA0164;

// A world part or an entity set with the state that the restored home needs.
struct WorldPart {
    uint64_t hash;
    bool on;
};
struct EntitySet {
    uint32_t hash;
    bool on;
};

// Switched before the interior is looked at.
constexpr std::array<WorldPart, 2> kOuterParts{{
    {0x084F4247A373A286, true},
    {0x2E4C4D8241503BE9, true},
}};
// Switched after the interior's entity sets.
constexpr std::array<WorldPart, 26> kInnerParts{{
    {0xB4F08AC777FA0164, false}, {0x99830CAA3B7C34FE, false}, {0xE92074FF9B7E0EBE, true},
    {0x56CDEBE726FD8479, true},  {0x62888688717F4FC8, true},  {0x43D2F9EBE902A6E4, false},
    {0x3E38E20E78575E52, false}, {0x994AD33F2B503562, false}, {0x41283224703DA440, false},
    {0xA1569FE0CD1674A8, false}, {0x1FF441BC5F54B2F7, false}, {0x6EB3F1A964F23721, false},
    {0x0DC6D228CC76067F, true},  {0x86757758DB6C92FE, true},  {0xF3E1C804C17CFD56, true},
    {0x66A1F6CC61898B4F, true},  {0x3937BDC75984B2DC, false}, {0x85117C758D87477C, false},
    {0x5B7D8C204C71B2F0, false}, {0x5194A42A8735ACDA, false}, {0x0D67A2FA495B1687, false},
    {0xE4189B2B7CB33C99, false}, {0xBDFE79241D48AEF1, false}, {0x3C1C9130EA8E3EC1, false},
    {0x77B04BFEEA855AC1, false}, {0x0ED5768E0EAC609B, true},
}};
constexpr std::array<EntitySet, 48> kEntitySets{{
    {0xB1944400, false}, {0xD70191C4, false}, {0x06884C7B, false}, {0x4F0FAB8B, true},
    {0x7880A5A0, false}, {0x70A232AD, false}, {0xEE09F148, false}, {0xD77F7717, false},
    {0x78776D6E, false}, {0xE479904D, false}, {0xC8688877, true},  {0xF373BD48, false},
    {0x94FD3F7A, false}, {0x560641BC, false}, {0x4D96C241, false}, {0xA4EB6C43, false},
    {0x870099A5, false}, {0xF53C6278, false}, {0xA1C8F7FC, false}, {0x04ADAF5E, false},
    {0x4E099AFE, false}, {0x5A6D6AB7, true},  {0x7DC00CDF, false}, {0x6895E28B, false},
    {0x683A7B42, false}, {0x5790D9EF, false}, {0x27D69B70, false}, {0x39EE3F9F, false},
    {0x8821F864, false}, {0x749BD158, false}, {0x7EBE9BBF, false}, {0x88E0B003, false},
    {0xE9642E47, false}, {0x9521A742, false}, {0x4E123323, false}, {0x9E3BB22D, false},
    {0x5FE36F79, true},  {0xCE6E5524, false}, {0xC3D013A2, false}, {0xC64B28C7, false},
    {0x2462B9ED, false}, {0xAB5C6C8C, false}, {0xFAEC3800, false}, {0xBDA4F2B4, false},
    {0xB3C5DEF6, false}, {0x1AB6612D, false}, {0xD3968ADD, true},  {0xE960744F, true},
}};

// ---- 2. The step's state -------------------------------------------------------------------

// A world part that this program switched, with the state it had before.
struct SwitchedPart {
    uint64_t hash;
    bool was_on;
};

struct RestorationRecord {
    std::vector<SwitchedPart> switched;  // in switching order
    std::optional<uint32_t> interior;    // whose entity sets were put in the restored state
};

struct LentoState {
    std::mutex mutex;
    std::optional<RestorationRecord> record;
    std::optional<Instant> due;
    std::optional<std::string> last_failure;
};

LentoState& lento_state() {
    static auto* state = new LentoState();
    return *state;
}

// ---- 3. Restoring and returning ------------------------------------------------------------

Result<bool> is_story_step_done(uint32_t step) {
    const std::array<uint64_t, 1> cells{step};
    return call_native_bool(kStoryStepNative, cells);
}

Result<bool> is_part_on(uint64_t part) {
    const std::array<uint64_t, 1> cells{part};
    return call_native_bool(kIsPartOnNative, cells);
}

Status switch_part_natively(uint64_t part, bool on) {
    const std::array<uint64_t, 1> cells{part};
    return call_native(on ? kPartOnNative : kPartOffNative, cells, {});
}

// Switches a part to the wanted state; the first switch of a part records the state it had.
Status switch_part(RestorationRecord& record, const WorldPart& part) {
    auto on = is_part_on(part.hash);
    if (!on) return fail(on.error());
    if (*on == part.on) return {};
    const bool known = std::any_of(record.switched.begin(), record.switched.end(),
                                   [&](const SwitchedPart& s) { return s.hash == part.hash; });
    if (!known) record.switched.push_back({part.hash, *on});
    return switch_part_natively(part.hash, part.on);
}

Status switch_parts(RestorationRecord& record, std::span<const WorldPart> parts) {
    for (const WorldPart& part : parts) {
        if (Status switched = switch_part(record, part); !switched) return switched;
    }
    return {};
}

// The interior when it is there and ready, else none.
Result<std::optional<uint32_t>> find_ready_interior() {
    const std::array<uint64_t, 1> name{kInteriorName};
    auto cell = call_native_cell(kHomeInteriorNative, name);
    if (!cell) return fail(cell.error());
    const auto interior = static_cast<uint32_t>(*cell);
    if (interior == 0) return std::optional<uint32_t>{};
    auto here = get_interior_at(kInsideInterior);
    if (!here) return fail(here.error());
    if (*here != interior) return std::optional<uint32_t>{};
    const std::array<uint64_t, 1> cells{interior};
    auto ready = call_native_bool(kInteriorReadyNative, cells);
    if (!ready) return fail(ready.error());
    if (!*ready) return std::optional<uint32_t>{};
    return std::optional<uint32_t>(interior);
}

Status restore_entity_sets(uint32_t interior) {
    for (const EntitySet& set : kEntitySets) {
        const std::array<uint64_t, 2> asked{interior, set.hash};
        auto on = call_native_bool(kIsSetOnNative, asked);
        if (!on) return fail(on.error());
        if (*on == set.on) continue;
        Status switched;
        if (set.on) {
            const std::array<uint64_t, 4> cells{interior, set.hash, 0, 1};
            switched = call_native(kSetOnNative, cells, {});
        } else {
            const std::array<uint64_t, 3> cells{interior, set.hash, 1};
            switched = call_native(kSetOffNative, cells, {});
        }
        if (!switched) return switched;
    }
    return {};
}

// The outer parts, then (once the interior is there and ready) its entity sets, then the
// inner parts. An interior that is not ready ends this step's restoring without a failure.
Status restore_special_property(RestorationRecord& record) {
    if (Status switched = switch_parts(record, kOuterParts); !switched) return switched;
    auto interior = find_ready_interior();
    if (!interior) return fail(interior.error());
    if (!*interior) {
        record.interior.reset();
        return {};
    }
    if (record.interior != **interior) {
        if (Status restored = restore_entity_sets(**interior); !restored) return restored;
        logf("Key Lento: restored interior {:#x}", **interior);
        record.interior = **interior;
    }
    return switch_parts(record, kInnerParts);
}

// Switches the parts back, last first; a failure leaves the parts not yet switched back in the
// record. The entity sets stay as they are.
Status restore_fire_damage(RestorationRecord& record) {
    while (!record.switched.empty()) {
        const SwitchedPart& last = record.switched.back();
        if (Status switched = switch_part_natively(last.hash, last.was_on); !switched) {
            return switched;
        }
        record.switched.pop_back();
    }
    record.interior.reset();
    return {};
}

// ---- 4. One step ---------------------------------------------------------------------------

Result<bool> is_player_present() {
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    return !player->is_none();
}

// Whether Key Lento is available after this step; none when the step was not due (the flag
// keeps its value).
Result<std::optional<bool>> decide(LentoState& state) {
    using Answer = std::optional<bool>;
    auto blocked = is_player_blocked();
    if (!blocked) return fail(blocked.error());
    if (*blocked) {
        state.record.reset();
        state.due.reset();
        return Answer(false);
    }
    auto present = is_player_present();
    if (!present) return fail(present.error());
    if (!*present) return Answer(false);
    auto story = story_allows_special_property();
    if (!story) return fail(story.error());
    if (!*story) {
        state.record.reset();
        state.due.reset();
        return Answer(false);
    }

    const Instant moment = tick_now();
    if (state.due && moment < *state.due) return Answer();
    state.due = moment + std::chrono::seconds(1);

    for (uint64_t native : kRestorationNatives) {
        if (!find_native_result_cells(native)) {
            return failf("missing restoration native {:016x}", native);
        }
    }
    if (Status profile = check_settings_profile(); !profile) return fail(profile.error());
    auto keys = owned_keys();
    if (!keys) return fail(keys.error());
    const bool owned = keys->contains(kSpecialPropertyKey);

    if (owned) {
        // Also without a record: a blocked step dropped it while the home stood restored, and
        // the owner's home is restored and available again from the game's state.
        if (!state.record) state.record.emplace();
        if (Status restored = restore_special_property(*state.record); !restored) {
            return fail(restored.error());
        }
        return Answer(true);
    }
    if (state.record) {
        if (Status returned = restore_fire_damage(*state.record); !returned) {
            return fail(returned.error());
        }
        state.record.reset();
        log_line("Key Lento: returned to fire damage");
    }
    // Not owned: for sale only while it stands fire-damaged.
    auto damaged = is_part_on(kDamagePart);
    if (!damaged) return fail(damaged.error());
    return Answer(*damaged);
}

}  // namespace

// ---- 5. The story test, the purchase's check and the tick ----------------------------------

Result<bool> story_allows_special_property() {
    auto past = is_story_step_done(kStoryPastTheHome);
    if (!past) return fail(past.error());
    if (*past) return false;
    for (uint32_t step : kStoryAnyOf) {
        auto done = is_story_step_done(step);
        if (!done) return fail(done.error());
        if (*done) return true;
    }
    return is_story_step_done(kStoryOtherwise);
}

Result<bool> check_special_property_ready() {
    auto blocked = is_player_blocked();
    if (!blocked) return fail(blocked.error());
    if (*blocked) return false;
    auto present = is_player_present();
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto story = story_allows_special_property();
    if (!story) return fail(story.error());
    if (!*story) return false;
    return is_part_on(kDamagePart);
}

void lento_tick() {
    LentoState& state = lento_state();
    std::lock_guard lock(state.mutex);
    auto decided = decide(state);
    bool available = false;
    if (!decided) {
        if (state.last_failure != decided.error()) {
            logf("Key Lento unavailable: {}", decided.error());
            state.last_failure = decided.error();
        }
    } else if (!*decided) {
        return;
    } else {
        available = **decided;
    }
    if (exchange_special_property_available(available) != available) {
        set_special_property_listing(available);
        logf("Key Lento: listed={}", available);
    }
}

}  // namespace marrowick
