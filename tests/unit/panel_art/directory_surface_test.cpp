// The canvas surface over a canvas whose words are unset: whatever its first operation, and when
// it has none, the pixels come out as over a cleared canvas; and a shadow beneath a box painted
// in one go, under clip boxes that miss either of them, as the two fills one after the other.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "panel_art/directory_surface.hpp"

namespace {

using marrowick::Canvas;
using marrowick::CanvasSurface;
using marrowick::PixelBox;
using marrowick::Point;
using marrowick::Rect;

// A canvas made for overwriting, its words set to a pattern that no painting gives.
Canvas garbage_canvas(int width, int height) {
    Canvas canvas = *marrowick::make_canvas_for_overwrite(width, height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i)
        canvas.pixels[i] = 0xDEADBEEFu ^ static_cast<uint32_t>(i * 2654435761u);
    return canvas;
}

TEST(CanvasSurfaceOverUnwritten, EveryFirstOperationPaintsAsOverAClearedCanvas) {
    using Paint = std::function<void(CanvasSurface&)>;
    const std::array<Point, 3> roof = {{{4, 30}, {30, 6}, {56, 30}}};
    const struct {
        const char* name;
        Paint paint;
    } cases[] = {
        {"nothing", [](CanvasSurface&) {}},
        {"a translucent panel over the whole canvas, then more",
         [](CanvasSurface& s) {
             s.fill({0, 0, 60, 40}, 0xF5211629u, 13);
             s.stroke({1, 1, 58, 38}, 0x33FFF2D8u, 13, 1);
             s.fill({10, 10, 20, 12}, 0xFF473545u, 4);
         }},
        {"an opaque box inside the canvas",
         [](CanvasSurface& s) {
             s.fill({7.5f, 3.25f, 30, 20}, 0xFFFF7882u, 6);
         }},
        {"a box of no size",
         [](CanvasSurface& s) {
             s.fill({5, 5, 0, 10}, 0xFFFFFFFFu, 2);
         }},
        {"a box off the canvas",
         [](CanvasSurface& s) {
             s.fill({100, 100, 10, 10}, 0xFFFFFFFFu, 2);
         }},
        {"an outline",
         [](CanvasSurface& s) {
             s.stroke({3, 3, 50, 30}, 0x55FFF2D8u, 8, 1.3f);
         }},
        {"a line", [&](CanvasSurface& s) { s.polyline(roof, 0xFF84E5C5u, 3); }},
        {"a missing picture",
         [](CanvasSurface& s) {
             (void)s.picture_file("/nonexistent/picture.png", {0, 0, 9, 9});
         }},
        {"a shadow beneath a box",
         [](CanvasSurface& s) {
             s.fill_shadowed({4, 8, 40, 28}, 0x4413051Cu, 6, {4, 4, 40, 28}, 0xFF23182Cu, 5);
         }},
        {"a fill through a rounded clip",
         [](CanvasSurface& s) {
             s.clip_to_rounded_rect({5, 5, 40, 25}, 10);
             s.fill({0, 0, 60, 40}, 0xC0FFF2D8u, 0);
             s.clear_clip();
             s.fill({20, 20, 30, 15}, 0x80FF7882u, 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cleared = *marrowick::make_canvas(60, 40);
        {
            CanvasSurface surface(cleared);
            c.paint(surface);
        }
        Canvas unwritten = garbage_canvas(60, 40);
        {
            CanvasSurface surface(unwritten, CanvasSurface::Unwritten{});
            c.paint(surface);
        }
        EXPECT_EQ(unwritten.pixels, cleared.pixels);
        EXPECT_FALSE(unwritten.mask);
    }

    // Under a clip box the first fill writes only inside it, and the rest is cleared too.
    Canvas cleared = *marrowick::make_canvas(60, 40);
    Canvas unwritten = garbage_canvas(60, 40);
    cleared.clip = unwritten.clip = PixelBox{10, 5, 40, 30};
    {
        CanvasSurface plain(cleared);
        plain.fill({0, 0, 60, 40}, 0xF5211629u, 13);
        CanvasSurface surface(unwritten, CanvasSurface::Unwritten{});
        surface.fill({0, 0, 60, 40}, 0xF5211629u, 13);
    }
    EXPECT_EQ(unwritten.pixels, cleared.pixels);

    // The canvas asked of the surface is cleared first.
    Canvas asked = garbage_canvas(8, 8);
    CanvasSurface surface(asked, CanvasSurface::Unwritten{});
    EXPECT_EQ(surface.canvas().pixels, std::vector<uint32_t>(64, 0u));
}

TEST(CanvasSurfaceShadowed, UnderAnyClipBoxGivesTheTwoFillsOneAfterTheOther) {
    const Rect shadow{10, 30, 60, 40};
    const Rect box{10, 20, 60, 40};
    const struct {
        const char* name;
        std::optional<PixelBox> clip;
    } cases[] = {
        {"no clip", std::nullopt},
        {"a clip over both", PixelBox{0, 0, 100, 90}},
        {"a clip of the shadow's bottom rows alone", PixelBox{0, 66, 100, 90}},
        {"a clip of the box's top rows alone", PixelBox{0, 0, 100, 24}},
        {"a clip that misses both", PixelBox{80, 0, 100, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas two = *marrowick::make_canvas(100, 90);
        std::fill(two.pixels.begin(), two.pixels.end(), 0xFF405060u);
        two.clip = c.clip;
        Canvas one = two;
        CanvasSurface(two).fill(shadow, 0x4413051Cu, 15);
        CanvasSurface(two).fill(box, 0xFF23182Cu, 14);
        CanvasSurface(one).fill_shadowed(shadow, 0x4413051Cu, 15, box, 0xFF23182Cu, 14);
        EXPECT_EQ(one.pixels, two.pixels);
    }
}

}  // namespace
