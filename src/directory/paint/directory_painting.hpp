// One frame of the directory panel: `paint_directory` paints the view over its records into a
// fresh canvas of the screen's size and reports where the clickable controls are, as pixel
// rectangles with the actions they trigger. The panel thread calls it whenever what it shows
// changed; it reads the view and the records and changes neither, calls no native and takes no
// lock. Only the backdrops of the `DirectoryArt` are kept from one frame to the next.
//
// Every frame is the backdrop, the program's picture (or its name), the tab row, the money line
// (not on the Residents page), the page of the view, and last the Back control and the Resume
// hint, so that these two stay above a dialog's veil. The Listings page, the listing page and
// its two dialogs, the Settings page and the Residents page are painted between the frame's
// parts.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "directory/paint/directory_widgets.hpp"
#include "lib/result.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "panel_art/directory_art.hpp"
#include "panel_art/directory_surface.hpp"

namespace marrowick {

struct PaintedDirectory {
    Canvas canvas;
    std::vector<HitRegion> hit_regions;  // in painting order
};

// The frame on a canvas of width × height pixels; the failure of the first operation that
// failed (a canvas of a size it cannot have, a picture that decodes to an impossible size, a
// text without a font, a translation that lost the editor key's place).
Result<PaintedDirectory> paint_directory(const DirectoryRecords& records, const DirectoryView& view,
                                         const DirectoryAction& hover, int32_t width,
                                         int32_t height, DirectoryArt& art);

// The same frame on any surface; gives its hit regions.
Result<std::vector<HitRegion>> paint_directory_on(DirectorySurface& surface,
                                                  const DirectoryRecords& records,
                                                  const DirectoryView& view,
                                                  const DirectoryAction& hover, DirectoryArt& art);

}  // namespace marrowick
