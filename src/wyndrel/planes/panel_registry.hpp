// The panels on the overlay: an ordered map from panel id to the panel's latest frame and its
// opacity, walked in ascending id order by the hand-over, and beside it the set of panels that
// were wholly drawn since they were last removed. Panel ids come from one counter; the home
// editor's and the notice banner's carry a tag bit, so they are handed over after the
// directory's.
// Threads: any thread. The registry and the shown set each have a mutex of their own, held
// only for one change, lookup or copy; `remove_panel` takes them one after the other.
#pragma once

#include <cstdint>
#include <vector>

#include "wyndrel/planes/panel_frame.hpp"

namespace marrowick {

inline constexpr uint64_t kPanelTagHome = uint64_t{1} << 48;
inline constexpr uint64_t kPanelTagNotice = uint64_t{1} << 49;

// The next id of the one counter, starting at 1; the owner ORs in its tag.
uint64_t new_panel_id();

// Puts the panel in the registry, letting go of the frame held before under that id.
void set_panel(uint64_t id, SharedPanelFrame frame, uint8_t opacity);

// Takes the panel out of the registry, then out of the shown set; an unknown id is ignored.
// The hand-over releases its canvases at the next overlay frame.
void remove_panel(uint64_t id);

// Whether every tile of the panel was drawn at least once since it was last removed.
bool is_panel_shown(uint64_t id);

// ---- For the hand-over ----

struct RegisteredPanel {
    uint64_t id = 0;
    SharedPanelFrame frame;
    uint8_t opacity = 0;
};

// Replaces `into` with every registered panel, in ascending id order (the vector keeps its
// room, so a steady frame allocates nothing).
void copy_registered_panels(std::vector<RegisteredPanel>& into);

// Adds the id to the shown set; true when it was not there before.
bool mark_panel_shown(uint64_t id);

}  // namespace marrowick
