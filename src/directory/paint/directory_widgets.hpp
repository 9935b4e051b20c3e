// What every directory page paints with: the layout frame of 1920 by 1080 units and its scale,
// the palette, the painting context of one frame (`DirectoryPainter`, with the hit regions in
// painting order), the small widgets (boxes, texts, headings, section labels, buttons, icons and
// the sentence with the editor key in a key cap) and the listing texts that several pages
// share. Every widget takes layout units and scales them onto the painter's surface.
//
// The first failure of the surface ends the frame: the painter keeps it, every widget does
// nothing once it is kept, and the page gives it back as its own.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/soft/rect.hpp"
#include "language/text_drawing.hpp"
#include "lib/result.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "panel_art/directory_surface.hpp"

namespace marrowick {

// ---- The palette (straight 0xAARRGGBB) ----
namespace palette {
inline constexpr uint32_t kInk = 0xFF211629;
inline constexpr uint32_t kCream = 0xFFFFF2D8;
inline constexpr uint32_t kMuted = 0xFFCBBFD1;
inline constexpr uint32_t kAccent = 0xFFFF7882;
inline constexpr uint32_t kMint = 0xFF84E5C5;
inline constexpr uint32_t kAmber = 0xFFFFC179;
inline constexpr uint32_t kPanel = 0xFF23182C;
inline constexpr uint32_t kPanelLit = 0xFF362337;
inline constexpr uint32_t kHairline = 0x32FFF2D8;
inline constexpr uint32_t kTabGlow = 0x32FF7882;
inline constexpr uint32_t kButtonIdle = 0x87211629;
inline constexpr uint32_t kShadow = 0x4413051C;
inline constexpr uint32_t kShade = 0x75120719;
inline constexpr uint32_t kDialog = 0xF9211629;
}  // namespace palette

// The layout frame on a canvas of w by h pixels: the scale min(w / 1920, h / 1080) (w / 1920
// when that comparison gives no number), and the offset that centres the frame.
struct LayoutFrame {
    float scale = 1;
    float offset_x = 0;
    float offset_y = 0;
    Rect to_pixels(const Rect& layout) const;
};
LayoutFrame layout_frame(float width, float height);

// A pixel rectangle and the action that a click in it triggers.
struct HitRegion {
    Rect rect;
    DirectoryAction action;
    friend bool operator==(const HitRegion&, const HitRegion&) = default;
};

// The painting context of one frame; the view and the records are only read.
struct DirectoryPainter {
    DirectoryPainter(DirectorySurface& surface, const DirectoryRecords& records,
                     const DirectoryView& view, const DirectoryAction& hover);

    DirectorySurface& surface;
    const DirectoryRecords& records;
    const DirectoryView& view;
    DirectoryAction hover;  // kind 255: none
    LayoutFrame frame;
    std::vector<HitRegion> hit_regions;  // in painting order
    // Where a hover is shown beyond its control's hit regions (in pixels, with its action).
    std::vector<HitRegion> hover_marks;
    Status failure;  // the first failure of the frame

    bool is_focused(const DirectoryAction& action) const { return view.focus == action; }
    bool is_hovered(const DirectoryAction& action) const { return hover == action; }

    bool failed() const { return !failure; }
    // Keeps the answer when it is the frame's first failure.
    void keep(const Status& answer);
    // The surface's width of the text in pixels; none once the frame failed.
    std::optional<float> measure(std::string_view text, bool semibold, bool display, float size);
};

// The five line icons, polylines on a 24 by 24 grid, and the Residents page's paw print of four
// toe pads and one main pad, filled.
enum class DirectoryIcon : uint8_t { Pin = 0, House = 1, Car = 2, Arrow = 3, Check = 4, Paw = 5 };

// ---- The widgets (layout units) ----

void fill_layout_rect(DirectoryPainter& painter, const Rect& rect, uint32_t colour, float radius);
// A box's shadow and then the box (`DirectorySurface::fill_shadowed`).
void fill_layout_shadowed(DirectoryPainter& painter, const Rect& shadow, uint32_t shadow_colour,
                          float shadow_radius, const Rect& rect, uint32_t colour, float radius);
// The line width is at least 1 pixel.
void stroke_layout_rect(DirectoryPainter& painter, const Rect& rect, uint32_t colour, float radius,
                        float line_width);
// The text as given (callers translate it), regular or semibold, never the display face.
void draw_layout_text(DirectoryPainter& painter, const Rect& rect, std::string_view text,
                      uint32_t colour, float size, bool semibold = false,
                      TextAlign align = TextAlign::Left);
// The text in capitals, shrunk (to no less than 0.32 of its size) until it fits the rectangle,
// left-aligned, cream, semibold, display face.
void draw_heading(DirectoryPainter& painter, const Rect& rect, std::string_view text, float size);
// Appends the region and answers whether its action has the focus.
bool add_hit_region(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action);
// Notes that a hover of the action may change the rectangle's pixels, where the action's hit
// regions do not hold them all; every frame notes it, whatever its hover.
void add_hover_mark(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action);
void draw_button(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action,
                 std::string_view label, bool primary);
// A short bar and the text in capitals with thin spaces between its characters.
void draw_section_label(DirectoryPainter& painter, float x, float y, std::string_view text,
                        uint32_t colour);
void draw_icon(DirectoryPainter& painter, DirectoryIcon icon, uint32_t colour, float x, float y,
               float size);
// A translated template with one "{}" (the caller's `tr` of the English), the records' editor
// key drawn in a key cap where the placeholder stands. The frame fails with "missing editor
// key" when the translation kept no placeholder.
void draw_key_sentence(DirectoryPainter& painter, const Rect& rect, std::string_view translated,
                       uint32_t colour, float size);

// The text in capitals with U+2009 THIN SPACE between every two characters.
std::string spaced_capitals(std::string_view text);

// ---- The shared texts ----

// "Off market" without a price, the money text above 0, "Free" for 0 (translated).
std::string listing_price_text(const DirectoryListing& listing);
std::string parking_spaces_text(uint64_t count);

// A row of the at-a-glance facts: the translated label and its value.
struct GlanceRow {
    std::string label;
    std::string value;
    bool vehicles = false;  // a row about parking or vehicles (drawn with the car)
    friend bool operator==(const GlanceRow&, const GlanceRow&) = default;
};
// Parking, vehicles, furniture and access, as far as the listing knows them (at most four).
std::vector<GlanceRow> listing_glance_rows(const DirectoryListing& listing);

}  // namespace marrowick
