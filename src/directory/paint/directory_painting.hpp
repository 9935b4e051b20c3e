// One frame of the directory panel: `paint_directory` paints the view over its records into a
// fresh canvas of the screen's size and reports where the clickable controls are, as pixel
// rectangles with the actions they trigger. The panel thread calls it whenever what it shows
// changed; it reads the view and the records and changes neither, calls no native and takes no
// lock.
//
// Every position is given in layout units of a 1920 by 1080 frame, scaled uniformly and centred
// on the canvas. Until the pages are painted, a frame is the panel's ink over the whole screen
// with the two controls of every page's frame, Back and the Resume hint, so that the panel
// stands on the overlay and its frame controls answer.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/rect.hpp"
#include "directory/model/directory_controls.hpp"
#include "directory/model/directory_records.hpp"
#include "directory/model/directory_view.hpp"
#include "lib/result.hpp"

namespace marrowick {

// What the panel thread is started with besides its window (also called `DirectoryArt`): the
// program's picture and the folder of the listing pictures.
struct DirectoryArt {
    std::string picture_path;
    std::string properties_folder;
};

// A pixel rectangle and the action that a click in it triggers.
struct HitRegion {
    Rect rect;
    DirectoryAction action;
};

struct PaintedDirectory {
    Canvas canvas;
    std::vector<HitRegion> hit_regions;  // in painting order
};

// The layout frame on a canvas: min(w / 1920, h / 1080) (w / 1920 when that is no number), and
// the offset that centres the frame.
struct LayoutFrame {
    float scale = 1;
    float offset_x = 0;
    float offset_y = 0;
    Rect to_pixels(const Rect& layout) const;
};
LayoutFrame layout_frame(int32_t width, int32_t height);

inline constexpr uint32_t kDirectoryInk = 0xFF211629;

// The frame; the failure of the first canvas operation that failed.
Result<PaintedDirectory> paint_directory(const DirectoryRecords& records, const DirectoryView& view,
                                         const DirectoryAction& hover, int32_t width,
                                         int32_t height, DirectoryArt& art);

}  // namespace marrowick
