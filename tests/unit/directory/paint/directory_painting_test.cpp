// The frame of every directory page through the recording surface: the layout frame's scale,
// the tab row, the money line, the program's mark, the Back control and the Resume hint, which
// backdrop a page asks for, and how a failure ends the frame.
//
// Sections:
//   1. The layout frame
//   2. The tab row and the money line
//   3. The mark, Back and Resume
//   4. Backdrops and failures
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "directory/paint/directory_painting.hpp"
#include "support/unit/directory_fixtures.hpp"
#include "support/unit/recording_surface.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::HitRegion;
using marrowick::Rect;
using ::testing::ElementsAre;
using testing_support::RecordingSurface;
using testing_support::SurfaceOp;
namespace action = marrowick::action;
namespace palette = marrowick::palette;

// Everything one painting leaves behind: the operations the surface recorded and the areas that
// react to the pointer. When painting fails, regions stays empty while surface keeps what was
// recorded before the failure.
struct Frame {
    RecordingSurface surface;
    std::vector<HitRegion> regions;
};

// Paints one page with a default DirectoryArt and hands back the record. The default canvas of
// 1920 by 1080 gives scale 1 and no offset, so most tests can compare layout coordinates directly
// with recorded pixels.
Frame paint(const DirectoryRecords& records, const DirectoryView& view, DirectoryAction hover = {},
            int32_t width = 1920, int32_t height = 1080) {
    // The canvas size reaches the painting only through the surface; paint_directory_on takes no
    // size of its own.
    Frame frame{RecordingSurface(width, height), {}};
    marrowick::DirectoryArt art;
    auto regions = marrowick::paint_directory_on(frame.surface, records, view, hover, art);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a Frame. The test therefore goes on after a failure, and the check
    // below keeps the missing regions from being read.
    EXPECT_TRUE(regions) << regions.error();
    if (regions) frame.regions = *regions;
    return frame;
}

// Allows a thousandth of a pixel on each side, because scaled values such as 959 × 2 / 3 have no
// exact float. A coordinate that is no number compares false, so such a rectangle matches nothing,
// not even itself.
bool same_rect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f &&
           std::abs(a.w - b.w) < 1e-3f && std::abs(a.h - b.h) < 1e-3f;
}

// Returns the first region with exactly this action, or null when the page offers none. The
// pointer leads into frame.regions, so the Frame must be a named variable that outlives it.
const HitRegion* region_of(const Frame& frame, const DirectoryAction& action) {
    for (const HitRegion& region : frame.regions) {
        if (region.action == action) return &region;
    }
    return nullptr;
}

// Rows 0 to 2 in this order, with only row 1 owned and no garage among them. Later tests rely on
// the row numbers, on the ids and on the single owned home.
DirectoryRecords three_homes() {
    return testing_support::directory_records(
        {testing_support::directory_home(0x1a2b0001, "14 Larkspur Rise", 385000),
         testing_support::owned_home(0x1a2b0002, "Dunmore Lane Bungalow", 212000),
         testing_support::directory_home(0x1a2b0006, "Apartment 5C, Marlow Tower", 640000)});
}

// ---- 1. The layout frame -----------------------------------------------------------------------

TEST(DirectoryLayoutFrame, IsScaledUniformlyAndCentredOnAnyCanvas) {
    // Canvas size in, expected scale and top left corner of the layout out.
    struct Case {
        float width, height, scale, x, y;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The smaller of width / 1920 and height / 1080 is the scale, and the room left over is
    // halved. For 3840 by 1080 that is min(2, 1) = 1 and (3840 - 1920) / 2 = 960 on the left; for
    // 1920 by 1440 it is 1 and (1440 - 1080) / 2 = 180 above.
    const Case cases[] = {
        {1920, 1080, 1, 0, 0},     {3840, 1080, 1, 960, 0}, {1280, 720, 2.0f / 3, 0, 0},
        {3840, 2160, 2, 0, 0},     {2560, 1080, 1, 320, 0}, {1920, 1440, 1, 0, 180},
        {2880, nan, 1.5f, 0, nan},  // a height that is no number: the width decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const marrowick::LayoutFrame frame = marrowick::layout_frame(c.width, c.height);
        EXPECT_FLOAT_EQ(frame.scale, c.scale);
        EXPECT_FLOAT_EQ(frame.offset_x, c.x);
        // A value that is no number is unequal to itself, so EXPECT_FLOAT_EQ would fail even on
        // the right result. The scale of that case must still be a number: 2880 / 1920 = 1.5.
        if (std::isnan(c.y)) {
            EXPECT_TRUE(std::isnan(frame.offset_y));
        } else {
            EXPECT_FLOAT_EQ(frame.offset_y, c.y);
        }
    }
    const marrowick::LayoutFrame wide = marrowick::layout_frame(3840, 1080);
    // Only x moves: 96 × 1 + 960 = 1056. The height fits exactly, so y stays at 959, and scale 1
    // keeps the size.
    EXPECT_TRUE(same_rect(wide.to_pixels({96, 959, 206, 70}), {1056, 959, 206, 70}));
}

TEST(DirectoryLayoutFrame, PaintsEveryControlScaledAndCentred) {
    // 1280 by 720 is two thirds of the layout in both directions, so there is no offset and each
    // coordinate is simply multiplied.
    const Frame frame = paint(
        three_homes(), testing_support::directory_view(DirectoryPage::Listings), {}, 1280, 720);
    const HitRegion* back = region_of(frame, marrowick::make_action(action::kBack));
    ASSERT_NE(back, nullptr);
    // The control's layout box is {96, 959, 206, 70}, and 96 × 2 / 3 = 64. Hit regions are thus in
    // canvas pixels, like the painting, and can be compared with a pointer position without
    // converting it.
    EXPECT_TRUE(same_rect(back->rect, {64, 959 * 2.0f / 3, 206 * 2.0f / 3, 70 * 2.0f / 3}));
    const SurfaceOp* label = frame.surface.find_text("Back");
    ASSERT_NE(label, nullptr);
    // 27 in the layout, times 2 / 3.
    EXPECT_FLOAT_EQ(label->size, 18) << "font sizes scale too";
}

// ---- 2. The tab row and the money line ---------------------------------------------------------

TEST(DirectoryTabRow, HasAGaragesTabOnlyWhenAGarageIsListedAndIsCentred) {
    // Not const, because the second half adds a garage to the same records.
    DirectoryRecords homes = three_homes();
    const Frame three = paint(homes, testing_support::directory_view(DirectoryPage::Listings));
    std::vector<float> xs;
    for (const HitRegion& region : three.regions) {
        // Tabs are recognised by their top edge at 65. Comparing floats exactly is sound here
        // because the canvas has scale 1 and no offset.
        if (region.rect.y == 65) xs.push_back(region.rect.x);
    }
    // Tabs are 180 wide and start 188 apart, so the row runs from 678 to 1054 + 180 = 1234, with
    // its middle at 956.
    EXPECT_THAT(xs, ElementsAre(678, 866, 1054));

    // One garage is enough to bring the tab, whether or not it is owned; this one is not.
    homes.listings.push_back(testing_support::directory_garage(0x1a2b0003, "Ridgeview", 95000, 2));
    const Frame four = paint(homes, testing_support::directory_view(DirectoryPage::Listings));
    std::vector<DirectoryAction> actions;
    // Without this the three positions of the first frame would stand before the four new ones.
    xs.clear();
    for (const HitRegion& region : four.regions) {
        if (region.rect.y == 65) {
            xs.push_back(region.rect.x);
            actions.push_back(region.action);
        }
    }
    // A fourth tab moves the row left by half a step, 188 / 2 = 94. It now runs from 584 to 1328,
    // and its middle is still 956.
    EXPECT_THAT(xs, ElementsAre(584, 772, 960, 1148));
    // The listing tabs share one action kind and differ in the number after it, while Settings has
    // a kind of its own. ElementsAre also checks the order from left to right.
    EXPECT_THAT(actions, ElementsAre(DirectoryAction{action::kListingTab, 0, 0, 0},
                                     DirectoryAction{action::kListingTab, 1, 0, 0},
                                     DirectoryAction{action::kListingTab, 2, 0, 0},
                                     marrowick::make_action(action::kSettingsTab)));
    for (const char* label : {"Listings", "My homes", "Garages", "Settings"})
        EXPECT_NE(four.surface.find_text(label), nullptr) << label;
}

TEST(DirectoryTabRow, MarksTheSelectedTabAndLightsTheFocusedOrHoveredOne) {
    const DirectoryRecords records = three_homes();
    // Collects the left ends of the bars that mark a selected tab. Colour alone would not do,
    // since other accent fills may be on the page, so the bar's top and height are checked as
    // well.
    auto bars = [](const Frame& frame) {
        std::vector<float> xs;
        for (const SurfaceOp* fill : frame.surface.fills_of(palette::kAccent)) {
            if (fill->rect.y == 132 && fill->rect.h == 4) xs.push_back(fill->rect.x);
        }
        return xs;
    };
    // Gives 0 for a label that was not painted, so a missing tab ends in a failed comparison and
    // not in a null dereference.
    auto colour_of = [](const Frame& frame, const char* label) {
        const SurfaceOp* text = frame.surface.find_text(label);
        return text ? text->colour : 0u;
    };

    DirectoryView view = testing_support::directory_view(DirectoryPage::Listings);
    view.tab = marrowick::ListingTab::MyHomes;
    const Frame plain = paint(records, view);
    // The bar starts 14 inside its tab, and My homes is the second tab, at 866. A single element
    // also proves that no other tab is marked.
    EXPECT_THAT(bars(plain), ElementsAre(866 + 14));
    EXPECT_EQ(colour_of(plain, "My homes"), palette::kCream);
    EXPECT_EQ(colour_of(plain, "Listings"), palette::kMuted);
    EXPECT_TRUE(plain.surface.fills_of(palette::kTabGlow).empty());

    // Selected and hovered: the glow, accent text, and the bar.
    const Frame hovered = paint(records, view, DirectoryAction{action::kListingTab, 1, 0, 0});
    // Hovering the selected tab must neither move its bar nor add a second one.
    EXPECT_THAT(bars(hovered), ElementsAre(866 + 14));
    EXPECT_EQ(colour_of(hovered, "My homes"), palette::kAccent);
    // Has to be fatal, because the next check reads element 0.
    ASSERT_EQ(hovered.surface.fills_of(palette::kTabGlow).size(), 1u);
    EXPECT_TRUE(
        same_rect(hovered.surface.fills_of(palette::kTabGlow)[0]->rect, {866, 65, 180, 70}));

    // On the Settings page no listing tab is selected, whatever the view's tab; focus lights.
    DirectoryView settings = testing_support::directory_view(DirectoryPage::Settings);
    // Left on My homes on purpose: if the page did not take precedence, the bar would stand at 866
    // + 14.
    settings.tab = marrowick::ListingTab::MyHomes;
    settings.focus = DirectoryAction{action::kListingTab, 0, 0, 0};
    const Frame on_settings = paint(records, settings);
    // Settings is the third tab here, at 1054. The focused Listings tab gets accent text but no
    // bar, so focus and selection stay distinct.
    EXPECT_THAT(bars(on_settings), ElementsAre(1054 + 14));
    EXPECT_EQ(colour_of(on_settings, "My homes"), palette::kMuted);
    EXPECT_EQ(colour_of(on_settings, "Listings"), palette::kAccent) << "focused";
}

TEST(DirectoryMoneyLine, ShowsTheBalanceOwnedHomesAndCreditWhereTheyApply) {
    DirectoryRecords records = three_homes();
    // The last argument makes the garage owned. It is the fourth listing and gives the count of
    // owned homes something it has to leave out.
    records.listings.push_back(
        testing_support::directory_garage(0x1a2b0003, "Ridgeview", 95000, 2, true));
    records.funds->balance = 1234567;
    records.funds->credit = 50000;
    const Frame frame = paint(records, testing_support::directory_view(DirectoryPage::Listings));
    const SurfaceOp* balance = frame.surface.find_text("$1,234,567");
    ASSERT_NE(balance, nullptr);
    // The balance ends at 1410 + 224 = 1634, and so does the credit below it at 1231 + 403, which
    // keeps the two lines flush on the right.
    EXPECT_TRUE(same_rect(balance->rect, {1410, 74, 224, 54}));
    EXPECT_EQ(balance->style.align, marrowick::TextAlign::Right);
    // Counting the garage too would give 2, and this lookup would find nothing.
    const SurfaceOp* owned = frame.surface.find_text("1");
    ASSERT_NE(owned, nullptr) << "one owned home; the owned garage does not count";
    EXPECT_TRUE(same_rect(owned->rect, {1392, 75, 62, 50}));
    EXPECT_EQ(owned->colour, palette::kMint);
    const SurfaceOp* credit = frame.surface.find_text("$50,000 credit");
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(same_rect(credit->rect, {1231, 125, 403, 36}));

    DirectoryView garages = testing_support::directory_view(DirectoryPage::Listings);
    garages.tab = marrowick::ListingTab::Garages;
    // The same records with the same credit; only the tab differs, so the tab alone hides the
    // credit. The temporary Frame lives until the end of this statement, long enough for a
    // comparison with null.
    EXPECT_EQ(paint(records, garages).surface.find_text("$50,000 credit"), nullptr);

    // Takes away the funds, then the garage, which was added last, then the ownership of row 1.
    // The page is left with no balance to show and nothing to count.
    records.funds.reset();
    records.listings.pop_back();
    records.listings[1].owned = false;
    const Frame unknown = paint(records, testing_support::directory_view(DirectoryPage::Listings));
    EXPECT_NE(unknown.surface.find_text("Unavailable"), nullptr);
    EXPECT_EQ(unknown.surface.find_text("0"), nullptr) << "no owned home, no count";
    // Stricter than looking for one amount: any text that begins with a dollar sign, be it
    // balance, credit or price, fails it.
    EXPECT_THAT(unknown.surface.texts_starting("$"), ::testing::IsEmpty());

    // Built from three_homes() anew, since records has lost its funds by now and would show no
    // amount on any page.
    const Frame residents =
        paint(three_homes(), testing_support::directory_view(DirectoryPage::Residents));
    EXPECT_EQ(residents.surface.find_text("$250,000"), nullptr) << "no money line on Residents";
}

// ---- 3. The mark, Back and Resume
// ----------------------------------------------------------------

TEST(DirectoryFrame, ShowsTheProgramsPictureOrElseItsName) {
    const DirectoryRecords records = three_homes();
    const DirectoryView view = testing_support::directory_view(DirectoryPage::Listings);
    // Painted without the helper, which makes its own DirectoryArt and accepts no picture. The
    // same art serves both surfaces, so only what the surface can draw differs.
    marrowick::DirectoryArt art("/mods/marrowick.png", "");
    RecordingSurface drawn(1920, 1080);
    drawn.drawable_pictures.insert("/mods/marrowick.png");
    ASSERT_TRUE(marrowick::paint_directory_on(drawn, records, view, {}, art));
    // The picture comes second, directly after the backdrop, so that the backdrop cannot cover it.
    ASSERT_EQ(drawn.ops[1].kind, SurfaceOp::Kind::Picture) << "after the backdrop";
    EXPECT_TRUE(same_rect(drawn.ops[1].rect, {96, 57, 270, 91}));
    EXPECT_EQ(drawn.find_text("MARROWICK"), nullptr);

    // This surface has no drawable pictures, so the same path cannot be drawn. That does not fail
    // the frame: painting succeeds and the name takes the picture's place.
    RecordingSurface missing(1920, 1080);
    ASSERT_TRUE(marrowick::paint_directory_on(missing, records, view, {}, art));
    const SurfaceOp* name = missing.find_text("MARROWICK");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(same_rect(name->rect, {95, 60, 300, 86}));
    EXPECT_TRUE(name->style.display && name->style.semibold);
}

TEST(DirectoryFrame, TheBackControlShowsItsKeyAndLightsWhenFocusedOrHovered) {
    const DirectoryRecords records = three_homes();
    // Finds the chevron by its shape, three points with the tip at y 994, and returns the tip's x.
    // 994 is the middle of the Back box, 959 + 70 / 2. The result is -1 if no such line was
    // painted, which no expected position equals.
    auto chevron_x = [](const Frame& frame) {
        for (const SurfaceOp& op : frame.surface.ops) {
            if (op.kind == SurfaceOp::Kind::Polyline && op.points.size() == 3 &&
                op.points[1].y == 994)
                return op.points[1].x;
        }
        return -1.0f;
    };
    DirectoryView keyboard = testing_support::directory_view(DirectoryPage::Listings);
    const Frame plain = paint(records, keyboard);
    EXPECT_EQ(chevron_x(plain), 122);
    ASSERT_NE(plain.surface.find_text("R"), nullptr);
    EXPECT_EQ(plain.surface.find_text("Back")->colour, palette::kCream);
    EXPECT_NE(plain.surface.find_text("Resume"), nullptr);
    EXPECT_NE(region_of(plain, marrowick::make_action(action::kResume)), nullptr);

    // Only the gamepad flag changes, so the other key letter and the missing Resume hint both
    // follow from it. The region has to go with the text, or an invisible control would still
    // react.
    DirectoryView pad = keyboard;
    pad.gamepad = true;
    const Frame on_pad = paint(records, pad);
    EXPECT_NE(on_pad.surface.find_text("B"), nullptr);
    EXPECT_EQ(on_pad.surface.find_text("Resume"), nullptr);
    EXPECT_EQ(region_of(on_pad, marrowick::make_action(action::kResume)), nullptr);

    // Typing a number on the Settings page: no key cap, the chevron moves to 149.
    DirectoryView typing = testing_support::directory_view(DirectoryPage::Settings);
    // The focus alone tells the painting that a number is being typed; no other field of the view
    // is set for it.
    typing.focus = DirectoryAction{action::kSettingsRow, 0, 0, 0x10001};
    const Frame entry = paint(records, typing);
    EXPECT_EQ(chevron_x(entry), 149);
    EXPECT_EQ(entry.surface.find_text("R"), nullptr);
    // The label ends at 174 + 85 = 259, well inside the control, which reaches from 96 to 302.
    EXPECT_TRUE(same_rect(entry.surface.find_text("Back")->rect, {174, 959, 85, 70}));

    // The second action carries other numbers after the same kind. Back must light for both, so
    // its hover is matched by kind alone.
    for (const DirectoryAction& hover :
         {marrowick::make_action(action::kBack), DirectoryAction{action::kBack, 3, 4, 5}}) {
        const Frame lit = paint(records, keyboard, hover);
        EXPECT_EQ(lit.surface.find_text("Back")->colour, palette::kInk);
        EXPECT_FALSE(lit.surface.fills_of(palette::kCream).empty());
    }
    // Focus without any hover has to light the control in the same way.
    DirectoryView focused = keyboard;
    focused.focus = marrowick::make_action(action::kBack);
    EXPECT_EQ(paint(records, focused).surface.find_text("Back")->colour, palette::kInk);
}

TEST(DirectoryFrame, TheChevronKeepsItsProportionWhereOutlinesKeepOnePixel) {
    // 384 / 1920 = 216 / 1080 = 0.2, small enough that scaled line widths fall below one pixel.
    const Frame small = paint(
        three_homes(), testing_support::directory_view(DirectoryPage::Listings), {}, 384, 216);
    // Proves that the chevron was met at all; without the flag the loop would pass on a page that
    // has none.
    bool chevron = false;
    for (const SurfaceOp& op : small.surface.ops) {
        if (op.kind == SurfaceOp::Kind::Polyline && op.points.size() == 3 &&
            std::abs(op.points[1].y - 994 * 0.2f) < 1e-3f) {
            // 3.5 × 0.2 = 0.7, which is below one pixel and must not be raised to it, whereas the
            // outlines below must be.
            EXPECT_FLOAT_EQ(op.line_width, 3.5f * 0.2f);
            chevron = true;
        }
        if (op.kind == SurfaceOp::Kind::Stroke) {
            EXPECT_GE(op.line_width, 1.0f);
        }
    }
    EXPECT_TRUE(chevron);
}

TEST(DirectoryFrame, TheResumeHintLightsOnlyWhileHovered) {
    const DirectoryRecords records = three_homes();
    DirectoryView focused = testing_support::directory_view(DirectoryPage::Listings);
    focused.focus = marrowick::make_action(action::kResume);
    // Focus lights the tabs and Back but not this hint. The same focused view is painted again
    // with a hover, so the hover is the only difference between the two frames.
    EXPECT_EQ(paint(records, focused).surface.find_text("Resume")->colour, palette::kCream);
    const Frame hovered = paint(records, focused, marrowick::make_action(action::kResume));
    EXPECT_EQ(hovered.surface.find_text("Resume")->colour, palette::kInk);
    EXPECT_EQ(hovered.surface.find_text("Esc")->colour, palette::kInk);
    bool filled = false;
    // Other controls may have cream fills too, so one fill with the hint's own rectangle is looked
    // for among them.
    for (const SurfaceOp* fill : hovered.surface.fills_of(palette::kCream))
        filled |= same_rect(fill->rect, {1656, 68, 178, 65});
    EXPECT_TRUE(filled);
}

// ---- 4. Backdrops and failures
// -------------------------------------------------------------------

TEST(DirectoryFrame, ListingPagesStandOnTheirListingsBackdropAndTheOthersOnTheGeneralOne) {
    const DirectoryRecords records = three_homes();
    // The row goes into the view's detail_row. A default subject stands for the general backdrop,
    // and {true, id} for that listing's own.
    struct Case {
        DirectoryPage page;
        uint64_t row;
        marrowick::BackdropSubject subject;
    };
    // The first three pages get row 2 although it exists, to show that they ignore it. The next
    // three use rows 2, 0 and 1, so a fixed row could not pass. Row 3 is the first one past the
    // three listings.
    const Case cases[] = {
        {DirectoryPage::Listings, 2, {}},
        {DirectoryPage::Settings, 2, {}},
        {DirectoryPage::Residents, 2, {}},
        {DirectoryPage::ListingPage, 2, {true, 0x1a2b0006}},
        {DirectoryPage::PurchaseReview, 0, {true, 0x1a2b0001}},
        {DirectoryPage::PartnerVisits, 1, {true, 0x1a2b0002}},
        // A row outside the listings: the frame alone on the general backdrop.
        {DirectoryPage::ListingPage, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        DirectoryView view = testing_support::directory_view(c.page);
        view.detail_row = c.row;
        const Frame frame = paint(records, view);
        // Fatal, because the checks below read the first operation.
        ASSERT_FALSE(frame.surface.ops.empty());
        EXPECT_EQ(frame.surface.ops[0].kind, SurfaceOp::Kind::Backdrop) << "first of all";
        EXPECT_EQ(frame.surface.ops[0].subject, c.subject);
    }
}

TEST(DirectoryFrame, TheFirstFailureEndsTheFrameWithItsText) {
    RecordingSurface surface(1920, 1080);
    // Makes drawing text fail with this message, while the backdrop, which is no text, still
    // succeeds.
    surface.text_failure = "no font: install a font";
    marrowick::DirectoryArt art;
    // Called directly, since the paint helper reports a failed painting as a test failure.
    auto painted = marrowick::paint_directory_on(
        surface, three_homes(), testing_support::directory_view(DirectoryPage::Listings), {}, art);
    ASSERT_FALSE(painted);
    EXPECT_EQ(painted.error(), "no font: install a font");
    // The program's name was the first text: after it nothing more was painted.
    ASSERT_EQ(surface.ops.size(), 1u);
    EXPECT_EQ(surface.ops[0].kind, SurfaceOp::Kind::Backdrop);

    // This entry point is given the size itself and refuses a width of 0, naming both dimensions
    // in its error.
    EXPECT_EQ(marrowick::paint_directory(three_homes(), {}, {}, 0, 1080, art).error(),
              "a picture of 0 by 1080 pixels");
}

TEST(DirectoryFrame, ListingsThatDifferOnlyInACoordinateThatIsNoNumberAreNotEqual) {
    // The panel paints again when the listings differ; one that is no number equals nothing.
    std::vector<marrowick::DirectoryListing> a = three_homes().listings;
    std::vector<marrowick::DirectoryListing> b = a;
    // The copy is equal at first, so the later inequality can only come from the one coordinate
    // changed in both lists.
    EXPECT_TRUE(a == b);
    a[1].at.y = std::numeric_limits<float>::quiet_NaN();
    b[1].at.y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(a == b);
}

}  // namespace
