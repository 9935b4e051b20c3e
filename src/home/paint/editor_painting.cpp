// The painting of the editor's panels.
//
// Sections:
//   1. Scaled drawing
//   2. The title and the toolbar
//   3. The shelf's body
//   4. The placing bar, the selection bar and the settings page
//   5. The controls
//   6. One panel
#include "home/paint/editor_painting.hpp"

#include <cmath>
#include <span>

#include <fmt/format.h>

#include "canvas/soft/shape_outlines.hpp"
#include "home/browser/design_catalogue.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"

namespace marrowick {
namespace {

using namespace editor_palette;

// ---- 1. Scaled drawing ----------------------------------------------------------------------

Rect scaled(const Rect& r, float s) {
    // Positions and sizes are written in reference units and become pixels only here. Nothing is
    // rounded, so neighbouring shapes keep their proportions at a fractional scale.
    return Rect{r.x * s, r.y * s, r.w * s, r.h * s};
}

// The drawing context of one panel: the surface, the scale and the first failure.
struct Pen {
    // The pen only refers to the surface, so it must not outlive it.
    DirectorySurface& surface;
    float s;
    // The first failure stays, and the pen then turns later calls into nothing. The painters can
    // therefore draw without checking each step and report once at the end.
    Status failure;

    bool failed() const { return !failure; }
    void fill(const Rect& r, uint32_t colour, float radius) {
        // The corner radius is scaled with the rectangle, or small screens would get corners that
        // look too round.
        if (!failed()) surface.fill(scaled(r, s), colour, radius * s);
    }
    void stroke(const Rect& r, uint32_t colour, float radius, float line_width) {
        if (!failed()) surface.stroke(scaled(r, s), colour, radius * s, line_width * s);
    }
    void text(const Rect& box, std::string_view text, uint32_t colour, float size,
              TextAlign align = TextAlign::Left) {
        if (failed() || text.empty()) return;
        // Text is the one step that records a failure.
        if (Status drawn = draw_scaled_text(surface, s, box, text, colour, size, align); !drawn) {
            failure = std::move(drawn);
        }
    }
    // Whether the picture file was drawn; a file that cannot be drawn is no failure here.
    bool picture(const std::string& path, const Rect& box) {
        // After a failure this also answers false, so a caller goes on to its substitute drawing,
        // which the failed pen then skips.
        if (failed()) return false;
        Result<bool> drawn = surface.picture_file(path, scaled(box, s));
        return drawn && *drawn;
    }
    void check_mark(float x, float y, uint32_t colour) {
        if (failed()) return;
        // The position goes in already scaled, together with the scale, so the returned points and
        // line width are in pixels and must not be scaled again.
        const CheckMarkStrokes strokes = check_mark_strokes(x * s, y * s, s);
        for (const auto& segment : strokes.segments) {
            surface.polyline(std::span<const Point>(segment), colour, strokes.line_width);
        }
    }
};

// ---- 2. The title and the toolbar -----------------------------------------------------------

void paint_title(Pen& pen, const TitleView& title, std::string_view hint_picture) {
    // Without a usable picture the name is written in the same space, left of the dividing line at
    // 222.
    if (!pen.picture(std::string(hint_picture), {20, 4, 183, 82})) {
        pen.text({20, 0, 183, 90}, "Marrowick", kCream, 27, TextAlign::Centre);
    }
    pen.fill({222, 22, 1, 46}, kLine, 0);
    pen.text({244, 0, 255, 90}, title.name, kCream, 23);
}

void paint_toolbar(Pen& pen, const ToolbarView& bar) {
    const bool due = bar.amount_due != 0;
    // With an amount due the state moves up by 16 to make room for a second line at 52. The middle
    // of the 90 high box goes from 45 to 29, which is the height given to the check mark below.
    const float y = due ? -16.0f : 0.0f;
    const Rect state_box{56, y, 111, 90};
    switch (bar.save_state) {
        case 0:
            pen.text(state_box, tr("Saved"), kGreen, 22);
            pen.check_mark(32, due ? 29.0f : 45.0f, kGreen);
            break;
        case 1:
            pen.text(state_box, tr("Saving…"), kMuted, 22);
            break;
        default:
            pen.text(state_box, tr("Unsaved"), kAmber, 22);
            break;
    }
    if (due) {
        // The box ends at 167, one unit before the Undo button.
        pen.text({30, 52, 137, 30}, tr_format("{} due", format_money(bar.amount_due)), kCream, 16);
    }
}

// ---- 3. The shelf's body --------------------------------------------------------------------

// One rectangle of a category's pictogram: its offset from the picture's centre, its size and
// its colour.
struct Block {
    float dx, dy, w, h;
    uint32_t colour;
};

// Seating to Art (1 to 7), then the common pictogram of Appliances and any other category.
constexpr Block kSeating[] = {{-45, -14, 90, 30, kCoral}, {-45, -40, 18, 56, kCream},
                              {27, -40, 18, 56, kCream},  {-27, -30, 54, 16, kGreen},
                              {-40, 16, 10, 22, kMuted},  {30, 16, 10, 22, kMuted}};
constexpr Block kTables[] = {{-50, -24, 100, 14, kCream},
                             {-42, -10, 10, 48, kMuted},
                             {32, -10, 10, 48, kMuted},
                             {-20, -40, 40, 16, kCoral}};
constexpr Block kBeds[] = {{-52, -6, 104, 30, kCream},
                           {-52, -36, 14, 70, kMuted},
                           {-34, -20, 34, 14, kGreen},
                           {4, -10, 48, 10, kCoral},
                           {40, 24, 12, 12, kMuted}};
constexpr Block kStorage[] = {{-36, -42, 72, 84, kCream},
                              {-30, -34, 60, 22, kCoral},
                              {-30, -8, 60, 22, kGreen},
                              {-30, 18, 60, 18, kMuted},
                              {-6, -26, 12, 6, kCream}};
constexpr Block kLighting[] = {{-26, -42, 52, 30, kAmber},
                               {-3, -12, 6, 42, kCream},
                               {-22, 30, 44, 10, kMuted},
                               {-14, -36, 28, 14, kCream}};
constexpr Block kDecor[] = {{-22, -18, 44, 52, kCoral},
                            {-12, -30, 24, 14, kCream},
                            {-34, -42, 20, 20, kGreen},
                            {14, -42, 20, 20, kGreen}};
// The blocks are painted in order and later ones cover earlier ones: here the field colour goes
// over the cream block and leaves a border of 8, and the coloured shapes go on top.
constexpr Block kArt[] = {{-48, -38, 96, 76, kCream},
                          {-40, -30, 80, 60, kField},
                          {-34, 0, 30, 24, kGreen},
                          {-8, -14, 38, 38, kCoral},
                          {16, -24, 14, 14, kAmber}};
constexpr Block kCommon[] = {{-39, -42, 78, 84, kCream},
                             {-33, -36, 66, 21, kCoral},
                             {-33, -9, 66, 42, kField},
                             {-25, -1, 20, 26, kMuted},
                             {17, -1, 8, 8, kGreen}};

// The spans point at constant arrays that live as long as the program, so a result can be kept.
std::span<const Block> pictogram(uint8_t category) {
    switch (category) {
        case 1:
            return kSeating;
        case 2:
            return kTables;
        case 3:
            return kBeds;
        case 4:
            return kStorage;
        case 5:
            return kLighting;
        case 6:
            return kDecor;
        case 7:
            return kArt;
        default:
            return kCommon;
    }
}

// An own piece is matched by its instance id, since several pieces can share one model. A design
// is lit by its pick action and also by its arrows, so the card stays lit while the pointer
// crosses from the card to an arrow.
bool is_card_hovered(const ShelfRow& row, const std::optional<EditorAction>& hover) {
    if (!hover) return false;
    if (row.instance_id != 0) {
        return editor_actions_equal(*hover,
                                    make_id_action(editor_action::kPickOwnPiece, row.instance_id));
    }
    if (editor_actions_equal(*hover, make_id_action(editor_action::kPickDesign, row.model))) {
        return true;
    }
    // The step is not compared, so either arrow lights the card. The label's word ties the arrow
    // to this row.
    return hover->kind == editor_action::kStepRowVariant && row.variants >= 2 &&
           hover->d == design_label_word(row.label);
}

void badge(Pen& pen, const Rect& box, std::string_view text, uint32_t colour) {
    pen.fill(box, kPanel, 6);
    pen.text(box, text, colour, 15, TextAlign::Centre);
}

// The position and the card's rectangle repeat those of the shelf's controls, so what lights up is
// what a click takes.
void paint_card(Pen& pen, const ShelfRow& row, size_t k, const std::optional<EditorAction>& hover) {
    const float x = 24 + 276 * static_cast<float>(k);
    const Rect card{x, 76, 262, 170};
    if (is_card_hovered(row, hover)) {
        pen.fill(card, kHoveredCard, 10);
        pen.stroke(card, kCoral, 10, 3);
    } else {
        pen.fill(card, kCard, 10);
    }
    const bool own = row.instance_id != 0;
    // The wider margin keeps the picture clear of the arrows, which cover 8 to 48 and 214 to 254
    // of the card: with 48 the picture spans 48 to 214. A card without arrows has 14 and a picture
    // 234 wide.
    const float m = own || row.variants < 2 ? 14.0f : 48.0f;
    if (!pen.picture(design_picture_path(row.model), {x + m, 77, 262 - 2 * m, 128})) {
        // Without a picture the category's blocks are drawn around the point (131, 142) of the
        // card, half its width across. The first seating block, offset by (-45, -14), starts at
        // (86, 128).
        for (const Block& block : pictogram(row.category)) {
            pen.fill({x + 131 + block.dx, 142 + block.dy, block.w, block.h}, block.colour, 6);
        }
    }
    pen.text({x + 8, 200, 246, 41}, tr(row.label), kCream, 20, TextAlign::Centre);
    const Rect first_badge{x + 9, 85, 68, 27};
    if (own) {
        // The two uses of this badge exclude each other: an own piece shows its id, a design its
        // variant.
        badge(pen, first_badge, fmt::format("#{}", row.instance_id), kGreen);
    } else {
        pen.text({x + 225, 80, 32, 32}, "+", kCoral, 25, TextAlign::Centre);
        if (row.variants >= 2) {
            // The variant counts from zero, so the first of four reads 1 / 4.
            badge(pen, first_badge, fmt::format("{} / {}", row.variant + 1, row.variants), kGreen);
        }
    }
    // A price of 0 shows no badge. The box ends at 218, before the plus sign at 225.
    if (row.price != 0) badge(pen, {x + 130, 85, 88, 27}, format_money(row.price), kCream);
}

Status paint_shelf_body(Pen& pen, const ShelfView& view, const std::optional<EditorAction>& hover) {
    const ShelfState& shelf = shelf_state(view);
    // The search box.
    const Rect search{386, 17, 254, 42};
    pen.fill(search, kField, 8);
    // The optional overload is used, so no hover at all simply compares as different.
    const bool pointed =
        editor_actions_equal(hover, make_editor_action(editor_action::kFocusSearch));
    // The focus outranks the pointer: a focused box keeps its coral frame while it is hovered.
    pen.stroke(search, shelf.search_focus ? kCoral : pointed ? kCream : kLine, 8, 1.5f);
    const Rect search_text{400, 17, 225, 42};
    // The bar after the text stands for the caret. A focused box shows it even when the search is
    // empty, so the placeholder appears only without focus.
    if (shelf.search_focus) {
        pen.text(search_text, shelf.search + "│", kCream, 18);
    } else if (!shelf.search.empty()) {
        pen.text(search_text, shelf.search, kCream, 18);
    } else {
        pen.text(search_text, tr("Search furniture"), kMuted, 18);
    }
    // The cards, or the text of an empty shelf.
    for (size_t k = 0; k < shelf.rows.size() && k < kShelfCardsShown; ++k) {
        // This paints the card, its picture and its badges. The arrows come later from
        // paint_controls, which has to run after this body or the cards would cover them.
        paint_card(pen, shelf.rows[k], k, hover);
    }
    if (shelf.rows.empty()) {
        std::string_view empty = tr("No matches. Try another category or clear search.");
        // Category 0 with no search means nothing is filtered out, so an empty list has another
        // cause: no own pieces yet, or no catalogue. With a filter set, the advice to change it
        // stands.
        if (shelf.category == 0 && shelf.search.empty()) {
            empty = shelf.my_pieces ? tr("Furniture you add to this interior will appear here.")
                                    : tr("No furniture catalogue found. Check the installation.");
        }
        pen.text({24, 76, 1642, 170}, empty, kCream, 23, TextAlign::Centre);
    }
    // The footer and the page number.
    const Rect footer{172, 264, 1260, 38};
    // A status takes the place of the hints, so the two do not share the line.
    if (!view.status.empty()) {
        pen.text(footer, view.status, kAmber, 18);
    } else if (shelf.my_pieces) {
        pen.text(footer, tr("Choose a piece to select it in the room"), kMuted, 18);
    } else {
        pen.text(footer,
                 tr("Hover a card and press ← → for variants   ·   Click to preview   ·   "
                    "Scroll for more"),
                 kMuted, 18);
    }
    const std::string page =
        shelf.total == 0 ? std::string("0 / 0")
                         : fmt::format("{} / {}", shelf.scroll / 6 + 1, (shelf.total + 5) / 6);
    pen.text({1502, 264, 108, 38}, page, kCream, 19, TextAlign::Centre);
    return pen.failure;
}

// ---- 4. The placing bar, the selection bar and the settings page ----------------------------

void paint_placing(Pen& pen, const PlacingView& view) {
    const ShelfRow& row = view.row;
    pen.text({24, 8, 206, 38}, tr(row.label), kCream, 23);
    std::string variant = tr_format("Variant {} / {}", row.variant + 1, row.variants);
    // The price is added only when there is one, on the same line as the variant.
    if (row.price != 0) variant += "  ·  " + format_money(row.price);
    pen.text({24, 48, 206, 40}, variant, kCoral, 19);
    // The box ends at 582, just before the first button at 590; longer boxes would run under the
    // controls, which are painted afterwards.
    const Rect status{234, 8, 348, 38};
    if (!view.status.empty()) {
        pen.text(status, view.status, kAmber, 19);
    } else {
        // The text follows the same flag that enables the Place button, so the hint to click
        // appears when the button can be hit.
        pen.text(status,
                 view.can_place ? tr("Click the floor to place") : tr("Preparing preview..."),
                 kCream, 19);
    }
    pen.text({234, 48, 348, 40}, tr("Shift lift   ·   Wheel turn   ·   ← → style"), kMuted, 18);
}

void paint_selection(Pen& pen, const SelectionView& view) {
    const uint32_t accent = view.selected ? kCoral : kGreen;
    pen.fill({24, 24, 5, 54}, accent, 2);
    std::string_view heading = tr("FURNITURE");
    if (view.selected) {
        // A selection outranks a piece that is merely in view; the accent colour follows the same
        // flag.
        heading = tr("SELECTED");
    } else if (view.label) {
        heading = tr("IN VIEW");
    }
    pen.text({47, 12, 205, 35}, heading, accent, 16);
    pen.text({46, 40, 212, 47}, view.label ? std::string_view(*view.label) : tr("Pick a piece"),
             kCream, 25);
    // The text has to end before the first button. Starting at 269, it ends at 797 with a
    // selection, where the turn button is at 810, and at 1137 without one, where the add button is
    // at 1174.
    const float width = view.selected ? 528.0f : 868.0f;
    const std::string_view hints = tr("Hold RMB to look   ·   Ctrl + Z undo   ·   Ctrl + Y redo");
    // For a group the upper line is taken by the count to remove, so a status moves to the lower
    // line and replaces the key hints there. For a single piece it is the other way round: the
    // status replaces the upper line and the hints stay.
    if (view.label && view.variants > 1) {
        pen.text({269, 12, width, 40}, tr_format("Remove together ({})", view.variants), kAmber,
                 20);
        pen.text({269, 50, width, 37}, view.status.empty() ? hints : view.status, kMuted, 18);
        return;
    }
    if (!view.status.empty()) {
        pen.text({269, 12, width, 40}, view.status, kAmber, 20);
    } else {
        pen.text({269, 12, width, 40},
                 tr("Drag to move   ·   Shift + drag to lift   ·   Wheel to turn"), kCream, 20);
    }
    pen.text({269, 50, width, 37}, hints, kMuted, 18);
}

void paint_settings_page(Pen& pen, const SettingsPageView& page) {
    std::string_view title;
    // The question is chosen before the credit is looked at, in the same order as the page's
    // controls, so title, text and buttons belong together.
    switch (page.mode) {
        case confirmation::kRestore:
            title = tr("Restore original layout?");
            break;
        case confirmation::kSell:
            title = tr("Sell this home?");
            break;
        default:
            title = page.sale_credit ? tr("Property settings") : tr("Garage");
            break;
    }
    pen.text({36, 19, 590, 54}, title, kCream, 32);
    // The lines can be temporary strings that live only until the call ends, so they are drawn at
    // once and must not be kept.
    auto four_lines = [&](std::string_view a, std::string_view b, std::string_view c,
                          std::string_view d) {
        pen.text({36, 82, 595, 44}, a, kCream, 23);
        pen.text({36, 131, 595, 44}, b, kCream, 23);
        pen.text({36, 180, 595, 44}, c, kCream, 23);
        pen.text({36, 229, 595, 44}, d, kAmber, 23);
    };
    if (page.mode == confirmation::kRestore) {
        // One change has its own sentence because the plural text would read wrongly with 1.
        four_lines(page.changes == 1
                       ? std::string(tr("Reset 1 furniture change in this home."))
                       : tr_format("Reset all {} furniture changes in this home.", page.changes),
                   tr("Added pieces go away. Removed pieces return."),
                   tr("Ownership and access stay the same."),
                   tr("Restoring is permanent and clears undo history."));
    } else if (page.mode == confirmation::kSell) {
        // The mode alone leads here, so the credit may be unset; it then counts as 0 instead of
        // being read from an empty option.
        four_lines(tr_format("Receive {} in Marrowick credit.",
                             format_money(page.sale_credit.value_or(0))),
                   tr("Credit pays for future homes it covers in full."),
                   tr("The original layout and access will return."),
                   tr("Sale is final. Any pet here will need a new home."));
    } else if (page.sale_credit) {
        pen.text({36, 91, 392, 52}, page.locked ? tr("Doors locked") : tr("Owner access enabled"),
                 kGreen, 24);
        // The first value is the row's top, the same as that of the row's minus and plus buttons.
        const std::pair<float, std::optional<float>> rows[] = {{165.0f, page.gate},
                                                               {234.0f, page.garage}};
        for (const auto& [y, distance] : rows) {
            // The row's top also picks its label. The exact comparison holds because the number is
            // the same literal, carried unchanged; moving the gate's row means changing it in both
            // places.
            pen.text({36, y, 360, 52},
                     y == 165.0f ? tr("Gate opening distance") : tr("Garage opening distance"),
                     kCream, 22);
            // The box from 465 to 569 fits between the minus, which ends at 464, and the plus at
            // 570.
            pen.text({465, y, 104, 52}, format_opening_distance(distance), kCream, 21,
                     TextAlign::Centre);
        }
        // While the player is inside, the Sell home button is disabled, and this line tells them
        // to go outside.
        pen.text({36, 294, 600, 47},
                 page.player_inside ? tr("Step outside and open the editor near your entrance.")
                                    : tr("Applies to automatic gates and garages at this home."),
                 kMuted, 19);
    } else {
        pen.text({36, 91, 594, 52}, tr("You can't sell garages in Marrowick."), kGreen, 23);
        pen.text({36, 165, 594, 52}, tr_format("Furniture changes: {}", page.changes), kCream, 23);
    }
    // The status goes right under the lowest buttons: those of a question end at 352, those of the
    // other pages at 408. An empty status draws nothing.
    const Rect status =
        page.mode == confirmation::kNone ? Rect{36, 410, 600, 40} : Rect{36, 356, 600, 40};
    pen.text(status, page.status, kAmber, 17);
}

// ---- 5. The controls ------------------------------------------------------------------------

bool is_main_action(const PanelControl& control, const EditorView& view) {
    switch (control.action.kind) {
        case editor_action::kPlace:
        case editor_action::kClose:
        case editor_action::kConfirm:
            return true;
        case editor_action::kToggleShelf:
            // The same action is the main one on the selection bar, where it opens the shelf, but
            // on the shelf it is the plain Hide shelf button.
            return std::holds_alternative<SelectionView>(view);
        default:
            return false;
    }
}

// Only the shelf has controls that show a present choice: one category and one tab.
bool is_current(const PanelControl& control, const EditorView& view) {
    const ShelfView* shelf = std::get_if<ShelfView>(&view);
    if (shelf == nullptr) return false;
    if (control.action.kind == editor_action::kChooseCategory) {
        return action_id(control.action) == shelf_state(*shelf).category;
    }
    if (control.action.kind == editor_action::kChooseShelfTab) {
        // The tabs carry 0 for adding furniture and 1 for own pieces, so the flag is turned into
        // the same numbers.
        return control.action.flag == (shelf_state(*shelf).my_pieces ? 1 : 0);
    }
    return false;
}

// The disabled colour is tested first, so a Remove or Sell button that cannot be used loses its
// warning colour. Filled buttons do not come here.
uint32_t outlined_label_colour(const PanelControl& control) {
    if (!control.enabled) return kDisabled;
    if (control.action.kind == editor_action::kRemove) return kCoral;
    if (control.action.kind == editor_action::kOpenConfirmation) {
        return control.action.flag == confirmation::kSell ? kCoral : kAmber;
    }
    return kCream;
}

void paint_controls(Pen& pen, const EditorView& view, const std::optional<EditorAction>& hover) {
    // The shelf's buttons are 42 or 38 high against 52 elsewhere, so their labels are smaller.
    const float label_size = std::holds_alternative<ShelfView>(view) ? 18.0f : 20.0f;
    for (const PanelControl& control : list_panel_controls(view)) {
        const uint8_t kind = control.action.kind;
        // These controls are in the list for the hit test only. Painting them here as well would
        // put outlines over the finished search box and cards.
        if (kind == editor_action::kFocusSearch || kind == editor_action::kPickDesign ||
            kind == editor_action::kPickOwnPiece) {
            continue;  // the shelf's body paints them
        }
        // A disabled control is not lit even if an older hover still names it.
        const bool hovered =
            control.enabled && hover && editor_actions_equal(*hover, control.action);
        // The arrows lie on a card and get a solid ground in both states, so they stay readable
        // over it.
        if (kind == editor_action::kStepRowVariant) {
            pen.fill(control.rect, hovered ? kGreen : kPanel, 10);
            pen.text(control.rect, control.label, hovered ? kInk : kCream, 32, TextAlign::Centre);
            continue;
        }
        // A disabled control is not filled, so Place is only an outline until the piece can be
        // placed, though it is a main action.
        const bool filled = control.enabled &&
                            (is_current(control, view) || hovered || is_main_action(control, view));
        if (filled) {
            // The hover's cream outranks the coral of a main or current control, so these also
            // react to the pointer.
            pen.fill(control.rect, hovered ? kCream : kCoral, 8);
            pen.text(control.rect, control.label, kInk, label_size, TextAlign::Centre);
        } else {
            pen.stroke(control.rect, control.enabled ? kLine : kFaintLine, 8, 1.3f);
            pen.text(control.rect, control.label, outlined_label_colour(control), label_size,
                     TextAlign::Centre);
        }
    }
}

}  // namespace

std::string format_opening_distance(std::optional<float> metres) {
    if (!metres) return std::string(tr("Default"));
    // The value is rounded half away from zero first, because the formatting alone would round
    // halves to even: 2.5 gives 3 m, not 2 m.
    return fmt::format("{:.0f} m", std::round(*metres));
}

// The box and the size come in reference units and are scaled here, so a caller passes them
// unscaled. A failure is returned to the caller; the pen keeps the first one.
Status draw_scaled_text(DirectorySurface& surface, float scale, const Rect& box,
                        std::string_view text, uint32_t colour, float size, TextAlign align) {
    TextStyle style;
    style.colour = colour;
    style.align = align;
    style.semibold = true;
    style.display = false;
    return surface.text(scaled(box, scale), text, size * scale, style);
}

// This paints the shelf's contents alone, without the panel's ground, its rim or the buttons, and
// the surface's origin is taken as the panel's corner.
Status paint_furniture_shelf(DirectorySurface& surface, float scale, const ShelfView& shelf,
                             const std::optional<EditorAction>& hover) {
    Pen pen{surface, scale, {}};
    return paint_shelf_body(pen, shelf, hover);
}

// ---- 6. One panel ---------------------------------------------------------------------------

Status paint_editor_panel(DirectorySurface& surface, const EditorPanelPaint& panel) {
    Pen pen{surface, panel.scale, {}};
    const auto w = static_cast<float>(surface.width());
    const auto h = static_cast<float>(surface.height());
    // The ground uses the surface's own pixel size, not the scaled panel size, which can be a
    // fraction smaller because the canvas is rounded up. A scaled fill could leave the last row or
    // column unpainted.
    surface.fill({0, 0, w, h}, kPanel, 13 * panel.scale);
    const float s = panel.scale;
    surface.stroke({s, s, w - 2 * s, h - 2 * s}, kRim, 13 * s, s);
    struct Content {
        Pen& pen;
        const EditorPanelPaint& panel;
        void operator()(const TitleView& v) const { paint_title(pen, v, panel.hint_picture); }
        void operator()(const ToolbarView& v) const { paint_toolbar(pen, v); }
        // The result can be dropped here because the pen keeps the failure, which is returned at
        // the end.
        void operator()(const ShelfView& v) const { (void)paint_shelf_body(pen, v, panel.hover); }
        void operator()(const PlacingView& v) const { paint_placing(pen, v); }
        void operator()(const SelectionView& v) const { paint_selection(pen, v); }
        void operator()(const SettingsPageView& v) const { paint_settings_page(pen, v); }
    };
    std::visit(Content{pen, panel}, panel.view);
    // The controls come after the contents, so that the buttons and the cards' arrows lie on top.
    // The title has none.
    if (!std::holds_alternative<TitleView>(panel.view))
        paint_controls(pen, panel.view, panel.hover);
    return pen.failure;
}

Result<EditorPicture> paint_home_editor(const EditorView& view,
                                        const std::optional<EditorAction>& hover, uint32_t width,
                                        uint32_t height, std::string_view hint_picture) {
    // The rectangle and the scale come from the same functions that the hit test uses, so a
    // control is painted where it can be hit. Both must get the same screen size.
    const PanelRect rect = panel_rect(view, width, height);
    // The panel's first fill covers the transparent canvas: its words are written there.
    Result<Canvas> canvas = make_canvas_for_overwrite(rect.width, rect.height);
    // Without a canvas nothing has been drawn yet, and the error is passed on as it is.
    if (!canvas) return fail(canvas.error());
    {
        // The surface draws into the canvas and ends with this block, before the canvas is moved
        // into the result.
        CanvasSurface surface(*canvas, CanvasSurface::Unwritten{});
        const float scale = editor_scale(static_cast<float>(width), static_cast<float>(height));
        if (Status painted = paint_editor_panel(surface, {view, hover, scale, hint_picture});
            !painted) {
            // A panel that failed halfway is dropped with its canvas, so a caller gets a complete
            // picture or an error.
            return fail(painted.error());
        }
    }
    // The picture travels with its place on the screen, so the caller need not work out the
    // rectangle again.
    return EditorPicture{rect, std::move(*canvas)};
}

}  // namespace marrowick
