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
#include <optional>
#include <span>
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
    std::vector<HitRegion> hover_marks;  // DirectoryPainter::hover_marks
};

// The frame on a canvas of width × height pixels; the failure of the first operation that
// failed (a canvas of a size it cannot have, a picture that decodes to an impossible size, a
// text without a font, a translation that lost the editor key's place).
Result<PaintedDirectory> paint_directory(const DirectoryRecords& records, const DirectoryView& view,
                                         const DirectoryAction& hover, int32_t width,
                                         int32_t height, DirectoryArt& art);

// The frame painted again over a canvas that holds it already with the same records, view and
// size but perhaps another hover: only the pixels inside `damage` are painted, and they come out
// as `paint_directory` gives them. The caller makes sure that what differs lies inside it.
Result<std::vector<HitRegion>> repaint_directory_part(Canvas& canvas, const PixelBox& damage,
                                                      const DirectoryRecords& records,
                                                      const DirectoryView& view,
                                                      const DirectoryAction& hover,
                                                      DirectoryArt& art);

// The pixels that a change of the frame's hover from `before` to `after` repaints, from the
// frame's hit regions and hover marks: every region and mark of either action, grown by the
// anti-aliased edge; none when an action other than kNone has no region in the frame, which then
// has to be painted whole.
std::optional<PixelBox> hover_damage(std::span<const HitRegion> regions,
                                     std::span<const HitRegion> marks,
                                     const DirectoryAction& before, const DirectoryAction& after);

// The same frame on any surface; gives its hit regions, and its hover marks into `hover_marks`
// when given.
Result<std::vector<HitRegion>> paint_directory_on(DirectorySurface& surface,
                                                  const DirectoryRecords& records,
                                                  const DirectoryView& view,
                                                  const DirectoryAction& hover, DirectoryArt& art,
                                                  std::vector<HitRegion>* hover_marks = nullptr);

}  // namespace marrowick
