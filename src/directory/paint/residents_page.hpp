// The Residents page, by its step: the overview of a slot (the animal's picture, the slot tabs,
// the home, the animal's name and state, the buttons and the hint), the choice of kind, the
// breed and coat lists in pages of eight, the name entry and the confirmation.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>

#include "directory/paint/directory_widgets.hpp"
#include "lib/result.hpp"
#include "panel_art/directory_art.hpp"

namespace marrowick {

// The page for the listing (which must be one of the records') at the step.
Status paint_residents_tab(DirectoryPainter& painter, const DirectoryArt& art, uint64_t listing,
                           uint8_t step);

}  // namespace marrowick
