// The editor's panels painted onto the recording surface: every text of each panel in order
// with its box and colour, the palette of the frame and of the buttons (filled or outlined by
// their rules, hovered, disabled), the check mark's place, the hint picture and its stand-in,
// the shelf's cards, empty texts and page numbers, and the scale at 3840 by 2160.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas/soft/shape_outlines.hpp"
#include "home/browser/design_catalogue.hpp"
#include "home/paint/editor_painting.hpp"
#include "support/unit/recording_surface.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::EditorView;
using marrowick::Rect;
using marrowick::ShelfRow;
using marrowick::ShelfState;
using marrowick::ShelfView;
using ::testing::ElementsAre;
using testing_support::RecordingSurface;
using testing_support::SurfaceOp;
namespace editor_action = marrowick::editor_action;
namespace colour = marrowick::editor_palette;

constexpr std::string_view kArmchair = "Armchair";

// The outcome of one painting. text and before return references into ops, so they last only as
// long as this object; reading a colour straight from a temporary, as in
// paint(bar).text("Saving…").colour, is fine because the temporary lives to the end of that
// expression.
struct Painted {
    std::vector<SurfaceOp> ops;
    marrowick::Status status;

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const SurfaceOp& op : ops)
            if (op.kind == SurfaceOp::Kind::Text) out.push_back(op.text);
        return out;
    }
    // Gives the first match, so of a text drawn twice, such as the settings page's "−", only the
    // first can be looked up.
    const SurfaceOp& text(std::string_view text) const {
        for (const SurfaceOp& op : ops)
            if (op.kind == SurfaceOp::Kind::Text && op.text == text) return op;
        ADD_FAILURE() << "no text " << text;
        // A static empty op gives the reference something to point at after the failure is
        // recorded. The test then runs on and fails its comparisons too, without reading a dead
        // object.
        static const SurfaceOp none;
        return none;
    }
    // The op drawn just before the text: its button's box.
    const SurfaceOp& before(std::string_view text) const {
        // Starts at 1 because the op before the match is returned. It relies on the painter
        // drawing a button's box and then its label with nothing in between.
        for (size_t i = 1; i < ops.size(); ++i)
            if (ops[i].kind == SurfaceOp::Kind::Text && ops[i].text == text) return ops[i - 1];
        ADD_FAILURE() << "no text " << text;
        static const SurfaceOp none;
        return none;
    }
};

// Pictures names the paths that the surface can draw. It is empty unless a test fills it, so
// titles and cards normally show what stands in for a picture.
Painted paint(const EditorView& view, std::optional<EditorAction> hover = std::nullopt,
              uint32_t width = 1920, uint32_t height = 1080, std::set<std::string> pictures = {}) {
    const marrowick::PanelRect rect = marrowick::panel_rect(view, width, height);
    // The surface has the size of the panel, not of the screen, so all recorded boxes count from
    // the panel's own corner.
    RecordingSurface surface(rect.width, rect.height);
    surface.drawable_pictures = std::move(pictures);
    // The scale comes from the screen's size. It is handed to the painter separately because it
    // can't be read exactly from a panel rectangle that was rounded to pixels.
    const float s = marrowick::editor_scale(static_cast<float>(width), static_cast<float>(height));
    Painted painted;
    painted.status = marrowick::paint_editor_panel(surface, {view, hover, s, "/mod/marrowick.png"});
    // The ops are taken after painting whether or not it succeeded; status tells the two apart.
    painted.ops = std::move(surface.ops);
    return painted;
}

// Boxes are products of floats and the scale, so they are compared with a small tolerance instead
// of exactly.
bool near(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f &&
           std::abs(a.w - b.w) < 1e-3f && std::abs(a.h - b.h) < 1e-3f;
}

// Takes a variable number of arguments because the commas between the rectangle's numbers would
// otherwise split it into several macro parameters. The numbers are also printed as written when
// the check fails.
#define EXPECT_RECT(actual, ...) EXPECT_TRUE(near(actual, Rect{__VA_ARGS__})) << #__VA_ARGS__

// The total is passed on as it is: 0 means no matches even when rows are given, so a test that
// looks at the page number has to state it.
ShelfView shelf_of(std::vector<ShelfRow> rows, uint32_t scroll = 0, uint32_t total = 0) {
    ShelfState state;
    state.rows = std::move(rows);
    state.scroll = scroll;
    state.total = total;
    return ShelfView{"", std::make_shared<const ShelfState>(std::move(state))};
}

// The category can be chosen here because it decides the pictogram that a card shows when its
// picture can't be drawn.
ShelfRow design(std::string_view label, uint64_t model, uint32_t variants, uint8_t category = 1) {
    ShelfRow row;
    row.label = label;
    row.category = category;
    row.model = model;
    row.variants = variants;
    return row;
}

TEST(EditorPainting, EveryPanelStandsOnItsBackgroundAndRimAtTheScale) {
    // Both sizes are 16 by 9, since 3840 × 9 / 16 = 2160, so width and height give the same scale
    // and s is exactly 1 or 2.
    for (const uint32_t width : {1920u, 3840u}) {
        const float s = width / 1920.0f;
        const Painted painted =
            paint(marrowick::ToolbarView{}, std::nullopt, width, width * 9 / 16);
        // These two have to stop the test: the lines below read the first two ops by index, which
        // would be out of range on an empty recording.
        ASSERT_TRUE(painted.status);
        ASSERT_GE(painted.ops.size(), 2u);
        EXPECT_EQ(painted.ops[0].kind, SurfaceOp::Kind::Fill);
        EXPECT_RECT(painted.ops[0].rect, 0, 0, 666 * s, 90 * s);
        EXPECT_EQ(painted.ops[0].colour, colour::kPanel);
        EXPECT_FLOAT_EQ(painted.ops[0].radius, 13 * s);
        EXPECT_EQ(painted.ops[1].kind, SurfaceOp::Kind::Stroke);
        // The rim is set in by one unit on all sides and is one unit thick. At scale 2 that gives
        // 2, 2, 1328, 176 inside a panel of 1332 by 180.
        EXPECT_RECT(painted.ops[1].rect, s, s, 666 * s - 2 * s, 90 * s - 2 * s);
        EXPECT_EQ(painted.ops[1].colour, colour::kRim);
        EXPECT_FLOAT_EQ(painted.ops[1].line_width, s);
        const SurfaceOp& saved = painted.text("Saved");
        EXPECT_RECT(saved.rect, 56 * s, 0, 111 * s, 90 * s);
        EXPECT_FLOAT_EQ(saved.size, 22 * s);
        EXPECT_TRUE(saved.style.semibold);
        EXPECT_FALSE(saved.style.display);
    }
}

TEST(EditorPainting, TheToolbarsSaveStatesCheckMarkAndAmountDue) {
    marrowick::ToolbarView bar;
    Painted painted = paint(bar);
    EXPECT_THAT(painted.texts(), ElementsAre("Saved", "Undo", "Redo", "Property", "Done"));
    EXPECT_EQ(painted.text("Saved").colour, colour::kGreen);
    // The check mark's strokes, in green, from (32, 45).
    const marrowick::CheckMarkStrokes mark = marrowick::check_mark_strokes(32, 45, 1);
    // The index ties this to the order of drawing: anything new painted before the mark moves it,
    // and the check of the kind then stops the test before the points are read.
    const SurfaceOp& stroke = painted.ops[3];
    ASSERT_EQ(stroke.kind, SurfaceOp::Kind::Polyline);
    EXPECT_EQ(stroke.colour, colour::kGreen);
    ASSERT_EQ(stroke.points.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(stroke.points[i].x, mark.segments[0][i].x);
        EXPECT_FLOAT_EQ(stroke.points[i].y, mark.segments[0][i].y);
    }

    bar.amount_due = 1250;
    painted = paint(bar);
    EXPECT_THAT(painted.texts(),
                ElementsAre("Saved", "$1,250 due", "Undo", "Redo", "Property", "Done"));
    // An amount due needs a second line, so the first moves up by 16 while its box keeps its
    // height; its middle goes from 45 to 29, which is the height given to the check mark below.
    EXPECT_RECT(painted.text("Saved").rect, 56, -16, 111, 90);
    EXPECT_EQ(painted.ops[3].points.front().y,
              marrowick::check_mark_strokes(32, 29, 1).segments[0][0].y)
        << "the mark moves up by 16 too";
    const SurfaceOp& due = painted.text("$1,250 due");
    EXPECT_RECT(due.rect, 30, 52, 137, 30);
    EXPECT_EQ(due.colour, colour::kCream);
    EXPECT_FLOAT_EQ(due.size, 16);

    // The save state picks both word and colour: 0 is "Saved" in green, 1 "Saving…" muted, 2
    // "Unsaved" in amber.
    bar.save_state = 1;
    EXPECT_EQ(paint(bar).text("Saving…").colour, colour::kMuted);
    bar.save_state = 2;
    EXPECT_EQ(paint(bar).text("Unsaved").colour, colour::kAmber);
}

TEST(EditorPainting, ButtonsAreFilledOrOutlinedByTheirRules) {
    marrowick::ToolbarView bar;  // Undo and Redo off, Property off, Done on
    // Sums a button up as its box's style and colour and then its label's colour. A fill counts as
    // filled, and whatever else was drawn just before the label as outlined.
    const auto button = [](const Painted& p, std::string_view label) {
        const SurfaceOp& box = p.before(label);
        return fmt::format("{} {:08X} / {:08X}",
                           box.kind == SurfaceOp::Kind::Fill ? "filled" : "outlined", box.colour,
                           p.text(label).colour);
    };
    Painted painted = paint(bar);
    // Against the enabled button further down, the outline's alpha drops from 55 to 22, and the
    // label changes to a half transparent colour.
    EXPECT_EQ(button(painted, "Undo"), "outlined 22FFF2D8 / 80CBBFD1") << "disabled";
    EXPECT_FLOAT_EQ(painted.before("Undo").line_width, 1.3f);
    EXPECT_FLOAT_EQ(painted.before("Undo").radius, 8);
    EXPECT_EQ(button(painted, "Done"), "filled FFFF7882 / FF211629") << "a main action";
    EXPECT_FLOAT_EQ(painted.text("Done").size, 20);
    const auto undo = marrowick::make_editor_action(editor_action::kUndo);
    EXPECT_EQ(button(paint(bar, undo), "Undo"), "outlined 22FFF2D8 / 80CBBFD1")
        << "hovering a disabled control changes nothing";
    // A hovered main action stays filled and only changes its fill, from FFFF7882 to FFFFF2D8. Its
    // label is already dark and keeps its colour.
    EXPECT_EQ(button(paint(bar, marrowick::make_editor_action(editor_action::kClose)), "Done"),
              "filled FFFFF2D8 / FF211629");
    // The same button, now enabled, is outlined at rest and filled under the pointer, where its
    // label turns dark to stay readable.
    bar.can_undo = true;
    EXPECT_EQ(button(paint(bar), "Undo"), "outlined 55FFF2D8 / FFFFF2D8");
    EXPECT_EQ(button(paint(bar, undo), "Undo"), "filled FFFFF2D8 / FF211629");

    marrowick::PlacingView placing;
    placing.row = design(kArmchair, 1, 1);
    EXPECT_EQ(button(paint(placing), "Place"), "outlined 22FFF2D8 / 80CBBFD1");
    // Place gets the main action's fill only once the piece can be placed; until then it looks
    // like any other disabled button.
    placing.can_place = true;
    EXPECT_EQ(button(paint(placing), "Place"), "filled FFFF7882 / FF211629") << "not hovered";
    EXPECT_EQ(button(paint(placing), "Cancel"), "outlined 55FFF2D8 / FFFFF2D8");

    marrowick::SettingsPageView page;
    // Both values are needed: without a credit the page has no sale button, and without changes
    // Restore would be painted as disabled.
    page.sale_credit = 100;
    page.changes = 2;
    painted = paint(page);
    // The two buttons share the ordinary outline and are set apart by their labels' colours alone,
    // until a hover gives them the same look as the rest.
    EXPECT_EQ(button(painted, "Sell home"), "outlined 55FFF2D8 / FFFF7882");
    EXPECT_EQ(button(painted, "Restore layout"), "outlined 55FFF2D8 / FFFFC179");
    // Both buttons have the same kind and differ in the flag, 1 for the sale, so a hover that was
    // matched by kind alone would light the pair.
    const auto sell = marrowick::make_choice_action(editor_action::kOpenConfirmation, 1);
    EXPECT_EQ(button(paint(page, sell), "Sell home"), "filled FFFFF2D8 / FF211629");
    EXPECT_EQ(button(paint(page, sell), "Restore layout"), "outlined 55FFF2D8 / FFFFC179")
        << "the other choice of the same kind is not hovered";

    marrowick::SelectionView selection;
    EXPECT_EQ(button(paint(selection), "+ Add furniture"), "filled FFFF7882 / FF211629");
    // On the shelf the fill also marks what is chosen: a new state has the first tab and the
    // category "All", and those two are filled without any hover.
    ShelfView shelf = shelf_of({});
    EXPECT_EQ(button(paint(shelf), "Hide shelf"), "outlined 55FFF2D8 / FFFFF2D8")
        << "the shelf's own open action is no main action";
    EXPECT_EQ(button(paint(shelf), "All"), "filled FFFF7882 / FF211629") << "the current category";
    EXPECT_EQ(button(paint(shelf), "Add furniture"), "filled FFFF7882 / FF211629")
        << "the current tab";
    EXPECT_EQ(button(paint(shelf), "My pieces"), "outlined 55FFF2D8 / FFFFF2D8");
    EXPECT_FLOAT_EQ(paint(shelf).text("My pieces").size, 18) << "the shelf's labels";
}

TEST(EditorPainting, TheTitlesHintPictureOrItsStandIn) {
    // No drawable picture is given, so the painter falls back to writing the word in the picture's
    // place, in a box 183 wide and as tall as the panel.
    Painted painted = paint(marrowick::TitleView{"14 Larkspur Rise"});
    EXPECT_THAT(painted.texts(), ElementsAre("Marrowick", "14 Larkspur Rise"));
    const SurfaceOp& word = painted.text("Marrowick");
    EXPECT_RECT(word.rect, 20, 0, 183, 90);
    EXPECT_FLOAT_EQ(word.size, 27);
    EXPECT_EQ(word.style.align, marrowick::TextAlign::Centre);
    EXPECT_RECT(painted.text("14 Larkspur Rise").rect, 244, 0, 255, 90);

    // The path has to be the one that paint hands to the painter. The surface then accepts the
    // picture, and the word must not be written as well.
    painted = paint(marrowick::TitleView{"Home"}, std::nullopt, 1920, 1080, {"/mod/marrowick.png"});
    EXPECT_THAT(painted.texts(), ElementsAre("Home"));
    // Index 2 comes right after the background and the rim. The picture keeps 4 units free above
    // and below, 90 − 8 = 82.
    ASSERT_EQ(painted.ops[2].kind, SurfaceOp::Kind::Picture);
    EXPECT_RECT(painted.ops[2].rect, 20, 4, 183, 82);
    EXPECT_EQ(painted.ops[3].colour, colour::kLine) << "the separator";
    // The line stands between the picture, which ends at 20 + 183 = 203, and the name, which
    // begins at 244.
    EXPECT_RECT(painted.ops[3].rect, 222, 22, 1, 46);
}

TEST(EditorPainting, TheSelectionBarsHeadingsAndLines) {
    // A single view is changed step by step below, so label, count and status carry over from one
    // painting to the next.
    marrowick::SelectionView view;
    Painted painted = paint(view);
    EXPECT_THAT(
        painted.texts(),
        ElementsAre("FURNITURE", "Pick a piece",
                    "Drag to move   ·   Shift + drag to lift   ·   Wheel to turn",
                    "Hold RMB to look   ·   Ctrl + Z undo   ·   Ctrl + Y redo", "+ Add furniture"));
    EXPECT_EQ(painted.text("FURNITURE").colour, colour::kGreen);
    EXPECT_RECT(painted.text("Pick a piece").rect, 46, 40, 212, 47);
    // The bar is 102 high, so an accent of 54 that begins at 24 is centred: 24 + 54 + 24 = 102.
    EXPECT_RECT(painted.ops[2].rect, 24, 24, 5, 54) << "the accent bar";

    // A label without a selection means a piece that is only looked at, hence "IN VIEW". The count
    // of 3 puts the group's note where the dragging hint was.
    view.label = "Leather sofa";
    view.variants = 3;
    painted = paint(view);
    EXPECT_THAT(
        painted.texts(),
        ElementsAre("IN VIEW", "Leather sofa", "Remove together (3)",
                    "Hold RMB to look   ·   Ctrl + Z undo   ·   Ctrl + Y redo", "+ Add furniture"));
    // The line ends at 269 + 868 = 1137, before the add button at 1174. Once a piece is selected
    // it must end sooner, at 797, before the turn buttons at 810; that width holds for a group
    // too, which has no such buttons.
    EXPECT_RECT(painted.text("Remove together (3)").rect, 269, 12, 868, 40);
    EXPECT_EQ(painted.text("Remove together (3)").colour, colour::kAmber);

    // The group's note stays on the first line and the status takes the second, pushing out the
    // hint about looking round and undoing.
    view.selected = true;
    view.status = "Could not place here. Try a clear spot.";
    painted = paint(view);
    EXPECT_THAT(painted.texts(),
                ElementsAre("SELECTED", "Leather sofa", "Remove together (3)",
                            "Could not place here. Try a clear spot.", "Remove", "Esc"));
    EXPECT_EQ(painted.text("SELECTED").colour, colour::kCoral);
    EXPECT_RECT(painted.text("Remove together (3)").rect, 269, 12, 528, 40)
        << "room for the buttons";
    EXPECT_EQ(painted.text("Remove").colour, colour::kCoral);

    // With one piece there is no group's note, so the status moves up into the first line's box.
    view.variants = 1;
    painted = paint(view);
    EXPECT_EQ(painted.text("Could not place here. Try a clear spot.").colour, colour::kAmber);
    EXPECT_RECT(painted.text("Could not place here. Try a clear spot.").rect, 269, 12, 528, 40);
}

TEST(EditorPainting, ThePlacingBar) {
    marrowick::PlacingView view;
    view.row = design(kArmchair, 1, 3);
    // Variants count from 0, so 1 is painted as "Variant 2 / 3".
    view.row.variant = 1;
    view.row.price = 450;
    Painted painted = paint(view);
    EXPECT_THAT(painted.texts(),
                ElementsAre("Armchair", "Variant 2 / 3  ·  $450", "Preparing preview...",
                            "Shift lift   ·   Wheel turn   ·   ← → style", "<", ">", "-15°", "+15°",
                            "Place", "Cancel"));
    EXPECT_EQ(painted.text("Variant 2 / 3  ·  $450").colour, colour::kCoral);
    // A price of 0 drops the amount together with the dots before it, and doesn't print "$0".
    view.row.price = 0;
    // Until the piece can be placed the bar says that the preview is being prepared; this flag
    // changes the line to the invitation to click.
    view.can_place = true;
    EXPECT_EQ(paint(view).texts()[1], "Variant 2 / 3");
    EXPECT_EQ(paint(view).texts()[2], "Click the floor to place");
    view.status = "Leave room around people, doors and pieces";
    EXPECT_EQ(paint(view).text("Leave room around people, doors and pieces").colour,
              colour::kAmber);
}

TEST(EditorPainting, TheSettingsPageAndItsConfirmations) {
    marrowick::SettingsPageView page;
    page.sale_credit = 250000;
    // Distances are painted in whole metres, so 12.4 reads "12 m". The garage is left unset and
    // reads "Default".
    page.gate = 12.4f;
    page.status = "Wait until your layout is saved";
    Painted painted = paint(page);
    EXPECT_THAT(painted.texts(),
                ElementsAre("Property settings", "Owner access enabled", "Gate opening distance",
                            "12 m", "Garage opening distance", "Default",
                            "Applies to automatic gates and garages at this home.",
                            "Wait until your layout is saved", "Lock doors", "−", "+", "−", "+",
                            "Reset ranges", "Restore layout", "Sell home"));
    EXPECT_RECT(painted.text("12 m").rect, 465, 165, 104, 52);
    EXPECT_RECT(painted.text("Wait until your layout is saved").rect, 36, 410, 600, 40);
    // The lock replaces the line on access, and a player inside replaces the note on gates and
    // garages with the reason why the sale is off.
    page.locked = true;
    page.player_inside = true;
    painted = paint(page);
    EXPECT_EQ(painted.texts()[1], "Doors locked");
    EXPECT_EQ(painted.texts()[6], "Step outside and open the editor near your entrance.");

    page.mode = marrowick::confirmation::kRestore;
    // One change has a sentence of its own in the singular; from the 4 further down it becomes
    // "all 4 furniture changes".
    page.changes = 1;
    painted = paint(page);
    EXPECT_THAT(painted.texts(),
                ElementsAre("Restore original layout?", "Reset 1 furniture change in this home.",
                            "Added pieces go away. Removed pieces return.",
                            "Ownership and access stay the same.",
                            "Restoring is permanent and clears undo history.",
                            "Wait until your layout is saved", "Cancel", "Confirm restore"));
    EXPECT_EQ(painted.text("Restoring is permanent and clears undo history.").colour,
              colour::kAmber);
    // The confirmation page is 404 high instead of 460, so the status moves from 410 to 356 and
    // ends at 396, still inside the panel.
    EXPECT_RECT(painted.text("Wait until your layout is saved").rect, 36, 356, 600, 40);
    page.changes = 4;
    EXPECT_EQ(paint(page).texts()[1], "Reset all 4 furniture changes in this home.");

    page.mode = marrowick::confirmation::kSell;
    // With an empty status its line is left out altogether; no empty text is painted in its place.
    page.status.clear();
    EXPECT_THAT(
        paint(page).texts(),
        ElementsAre("Sell this home?", "Receive $250,000 in Marrowick credit.",
                    "Credit pays for future homes it covers in full.",
                    "The original layout and access will return.",
                    "Sale is final. Any pet here will need a new home.", "Cancel", "Confirm sale"));

    // A page without a sale credit is painted as a garage: no locks, no distances and no sale,
    // only the count of changes and the restoring.
    marrowick::SettingsPageView garage;
    garage.changes = 3;
    EXPECT_THAT(paint(garage).texts(), ElementsAre("Garage", "You can't sell garages in Marrowick.",
                                                   "Furniture changes: 3", "Restore layout"));
    // A half goes up, so 7.5 gives 8, where 12.4 above went down to 12.
    EXPECT_EQ(marrowick::format_opening_distance(7.5f), "8 m");
    EXPECT_EQ(marrowick::format_opening_distance(std::nullopt), "Default");
}

TEST(EditorPainting, TheShelfsCardsEmptyTextsFooterAndPages) {
    ShelfView view = shelf_of({}, 0, 0);
    Painted painted = paint(view);
    // Only the first four texts are compared; the buttons' labels come after them, so the search
    // text, the empty shelf's message, the hint and the page number stand at fixed places.
    const std::vector<std::string> texts = painted.texts();
    EXPECT_THAT(
        std::vector<std::string>(texts.begin(), texts.begin() + 4),
        ElementsAre("Search furniture", "No furniture catalogue found. Check the installation.",
                    "Hover a card and press ← → for variants   ·   Click to preview   ·   "
                    "Scroll for more",
                    "0 / 0"));
    EXPECT_EQ(painted.text("Search furniture").colour, colour::kMuted);

    // The view holds its state as const, so the test makes a copy and keeps a pointer that can
    // write to it. After the assignment below, both point to the same object, and each later
    // change shows in the next painting without setting view.shelf again.
    auto state = std::make_shared<ShelfState>(*view.shelf);
    state->my_pieces = true;
    view.shelf = state;
    painted = paint(view);
    EXPECT_EQ(painted.texts()[1], "Furniture you add to this interior will appear here.");
    EXPECT_EQ(painted.texts()[2], "Choose a piece to select it in the room");
    // A search text takes precedence over the tab: the message now speaks of no matches although
    // "My pieces" is still chosen. The focus adds the caret after the text.
    state->search = "zz";
    state->search_focus = true;
    painted = paint(view);
    EXPECT_EQ(painted.texts()[0], "zz│");
    EXPECT_EQ(painted.texts()[1], "No matches. Try another category or clear search.");
    EXPECT_EQ(painted.ops[3].colour, colour::kCoral) << "the search box holds the keyboard";
    // With the search emptied, a category other than 0 is enough for the message about no matches,
    // since it too narrows the list.
    state->search_focus = false;
    state->search.clear();
    state->category = 3;
    EXPECT_EQ(paint(view).texts()[1], "No matches. Try another category or clear search.");
    // Hovering gives the box's outline another colour than holding the keyboard does: cream here,
    // coral above.
    EXPECT_EQ(paint(view, marrowick::make_editor_action(editor_action::kFocusSearch)).ops[3].colour,
              colour::kCream)
        << "the pointer on the search box";

    // Thirteen matches from the seventh: page 2 of 3; a design of 3 variants with its arrows.
    ShelfRow three = design(kArmchair, 0xabc, 3);
    three.price = 1200;
    view = shelf_of({three}, 6, 13);
    painted = paint(view);
    // Two fractions are on the shelf: "1 / 3" is the card's variant and "2 / 3" the page, since 6
    // / 6 + 1 = 2 and 13 matches fill three pages of six.
    EXPECT_THAT(painted.texts(),
                ::testing::IsSupersetOf({"Armchair", "+", "1 / 3", "$1,200", "2 / 3", "‹", "›"}));
    const SurfaceOp* picture = nullptr;
    for (const SurfaceOp& op : painted.ops)
        if (op.kind == SurfaceOp::Kind::Picture) picture = &op;
    // Stops the test before a null pointer is read. The surface records a picture that it was
    // asked for even when it can't draw it, so the path and box can be checked here.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->text, marrowick::design_picture_path(0xabc));
    // Each side gives up 48 units to its arrow, which begins 8 inside the card and is 40 wide; 262
    // − 96 leaves 166 for the picture.
    EXPECT_RECT(picture->rect, 24 + 48, 77, 262 - 96, 128);
    // No picture: the Seating pictogram's six blocks round (155, 142).
    size_t blocks = 0;
    // The blocks have no name in the recording and are told apart by a radius of 6 and by lying
    // below the shelf's top row. Another fill with both marks would be counted as well.
    for (const SurfaceOp& op : painted.ops)
        if (op.kind == SurfaceOp::Kind::Fill && op.radius == 6 && op.rect.y > 90) ++blocks;
    EXPECT_EQ(blocks, 6u);
    EXPECT_EQ(painted.text("1 / 3").colour, colour::kGreen);

    // A hovered arrow lights its card and itself.
    const EditorAction arrow = marrowick::make_row_variant_action(1, kArmchair);
    // The hover names only the right arrow. That arrow gets the dark label on green, the left one
    // keeps its resting colour, and the card behind them is lit because the arrow belongs to it.
    painted = paint(view, arrow);
    EXPECT_EQ(painted.text("›").colour, colour::kInk);
    EXPECT_EQ(painted.before("›").colour, colour::kGreen);
    EXPECT_EQ(painted.text("‹").colour, colour::kCream);
    bool lit_card = false;
    for (const SurfaceOp& op : painted.ops)
        lit_card |= op.kind == SurfaceOp::Kind::Fill && op.colour == colour::kHoveredCard;
    EXPECT_TRUE(lit_card);

    // The home's own piece: a badge with its instance id, inset by 14, no arrows.
    ShelfRow own = design(kArmchair, 0xabc, 3, 9);
    own.instance_id = 42;
    // The picture can be drawn this time, so this card shows it. The three variants would allow
    // arrows; the instance id is what keeps them away.
    painted = paint(shelf_of({own}, 0, 1), std::nullopt, 1920, 1080,
                    {marrowick::design_picture_path(0xabc)});
    EXPECT_THAT(painted.texts(), ::testing::Contains("#42"));
    EXPECT_THAT(painted.texts(), ::testing::Not(::testing::Contains("‹")));
    EXPECT_THAT(painted.texts(), ::testing::Contains("1 / 1"));
    for (const SurfaceOp& op : painted.ops)
        if (op.kind == SurfaceOp::Kind::Picture) {
            // Without arrows to make room for, the picture is set in by only 14 on each side and
            // gets 262 − 28 = 234 units.
            EXPECT_RECT(op.rect, 24 + 14, 77, 262 - 28, 128);
        }
}

TEST(EditorPainting, AFailingTextEndsThePainting) {
    RecordingSurface surface(666, 90);
    // Makes the surface refuse texts with this message, which the painter has to hand back
    // unchanged as its own error.
    surface.text_failure = "no font";
    const marrowick::ToolbarView bar;
    EXPECT_EQ(marrowick::paint_editor_panel(surface, {bar, std::nullopt, 1, ""}).error(),
              "no font");
    size_t after = 0;
    for (const SurfaceOp& op : surface.ops)
        after += op.kind == SurfaceOp::Kind::Fill ? 1 : 0;
    // The rim is a stroke and doesn't count. Had the painting gone on, the filled Done button
    // would have added a second fill.
    EXPECT_EQ(after, 1u) << "only the background before the first text";
}

}  // namespace
