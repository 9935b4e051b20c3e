// The editor's panels: their actions, scale, rectangles, controls, hit test and key map.
//
// Sections:
//   1. Actions and their equality
//   2. Views and their equality
//   3. The scale and the panels' rectangles
//   4. The control lists
//   5. The hit test and the key map
#include "home/paint/editor_controls.hpp"

#include <cmath>
#include <limits>

#include "language/translations.hpp"

namespace marrowick {

// ---- 1. Actions and their equality ----------------------------------------------------------

const ShelfState& shelf_state(const ShelfView& view) {
    // The fallback is one constant record that lives as long as the program, so the returned
    // reference holds even for a view without a shelf. Otherwise the reference is good only while
    // the view's own shelf record lives.
    static const ShelfState empty;
    return view.shelf ? *view.shelf : empty;
}

// The kind decides which fields count; what a kind does not use is ignored. A kind without a case
// falls to the default and is equal by kind alone, so a new kind that carries a value needs a case
// here. Without one, the painter, which compares the hover with each control through this
// function, would light two controls that differ only in that value.
bool editor_actions_equal(const EditorAction& a, const EditorAction& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case editor_action::kChooseCategory:
        case editor_action::kPickDesign:
        case editor_action::kPickOwnPiece:
            return action_id(a) == action_id(b);
        case editor_action::kChooseShelfTab:
        case editor_action::kOpenConfirmation:
        case editor_action::kConfirm:
            return a.flag == b.flag;
        // Both values are needed: the two arrows of one row differ in the step, the arrows of two
        // rows in the label's word.
        case editor_action::kStepRowVariant:
            return a.a == b.a && a.d == b.d;
        // The flag holds which distance is meant and the other value the step, so lowering the
        // gate's distance and lowering the garage's stay two different actions.
        case editor_action::kStepDistance:
            return a.flag == b.flag && a.a == b.a;
        case editor_action::kTypeCharacter:
        case editor_action::kShelfPage:
        case editor_action::kStepHeldVariant:
        case editor_action::kTurn:
            return a.a == b.a;
        default:
            return true;
    }
}

bool editor_actions_equal(const std::optional<EditorAction>& a,
                          const std::optional<EditorAction>& b) {
    // Two empty options are equal, and an empty one differs from a set one. Past this line both
    // are set, so both can be dereferenced.
    if (!a || !b) return a.has_value() == b.has_value();
    return editor_actions_equal(*a, *b);
}

// ---- 2. Views and their equality ------------------------------------------------------------

bool editor_views_equal(const EditorView& a, const EditorView& b) {
    // The variant's own equality compares the held kind first and then the values through that
    // view's equality, so a new field of a view counts only if that equality covers it.
    return a == b;
}

bool editor_views_equal(const std::optional<EditorView>& a, const std::optional<EditorView>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return *a == *b;
}

// ---- 3. The scale and the panels' rectangles ------------------------------------------------

float editor_scale(float width, float height) {
    const float across = width / 1920.0f;
    const float down = height / 1080.0f;
    // The smaller ratio wins, so the whole reference frame fits the screen. On 2560 by 1080 the
    // ratios are 1.33 and 1, and the scale is 1. A height that is no number makes the comparison
    // false, which leaves the width's ratio.
    const float scale = down < across ? down : across;
    return std::isnan(scale) ? across : scale;
}

int32_t whole_pixels(float value) {
    // Converting NaN or an out-of-range float to an integer is undefined behaviour, so these cases
    // are settled before the cast at the end.
    if (std::isnan(value)) return 0;
    const float rounded = std::round(value);
    // A float cannot hold 2147483647; the nearest one is 2147483648, already one too many for the
    // result. The test is therefore at or above that value.
    if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

namespace {

// The panel's size and its list of controls both ask this, so the shorter panel and the two
// buttons of the question come and go together.
bool is_confirmation(const SettingsPageView& page) {
    return page.mode != confirmation::kNone;
}

// The panel's top left corner in pixels (before rounding) for a screen of w by h at scale s.
std::pair<float, float> panel_corner(const EditorView& view, float w, float h, float s) {
    // The visitor needs a corner for each kind of view, so a new kind added to the variant does
    // not compile until it has one here.
    struct Corner {
        float w, h, s;
        std::pair<float, float> operator()(const TitleView&) const { return {56 * s, 48 * s}; }
        std::pair<float, float> operator()(const ToolbarView&) const {
            // 722 is the panel's width of 666 plus a margin of 56, measured from the real right
            // edge. On 2560 by 1080, with scale 1, the panel spans 1838 to 2504 and still keeps 56
            // from the edge.
            return {w - 722 * s, 48 * s};
        }
        std::pair<float, float> operator()(const ShelfView&) const {
            // 845 is half the panel's width of 1690, which centres it; 350 is its height of 320
            // plus 30 below it. The placing and selection bars are centred the same way, with 563
            // and 681 as halves of 1126 and 1362. A width changed in panel_size must be changed
            // here too.
            return {w / 2 - 845 * s, h - 350 * s};
        }
        std::pair<float, float> operator()(const PlacingView&) const {
            return {w / 2 - 563 * s, 160 * s};
        }
        std::pair<float, float> operator()(const SelectionView&) const {
            return {w / 2 - 681 * s, h - 146 * s};
        }
        std::pair<float, float> operator()(const SettingsPageView&) const {
            // The page has the toolbar's left edge and width and starts 18 units under it: 48 for
            // the toolbar's top, 90 for its height, then the gap.
            return {w - 722 * s, 156 * s};
        }
    };
    return std::visit(Corner{w, h, s}, view);
}

}  // namespace

PanelSize panel_size(const EditorView& view) {
    struct Size {
        PanelSize operator()(const TitleView&) const { return {520, 90}; }
        PanelSize operator()(const ToolbarView&) const { return {666, 90}; }
        PanelSize operator()(const ShelfView&) const { return {1690, 320}; }
        PanelSize operator()(const PlacingView&) const { return {1126, 102}; }
        PanelSize operator()(const SelectionView&) const { return {1362, 102}; }
        PanelSize operator()(const SettingsPageView& page) const {
            // The heights leave room for the status line, which the painter puts at 356 to 396 on
            // a confirmation and at 410 to 450 otherwise.
            return {666, is_confirmation(page) ? 404.0f : 460.0f};
        }
    };
    return std::visit(Size{}, view);
}

PanelRect panel_rect(const EditorView& view, uint32_t width, uint32_t height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const float s = editor_scale(w, h);
    const auto [x, y] = panel_corner(view, w, h, s);
    const PanelSize size = panel_size(view);
    // Sizes are rounded up and corners to the nearest pixel, so the panel's last partial pixel is
    // kept. On 1600 by 900 the scale is 0.833, and the title's width of 520 becomes 433.3 and then
    // 434 pixels, at x 47.
    return PanelRect{whole_pixels(x), whole_pixels(y), whole_pixels(std::ceil(size.width * s)),
                     whole_pixels(std::ceil(size.height * s))};
}

// ---- 4. The control lists -------------------------------------------------------------------

std::string_view category_label(uint8_t category) {
    switch (category) {
        case 0:
            return tr("All");
        case 1:
            return tr("Seating");
        case 2:
            return tr("Tables");
        case 3:
            return tr("Beds");
        case 4:
            return tr("Storage");
        case 5:
            return tr("Lighting");
        case 6:
            return tr("Decor");
        case 7:
            return tr("Art");
        case 8:
            return tr("Appliances");
        default:
            return {};
    }
}

namespace {

// Widths of the category buttons, indexed by category. They add up to 880; with eight gaps of 10
// the row runs from 706 to 1666, which leaves 24 units to the panel's right edge. A wider button
// must take its room from another.
constexpr float kCategoryWidths[9] = {64, 112, 98, 82, 106, 114, 96, 66, 142};

// The label is copied into the control, so the text passed in need not outlive the call.
PanelControl control(EditorAction action, std::string_view label, Rect rect, bool enabled = true) {
    return PanelControl{action, std::string(label), rect, enabled};
}

void toolbar_controls(const ToolbarView& bar, std::vector<PanelControl>& out) {
    using namespace editor_action;
    out.push_back(control(make_editor_action(kUndo), tr("Undo"), {168, 19, 97, 52}, bar.can_undo));
    out.push_back(control(make_editor_action(kRedo), tr("Redo"), {277, 19, 97, 52}, bar.can_redo));
    // The action is the same in both states; only the label changes with the page that is open.
    out.push_back(control(make_editor_action(kToggleSettings),
                          bar.settings_open ? tr("Furniture") : tr("Property"), {386, 19, 140, 52},
                          bar.settings_enabled));
    out.push_back(control(make_editor_action(kClose), tr("Done"), {538, 19, 108, 52}));
}

// The order matters for the cards: the hit test takes the first control that contains the point,
// and the arrows lie on top of their card.
void shelf_controls(const ShelfView& view, std::vector<PanelControl>& out) {
    using namespace editor_action;
    const ShelfState& shelf = shelf_state(view);
    out.push_back(
        control(make_choice_action(kChooseShelfTab, 0), tr("Add furniture"), {24, 17, 168, 42}));
    out.push_back(
        control(make_choice_action(kChooseShelfTab, 1), tr("My pieces"), {204, 17, 155, 42}));
    out.push_back(control(make_editor_action(kFocusSearch), "", {386, 17, 254, 42}));
    out.push_back(
        control(make_editor_action(kClearSearch), "×", {646, 17, 42, 42}, !shelf.search.empty()));
    out.push_back(control(make_editor_action(kToggleShelf), tr("Hide shelf"), {24, 264, 126, 38}));
    out.push_back(
        control(make_step_action(kShelfPage, -1), "<", {1446, 264, 54, 38}, shelf.scroll != 0));
    // The sum is made in 64 bits so that a scroll near the top of its range cannot wrap. With 13
    // rows the button works at scroll 0 and 6, and is off at 12, since 18 is not below 13.
    out.push_back(control(make_step_action(kShelfPage, 1), ">", {1612, 264, 54, 38},
                          uint64_t{shelf.scroll} + 6 < shelf.total));
    float x = 706;
    for (uint8_t category = 0; category < 9; ++category) {
        out.push_back(control(make_id_action(kChooseCategory, category), category_label(category),
                              {x, 17, kCategoryWidths[category], 42}));
        x += kCategoryWidths[category] + 10;
    }
    for (size_t k = 0; k < shelf.rows.size() && k < kShelfCardsShown; ++k) {
        const ShelfRow& row = shelf.rows[k];
        // Cards are 262 wide with a gap of 14, so the sixth starts at 1404 and ends at 1666. The
        // painter computes the same x, and the two must change together.
        const float rx = 24 + 276 * static_cast<float>(k);
        // The arrows go in before their card, or the card would take their clicks. On the first
        // card the point (40, 140) lies in the left arrow, 32 to 72 by 120 to 168, and also in the
        // card; the arrow is found first. A row with an instance id gets no arrows.
        if (row.variants >= 2 && row.instance_id == 0) {
            out.push_back(
                control(make_row_variant_action(-1, row.label), "‹", {rx + 8, 120, 40, 48}));
            out.push_back(
                control(make_row_variant_action(1, row.label), "›", {rx + 214, 120, 40, 48}));
        }
        // A row with an instance id is one particular piece and is picked by that id. Other rows
        // are designs and are picked by their model.
        const EditorAction pick = row.instance_id != 0
                                      ? make_id_action(kPickOwnPiece, row.instance_id)
                                      : make_id_action(kPickDesign, row.model);
        out.push_back(control(pick, "", {rx, 76, 262, 170}));
    }
}

void placing_controls(const PlacingView& view, std::vector<PanelControl>& out) {
    using namespace editor_action;
    // With a single variant both arrows stay in the list but are disabled, so they are painted and
    // cannot be hit.
    const bool variants = view.row.variants > 1;
    out.push_back(
        control(make_step_action(kStepHeldVariant, -1), "<", {590, 25, 56, 52}, variants));
    out.push_back(control(make_step_action(kStepHeldVariant, 1), ">", {654, 25, 56, 52}, variants));
    out.push_back(control(make_step_action(kTurn, -1), "-15°", {726, 25, 74, 52}));
    out.push_back(control(make_step_action(kTurn, 1), "+15°", {808, 25, 74, 52}));
    out.push_back(
        control(make_editor_action(kPlace), tr("Place"), {898, 25, 96, 52}, view.can_place));
    out.push_back(control(make_editor_action(kCancel), tr("Cancel"), {1002, 25, 100, 52}));
}

void selection_controls(const SelectionView& view, std::vector<PanelControl>& out) {
    using namespace editor_action;
    const PanelControl add =
        control(make_editor_action(kToggleShelf), tr("+ Add furniture"), {1174, 25, 162, 52});
    // With nothing selected, adding furniture is the only control, even when a label is there to
    // be shown.
    if (!view.selected) {
        out.push_back(add);
        return;
    }
    const PanelControl remove =
        control(make_editor_action(kRemove), tr("Remove"), {972, 25, 112, 52});
    const PanelControl escape = control(make_editor_action(kCancel), "Esc", {1094, 25, 64, 52});
    // More than one here means several pieces that go together: the painter shows the same number
    // as the count to remove. Turning and adding are left out, and only removing and leaving
    // remain.
    if (view.label && view.variants > 1) {
        out.push_back(remove);
        out.push_back(escape);
        return;
    }
    out.push_back(add);
    out.push_back(control(make_step_action(kTurn, -1), "−15°", {810, 25, 72, 52}));
    out.push_back(control(make_step_action(kTurn, 1), "+15°", {891, 25, 72, 52}));
    out.push_back(remove);
    out.push_back(escape);
}

EditorAction distance_step(uint8_t target, int32_t step) {
    return make_distance_step_action(target, step);
}

// The page has three layouts: a question with two buttons, a page without a sale credit that
// offers only the restore, and the full page. The question is tested first, so it replaces the
// other controls whether or not there is a credit.
void settings_controls(const SettingsPageView& page, std::vector<PanelControl>& out) {
    using namespace editor_action;
    if (is_confirmation(page)) {
        out.push_back(control(make_editor_action(kCancel), tr("Cancel"), {462, 300, 166, 52}));
        // The action carries the mode, so whoever runs it knows which question was answered. A
        // mode other than restore is labelled as the sale.
        out.push_back(control(
            make_choice_action(kConfirm, page.mode),
            page.mode == confirmation::kRestore ? tr("Confirm restore") : tr("Confirm sale"),
            {38, 300, 230, 52}));
        return;
    }
    const EditorAction restore = make_choice_action(kOpenConfirmation, confirmation::kRestore);
    if (!page.sale_credit) {
        out.push_back(
            control(restore, tr("Restore layout"), {38, 356, 206, 52}, page.changes != 0));
        return;
    }
    // An unset distance can be stepped both ways. A set one stops at the bounds: at 1 the minus is
    // off, at 56 the plus is off, and at 55.5 both still work.
    auto can_lower = [](const std::optional<float>& d) { return !d || *d > 1.0f; };
    auto can_raise = [](const std::optional<float>& d) { return !d || *d < 56.0f; };
    out.push_back(control(make_editor_action(kLockDoors),
                          page.locked ? tr("Unlock doors") : tr("Lock doors"), {440, 91, 188, 52}));
    // Target 0 is the gate and 1 the garage. The buttons' tops of 165 and 234 are also the rows'
    // tops in the painter, with the distance shown between minus and plus.
    out.push_back(control(distance_step(0, -1), "−", {406, 165, 58, 52}, can_lower(page.gate)));
    out.push_back(control(distance_step(0, 1), "+", {570, 165, 58, 52}, can_raise(page.gate)));
    out.push_back(control(distance_step(1, -1), "−", {406, 234, 58, 52}, can_lower(page.garage)));
    out.push_back(control(distance_step(1, 1), "+", {570, 234, 58, 52}, can_raise(page.garage)));
    // One set distance is enough to enable the reset; with both unset there is nothing to put
    // back.
    out.push_back(control(make_editor_action(kResetDistances), tr("Reset ranges"),
                          {38, 356, 180, 52}, page.gate.has_value() || page.garage.has_value()));
    out.push_back(control(restore, tr("Restore layout"), {230, 356, 206, 52}, page.changes != 0));
    out.push_back(control(make_choice_action(kOpenConfirmation, confirmation::kSell),
                          tr("Sell home"), {448, 356, 180, 52}, !page.player_inside));
}

}  // namespace

// The title has no controls and gives an empty list. The list is built anew at each call, by the
// hit test and by the painter alike, so both see the same rectangles and enabled flags for the
// same view.
std::vector<PanelControl> list_panel_controls(const EditorView& view) {
    std::vector<PanelControl> out;
    struct List {
        std::vector<PanelControl>& out;
        void operator()(const TitleView&) const {}
        void operator()(const ToolbarView& v) const { toolbar_controls(v, out); }
        void operator()(const ShelfView& v) const { shelf_controls(v, out); }
        void operator()(const PlacingView& v) const { placing_controls(v, out); }
        void operator()(const SelectionView& v) const { selection_controls(v, out); }
        void operator()(const SettingsPageView& v) const { settings_controls(v, out); }
    };
    std::visit(List{out}, view);
    return out;
}

// ---- 5. The hit test and the key map --------------------------------------------------------

std::optional<EditorAction> layout_panel_rects(const EditorView& view, uint32_t width,
                                               uint32_t height, int32_t x, int32_t y) {
    const PanelRect rect = panel_rect(view, width, height);
    // The bounds are compared in 64 bits, because a corner plus a width can pass the 32-bit range.
    const int64_t px = x;
    const int64_t py = y;
    // The right and bottom edges are outside, so panels that touch do not share a pixel. A screen
    // with no width or height gives scale 0 and an empty rectangle; each point then leaves here,
    // before the divisions by the scale.
    if (px < rect.x || py < rect.y || px >= int64_t{rect.x} + rect.width ||
        py >= int64_t{rect.y} + rect.height) {
        return std::nullopt;
    }
    const float s = editor_scale(static_cast<float>(width), static_cast<float>(height));
    // The pixel is taken back into reference units. On 1920 by 1080 the toolbar's corner is (1198,
    // 48), so the point (1400, 100) becomes (202, 52), which lies in Undo's 168 to 265 by 19 to
    // 71.
    const float lx = static_cast<float>(px - rect.x) / s;
    const float ly = static_cast<float>(py - rect.y) / s;
    for (const PanelControl& c : list_panel_controls(view)) {
        // A disabled control is passed over rather than ending the search, so an enabled one
        // beneath it could still be hit.
        if (!c.enabled) continue;
        if (c.rect.x <= lx && lx < c.rect.x + c.rect.w && c.rect.y <= ly &&
            ly < c.rect.y + c.rect.h) {
            return c.action;
        }
    }
    // Kind none differs from an empty result: the point is on the panel, only on nothing to press.
    // hit_views relies on this to stop at the panel.
    return make_editor_action(editor_action::kNone);
}

std::optional<EditorAction> hit_views(const SessionView& views, uint32_t width, uint32_t height,
                                      int32_t x, int32_t y) {
    // The order of the three is their priority where panels overlap. Pointers are used so that the
    // views are not copied.
    for (const std::optional<EditorView>* view : {&views.first, &views.second, &views.third}) {
        if (!*view) continue;
        // A hit on a panel's blank area is a set result too, so that panel hides the later ones at
        // this point.
        if (auto hit = layout_panel_rects(**view, width, height, x, y)) return hit;
    }
    return std::nullopt;
}

namespace {

constexpr uint32_t kEnter = 13;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kDelete = 46;
constexpr uint32_t kLeft = 37;
constexpr uint32_t kRight = 39;
constexpr uint32_t kLetterY = 89;
constexpr uint32_t kLetterZ = 90;

// The same condition under which the shelf gives a card its arrows, so the keys do not step a row
// that shows none.
bool has_variants_to_step(const ShelfRow& row) {
    return row.variants >= 2 && row.instance_id == 0;
}

std::optional<EditorAction> shelf_arrow(const ShelfState& shelf,
                                        const std::optional<EditorAction>& hover, int32_t step) {
    if (shelf.rows.empty()) return std::nullopt;
    // A single row needs no hover: the arrow keys step it wherever the pointer is.
    if (shelf.rows.size() == 1) {
        const ShelfRow& row = shelf.rows.front();
        if (!has_variants_to_step(row)) return std::nullopt;
        return make_row_variant_action(step, row.label);
    }
    if (!hover) return std::nullopt;
    const ShelfRow* named = nullptr;
    if (hover->kind == editor_action::kPickDesign) {
        for (const ShelfRow& row : shelf.rows) {
            // Own pieces are skipped, as they may share a model with a design but cannot be
            // stepped.
            if (row.instance_id == 0 && row.model == action_id(*hover)) {
                named = &row;
                break;
            }
        }
    } else if (hover->kind == editor_action::kStepRowVariant) {
        // While the pointer is on one of a card's arrows the hover names the row by its label's
        // word, not its model. Only the row is taken from it: the right key steps forward even
        // over the left arrow.
        for (const ShelfRow& row : shelf.rows) {
            if (has_variants_to_step(row) && design_label_word(row.label) == hover->d) {
                named = &row;
                break;
            }
        }
    }
    // A hover of another kind, a row no longer in the list, and a design with a single variant all
    // end here with no action.
    if (named == nullptr || named->variants < 2) return std::nullopt;
    return make_row_variant_action(step, named->label);
}

}  // namespace

std::optional<EditorAction> browser_key_action(uint32_t key, const std::optional<EditorView>& third,
                                               const std::optional<EditorAction>& hover, bool ctrl,
                                               bool shift) {
    using namespace editor_action;
    // The result says what was asked for, not that it can be done: nothing here looks at the
    // controls' enabled flags.
    switch (key) {
        case kEnter:
            return make_editor_action(kPlace);
        case kEscape:
            return make_editor_action(kCancel);
        case kDelete:
            return make_editor_action(kRemove);
        case kLetterY:
            if (ctrl) return make_editor_action(kRedo);
            return std::nullopt;
        case kLetterZ:
            // Shift is tested first; the next line would otherwise turn Ctrl+Shift+Z into an undo.
            if (ctrl && shift) return make_editor_action(kRedo);
            if (ctrl) return make_editor_action(kUndo);
            return std::nullopt;
        case kLeft:
        case kRight: {
            const int32_t step = key == kLeft ? -1 : 1;
            const ShelfView* shelf = third ? std::get_if<ShelfView>(&*third) : nullptr;
            // Without a shelf in the third place the arrows step the held variant, also when that
            // place is empty.
            if (shelf == nullptr) return make_step_action(kStepHeldVariant, step);
            return shelf_arrow(shelf_state(*shelf), hover, step);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace marrowick
