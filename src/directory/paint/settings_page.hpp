// The Settings page: the heading with the shown category's title, the column of the seven
// categories, the home card of the House prices category (or "This profile"), the rows of the
// shown category with their labels, help texts and values (a pill for a switch, arrows and a
// value box, with its entry field while a number is typed, for the others), the footer with the
// saved state and the two buttons, and the message line.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>

#include "directory/paint/directory_widgets.hpp"
#include "lib/result.hpp"
#include "panel_art/directory_art.hpp"

namespace marrowick {

Status paint_settings_tab(DirectoryPainter& painter, const DirectoryArt& art, uint8_t category);

}  // namespace marrowick
