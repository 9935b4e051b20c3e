/*
 * Keeps each panel's latest frame and opacity in one map and the ids marked as shown in a separate
 * set. Painters put frames in under ids from the counter; the hand-over copies the map out and
 * marks ids. Replacing a frame leaves the shown mark alone, while removal clears it.
 */
#include "wyndrel/planes/panel_registry.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace marrowick {
namespace {

struct Registered {
    SharedPanelFrame frame;
    uint8_t opacity = 0;
};

struct PanelRegistry {
    std::mutex mutex;
    std::map<uint64_t, Registered> panels;
};

struct ShownSet {
    std::mutex mutex;
    std::set<uint64_t> ids;
};

// Never destroyed: painters and the host's draw thread may still use them while the process
// exits.
PanelRegistry& registry() {
    static auto* made = new PanelRegistry;
    return *made;
}

ShownSet& shown_set() {
    static auto* made = new ShownSet;
    return *made;
}

std::atomic<uint64_t> next_panel_id{1};

}  // namespace

uint64_t new_panel_id() {
    // Relaxed order is enough: the atomic add alone keeps ids distinct, and no other data is
    // published through the counter.
    return next_panel_id.fetch_add(1, std::memory_order_relaxed);
}

void set_panel(uint64_t id, SharedPanelFrame frame, uint8_t opacity) {
    PanelRegistry& r = registry();
    // Declared ahead of the guard and so destroyed after it; freeing a last reference's blocks
    // would otherwise keep other threads waiting.
    SharedPanelFrame before;  // let go of after the lock
    std::lock_guard lock(r.mutex);
    Registered& entry = r.panels[id];
    before = std::exchange(entry.frame, std::move(frame));
    entry.opacity = opacity;
}

void remove_panel(uint64_t id) {
    SharedPanelFrame before;
    {
        PanelRegistry& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.panels.find(id);
        if (found != r.panels.end()) {
            before = std::move(found->second.frame);
            r.panels.erase(found);
        }
    }
    ShownSet& shown = shown_set();
    std::lock_guard lock(shown.mutex);
    shown.ids.erase(id);
}

bool is_panel_shown(uint64_t id) {
    ShownSet& shown = shown_set();
    std::lock_guard lock(shown.mutex);
    return shown.ids.contains(id);
}

void copy_registered_panels(std::vector<RegisteredPanel>& into) {
    into.clear();
    PanelRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [id, entry] : r.panels) {
        // An entry set with a null frame stays in the map but is passed over; the copied pointer
        // keeps its frame alive after a later replacement or removal.
        if (entry.frame) into.push_back({id, entry.frame, entry.opacity});
    }
}

bool mark_panel_shown(uint64_t id) {
    ShownSet& shown = shown_set();
    std::lock_guard lock(shown.mutex);
    return shown.ids.insert(id).second;
}

}  // namespace marrowick
