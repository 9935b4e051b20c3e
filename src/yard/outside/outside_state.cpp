/*
 * Builds the outside record at start-up from the saved edits and the mission flag's site, then
 * publishes it through an atomic pointer. Later users fetch that pointer and work on the state
 * under its mutex. A change to the saved edits goes to the file first and to memory second.
 */
#include "yard/outside/outside_state.hpp"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

// Never destroyed: the game's script thread may still tick while the process exits.
std::atomic<OutsideRecord*> filled_record{nullptr};

}  // namespace

OutsideRecord* outside_record() {
    return filled_record.load(std::memory_order_acquire);
}

Status commit_outside_edit(OutsideState& state, const OutsideEdit& edit, bool remove_only) {
    std::vector<OutsideEdit> edits = state.saved;
    // Works on a copy, so a failed save leaves the state's list as it was; dropping the same
    // object's rows first makes an append a replacement, never a duplicate.
    std::erase_if(edits,
                  [&](const OutsideEdit& other) { return is_same_outside_object(other, edit); });
    if (!remove_only) edits.push_back(edit);
    if (Status saved = save_outside_edits(state.path, state.saved, edits); !saved) return saved;
    state.saved = std::move(edits);
    return {};
}

Result<std::string> load_outside_edits(uint64_t image_base, bool doors_and_parking) {
    if (!doors_and_parking) return fail("door and parking tables required");
    auto path = make_save_path(kOutsideFile);
    if (!path) return fail(path.error());
    auto edits = parse_outside_edits(*path);
    if (!edits) return fail(edits.error());
    auto mission_flag = find_mission_flag(image_base);
    if (!mission_flag) return fail(mission_flag.error());
    auto* record = new OutsideRecord();
    record->state.path = std::move(*path);
    record->state.saved = std::move(*edits);
    record->state.due = now();
    record->state.image_base = image_base;
    record->state.mission_flag = *mission_flag;
    // Counted before publication, because afterwards the state may be read only under the mutex.
    const size_t count = record->state.saved.size();
    OutsideRecord* expected = nullptr;
    if (!filled_record.compare_exchange_strong(expected, record, std::memory_order_acq_rel)) {
        delete record;
        return fail("already loaded");
    }
    return fmt::format("{} saved outdoor edits", count);
}

}  // namespace marrowick
