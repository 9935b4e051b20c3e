// The Listings page: the title of the tab, the sort and filter controls, the visible group of
// up to three listings as cards, the empty state when the group holds none, the at-a-glance
// panel of a single owned home on the My homes tab, and the footer with the count, the paging
// controls and the key hints. What is visible, in which order and which group is shown are the
// view's; the page only shows them.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>

#include "directory/paint/directory_widgets.hpp"
#include "lib/result.hpp"
#include "panel_art/directory_art.hpp"

namespace marrowick {

// The page, between the frame's money line and its Back control.
Status paint_listings(DirectoryPainter& painter, const DirectoryArt& art);

}  // namespace marrowick
