// The directory's pictures: the backdrop under every frame (a listing's picture on the pages of
// one listing, the general sky elsewhere, each darkened towards the panel's ink so that the
// texts over it stay readable), the small illustration (a sky with a sun and three houses) that
// stands in for a missing picture, and a listing's card picture.
//
// The pictures are optional files of the properties folder, named by the listing's key in eight
// lower-case hexadecimal digits: "{key}.jpg" the listing's backdrop, "{key}-card.jpg" its card,
// and "sky.jpg" the general backdrop; any PNG or JPEG serves, whatever its name says. A painted
// backdrop is kept by canvas size and listing, one for a listing and one general, so that a
// frame over an unchanged backdrop costs one copy of its pixels.
// Threads: a painter (the directory's panel thread, which owns its `DirectoryArt`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/picture.hpp"
#include "canvas/soft/rect.hpp"
#include "lib/result.hpp"
#include "panel_art/directory_surface.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The backdrop last painted into one slot, with what it was painted for.
struct BackdropCache {
    BackdropSubject subject;
    int32_t width = 0;
    int32_t height = 0;
    std::optional<PixelWords> pixels;  // none until a backdrop was painted
};

// Reads and scales a picture file as `decode_picture` does.
using PictureDecoder = Result<Picture> (*)(const std::string& path, int32_t max_width,
                                           int32_t max_height);

// What the panel thread paints the directory with: the program's picture, the folder of the
// listings' pictures (the folder of properties/homes.tsv; empty: none), and the two backdrops
// it keeps.
struct DirectoryArt {
    DirectoryArt() = default;
    DirectoryArt(std::string picture, std::string properties)
        : picture_path(std::move(picture)), properties_folder(std::move(properties)) {}

    std::string picture_path;
    std::string properties_folder;
    BackdropCache listing_backdrop;
    BackdropCache general_backdrop;
    // How a backdrop's file is decoded (a test counts the decodes through it).
    PictureDecoder decode = &decode_picture;
};

// The palette's ink, which the backdrop fills and shades towards.
inline constexpr uint32_t kBackdropInk = 0xFF211629;

// The file names of a listing's pictures and of the general backdrop.
std::string listing_backdrop_file(PropertyKey key);
std::string listing_card_file(PropertyKey key);
inline constexpr const char* kSkyFile = "sky.jpg";

// Fills the whole canvas with the subject's backdrop: the kept pixels when the slot holds this
// subject at this size; otherwise the picture (or the illustration when the file gives none)
// stretched over a 16:9 target that covers the canvas, then shaded, and kept in the slot.
// Fails with "{} pixels for a picture of {} by {}" for a picture that does not hold its size.
Status paint_backdrop(Canvas& canvas, DirectoryArt& art, const BackdropSubject& subject);

// The picture, taken as opaque, stretched over the target that keeps 16:9 and covers the canvas:
// each pixel is the picture's bilinear sample (`sample_bilinear`) blended over it by the share
// of it that the target covers (and the canvas's mask), each channel rounded. The backdrop is
// painted with `cover_with_picture`; `cover_with_picture_by_float_rule` is the rule as first
// written, a pixel at a time in floats, whose words the other gives bit for bit.
void cover_with_picture(Canvas& canvas, const Picture& picture);
void cover_with_picture_by_float_rule(Canvas& canvas, const Picture& picture);

// The weights (0 to 256) of a listing backdrop's columns: dark left of the band, rising across
// it, full from 0.819 of it on.
std::vector<uint32_t> make_shade_curve(int32_t width, float band);

// The illustration in a pixel rectangle: plum sky, amber sun, three houses with windows.
Status paint_illustration(DirectorySurface& surface, const Rect& rect);

// The listing's card picture scaled into the rectangle, or the illustration when the file is
// missing, unreadable or gives no picture.
Status draw_listing_picture(DirectorySurface& surface, const std::string& properties_folder,
                            const Rect& rect, PropertyKey key);

// `draw_listing_picture` clipped to the rounded rectangle of the radius (pixels).
Status draw_rounded_picture(DirectorySurface& surface, const DirectoryArt& art, const Rect& rect,
                            float radius, PropertyKey key);

}  // namespace marrowick
