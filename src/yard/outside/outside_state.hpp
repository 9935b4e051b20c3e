// The single state of the outside edits: the path of marrowick-outside.tsv and the saved edits
// as last read or written, the status last logged, the visit's due time and cursor, the game
// image and the mission flag's site, and whether moves are blocked until restart; one global
// behind one mutex, filled once by `load_outside_edits` and kept until the program ends. The
// one operation by which the saved edits change, `commit_outside_edit`, holds it.
// Threads: `load_outside_edits` the start thread; the rest any thread under the mutex (the
// script thread in practice). Lock order: this state before the yard state, never the reverse.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "yard/outside/site/outside_site_checks.hpp"
#include "yard/outside_file.hpp"

namespace marrowick {

// One edit in effect in the game: a hide, or a move with its copy.
struct AppliedOutsideEdit {
    std::optional<EntityHandle> copy;  // a move's
    OutsideEdit edit;
    ObjectBox box;
    EntityHandle game_object;  // the game's own object that the edit hides
    // After a failed undo: the wait before the edit is visited again, doubled by each failure,
    // and when it ends.
    Duration undo_wait{};
    Instant undo_not_before{};
};

// The edit being applied.
struct OutsideStep {
    bool copy_placed = false;  // the stage: applying, or copy placed
    std::optional<EntityHandle> copy;
    OutsideEdit edit;
    ObjectBox box;
    bool creation_asked = false;  // while a move's copy is awaited
    Vector3 creation_point;
    Instant not_before{};  // for a waiting copy: when the step began
    EntityHandle game_object;
    bool object_hidden = false;  // this step registered the hide of the game's object
};

struct OutsideState {
    std::optional<OutsideStep> step;
    std::string path;
    std::vector<OutsideEdit> saved;  // equal to the file's content as last read or written
    std::vector<AppliedOutsideEdit> applied;
    std::optional<std::pair<uint32_t, std::string>> last_status;
    Instant due{};
    size_t cursor = 0;
    uint64_t image_base = 0;
    uint64_t mission_flag = 0;
    bool blocked = false;
};

struct OutsideRecord {
    std::mutex mutex;
    OutsideState state;
    // When the step next has work: at once while a step is held, the state's due time while
    // edits are saved, never without either (only the step itself saves one). Written under the
    // mutex at the end of every step, the only code that changes the state after start-up, and
    // read by the step before it takes the mutex; none until the first step.
    DueTime wake;
};

// The filled record, or null while none is (the outside edits are then off).
OutsideRecord* outside_record();

// The only change of the saved edits: every edit of the same object is dropped, the edit
// appended unless `remove_only`, and the file saved against the state's saved edits; on
// success the state holds the new list, on failure it is unchanged and the writer's text is the
// answer.
Status commit_outside_edit(OutsideState& state, const OutsideEdit& edit, bool remove_only);

// The start-up load: "{} saved outdoor edits", or "door and parking tables required" without
// `doors_and_parking`, the failure of the save path, the file's reader or the mission flag's
// site, or "already loaded".
Result<std::string> load_outside_edits(uint64_t image_base, bool doors_and_parking);

}  // namespace marrowick
