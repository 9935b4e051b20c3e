// The layout frame, the widgets and the shared listing texts.
//
// Sections:
//   1. The layout frame and the painter
//   2. Boxes, texts, headings and hit regions
//   3. Buttons and section labels
//   4. Icons
//   5. The key sentence
//   6. The shared texts
#include "directory/paint/directory_widgets.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>

#include "canvas/soft/point.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"
#include "lib/letter_case.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kThinSpace = "\u2009";
// Stands for the editor key while draw_key_sentence looks for its place; it takes several bytes in
// UTF-8, so the code skips it by size() and not by one.
constexpr std::string_view kKeyMark = "\uFFFC";

// The text in capitals by the full Unicode mapping; a text that cannot be mapped (not UTF-8)
// is shown as it is.
std::string capitals_of(std::string_view text) {
    Result<std::string> upper = to_upper_case(text);
    return upper ? std::move(*upper) : std::string(text);
}

}  // namespace

// ---- 1. The layout frame and the painter -----------------------------------------------------

Rect LayoutFrame::to_pixels(const Rect& layout) const {
    // The offset is already in pixels, so it is added after the scaling; sizes take the scale
    // alone.
    return {layout.x * scale + offset_x, layout.y * scale + offset_y, layout.w * scale,
            layout.h * scale};
}

LayoutFrame layout_frame(float w, float h) {
    const float by_width = w / 1920.0f;
    const float by_height = h / 1080.0f;
    // The smaller of the two; a comparison with a side that is no number gives none, and then
    // the width decides.
    float scale = by_width <= by_height ? by_width : by_height;
    // A comparison with NaN is false and picks by_height, so a NaN height ends up here and is
    // replaced by the width's scale.
    if (std::isnan(scale)) scale = by_width;
    // Half of what the scaled frame leaves free goes on each side. A canvas of 1280 × 1024 gives
    // the scales 0.667 and 0.948; the smaller wins, the frame is 1280 × 720 pixels, and the
    // offsets are 0 and 152.
    return {scale, (w - 1920.0f * scale) / 2, (h - 1080.0f * scale) / 2};
}

// The surface, the records and the view are held by reference and have to outlive the painter; the
// hover is copied. The frame is worked out once here, so the surface must keep its size while the
// painter is in use.
DirectoryPainter::DirectoryPainter(DirectorySurface& surface_, const DirectoryRecords& records_,
                                   const DirectoryView& view_, const DirectoryAction& hover_)
    : surface(surface_),
      records(records_),
      view(view_),
      hover(hover_),
      frame(layout_frame(static_cast<float>(surface_.width()),
                         static_cast<float>(surface_.height()))) {}

// A later failure does not replace the first one, and a later success does not clear it, so a page
// can paint on and look at the failure once at its end.
void DirectoryPainter::keep(const Status& answer) {
    if (!answer && !failed()) failure = answer;
}

// The size is in pixels here, not in layout units: callers multiply by the frame's scale first. An
// empty answer means that the frame has failed, now or earlier, and the failure is already kept,
// so a caller only has to return.
std::optional<float> DirectoryPainter::measure(std::string_view text, bool semibold, bool display,
                                               float size) {
    if (failed()) return std::nullopt;
    Result<float> width = surface.measure(text, semibold, display, size);
    if (!width) {
        failure = fail(width.error());
        return std::nullopt;
    }
    return *width;
}

// ---- 2. Boxes, texts, headings and hit regions -------------------------------------------------

void fill_layout_rect(DirectoryPainter& painter, const Rect& rect, uint32_t colour, float radius) {
    if (painter.failed()) return;
    painter.surface.fill(painter.frame.to_pixels(rect), colour, radius * painter.frame.scale);
}

void fill_layout_shadowed(DirectoryPainter& painter, const Rect& shadow, uint32_t shadow_colour,
                          float shadow_radius, const Rect& rect, uint32_t colour, float radius) {
    if (painter.failed()) return;
    const float scale = painter.frame.scale;
    painter.surface.fill_shadowed(painter.frame.to_pixels(shadow), shadow_colour,
                                  shadow_radius * scale, painter.frame.to_pixels(rect), colour,
                                  radius * scale);
}

void stroke_layout_rect(DirectoryPainter& painter, const Rect& rect, uint32_t colour, float radius,
                        float line_width) {
    if (painter.failed()) return;
    const float scale = painter.frame.scale;
    // Without the lower bound a thin outline would fall below one pixel on small canvases: 1.5
    // units at a scale of 0.5 would be 0.75 pixels and are drawn as 1.
    painter.surface.stroke(painter.frame.to_pixels(rect), colour, radius * scale,
                           std::max(1.0f, line_width * scale));
}

void draw_layout_text(DirectoryPainter& painter, const Rect& rect, std::string_view text,
                      uint32_t colour, float size, bool semibold, TextAlign align) {
    if (painter.failed()) return;
    painter.keep(painter.surface.text(painter.frame.to_pixels(rect), text,
                                      size * painter.frame.scale,
                                      {.colour = colour, .align = align, .semibold = semibold}));
}

void draw_heading(DirectoryPainter& painter, const Rect& rect, std::string_view text, float size) {
    const std::string capitals = capitals_of(text);
    const Rect box = painter.frame.to_pixels(rect);
    const float scaled = size * painter.frame.scale;
    // Measured with the same capitals, face and pixel size as the drawing below, so that the ratio
    // to the box's pixel width holds.
    const std::optional<float> measured = painter.measure(capitals, true, true, scaled);
    if (!measured) return;
    // A box of 300 pixels and a text of 500 give 0.6. A text of 1200 would give 0.25 and is held
    // at 0.32, so a very long heading can still be wider than its box. The upper bound of 1 keeps
    // short texts from growing.
    const float fit = std::max(0.32f, std::min(1.0f, box.w / *measured));
    painter.keep(
        painter.surface.text(box, capitals, scaled * fit,
                             {.colour = palette::kCream, .display = true, .semibold = true}));
}

// Regions are stored in pixels, with the frame's offset included. They are added even after a
// failure, as nothing here touches the surface. The answer speaks of the focus only; a hover has
// to be asked for separately.
bool add_hit_region(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action) {
    painter.hit_regions.push_back({painter.frame.to_pixels(rect), action});
    return painter.is_focused(action);
}

void add_hover_mark(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action) {
    painter.hover_marks.push_back({painter.frame.to_pixels(rect), action});
}

// ---- 3. Buttons and section labels -------------------------------------------------------------

void draw_button(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action,
                 std::string_view label, bool primary) {
    const bool focused = add_hit_region(painter, rect, action);
    const bool hovered = painter.is_hovered(action);
    uint32_t fill = palette::kButtonIdle;
    // Hover comes first, then primary, then focus. A focused primary button therefore keeps its
    // accent fill and shows the focus by its cream outline alone, while a hovered one turns cream
    // with an accent outline.
    if (hovered) {
        fill = palette::kCream;
    } else if (primary) {
        fill = palette::kAccent;
    } else if (focused) {
        fill = palette::kCream;
    }
    fill_layout_rect(painter, rect, fill, 8);
    // Only a primary button with neither focus nor hover goes without an outline.
    if (!primary || focused || hovered) {
        const uint32_t outline = hovered   ? palette::kAccent
                                 : focused ? palette::kCream
                                           : palette::kHairline;
        stroke_layout_rect(painter, rect, outline, 8, focused || hovered ? 3.0f : 1.5f);
    }
    // The dark ink goes with the cream and accent fills; cream text is left for the idle fill,
    // which is dark itself.
    const uint32_t ink = primary || focused || hovered ? palette::kInk : palette::kCream;
    draw_layout_text(painter, rect, label, ink, rect.h >= 64 ? 27.0f : 22.0f, true,
                     TextAlign::Centre);
}

// Capitals come before the spacing because the full mapping can lengthen a text: "ß" becomes "SS",
// and both letters then get their own space. An empty text stays empty.
std::string spaced_capitals(std::string_view text) {
    const std::string capitals = capitals_of(text);
    const std::string_view view = capitals;
    std::string out;
    size_t at = 0;
    while (at < view.size()) {
        const size_t start = at;
        // Moves `at` past one whole code point, so a character of several bytes is never split;
        // the loop ends only because `at` advances on each pass.
        next_code_point(view, at);
        if (start != 0) out.append(kThinSpace);
        out.append(view.substr(start, at - start));
    }
    return out;
}

void draw_section_label(DirectoryPainter& painter, float x, float y, std::string_view text,
                        uint32_t colour) {
    // The bar's middle lies at y + 22.5, which is also the middle of the 45-unit text box beside
    // it.
    fill_layout_rect(painter, {x, y + 21, 37, 3}, colour, 1);
    draw_layout_text(painter, {x + 50, y, 675, 45}, spaced_capitals(text), colour, 20, true);
}

// ---- 4. Icons --------------------------------------------------------------------------------

namespace {

struct GridPoint {
    int8_t x;
    int8_t y;
};
using GridLine = std::initializer_list<GridPoint>;

// The outline repeats its first point at the end, which closes the shape; the car body does the
// same.
constexpr GridLine kPinOutline = {{12, 22}, {6, 15}, {4, 11}, {4, 7},   {6, 4},   {9, 2},
                                  {15, 2},  {18, 4}, {20, 7}, {20, 11}, {18, 15}, {12, 22}};
constexpr GridLine kHouseRoof = {{1, 11}, {12, 2}, {23, 11}};
// Open at the top: both walls start at y = 8, about where the roof line passes at x = 5 and x =
// 19.
constexpr GridLine kHouseWalls = {{5, 8},   {5, 21},  {10, 21}, {10, 14},
                                  {14, 14}, {14, 21}, {19, 21}, {19, 8}};
constexpr GridLine kCarBody = {{2, 18},  {2, 12},  {4, 10},  {6, 5}, {18, 5},
                               {20, 10}, {22, 12}, {22, 18}, {2, 18}};
constexpr GridLine kCarWaist = {{4, 10}, {20, 10}};
constexpr GridLine kCarLeftLamp = {{5, 14}, {8, 14}};
constexpr GridLine kCarRightLamp = {{16, 14}, {19, 14}};
constexpr GridLine kCarLeftWheel = {{5, 18}, {5, 21}};
constexpr GridLine kCarRightWheel = {{19, 18}, {19, 21}};
constexpr GridLine kArrowShaft = {{2, 12}, {22, 12}};
constexpr GridLine kArrowHead = {{14, 4}, {22, 12}, {14, 20}};
constexpr GridLine kCheck = {{3, 12}, {9, 18}, {21, 5}};

std::initializer_list<GridLine> icon_lines(DirectoryIcon icon) {
    // An initializer_list only refers to its elements. These lists are static so that the one
    // returned still has its elements after the call; a plain local list would leave the caller
    // with dangling ones.
    static constexpr std::initializer_list<GridLine> kPin = {kPinOutline};
    static constexpr std::initializer_list<GridLine> kHouse = {kHouseRoof, kHouseWalls};
    static constexpr std::initializer_list<GridLine> kCar = {
        kCarBody, kCarWaist, kCarLeftLamp, kCarRightLamp, kCarLeftWheel, kCarRightWheel};
    static constexpr std::initializer_list<GridLine> kArrow = {kArrowShaft, kArrowHead};
    static constexpr std::initializer_list<GridLine> kCheckMark = {kCheck};
    switch (icon) {
        case DirectoryIcon::Pin:
            return kPin;
        case DirectoryIcon::House:
            return kHouse;
        case DirectoryIcon::Car:
            return kCar;
        case DirectoryIcon::Arrow:
            return kArrow;
        case DirectoryIcon::Check:
            return kCheckMark;
        case DirectoryIcon::Paw:
            // The paw has no lines and gets the empty list; draw_icon paints it with draw_paw
            // before it would ask for lines.
            break;
    }
    return {};
}

// A paw print on the 24-unit grid: four toe pads in an arc over one wide main pad.
void draw_paw(DirectoryPainter& painter, uint32_t colour, float x, float y, float size) {
    // Layout units per grid unit; fill_layout_rect does the scaling to pixels. At size 48, u is 2
    // and the main pad measures 24 × 19.2 units.
    const float u = size / 24.0f;
    struct Pad {
        float x, y, w, h;
    };
    constexpr std::array<Pad, 5> kPads = {{
        {2.0f, 8.0f, 4.6f, 5.6f},
        {6.6f, 2.6f, 4.8f, 6.0f},
        {12.6f, 2.6f, 4.8f, 6.0f},
        {17.4f, 8.0f, 4.6f, 5.6f},
        {6.0f, 12.4f, 12.0f, 9.6f},
    }};
    for (const Pad& pad : kPads) {
        // Half of the shorter side as the radius rounds the narrow ends of each pad fully.
        fill_layout_rect(painter, {x + pad.x * u, y + pad.y * u, pad.w * u, pad.h * u}, colour,
                         std::min(pad.w, pad.h) * u / 2.0f);
    }
}

}  // namespace

void draw_icon(DirectoryPainter& painter, DirectoryIcon icon, uint32_t colour, float x, float y,
               float size) {
    if (painter.failed()) return;
    if (icon == DirectoryIcon::Paw) {
        draw_paw(painter, colour, x, y, size);
        return;
    }
    const float scale = painter.frame.scale;
    // An icon of size 26 gets lines of 2 pixels at scale 1 and of 1 pixel at scale 0.5; smaller
    // ones stay at 1.
    const float line_width = std::max(1.0f, size / 13.0f * scale);
    std::vector<Point> points;
    for (const GridLine& line : icon_lines(icon)) {
        // Each line is a polyline of its own, so no stroke joins the roof to the walls or one lamp
        // to the other.
        points.clear();
        for (const GridPoint& p : line) {
            // A rectangle without a size carries the point through to_pixels, which gives it the
            // same scale and offset as the boxes.
            const Rect at =
                painter.frame.to_pixels({x + size * static_cast<float>(p.x) / 24.0f,
                                         y + size * static_cast<float>(p.y) / 24.0f, 0, 0});
            points.push_back({at.x, at.y});
        }
        painter.surface.polyline(points, colour, line_width);
    }
    if (icon == DirectoryIcon::Pin) {
        // The ring in the pin's head: a square of 0.24 of the size, rounded by half its side into
        // a circle, centred at 0.5 across and 0.38 down. Its line width follows the frame's scale
        // but not the icon's size.
        painter.surface.stroke(painter.frame.to_pixels({x + 0.38f * size, y + 0.26f * size,
                                                        0.24f * size, 0.24f * size}),
                               colour, 0.12f * size * scale, std::max(1.0f, 1.8f * scale));
    }
}

// ---- 5. The key sentence ---------------------------------------------------------------------

void draw_key_sentence(DirectoryPainter& painter, const Rect& rect, std::string_view translated,
                       uint32_t colour, float size) {
    if (painter.failed()) return;
    // The placeholder is filled with the mark and not with the key's letter, because a letter such
    // as E could also occur in the words and the split would then fall in the wrong place.
    const FormatArgument mark_argument[] = {kKeyMark};
    const std::string sentence = fill_placeholders(translated, mark_argument);
    const size_t mark = sentence.find(kKeyMark);
    if (mark == std::string::npos) {
        painter.keep(fail("missing editor key"));
        return;
    }
    const std::string_view head = std::string_view(sentence).substr(0, mark);
    const std::string_view tail = std::string_view(sentence).substr(mark + kKeyMark.size());

    const float scale = painter.frame.scale;
    // Measured at the pixel size and then divided by the scale, since the fit below is worked out
    // in layout units.
    const std::optional<float> head_width = painter.measure(head, false, false, size * scale);
    const std::optional<float> tail_width = painter.measure(tail, false, false, size * scale);
    if (!head_width || !tail_width) return;
    const float a = *head_width / scale;
    const float b = *tail_width / scale;
    const float cap = 1.4f * size;
    const float gap = 0.18f * size;
    const float words = a + b;
    // Only the words shrink; the key cap and its two gaps keep their size. At size 30 they take 42
    // + 10.8 units, so a rectangle of 400 leaves 347.2, and words of 434 get a fit of 0.8. The
    // rectangle has to be wider than 1.76 times the size for the fit to stay positive. Without
    // words the division is skipped.
    const float fit = words > 0.0f ? std::min(1.0f, (rect.w - cap - 2.0f * gap) / words) : 1.0f;

    draw_layout_text(painter, {rect.x, rect.y, a * fit, rect.h}, head, colour, size * fit);
    // The cap follows the shrunken head after one gap and is centred on the rectangle's height.
    const Rect key_cap{rect.x + a * fit + gap, rect.y + (rect.h - cap) / 2.0f, cap, cap};
    fill_layout_rect(painter, key_cap, palette::kCream, 5);
    const char key = static_cast<char>(painter.records.settings.editor_key);
    draw_layout_text(painter, key_cap, std::string_view(&key, 1), palette::kInk, size, true,
                     TextAlign::Centre);
    // The tail starts one gap after the cap and gets all the width that is left.
    const float tail_x = rect.x + a * fit + cap + 2.0f * gap;
    draw_layout_text(painter, {tail_x, rect.y, rect.x + rect.w - tail_x, rect.h}, tail, colour,
                     size * fit);
}

// ---- 6. The shared texts ---------------------------------------------------------------------

std::string listing_price_text(const DirectoryListing& listing) {
    // No price and a price of 0 are different cases, so absence is tested before the value is
    // read.
    if (!listing.price) return std::string(tr("Off market"));
    if (*listing.price == 0) return std::string(tr("Free"));
    return format_money(*listing.price);
}

std::string parking_spaces_text(uint64_t count) {
    // Singular and plural are separate templates, so each can have its own translation; 0 takes
    // the plural.
    if (count == 1) return tr_format("{} parking space", count);
    return tr_format("{} parking spaces", count);
}

std::vector<GlanceRow> listing_glance_rows(const DirectoryListing& listing) {
    std::vector<GlanceRow> rows;
    // A listing without spaces gets no vehicles row either, even when its reserved and saved
    // counts are known.
    if (listing.spaces > 0) {
        const std::string value =
            listing.occupied_and_present
                ? tr_format("{} of {} occupied", listing.occupied_and_present->first,
                            listing.spaces)
                : parking_spaces_text(listing.spaces);
        rows.push_back({std::string(tr("Parking")), value, true});
        if (listing.reserved_and_saved) {
            const uint64_t reserved = listing.reserved_and_saved->first;
            std::string reserved_text;
            if (listing.occupied_and_present) {
                const uint64_t present = listing.occupied_and_present->second;
                // The counts are unsigned, so the comparison guards the subtraction: 5 reserved
                // with 3 present gives 2 away, while 5 with 6 present gives 0 and does not wrap to
                // a huge number.
                reserved_text = tr_format("{} reserved · {} away", reserved,
                                          reserved > present ? reserved - present : 0);
            } else {
                reserved_text = tr_format("{} reserved", reserved);
            }
            rows.push_back(
                {std::string(tr("Vehicles")),
                 tr_format("{} · {} saved", reserved_text, listing.reserved_and_saved->second),
                 true});
        }
    }
    if (listing.layout_summary) {
        const LayoutSummary& summary = *listing.layout_summary;
        rows.push_back({std::string(tr("Furniture & décor")),
                        tr_format("{} added · {} edits", summary.added, summary.edits), false});
        // The access row needs both a layout summary, which holds the lock state, and a listing of
        // kind 0.
        if (listing.kind == 0) {
            rows.push_back({std::string(tr("Access")),
                            std::string(summary.locked ? tr("Locked") : tr("Unlocked")), false});
        }
    }
    return rows;
}

}  // namespace marrowick
