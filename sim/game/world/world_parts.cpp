/*
 * Keeps the on or off state of world parts and of each interior's entity sets, and lets natives
 * read and change it while switches made through them are logged in order. A key missing from a
 * map means off, both for the natives that read state and for the check that the home is restored.
 * Malformed cells are recorded as problems, but the call still runs to its answer or switch.
 */
#include "game/world/world_parts.hpp"

namespace sim {
namespace {

using namespace world_part_natives;

// A 32-bit value in its cell: the high half must be zero.
uint32_t word_argument(const NativeContext& call, size_t index, Problems& problems,
                       const char* name) {
    // A high half is recorded and then cut off: 0x100000007 yields 7.
    if ((call.arguments[index] >> 32) != 0)
        problems.addf("{}: cell {} has a high half", name, index);
    return static_cast<uint32_t>(call.arguments[index]);
}

void expect_cell(const NativeContext& call, size_t index, uint64_t value, Problems& problems,
                 const char* name) {
    if (call.arguments[index] != value) {
        problems.addf("{}: cell {} is {:#x}, not {:#x}", name, index, call.arguments[index], value);
    }
}

}  // namespace

void WorldParts::make_home_damaged(uint32_t interior) {
    // Damaged is the exact opposite of restored: a part with restored_on true is written as off,
    // one with false as on. Parts and sets outside the two tables keep their state.
    for (const key_lento::PartState& part : key_lento::kParts)
        parts[part.part] = !part.restored_on;
    for (const key_lento::SetState& set : key_lento::kSets)
        sets[{interior, set.set}] = !set.restored_on;
}

bool WorldParts::is_home_restored(uint32_t interior) const {
    for (const key_lento::PartState& part : key_lento::kParts) {
        auto found = parts.find(part.part);
        // A part that was never written counts as off, so it matches where restored_on is false.
        if ((found != parts.end() && found->second) != part.restored_on) return false;
    }
    for (const key_lento::SetState& set : key_lento::kSets) {
        auto found = sets.find({interior, set.set});
        if ((found != sets.end() && found->second) != set.restored_on) return false;
    }
    return true;
}

void WorldParts::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kStoryStepDone, [this, &problems](NativeContext& call) {
        const uint32_t step = word_argument(call, 0, problems, "story_step_done");
        call.results[0] = bool_answer(story_done.contains(step));
    });
    add_native(natives, problems, native::kWorldPartOn, [this](NativeContext& call) {
        // The cell is used as it comes, with no check of its high half, here and in the two
        // switches.
        auto found = parts.find(call.arguments[0]);
        call.results[0] = bool_answer(found != parts.end() && found->second);
    });
    // Builds the handler for one direction. The inner lambda holds its own copies of this and on,
    // so it can outlive switcher, which ends with install.
    auto switcher = [this](bool on) {
        return [this, on](NativeContext& call) {
            parts[call.arguments[0]] = on;
            part_switches.push_back({call.arguments[0], on});
        };
    };
    add_native(natives, problems, native::kWorldPartSwitchOn, switcher(true));
    add_native(natives, problems, native::kWorldPartSwitchOff, switcher(false));
    add_native(natives, problems, native::kHomeInterior, [this, &problems](NativeContext& call) {
        expect_cell(call, 0, key_lento::kInteriorName, problems, "home_interior");
        // Any other name is answered with 0, besides the problem recorded above.
        call.results[0] =
            word_answer(call.arguments[0] == key_lento::kInteriorName ? home_interior : 0);
    });
    add_native(natives, problems, native::kInteriorReady, [this, &problems](NativeContext& call) {
        const uint32_t interior = word_argument(call, 0, problems, "interior_ready");
        call.results[0] = bool_answer(ready_interiors.contains(interior));
    });
    add_native(natives, problems, native::kEntitySetOn, [this, &problems](NativeContext& call) {
        const uint32_t interior = word_argument(call, 0, problems, "entity_set_on");
        const uint32_t set = word_argument(call, 1, problems, "entity_set_on");
        auto found = sets.find({interior, set});
        call.results[0] = bool_answer(found != sets.end() && found->second);
    });
    // Switching a set: the interior and the set, then the game's constant cells (0, 1 to switch
    // it on; 1 to switch it off).
    auto set_switcher = [this, &problems](bool on, const char* name) {
        return [this, &problems, on, name](NativeContext& call) {
            const uint32_t interior = word_argument(call, 0, problems, name);
            const uint32_t set = word_argument(call, 1, problems, name);
            // The trailing cells are flags: each 0 or 1.
            const size_t cells = on ? 4 : 3;
            // Switching on copies cells 2 and 3, switching off only cell 2.
            std::vector<uint64_t> flags(call.arguments.begin() + 2,
                                        call.arguments.begin() + static_cast<long>(cells));
            for (size_t index = 2; index < cells; ++index) {
                // A value such as 2 is recorded, yet it stays in the flags and the set is still
                // switched.
                if (call.arguments[index] > 1) {
                    problems.addf("{}: cell {} is {:#x}, not a flag", name, index,
                                  call.arguments[index]);
                }
            }
            sets[{interior, set}] = on;
            set_switches.push_back({interior, set, on});
            set_switch_flags.push_back(std::move(flags));
            // Called last, so the callback finds the new state and both logs already written. Each
            // switch adds one entry to set_switches and one to set_switch_flags, which keeps their
            // indexes in step.
            if (on_set_switch) on_set_switch(set_switches.back());
        };
    };
    add_native(natives, problems, native::kEntitySetSwitchOn,
               set_switcher(true, "entity_set_switch_on"));
    add_native(natives, problems, native::kEntitySetSwitchOff,
               set_switcher(false, "entity_set_switch_off"));
}

}  // namespace sim
