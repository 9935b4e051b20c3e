// The painting of the editor's panels: one panel at a time, from scratch, from its view and the
// control under the pointer, at the rectangle of the hit test (home/paint/editor_controls.hpp):
// the title with the hint picture, the toolbar with the save state and the amount due, the
// design shelf with its search box, cards and footer, the placing bar, the selection bar and
// the home's settings page with its confirmations, and the panels' controls, filled or
// outlined. Every measure is in the 1920 by 1080 reference frame and scaled onto the screen.
// The painting goes onto a surface: a canvas's pixels, or a test's record of every box, text
// and colour.
// Threads: a painter (the editor's worker "Marrowick home"); the picture and glyph caches are
// the painting thread's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/rect.hpp"
#include "home/paint/editor_controls.hpp"
#include "home/paint/editor_window.hpp"
#include "language/text_drawing.hpp"
#include "lib/result.hpp"
#include "panel_art/directory_surface.hpp"

namespace marrowick {

// The editor's palette (straight 0xAARRGGBB).
namespace editor_palette {
inline constexpr uint32_t kPanel = 0xF5211629;
inline constexpr uint32_t kInk = 0xFF211629;
inline constexpr uint32_t kCream = 0xFFFFF2D8;
inline constexpr uint32_t kRim = 0x33FFF2D8;
inline constexpr uint32_t kLine = 0x55FFF2D8;
inline constexpr uint32_t kFaintLine = 0x22FFF2D8;
inline constexpr uint32_t kMuted = 0xFFCBBFD1;
inline constexpr uint32_t kDisabled = 0x80CBBFD1;
inline constexpr uint32_t kCoral = 0xFFFF7882;
inline constexpr uint32_t kAmber = 0xFFFFC179;
inline constexpr uint32_t kGreen = 0xFF84E5C5;
inline constexpr uint32_t kField = 0xFF3B2B40;
inline constexpr uint32_t kCard = 0xFF473545;
inline constexpr uint32_t kHoveredCard = 0xFF654153;
}  // namespace editor_palette

// An opening distance that is set, rounded to whole metres with " m"; "Default" when unset.
std::string format_opening_distance(std::optional<float> metres);

// What one panel is painted from.
struct EditorPanelPaint {
    const EditorView& view;
    std::optional<EditorAction> hover;  // the control under the pointer, in this panel
    float scale = 1;
    std::string_view hint_picture;  // marrowick.png in the mod folder
};

// A text into a box of reference units, box and size scaled, in the semibold face.
Status draw_scaled_text(DirectorySurface& surface, float scale, const Rect& box,
                        std::string_view text, uint32_t colour, float size, TextAlign align);

// Paints the panel onto a surface of the panel's size: background, border, the kind's own
// content and its controls. The first failure of a text ends it.
Status paint_editor_panel(DirectorySurface& surface, const EditorPanelPaint& panel);

// The body of the shelf panel: search box, cards, empty texts, footer and page number.
Status paint_furniture_shelf(DirectorySurface& surface, float scale, const ShelfView& shelf,
                             const std::optional<EditorAction>& hover);

// One panel's picture: its canvas (premultiplied words) and its rectangle on the screen.
struct EditorPicture {
    PanelRect rect;
    Canvas canvas;
};

// Paints the panel into a new canvas at its rectangle for a screen of width by height; the
// canvas's failure ("a picture of {} by {} pixels") or a text's is the answer.
Result<EditorPicture> paint_home_editor(const EditorView& view,
                                        const std::optional<EditorAction>& hover, uint32_t width,
                                        uint32_t height, std::string_view hint_picture);

}  // namespace marrowick
