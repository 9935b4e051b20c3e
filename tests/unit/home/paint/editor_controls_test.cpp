// The editor's panels as the player points at them: the scale and the panels' rectangles on
// screens of several sizes, the control tables of each panel with their enabled rules, the hit
// test (none outside, kind 0 on no control, the first enabled control), the key map and the
// equality of actions that decides hovers and repaints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "home/paint/editor_controls.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::EditorView;
using marrowick::PanelRect;
using marrowick::ShelfRow;
using marrowick::ShelfState;
using marrowick::ShelfView;
namespace editor_action = marrowick::editor_action;
using ::testing::ElementsAre;

constexpr std::string_view kArmchair = "Armchair";
constexpr std::string_view kSofa = "Leather sofa";

// A total of 0 stands for the number of rows given, so a test that leaves it out gets a shelf
// whose matches are exactly its rows. With no rows the total stays 0, the empty shelf.
ShelfView shelf_of(std::vector<ShelfRow> rows, uint32_t scroll = 0, uint32_t total = 0,
                   std::string search = "") {
    ShelfState state;
    state.rows = std::move(rows);
    state.scroll = scroll;
    // The count is read from state.rows, not from the parameter, because rows was moved from two
    // lines up and its size can no longer be relied on.
    state.total = total == 0 ? static_cast<uint32_t>(state.rows.size()) : total;
    state.search = std::move(search);
    return ShelfView{"", std::make_shared<const ShelfState>(std::move(state))};
}

// The instance id keeps its default here, and that is what makes the row a catalogue design: its
// card lists as kind 8, while own_piece, which sets the id, gets kind 10.
ShelfRow design(std::string_view label, uint64_t model, uint32_t variants) {
    ShelfRow row;
    row.label = label;
    row.category = 1;
    row.model = model;
    row.variants = variants;
    return row;
}

// Three variants are given on purpose: when an own piece shows no arrows, the reason must be its
// instance id and not a lack of variants. The model 0x99 is shared by every own piece that this
// helper makes.
ShelfRow own_piece(std::string_view label, uint64_t instance) {
    ShelfRow row = design(label, 0x99, 3);
    row.instance_id = instance;
    return row;
}

// The label that a row's variant step names, among the tests' labels.
std::string label_of(const EditorAction& action) {
    // The action carries a word derived from the label and not the label itself, so the text can
    // only be found by trying candidates. A test that uses a new label with row steps must add it
    // to this list, or show prints "?".
    for (const std::string_view label : {"Armchair", "Leather sofa", "Stool", "Sofa"}) {
        if (marrowick::design_label_word(label) == action.d) return std::string(label);
    }
    return "?";
}

// A control as "kind[/value] label x,y,w,h" with "(off)" when disabled.
std::string show(const marrowick::PanelControl& c) {
    // Stays empty for the kinds that the switch doesn't name, so such a control prints its bare
    // kind, as in "12 Place".
    std::string value;
    switch (c.action.kind) {
        case editor_action::kChooseCategory:
        case editor_action::kPickDesign:
        case editor_action::kPickOwnPiece:
            // Ids print in hexadecimal: a design of model 0xa1 reads "8/a1", and category 8 reads
            // "5/8".
            value = fmt::format("/{:x}", marrowick::action_id(c.action));
            break;
        case editor_action::kChooseShelfTab:
        case editor_action::kOpenConfirmation:
        case editor_action::kConfirm:
            value = fmt::format("/{}", c.action.flag);
            break;
        case editor_action::kStepDistance:
            // Both values are needed to tell the four distance buttons apart: flag 0 is the gate
            // and 1 the garage, and the step is -1 or 1, so the garage's minus button reads
            // "21/1:-1".
            value = fmt::format("/{}:{}", c.action.flag, marrowick::action_step(c.action));
            break;
        case editor_action::kStepRowVariant:
            value = fmt::format("/{}:{}", marrowick::action_step(c.action), label_of(c.action));
            break;
        case editor_action::kShelfPage:
        case editor_action::kStepHeldVariant:
        case editor_action::kTurn:
            value = fmt::format("/{}", marrowick::action_step(c.action));
            break;
        default:
            break;
    }
    // An empty label still leaves its two spaces, which is why the search box reads "2
    // 386,17,254,42" and a card "8/a1  24,76,262,170". The coordinates are the panel's own units,
    // before any scale.
    return fmt::format("{}{} {} {},{},{},{}{}", c.action.kind, value, c.label, c.rect.x, c.rect.y,
                       c.rect.w, c.rect.h, c.enabled ? "" : " (off)");
}

// Keeps the order of the list, which the tests below depend on twice: they pick entries by index,
// and the hit test takes the first enabled control under the point.
std::vector<std::string> controls(const EditorView& view) {
    std::vector<std::string> out;
    for (const auto& c : marrowick::list_panel_controls(view))
        out.push_back(show(c));
    return out;
}

// The scale is the smaller of width / 1920 and height / 1080. Panels keep their margins from the
// screen's edges in scaled units, or are centred, and their corners and sizes are then rounded to
// whole pixels.
TEST(EditorLayout, TheScaleAndEachPanelsRectangle) {
    EXPECT_EQ(marrowick::editor_scale(3840, 2160), 2.0f);
    EXPECT_EQ(marrowick::editor_scale(2560, 1080), 1.0f) << "the smaller of the two";
    // Here the width is the tighter side: 1280 / 1920 is about 0.67, while 1080 / 1080 is 1.
    EXPECT_EQ(marrowick::editor_scale(1280, 1080), 1280.0f / 1920.0f);
    EXPECT_EQ(marrowick::editor_scale(INFINITY, INFINITY), INFINITY);
    // A comparison with NaN is false, so what a minimum returns depends on the order of its
    // operands. This holds the result to the width's ratio, 960 / 1920.
    EXPECT_EQ(marrowick::editor_scale(960, NAN), 0.5f) << "no number: width / 1920";

    struct Case {
        EditorView view;
        uint32_t width, height;
        PanelRect rect;
    };
    marrowick::SettingsPageView page;
    page.mode = marrowick::confirmation::kNone;
    marrowick::SettingsPageView confirming = page;
    confirming.mode = marrowick::confirmation::kSell;
    // The places follow from the sizes: the toolbar's right margin of 56 gives 1920 − 56 − 666 =
    // 1198, and the shelf is centred at (2560 − 1690) / 2 = 435. A confirmation makes the settings
    // page shorter, 404 instead of 460, at the same corner.
    const Case cases[] = {
        {marrowick::TitleView{"Home"}, 3840, 2160, {112, 96, 1040, 180}},
        {marrowick::TitleView{"Home"}, 1920, 1080, {56, 48, 520, 90}},
        {marrowick::ToolbarView{}, 1920, 1080, {1198, 48, 666, 90}},
        {marrowick::ToolbarView{}, 3840, 2160, {2396, 96, 1332, 180}},
        {shelf_of({}), 2560, 1080, {435, 730, 1690, 320}},
        {marrowick::PlacingView{}, 1920, 1080, {397, 160, 1126, 102}},
        {marrowick::SelectionView{}, 1920, 1080, {279, 934, 1362, 102}},
        {page, 1920, 1080, {1198, 156, 666, 460}},
        {confirming, 1920, 1080, {1198, 156, 666, 404}},
        // s = 2/3: 56 s = 37.33 → 37, 520 s = 346.67 → 347 (rounded up).
        {marrowick::TitleView{"Home"}, 1280, 720, {37, 32, 347, 60}},
        // s = 0.5 at 960 × 540: 681 s = 340.5, x = 480 − 340.5 = 139.5 → 140 (half away).
        {marrowick::SelectionView{}, 960, 540, {140, 467, 681, 51}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::panel_rect(c.view, c.width, c.height), c.rect)
            << c.view.index() << " at " << c.width << " x " << c.height;
    }
}

// Disabled controls stay in the list and keep their rectangles, so a button never shifts its
// neighbours when it goes on or off on these two bars.
TEST(EditorLayout, ToolbarAndPlacingControls) {
    marrowick::ToolbarView bar;
    bar.can_redo = true;
    EXPECT_THAT(controls(bar),
                ElementsAre("13 Undo 168,19,97,52 (off)", "14 Redo 277,19,97,52",
                            "15 Property 386,19,140,52 (off)", "16 Done 538,19,108,52"));
    // An open settings page turns the button's label from "Property" to "Furniture", since the
    // same action leads back. Its kind and its place stay as they were.
    bar.settings_open = true;
    bar.settings_enabled = true;
    EXPECT_EQ(controls(bar)[2], "15 Furniture 386,19,140,52");

    marrowick::PlacingView placing;
    // One variant leaves nothing to step to, so both arrows are off, and Place is off until
    // can_place is set. Turning and Cancel don't depend on either.
    placing.row = design(kArmchair, 1, 1);
    EXPECT_THAT(controls(placing),
                ElementsAre("11/-1 < 590,25,56,52 (off)", "11/1 > 654,25,56,52 (off)",
                            "19/-1 -15° 726,25,74,52", "19/1 +15° 808,25,74,52",
                            "12 Place 898,25,96,52 (off)", "17 Cancel 1002,25,100,52"));
    // Two is the smallest count that switches the arrows on. Both go on together, whichever
    // variant is current.
    placing.row.variants = 2;
    placing.can_place = true;
    EXPECT_THAT(
        controls(placing),
        ElementsAre("11/-1 < 590,25,56,52", "11/1 > 654,25,56,52", "19/-1 -15° 726,25,74,52",
                    "19/1 +15° 808,25,74,52", "12 Place 898,25,96,52", "17 Cancel 1002,25,100,52"));
}

TEST(EditorLayout, ShelfControlsWithTheirPagesCategoriesAndRows) {
    // 13 matches from the 7th on: "<" on, ">" off (6 + 6 < 13 holds: on).
    std::vector<std::string> list = controls(shelf_of(
        {design(kArmchair, 0xa1, 3), own_piece(kSofa, 7), design(kSofa, 0xb2, 1)}, 6, 13, "so"));
    // The slices rest on a fixed order: entries 0 to 6 are the tabs, the search box, its clear
    // button, the shelf's hide button and the two page buttons, 7 to 15 the nine categories, and
    // from 16 on come the rows. A control added before the rows moves every index used in this
    // test.
    EXPECT_THAT(std::vector<std::string>(list.begin(), list.begin() + 7),
                ElementsAre("7/0 Add furniture 24,17,168,42", "7/1 My pieces 204,17,155,42",
                            "2  386,17,254,42", "4 × 646,17,42,42", "1 Hide shelf 24,264,126,38",
                            "6/-1 < 1446,264,54,38", "6/1 > 1612,264,54,38"));
    // Each category begins 10 units after the one before it ends: "All" ends at 706 + 64 = 770 and
    // "Seating" begins at 780. A wider label therefore pushes all later ones to the right, towards
    // the panel's edge.
    EXPECT_THAT(
        std::vector<std::string>(list.begin() + 7, list.begin() + 16),
        ElementsAre("5/0 All 706,17,64,42", "5/1 Seating 780,17,112,42", "5/2 Tables 902,17,98,42",
                    "5/3 Beds 1010,17,82,42", "5/4 Storage 1102,17,106,42",
                    "5/5 Lighting 1218,17,114,42", "5/6 Decor 1342,17,96,42",
                    "5/7 Art 1448,17,66,42", "5/8 Appliances 1524,17,142,42"))
        << "the last ends at 1666, inside the 1690 units";
    // Cards stand 276 units apart, 262 wide with a gap of 14. The arrows lie 8 units inside their
    // card, the right one at 24 + 262 − 8 − 40 = 238, and are listed before it so that they win
    // the hit test. The third card, a design of one variant, has none.
    EXPECT_THAT(std::vector<std::string>(list.begin() + 16, list.end()),
                ElementsAre("9/-1:Armchair ‹ 32,120,40,48", "9/1:Armchair › 238,120,40,48",
                            "8/a1  24,76,262,170", "10/7  300,76,262,170", "8/b2  576,76,262,170"))
        << "arrows only for a design of 2 or more variants, never for an own piece";

    struct Page {
        uint32_t scroll, total;
        bool back, forward;
    };
    // A page holds six rows. Back is on when scroll is above 0, forward when scroll + 6 is below
    // the total: 0 + 6 < 7 is on, 6 + 6 < 12 is off. The pairs 6 and 7, and 12 and 13, stand on
    // either side of that limit.
    for (const Page p :
         {Page{0, 0, false, false}, Page{0, 6, false, false}, Page{0, 7, false, true},
          Page{6, 12, true, false}, Page{6, 13, true, true}, Page{12, 13, true, false}}) {
        list = controls(shelf_of({}, p.scroll, p.total));
        // Entries 5 and 6 are the back and forward buttons. The rows are empty here, which shows
        // that the paging looks at scroll and total alone.
        EXPECT_EQ(list[5].ends_with("(off)"), !p.back) << p.scroll << " of " << p.total;
        EXPECT_EQ(list[6].ends_with("(off)"), !p.forward) << p.scroll << " of " << p.total;
    }
    EXPECT_TRUE(controls(shelf_of({}))[3].ends_with("(off)")) << "× with no search text";
}

TEST(EditorLayout, TheShelfsSeventhRowIsNeitherListedNorHit) {
    std::vector<ShelfRow> rows;
    // One variant each, so that no arrows join the list and every row could add just one entry,
    // its card of kind 8.
    for (uint64_t model = 1; model <= 7; ++model)
        rows.push_back(design(kSofa, model, 1));
    const ShelfView shelf = shelf_of(rows, 0, 13);
    size_t cards = 0;
    for (const std::string& c : controls(shelf))
        cards += c.starts_with("8/") ? 1 : 0;
    EXPECT_EQ(cards, 6u);
    // At 2560 by 1080 the shelf's corner is (435, 730); the seventh card would begin at 1680.
    const auto hit = marrowick::layout_panel_rects(shelf, 2560, 1080, 435 + 1685, 730 + 130);
    // The point is 1685 units into a panel 1690 wide, so there must be an answer, and reading an
    // empty optional would be undefined. The answer's kind is 0 because no seventh card was laid
    // out there.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, editor_action::kNone);
}

// Three states decide the list: nothing selected, a group that is removed together, and a single
// piece. Only the last can be turned, and only with nothing selected is adding furniture the bar's
// sole control.
TEST(EditorLayout, SelectionControlsByWhatIsSelected) {
    marrowick::SelectionView view;
    EXPECT_THAT(controls(view), ElementsAre("1 + Add furniture 1174,25,162,52"));
    view.selected = true;
    view.label = "Sofa";
    // On this bar variants counts the pieces that would be removed together. At 2 the turn buttons
    // and the add button are gone, leaving Remove and Esc.
    view.variants = 2;
    EXPECT_THAT(controls(view), ElementsAre("18 Remove 972,25,112,52", "17 Esc 1094,25,64,52"));
    // The second round sets 3 but clears the label. The full set of controls must still come, so
    // the count matters only when the piece was found and has a label.
    for (const bool found : {true, false}) {
        view.label = found ? std::optional<std::string>("Sofa") : std::nullopt;
        view.variants = found ? 1 : 3;
        // The turn labels here use the minus sign "−", while the placing bar's use the plain
        // hyphen "-". The strings are compared exactly, so the two can't be swapped for each
        // other.
        EXPECT_THAT(controls(view), ElementsAre("1 + Add furniture 1174,25,162,52",
                                                "19/-1 −15° 810,25,72,52", "19/1 +15° 891,25,72,52",
                                                "18 Remove 972,25,112,52", "17 Esc 1094,25,64,52"))
            << (found ? "one piece in its group" : "not found");
    }
}

// Each button's rule is tried on both sides by changing the same page step by step, so every
// expectation also depends on the fields set before it.
TEST(EditorLayout, SettingsPageControlsAndTheirLimits) {
    marrowick::SettingsPageView page;
    page.sale_credit = 250000;
    // The gate stands at its lower limit, which turns off only its minus button, and the garage at
    // its upper limit of 56, which turns off only its plus button. No changes means nothing to
    // restore, and a player inside turns off the sale.
    page.gate = 1.0f;
    page.garage = 56.0f;
    page.changes = 0;
    page.player_inside = true;
    EXPECT_THAT(controls(page),
                ElementsAre("20 Lock doors 440,91,188,52", "21/0:-1 − 406,165,58,52 (off)",
                            "21/0:1 + 570,165,58,52", "21/1:-1 − 406,234,58,52",
                            "21/1:1 + 570,234,58,52 (off)", "22 Reset ranges 38,356,180,52",
                            "23/0 Restore layout 230,356,206,52 (off)",
                            "23/1 Sell home 448,356,180,52 (off)"));
    // With both distances unset there is nothing to reset, so "Reset ranges" goes off, while all
    // four steps go on: a distance without a value is not at a limit.
    page.gate.reset();
    page.garage.reset();
    page.locked = true;
    page.changes = 4;
    page.player_inside = false;
    EXPECT_THAT(controls(page),
                ElementsAre("20 Unlock doors 440,91,188,52", "21/0:-1 − 406,165,58,52",
                            "21/0:1 + 570,165,58,52", "21/1:-1 − 406,234,58,52",
                            "21/1:1 + 570,234,58,52", "22 Reset ranges 38,356,180,52 (off)",
                            "23/0 Restore layout 230,356,206,52", "23/1 Sell home 448,356,180,52"));
    // Without a sale credit the page has neither locks, distances nor a sale. Restore remains and
    // moves to the left edge, from x 230 to 38.
    page.sale_credit.reset();
    EXPECT_THAT(controls(page), ElementsAre("23/0 Restore layout 38,356,206,52"));
    // The sale credit is still unset here, yet the confirmation has its full pair of controls:
    // once a mode is set, the mode alone decides the list.
    page.mode = marrowick::confirmation::kRestore;
    EXPECT_THAT(controls(page),
                ElementsAre("17 Cancel 462,300,166,52", "24/0 Confirm restore 38,300,230,52"));
    page.mode = marrowick::confirmation::kSell;
    EXPECT_THAT(controls(page),
                ElementsAre("17 Cancel 462,300,166,52", "24/1 Confirm sale 38,300,230,52"));
    // The title has nothing to press, so a point on it can only answer kind 0.
    EXPECT_THAT(controls(marrowick::TitleView{"Home"}), ::testing::IsEmpty());
}

// Keeps apart two answers that are easily confused: "none" is a point outside the panel, "0" a
// point on the panel but on no enabled control.
std::string hit(const EditorView& view, uint32_t w, uint32_t h, int32_t x, int32_t y) {
    const auto answer = marrowick::layout_panel_rects(view, w, h, x, y);
    if (!answer) return "none";
    return fmt::format("{}", answer->kind);
}

TEST(EditorLayout, TheHitTestAtTheEdgesOfPanelsAndControls) {
    marrowick::ToolbarView bar;  // at 1198, 48 at 1920 x 1080; Undo off, Done on
    struct Case {
        int32_t x, y;
        const char* answer;
    };
    // At this size the scale is 1, so pixels and units agree. Ranges include their start and leave
    // out their end: Done begins at 538 and is 108 wide, so 645 still hits it and 646 doesn't. A
    // disabled control answers like bare panel.
    const Case at_1080[] = {
        {1197, 60, "none"},           // left of the panel
        {1198, 48, "0"},              // its corner: inside, on no control
        {1863, 137, "0"},             // its last pixel
        {1864, 60, "none"},           // x + width is outside
        {1198, 138, "none"},          // y + height is outside
        {1198 + 538, 48 + 19, "16"},  // Done's corner
        {1198 + 645, 48 + 70, "16"},  // Done's last unit
        {1198 + 646, 48 + 19, "0"},   // just right of Done
        {1198 + 200, 48 + 40, "0"},   // on the disabled Undo
    };
    for (const Case& c : at_1080) {
        EXPECT_EQ(hit(bar, 1920, 1080, c.x, c.y), c.answer) << c.x << ", " << c.y;
    }
    // At 3840 x 2160 the point is taken back to units: Done at 2396 + 2 × 538.
    EXPECT_EQ(hit(bar, 3840, 2160, 2396 + 1076, 96 + 38), "16");
    // One pixel to the left gives 1075 / 2 = 537.5 units, just short of Done's 538. The point must
    // not be rounded before the comparison, or this would hit.
    EXPECT_EQ(hit(bar, 3840, 2160, 2396 + 1075, 96 + 38), "0");

    // Overlapping controls: the variant arrow comes before its card.
    const EditorView shelf = shelf_of({design(kArmchair, 0xa1, 3)});
    const int32_t left = 435, top = 730;  // 2560 x 1080
    // Unit (34, 130) lies in the left arrow, which spans 32 to 72 and 120 to 168, and in the card
    // as well. Ten lines of pixels further right than 72, at 124, only the card is left.
    EXPECT_EQ(hit(shelf, 2560, 1080, left + 24 + 10, top + 130), "9");
    EXPECT_EQ(hit(shelf, 2560, 1080, left + 24 + 100, top + 130), "8");

    marrowick::SessionView views;
    views.first = marrowick::TitleView{"Home"};
    views.second = bar;
    views.third = shelf;
    // The point (559, 860) lies below the title and the toolbar, so both have to be passed over
    // before the third view answers.
    EXPECT_EQ(marrowick::hit_views(views, 2560, 1080, left + 124, top + 130)->kind, 8);
    EXPECT_FALSE(marrowick::hit_views(views, 2560, 1080, 1280, 400)) << "over the world";
}

// Writes the step beside the kind for the two variant kinds, since there the direction is what a
// test wants to know. All other actions read as their kind alone.
std::string key(uint32_t code, const std::optional<EditorView>& third,
                const std::optional<EditorAction>& hover, bool ctrl = false, bool shift = false) {
    const auto action = marrowick::browser_key_action(code, third, hover, ctrl, shift);
    if (!action) return "none";
    if (action->kind == editor_action::kStepRowVariant) {
        return fmt::format("9 {} {}", marrowick::action_step(*action), label_of(*action));
    }
    if (action->kind == editor_action::kStepHeldVariant) {
        return fmt::format("11 {}", marrowick::action_step(*action));
    }
    return fmt::format("{}", action->kind);
}

TEST(EditorKeys, TheKeyMap) {
    const std::optional<EditorView> none;
    struct Case {
        uint32_t code;
        bool ctrl, shift;
        const char* action;
    };
    // Code 90 needs ctrl, and shift then turns undo (13) into redo (14); code 89 with ctrl is redo
    // with or without shift. Shift alone does nothing for either. Ctrl doesn't stop 39 from
    // stepping the held variant.
    const Case cases[] = {
        {13, false, false, "12"},  {27, false, false, "17"},    {46, false, false, "18"},
        {90, true, false, "13"},   {90, true, true, "14"},      {89, true, false, "14"},
        {89, true, true, "14"},    {90, false, false, "none"},  {89, false, true, "none"},
        {90, false, true, "none"}, {37, false, false, "11 -1"}, {39, true, false, "11 1"},
        {65, true, false, "none"}, {8, false, false, "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key(c.code, none, std::nullopt, c.ctrl, c.shift), c.action)
            << c.code << (c.ctrl ? " ctrl" : "") << (c.shift ? " shift" : "");
    }
    // With a third view other than the shelf the key still steps the held variant. Only an open
    // shelf gives 37 and 39 another meaning.
    EXPECT_EQ(key(37, marrowick::SelectionView{}, std::nullopt), "11 -1") << "not the shelf";
}

TEST(EditorKeys, LeftAndRightOnTheShelfStepTheRowThatTheHoverNames) {
    // The three rows differ in what forbids a step: nothing for the first, a single variant for
    // the second, and for the third its being an own piece, although it has three variants.
    const ShelfRow armchair = design(kArmchair, 0xa1, 3);
    const ShelfRow single = design(kSofa, 0xb2, 1);
    const ShelfRow own = own_piece(kArmchair, 5);
    const auto pick = [](uint64_t model) {
        return marrowick::make_id_action(editor_action::kPickDesign, model);
    };
    EXPECT_EQ(key(39, EditorView(shelf_of({})), std::nullopt), "none") << "no rows";
    EXPECT_EQ(key(39, EditorView(shelf_of({armchair})), std::nullopt), "9 1 Armchair")
        << "the only row, whatever the hover";
    EXPECT_EQ(key(37, EditorView(shelf_of({single})), std::nullopt), "none");
    EXPECT_EQ(key(37, EditorView(shelf_of({own})), std::nullopt), "none") << "an own piece";
    // The row that can step stands second, so code that simply took the first row would answer
    // "none" to the hovered case below.
    const EditorView two(shelf_of({single, armchair}));
    EXPECT_EQ(key(37, two, std::nullopt), "none") << "two rows, no hover";
    EXPECT_EQ(key(37, two, pick(0xa1)), "9 -1 Armchair");
    EXPECT_EQ(key(37, two, pick(0xb2)), "none") << "a single variant";
    // The hovered arrow points back, but key 39 steps forward: the hover only names the row, and
    // the key gives the direction.
    EXPECT_EQ(key(39, two, marrowick::make_row_variant_action(-1, std::string("Armchair"))),
              "9 1 Armchair")
        << "an arrow names its row by the label's text";
    EXPECT_EQ(key(39, two, marrowick::make_editor_action(editor_action::kToggleShelf)), "none");
    // The own piece has the very model that the hover names, 0x99. It must be skipped all the
    // same, and the other row's model doesn't match, so nothing steps.
    EXPECT_EQ(key(39, EditorView(shelf_of({own, single})), pick(0x99)), "none")
        << "an own piece's model is not a catalogue row";
}

TEST(EditorActions, EqualityByEachKindsOwnValues) {
    using marrowick::editor_actions_equal;
    using marrowick::make_choice_action;
    using marrowick::make_id_action;
    using marrowick::make_step_action;
    // The ids are wider than 32 bits: 0x1'0000'0001 and 1 have the same low half, so a comparison
    // that dropped the high half would take two different designs for one.
    EXPECT_TRUE(
        editor_actions_equal(make_id_action(8, 0x1'0000'0001), make_id_action(8, 0x1'0000'0001)));
    EXPECT_FALSE(editor_actions_equal(make_id_action(8, 0x1'0000'0001), make_id_action(8, 1)))
        << "the high half counts";
    // Equal values don't help when the kinds differ, so the kind has to be compared as well as the
    // id.
    EXPECT_FALSE(editor_actions_equal(make_id_action(5, 1), make_id_action(10, 1)));
    EXPECT_FALSE(editor_actions_equal(make_choice_action(23, 0), make_choice_action(23, 1)));
    EXPECT_FALSE(editor_actions_equal(make_step_action(19, -1), make_step_action(19, 1)));
    EXPECT_FALSE(editor_actions_equal(make_step_action(6, -1), make_step_action(6, 1)));
    // Kind 16 uses no values, so the steps -1 and 1 that were put in are ignored. For kinds 19 and
    // 6 the same difference counts.
    EXPECT_TRUE(editor_actions_equal(make_step_action(16, -1), make_step_action(16, 1)))
        << "done has no values";
    EXPECT_TRUE(editor_actions_equal(marrowick::make_pointer_action(25, 0.1f, 0.2f, true),
                                     marrowick::make_pointer_action(25, 0.5f, 0.5f, false)))
        << "pointer kinds by kind alone";
    // One label comes from a std::string and the other from a literal, so their addresses differ.
    // Equality must not depend on where the characters are stored.
    EXPECT_TRUE(editor_actions_equal(marrowick::make_row_variant_action(1, std::string("Sofa")),
                                     marrowick::make_row_variant_action(1, "Sofa")))
        << "a label by its text, wherever it lies";
    EXPECT_FALSE(editor_actions_equal(marrowick::make_row_variant_action(1, "Sofa"),
                                      marrowick::make_row_variant_action(-1, "Sofa")));
    // The step is the same and only the flag differs, gate against garage; without the flag,
    // hovering one plus button would light both.
    EXPECT_FALSE(editor_actions_equal(marrowick::make_distance_step_action(0, 1),
                                      marrowick::make_distance_step_action(1, 1)));
}

}  // namespace
