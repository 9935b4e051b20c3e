#include "making/creation_state.hpp"

#include <cstring>

namespace marrowick {

uint32_t StrongHandle::first_word() const {
    uint32_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

// Never destroyed: the game's threads may still run the hook while the process exits.
TaskSlot& task_slot() {
    static auto* slot = new TaskSlot();
    return *slot;
}

WatchList& watch_list() {
    static auto* list = new WatchList();
    return *list;
}

OnceCell<MakingHookCell>& making_hook_cell() {
    static auto* cell = new OnceCell<MakingHookCell>();
    return *cell;
}

}  // namespace marrowick
