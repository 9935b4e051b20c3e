// The editor's panels as the player sees and points at them: the scale of the 1920 by 1080
// reference frame on the screen, each panel's rectangle in pixels, the controls of each panel
// (their actions, labels, rectangles in reference units and whether they can be hit), the hit
// test of a point, the key map, and the equalities that decide what the worker repaints.
// Threads: any thread (in practice the editor's worker "Marrowick home").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/soft/rect.hpp"
#include "home/paint/editor_window.hpp"

namespace marrowick {

// The shelf shows the cards of one page of six; the shelf's list keeps a seventh row beyond
// them, which is neither painted nor hit.
inline constexpr size_t kShelfCardsShown = 6;

// The state of a shelf view's shared record (an empty shelf when it has none).
const ShelfState& shelf_state(const ShelfView& view);

// Equality of two actions by their kind's own values: 5, 8 and 10 their 64-bit value; 7, 23 and
// 24 their choice; 9 the step and the label (by its word); 21 the target and the step; 3, 6, 11 and
// 19 the 32-bit value; every other kind by kind alone.
bool editor_actions_equal(const EditorAction& a, const EditorAction& b);
bool editor_actions_equal(const std::optional<EditorAction>& a,
                          const std::optional<EditorAction>& b);

// Equality of two views: the same kind and every value of it, the status text included (a
// shelf by its shared state's contents).
bool editor_views_equal(const EditorView& a, const EditorView& b);
bool editor_views_equal(const std::optional<EditorView>& a, const std::optional<EditorView>& b);

// The scale of the reference frame: min(width / 1920, height / 1080), width / 1920 when that
// is no number.
float editor_scale(float width, float height);

// A coordinate in whole pixels: rounded half away from zero, saturating at the 32-bit bounds,
// 0 for a value that is no number.
int32_t whole_pixels(float value);

// A panel's rectangle on the screen, in pixels.
struct PanelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PanelRect&) const = default;
};

// The panel's size in reference units, and its rectangle on a screen of width by height.
struct PanelSize {
    float width = 0;
    float height = 0;
};
PanelSize panel_size(const EditorView& view);
PanelRect panel_rect(const EditorView& view, uint32_t width, uint32_t height);

// One control of a panel: the action it queues, its label, its rectangle in reference units
// from the panel's top left corner, and whether it can be hit (a disabled one is painted all
// the same).
struct PanelControl {
    EditorAction action;
    std::string label;
    Rect rect;
    bool enabled = true;
};

// The controls of the panel in their order: the first of two overlapping controls is hit, and
// they are painted in this order.
std::vector<PanelControl> list_panel_controls(const EditorView& view);

// The name of a category (0 All to 8 Appliances) in the player's language; empty beyond.
std::string_view category_label(uint8_t category);

// The hit test of one panel at a point in screen pixels: none outside the panel, kind 0 inside
// it on no enabled control, else the first enabled control's action.
std::optional<EditorAction> layout_panel_rects(const EditorView& view, uint32_t width,
                                               uint32_t height, int32_t x, int32_t y);

// The first panel of the three hit at the point, none when all miss.
std::optional<EditorAction> hit_views(const SessionView& views, uint32_t width, uint32_t height,
                                      int32_t x, int32_t y);

// The key map: Enter places, Esc cancels, Delete removes, Ctrl+Z undoes, Ctrl+Y and
// Ctrl+Shift+Z redo, Left and Right step the variant being placed or, on the shelf, the one
// row that the hover (or the only row) names. `ctrl` and `shift` are the keys' states.
std::optional<EditorAction> browser_key_action(uint32_t key, const std::optional<EditorView>& third,
                                               const std::optional<EditorAction>& hover, bool ctrl,
                                               bool shift);

}  // namespace marrowick
