// The directory's widgets and shared texts through the recording surface: headings in full
// capitals shrunk to fit, section labels, the states of a button, icons and their line widths,
// the sentence with the editor key's cap, and the price, parking and at-a-glance texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "directory/paint/directory_widgets.hpp"
#include "support/unit/directory_fixtures.hpp"
#include "support/unit/recording_surface.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryListing;
using marrowick::DirectoryPainter;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::Rect;
using ::testing::ElementsAre;
using testing_support::RecordingSurface;
using testing_support::SurfaceOp;
namespace action = marrowick::action;
namespace palette = marrowick::palette;

// The tolerance covers widths such as 36.67, which are rounded differently depending on the order
// of the sums.
bool same_rect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f &&
           std::abs(a.w - b.w) < 1e-3f && std::abs(a.h - b.h) < 1e-3f;
}

// Holds all that a painter is built from. The painter is declared last and so destroyed first,
// while the objects handed to it still exist.
struct Widgets : ::testing::Test {
    RecordingSurface surface{1920, 1080};
    DirectoryRecords records = testing_support::directory_records({});
    DirectoryView view = testing_support::directory_view(marrowick::DirectoryPage::Listings);
    DirectoryAction hover;
    std::optional<DirectoryPainter> painter;

    // Set records, view and hover before calling this, since they are handed to the painter when
    // it is built. Each call drops the recorded operations and replaces the painter, so hit
    // regions and a failure from an earlier drawing do not carry over. References to earlier
    // operations end here too.
    DirectoryPainter& fresh() {
        surface.ops.clear();
        painter.emplace(surface, records, view, hover);
        return *painter;
    }
};

TEST_F(Widgets, AHeadingIsInFullCapitalsAndShrinksToFitItsBox) {
    // "Straße" has six characters, its capitals "STRASSE" seven: 7 × 0.5 × 40 + 40 / 3 wide.
    marrowick::draw_heading(fresh(), {10, 20, 1000, 80}, "Straße", 40);
    ASSERT_EQ(surface.ops.size(), 1u);
    EXPECT_EQ(surface.ops[0].text, "STRASSE");
    EXPECT_FLOAT_EQ(surface.ops[0].size, 40) << "it fits";
    EXPECT_TRUE(surface.ops[0].style.display && surface.ops[0].style.semibold);
    EXPECT_EQ(surface.ops[0].colour, palette::kCream);

    // The width on the recording surface: 140 + 13.33 = 153.33. Counting the six characters of the
    // original spelling would give 133.33 and a wrong factor below.
    const float measured = 7 * 0.5f * 40 + 40.0f / 3;
    marrowick::draw_heading(fresh(), {10, 20, measured / 2, 80}, "Straße", 40);
    EXPECT_FLOAT_EQ(surface.ops[0].size, 20) << "half the room, half the size";
    // 10 / 153.33 would be a factor of 0.065 and a size of 2.6. The lower limit holds it at 40 ×
    // 0.32 = 12.8, even though the heading is then wider than its box.
    marrowick::draw_heading(fresh(), {10, 20, 10, 80}, "Straße", 40);
    EXPECT_FLOAT_EQ(surface.ops[0].size, 40 * 0.32f) << "never below 0.32";
}

TEST_F(Widgets, ASectionLabelIsABarAndSpacedCapitals) {
    marrowick::draw_section_label(fresh(), 115, 239, "At a glance", palette::kMint);
    ASSERT_EQ(surface.ops.size(), 2u);
    EXPECT_EQ(surface.ops[0].kind, SurfaceOp::Kind::Fill);
    // The bar is centred on the text's height: 260 + 3 / 2 and 239 + 45 / 2 are both 261.5. The
    // text starts 50 to the right of the bar's left end.
    EXPECT_TRUE(same_rect(surface.ops[0].rect, {115, 260, 37, 3}));
    EXPECT_EQ(surface.ops[0].radius, 1);
    EXPECT_EQ(surface.ops[1].text,
              "A\u2009T\u2009 \u2009A\u2009 \u2009G\u2009L\u2009A\u2009N\u2009C\u2009E");
    EXPECT_TRUE(same_rect(surface.ops[1].rect, {165, 239, 675, 45}));
    EXPECT_EQ(surface.ops[1].size, 20);
    EXPECT_EQ(surface.ops[1].colour, palette::kMint);
}

TEST_F(Widgets, AButtonsFillOutlineAndLabelFollowItsState) {
    const DirectoryAction pin = marrowick::make_action(action::kPin);
    // An empty outline means that no stroke is painted at all, and the line width of that case is
    // then not checked.
    struct Case {
        const char* what;
        bool primary, focused, hovered;
        uint32_t fill;
        std::optional<uint32_t> outline;
        float line_width;
        uint32_t label;
    };
    // Focus turns an ordinary button's fill cream but leaves a primary one accent, and outlines
    // both in cream. Hover gives a cream fill with an accent outline, and with focus and hover
    // together the hover's outline wins.
    const Case cases[] = {
        {"idle", false, false, false, palette::kButtonIdle, palette::kHairline, 1.5f,
         palette::kCream},
        {"primary", true, false, false, palette::kAccent, std::nullopt, 0, palette::kInk},
        {"focused", false, true, false, palette::kCream, palette::kCream, 3, palette::kInk},
        {"primary focused", true, true, false, palette::kAccent, palette::kCream, 3, palette::kInk},
        {"hovered", false, false, true, palette::kCream, palette::kAccent, 3, palette::kInk},
        {"focused and hovered", false, true, true, palette::kCream, palette::kAccent, 3,
         palette::kInk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before fresh(), which passes both on to the new painter. A default action stands for
        // nothing focused or hovered.
        view.focus = c.focused ? pin : DirectoryAction{};
        hover = c.hovered ? pin : DirectoryAction{};
        DirectoryPainter& p = fresh();
        marrowick::draw_button(p, {115, 809, 212, 71}, pin, "Pin", c.primary);
        // Each state reacts to the pointer, and exactly once; the count is 1 in each round because
        // the painter is new.
        ASSERT_EQ(p.hit_regions.size(), 1u);
        EXPECT_TRUE(same_rect(p.hit_regions[0].rect, {115, 809, 212, 71}));
        EXPECT_EQ(surface.ops[0].colour, c.fill);
        EXPECT_EQ(surface.ops[0].radius, 8);
        // The label is painted last, after the fill and the outline if there is one, so back()
        // finds it among two operations or three.
        const SurfaceOp& text = surface.ops.back();
        EXPECT_EQ(text.colour, c.label);
        EXPECT_EQ(text.size, 27) << "71 high";
        EXPECT_EQ(text.style.align, marrowick::TextAlign::Centre);
        if (c.outline) {
            ASSERT_EQ(surface.ops.size(), 3u);
            EXPECT_EQ(surface.ops[1].colour, *c.outline);
            EXPECT_EQ(surface.ops[1].line_width, c.line_width);
        } else {
            EXPECT_EQ(surface.ops.size(), 2u);
        }
    }
    // The last case left both on the pin action; this returns the button to idle.
    view.focus = {};
    hover = {};
    marrowick::draw_button(fresh(), {0, 0, 100, 63}, pin, "Pin", false);
    // 63 is just under the limit at which the label changes from 27 to 22.
    EXPECT_EQ(surface.ops.back().size, 22) << "lower than 64";
}

TEST_F(Widgets, IconsAreGridPolylinesWithLinesOfAtLeastOnePixel) {
    // At size 48 the three points lie 6, 18 and 42 to the right of the icon's left edge at 100,
    // that is 3, 9 and 21 twenty-fourths of its size. The last one is 10 below the top, at 210.
    marrowick::draw_icon(fresh(), marrowick::DirectoryIcon::Check, palette::kMint, 100, 200, 48);
    ASSERT_EQ(surface.ops.size(), 1u);
    EXPECT_THAT(surface.ops[0].points, ElementsAre(::testing::Field(&marrowick::Point::x, 106.0f),
                                                   ::testing::Field(&marrowick::Point::x, 118.0f),
                                                   ::testing::Field(&marrowick::Point::x, 142.0f)));
    EXPECT_FLOAT_EQ(surface.ops[0].points[2].y, 210);
    // The line is a thirteenth of the icon's size, here about 3.69.
    EXPECT_FLOAT_EQ(surface.ops[0].line_width, 48.0f / 13);

    marrowick::draw_icon(fresh(), marrowick::DirectoryIcon::Car, palette::kCream, 0, 0, 6);
    EXPECT_EQ(surface.ops.size(), 6u) << "body, waist, two lamps, two wheels";
    for (const SurfaceOp& op : surface.ops)
        EXPECT_EQ(op.line_width, 1) << "6 / 13 is below a pixel";

    marrowick::draw_icon(fresh(), marrowick::DirectoryIcon::Pin, palette::kAccent, 0, 0, 50);
    ASSERT_EQ(surface.ops.size(), 2u);
    EXPECT_EQ(surface.ops[1].kind, SurfaceOp::Kind::Stroke);
    // A radius of 6 on a box of 12 makes a circle, centred across the icon at 19 + 6 = 25 of 50.
    // Its line of 1.8 is finer than the thirteenth used for the check mark, which would be 3.85.
    EXPECT_TRUE(same_rect(surface.ops[1].rect, {19, 13, 12, 12}));
    EXPECT_FLOAT_EQ(surface.ops[1].radius, 6);
    EXPECT_FLOAT_EQ(surface.ops[1].line_width, 1.8f);

    marrowick::draw_icon(fresh(), marrowick::DirectoryIcon::Paw, palette::kInk, 0, 0, 24);
    EXPECT_EQ(surface.ops.size(), 5u) << "four toes and a pad";
    for (const SurfaceOp& op : surface.ops) {
        EXPECT_EQ(op.kind, SurfaceOp::Kind::Fill);
        // Toes and pad have to stay within the icon's width, or they would run into whatever
        // stands beside it.
        EXPECT_GE(op.rect.x, 0);
        EXPECT_LE(op.rect.x + op.rect.w, 24);
    }
}

TEST_F(Widgets, TheKeySentenceDrawsTheEditorKeyInACapWhereThePlaceholderStands) {
    // The letter comes from the settings, not from the sentence, so it must be set before the
    // painter is built.
    records.settings.editor_key = 'K';
    // "ab {} cd" at size 20: head "ab " 3 × 10 + 20 / 3, tail " cd" the same.
    const float part = 3 * 10 + 20.0f / 3;
    marrowick::draw_key_sentence(fresh(), {100, 50, 1000, 52}, "ab {} cd", palette::kMuted, 20);
    // Despite its name, failure is true as long as nothing has failed, and holds an error
    // otherwise.
    ASSERT_TRUE(painter->failure);
    ASSERT_EQ(surface.ops.size(), 4u);
    EXPECT_EQ(surface.ops[0].text, "ab ");
    EXPECT_TRUE(same_rect(surface.ops[0].rect, {100, 50, part, 52}));
    // The cap is 28 square and centred in the height: 50 + 12 = 62. With 3.6 free on each side it
    // runs from 140.27 to 168.27, and the tail starts at 171.87.
    EXPECT_TRUE(same_rect(surface.ops[1].rect, {100 + part + 3.6f, 50 + (52 - 28) / 2.0f, 28, 28}));
    EXPECT_EQ(surface.ops[1].colour, palette::kCream);
    EXPECT_EQ(surface.ops[2].text, "K");
    EXPECT_EQ(surface.ops[2].colour, palette::kInk);
    EXPECT_EQ(surface.ops[3].text, " cd");
    EXPECT_FLOAT_EQ(surface.ops[3].rect.x, 100 + part + 28 + 7.2f);
    EXPECT_FLOAT_EQ(surface.ops[3].rect.x + surface.ops[3].rect.w, 1100) << "to the right end";

    // Too narrow: both parts shrink by one factor, the key keeps its size.
    const float room = 80;
    marrowick::draw_key_sentence(fresh(), {0, 0, room, 52}, "ab {} cd", palette::kMuted, 20);
    // The cap and its two gaps take 35.2 of the 80, which leaves 44.8 for texts 73.33 wide. The
    // factor is 0.61, so the texts shrink from 20 to about 12.2.
    const float fit = (room - 28 - 7.2f) / (2 * part);
    EXPECT_FLOAT_EQ(surface.ops[0].size, 20 * fit);
    EXPECT_FLOAT_EQ(surface.ops[2].size, 20);
    EXPECT_FLOAT_EQ(surface.ops[3].size, 20 * fit);

    // A translation that moved the placeholder first: an empty head and the cap first.
    marrowick::draw_key_sentence(fresh(), {100, 50, 1000, 52}, "{} to furnish", palette::kMuted,
                                 20);
    // The empty head is still recorded, so the cap stays at index 1. It takes no width, and the
    // cap follows after its gap of 3.6 alone.
    EXPECT_EQ(surface.ops[0].text, "");
    EXPECT_FLOAT_EQ(surface.ops[1].rect.x, 100 + 3.6f);

    // One that lost it fails the frame, and nothing more is painted.
    DirectoryPainter& lost = fresh();
    marrowick::draw_key_sentence(lost, {100, 50, 1000, 52}, "to furnish", palette::kMuted, 20);
    ASSERT_FALSE(lost.failure);
    // The error names the missing part. No operation is recorded either, so the placeholder is
    // looked for before the first text is painted.
    EXPECT_EQ(lost.failure.error(), "missing editor key");
    // A painter that has failed ignores later drawing, so a page can call one widget after another
    // and check for failure once at the end.
    marrowick::draw_button(lost, {0, 0, 10, 10}, marrowick::make_action(action::kPin), "Pin", true);
    EXPECT_TRUE(surface.ops.empty());
}

TEST(DirectoryTexts, PricesParkingSpacesAndTheAtAGlanceRows) {
    // No price and a price of 0 are different things: the first is off the market, the second is
    // free.
    DirectoryListing listing = testing_support::directory_home(1, "Home", std::nullopt);
    EXPECT_EQ(marrowick::listing_price_text(listing), "Off market");
    listing.price = 0;
    EXPECT_EQ(marrowick::listing_price_text(listing), "Free");
    listing.price = 1250000;
    EXPECT_EQ(marrowick::listing_price_text(listing), "$1,250,000");
    // Only 1 takes the singular; 0 is plural like 4.
    EXPECT_EQ(marrowick::parking_spaces_text(1), "1 parking space");
    EXPECT_EQ(marrowick::parking_spaces_text(0), "0 parking spaces");
    EXPECT_EQ(marrowick::parking_spaces_text(4), "4 parking spaces");

    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Turns the rows into plain pairs, so that one comparison covers labels, values, their order
    // and that no row is left over.
    auto rows = [](const DirectoryListing& l) {
        Rows out;
        for (const marrowick::GlanceRow& row : marrowick::listing_glance_rows(l))
            out.emplace_back(row.label, row.value);
        return out;
    };
    EXPECT_EQ(rows(listing), Rows{}) << "no parking, no layout";
    // Spaces and saved vehicles alone, without knowing which are occupied or present: the parking
    // row gives just the number, and the vehicles row says nothing of any away.
    listing.spaces = 3;
    listing.reserved_and_saved = std::pair<uint64_t, uint64_t>{2, 5};
    EXPECT_EQ(rows(listing),
              (Rows{{"Parking", "3 parking spaces"}, {"Vehicles", "2 reserved · 5 saved"}}));
    // The first number is the occupied spaces, the second the vehicles present. Away is reserved
    // less present, here 2 - 3. The numbers are unsigned, so a plain subtraction would wrap round
    // to a huge count; the expected text has 0.
    listing.occupied_and_present = std::pair<uint64_t, uint64_t>{1, 3};
    listing.layout_summary = marrowick::LayoutSummary{4, 7, true};
    EXPECT_EQ(rows(listing), (Rows{{"Parking", "1 of 3 occupied"},
                                   {"Vehicles", "2 reserved · 0 away · 5 saved"},
                                   {"Furniture & décor", "4 added · 7 edits"},
                                   {"Access", "Locked"}}))
        << "more present than reserved counts none away";
    // One present of two reserved leaves 2 - 1 = 1 away. Row 1 is the vehicles row, as parking
    // comes first.
    listing.occupied_and_present = std::pair<uint64_t, uint64_t>{1, 1};
    EXPECT_EQ(rows(listing)[1].second, "2 reserved · 1 away · 5 saved");

    // No spaces, so no parking row. The layout row appears with 0 added, because the summary
    // exists and has edits to report.
    DirectoryListing garage = testing_support::directory_garage(2, "Lock-up", 1, 0);
    garage.layout_summary = marrowick::LayoutSummary{0, 2, false};
    EXPECT_EQ(rows(garage), (Rows{{"Furniture & décor", "0 added · 2 edits"}}))
        << "a garage has no access row";
}

}  // namespace
