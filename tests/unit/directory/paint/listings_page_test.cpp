// The Listings page through the recording surface: the cards of the visible group and their
// parts, the paging of more than three listings, the empty states, the at-a-glance panel of a
// single owned home, and the footer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "directory/paint/directory_painting.hpp"
#include "support/unit/directory_fixtures.hpp"
#include "support/unit/recording_surface.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryListing;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::HitRegion;
using marrowick::ListingFilter;
using marrowick::ListingTab;
using marrowick::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::RecordingSurface;
using testing_support::SurfaceOp;
namespace action = marrowick::action;
namespace palette = marrowick::palette;

// Strict bound of 0.001 on each of the four components. It absorbs float rounding in computed
// positions but still catches a layout that is off by a fraction of a unit.
bool same_rect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f &&
           std::abs(a.w - b.w) < 1e-3f && std::abs(a.h - b.h) < 1e-3f;
}

// Result of one painting. Regions show what can be clicked and with which action, the surface what
// was drawn; many tests check both, since a button can be drawn without being clickable.
struct Page {
    RecordingSurface surface{1920, 1080};
    std::vector<HitRegion> regions;

    // Returns whole actions, not just a count, so tests can compare their operands, such as the
    // listing index of a card or the direction of a page step. The order is the painter's.
    std::vector<DirectoryAction> actions_of(uint8_t kind) const {
        std::vector<DirectoryAction> out;
        for (const HitRegion& region : regions) {
            if (region.action.kind == kind) out.push_back(region.action);
        }
        return out;
    }
    // Besides collecting positions this checks the shape of each card. The region's own x is put
    // into the expected rectangle, so only y, width and height are really compared. Full groups
    // give 96, 683 and 1270: cards of 554 with gaps of 33.
    std::vector<float> card_xs() const {
        std::vector<float> out;
        for (const HitRegion& region : regions) {
            if (region.action.kind == action::kListingCard) {
                EXPECT_TRUE(same_rect(region.rect, {region.rect.x, 331, 554, 550}));
                out.push_back(region.rect.x);
            }
        }
        return out;
    }
};

// The properties folder is where the art looks for card pictures. A failed painting is reported
// here, and the page comes back without regions.
Page paint(const DirectoryRecords& records, const DirectoryView& view,
           const std::string& properties = "/mods/properties") {
    Page page;
    marrowick::DirectoryArt art("", properties);
    auto regions = marrowick::paint_directory_on(page.surface, records, view, {}, art);
    EXPECT_TRUE(regions) << regions.error();
    if (regions) page.regions = *regions;
    return page;
}

// Names and ids count up with the index, so "Home 1" on a card proves that the record at index 1
// was painted. All prices are the same.
DirectoryRecords homes(size_t count) {
    std::vector<DirectoryListing> listings;
    for (size_t i = 0; i < count; ++i) {
        listings.push_back(testing_support::directory_home(0x1a2b0010 + static_cast<uint32_t>(i),
                                                           "Home " + std::to_string(i), 100000));
    }
    return testing_support::directory_records(std::move(listings));
}

// The visible values are indexes into the records' listings, while group_start is a position
// within that visible list. The two agree only when the list runs 0, 1, 2 and so on.
DirectoryView listings(std::vector<uint64_t> visible, uint64_t group_start = 0) {
    DirectoryView view =
        testing_support::directory_view(DirectoryPage::Listings, std::move(visible));
    view.group_start = group_start;
    return view;
}

TEST(ListingsPage, ShowsTheGroupOfThreeAndPagesWhenMoreAreVisible) {
    const DirectoryRecords five = homes(5);
    // The reversed list keeps position and index apart. Starting at position 3 of {4, 3, 2, 1, 0}
    // leaves records 1 and 0, in that order, on the first two card places.
    const Page second = paint(five, listings({4, 3, 2, 1, 0}, 3));
    EXPECT_THAT(second.card_xs(), ElementsAre(96, 683));
    EXPECT_THAT(second.actions_of(action::kListingCard),
                ElementsAre(DirectoryAction{action::kListingCard, 0, 0, 1},
                            DirectoryAction{action::kListingCard, 0, 0, 0}))
        << "each card names its listing's index in the records";
    EXPECT_NE(second.surface.find_text("Home 1"), nullptr);
    // The count covers all five visible listings, not the two in this group.
    EXPECT_NE(second.surface.find_text("5  homes"), nullptr);
    // Both steps are offered even on the last page.
    EXPECT_THAT(second.actions_of(action::kPageStep),
                ElementsAre(DirectoryAction{action::kPageStep, 0, -1, 0},
                            DirectoryAction{action::kPageStep, 0, 1, 0}));
    // Five listings in groups of three make two pages, and a start of 3 is the second one.
    const SurfaceOp* paging = second.surface.find_text("2  /  2");
    ASSERT_NE(paging, nullptr);
    EXPECT_TRUE(same_rect(paging->rect, {861, 971, 198, 56}));

    const Page first = paint(five, listings({0, 1, 2, 3, 4}));
    EXPECT_THAT(first.card_xs(), ElementsAre(96, 683, 1270));
    EXPECT_NE(first.surface.find_text("1  /  2"), nullptr);

    // Exactly three listings fill one group, so this is the limit at which neither the arrows nor
    // the page number may appear.
    const Page three = paint(homes(3), listings({0, 1, 2}));
    EXPECT_THAT(three.card_xs(), ElementsAre(96, 683, 1270));
    EXPECT_THAT(three.actions_of(action::kPageStep), IsEmpty());
    EXPECT_THAT(three.surface.texts_starting("1  /"), IsEmpty());
    const Page one = paint(homes(1), listings({0}));
    EXPECT_NE(one.surface.find_text("1  home"), nullptr);
}

TEST(ListingsPage, ACardShowsItsPictureNamePriceAndFocus) {
    DirectoryRecords records = homes(2);
    // One card is owned and one is for sale, so the price and the word "Owned" can each be traced
    // to a single card.
    records.listings[1].owned = true;
    DirectoryView view = listings({0, 1});
    view.focus = DirectoryAction{action::kListingCard, 0, 0, 1};
    const Page page = paint(records, view);
    const std::vector<SurfaceOp>& ops = page.surface.ops;

    // The first card's picture: clipped to its rounded corners, the card file asked for, and
    // without it the illustration (its plum sky filling the picture's rectangle).
    auto clip = std::find_if(ops.begin(), ops.end(),
                             [](const SurfaceOp& op) { return op.kind == SurfaceOp::Kind::Clip; });
    // The checks that follow read the two operations after the clip, so there is no point in going
    // on without it.
    ASSERT_NE(clip, ops.end());
    // The picture lies one unit inside the card on the left, top and right: 96 + 1 = 97, 331 + 1 =
    // 332 and 554 − 2 = 552.
    EXPECT_TRUE(same_rect(clip->rect, {97, 332, 552, 315}));
    EXPECT_EQ(clip->radius, 14);
    ASSERT_EQ((clip + 1)->kind, SurfaceOp::Kind::Picture);
    // The file name is the property's id in hexadecimal followed by "-card.jpg".
    EXPECT_EQ((clip + 1)->text, "/mods/properties/1a2b0010-card.jpg");
    EXPECT_EQ((clip + 2)->colour, 0xFF54304Du);
    EXPECT_TRUE(same_rect((clip + 2)->rect, {97, 332, 552, 315}));
    // Searching from the clip onwards makes sure that it is lifted after the picture. Otherwise
    // the rest of the page would be cut to the picture's corners.
    auto unclip = std::find_if(
        clip, ops.end(), [](const SurfaceOp& op) { return op.kind == SurfaceOp::Kind::Unclip; });
    EXPECT_NE(unclip, ops.end());

    EXPECT_TRUE(same_rect(page.surface.find_text("Home 0")->rect, {123, 716, 510, 61}));
    const SurfaceOp* price = page.surface.find_text("$100,000");
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(same_rect(price->rect, {123, 804, 395, 54}));
    EXPECT_EQ(price->colour, palette::kAccent);
    const SurfaceOp* owned = page.surface.find_text("Owned");
    ASSERT_NE(owned, nullptr) << "the second card is owned";
    // Written as an offset from the second card's left edge at 683, to show which card the word
    // belongs to.
    EXPECT_TRUE(same_rect(owned->rect, {683 + 72, 804, 345, 54}));

    // The focused second card: lit, with the focus ring.
    EXPECT_THAT(
        page.surface.fills_of(palette::kPanelLit),
        ElementsAre(::testing::Field(&SurfaceOp::rect, ::testing::Field(&Rect::x, 683.0f))));
    // The ring is the card's rectangle grown by 5 on every side: 683 − 5 = 678, 331 − 5 = 326, 554
    // + 10 = 564 and 550 + 10 = 560. Colour alone would not identify it.
    bool ring = false;
    for (const SurfaceOp& op : ops) {
        if (op.kind == SurfaceOp::Kind::Stroke && op.colour == palette::kAccent &&
            same_rect(op.rect, {678, 326, 564, 560})) {
            EXPECT_EQ(op.line_width, 5);
            EXPECT_EQ(op.radius, 17);
            ring = true;
        }
    }
    EXPECT_TRUE(ring);

    // With the card file there, no illustration.
    RecordingSurface drawn(1920, 1080);
    // Registering the path makes the recording surface accept that picture. Only listing 0 is
    // shown this time, so another card's illustration cannot supply the plum colour.
    drawn.drawable_pictures.insert("/mods/properties/1a2b0010-card.jpg");
    marrowick::DirectoryArt art("", "/mods/properties");
    ASSERT_TRUE(marrowick::paint_directory_on(drawn, records, listings({0}), {}, art));
    EXPECT_EQ(drawn.fills_of(0xFF54304D).size(), 0u);
}

TEST(ListingsPage, GarageAndPinnedCardsSaySoUnderTheirPicture) {
    DirectoryRecords records = testing_support::directory_records(
        {testing_support::directory_garage(0x1a2b0003, "Ridgeview Lock-Up", 95000, 2),
         testing_support::directory_garage(0x1a2b0004, "Pier Nine Garage", 60000, 1)});
    DirectoryView view = listings({0, 1});
    view.tab = ListingTab::Garages;
    // Pins are kept by property id, not by index, so they do not depend on the order of the
    // listings.
    view.pinned = {0x1a2b0004};
    const Page page = paint(records, view);
    const SurfaceOp* plain = page.surface.find_text("Lock-up  ·  2 parking spaces");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->colour, palette::kMuted);
    EXPECT_TRUE(same_rect(plain->rect, {167, 667, 456, 49}));
    // "Pinned" goes in front of the usual line and turns it to the accent colour. One space also
    // has to give the singular.
    const SurfaceOp* pinned = page.surface.find_text("Pinned  ·  Lock-up  ·  1 parking space");
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(pinned->colour, palette::kAccent);
    EXPECT_NE(page.surface.find_text("Garages: 2"), nullptr);
    EXPECT_NE(page.surface.find_text("GARAGES"), nullptr) << "the title";
}

TEST(ListingsPage, AnEmptyGroupSaysWhyAndOffersTheWayOn) {
    // The first row combines missing ownership records with a filter and the My homes tab, to show
    // that the missing records decide the message. With the filter at All, the tab decides both
    // the message and the button.
    struct Case {
        const char* what;
        bool ownership_unavailable;
        ListingFilter filter;
        ListingTab tab;
        const char* message;
        const char* button;
        DirectoryAction action;
    };
    const Case cases[] = {
        {"no records", true, ListingFilter::Pinned, ListingTab::MyHomes,
         "Ownership records are unavailable.", "Change filter",
         marrowick::make_action(action::kFilter)},
        {"pinned, none", false, ListingFilter::Pinned, ListingTab::ForSale,
         "No properties match this filter.", "Change filter",
         marrowick::make_action(action::kFilter)},
        {"no home yet", false, ListingFilter::All, ListingTab::MyHomes,
         "Your first purchase will appear here.", "Browse listings",
         DirectoryAction{action::kListingTab, 0, 0, 0}},
        {"nothing for sale", false, ListingFilter::All, ListingTab::ForSale,
         "No homes are for sale right now.", "My homes",
         DirectoryAction{action::kListingTab, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The records do hold two homes; the group is empty because the view lists none as
        // visible. That is also why the count reads 0.
        DirectoryRecords records = homes(2);
        records.ownership_unavailable = c.ownership_unavailable;
        DirectoryView view = listings({});
        view.filter = c.filter;
        view.tab = c.tab;
        const Page page = paint(records, view);
        EXPECT_THAT(page.card_xs(), IsEmpty());
        const SurfaceOp* message = page.surface.find_text(c.message);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(same_rect(message->rect, {280, 530, 1360, 90}));
        const SurfaceOp* button = nullptr;
        // The button's label can occur elsewhere on the page, as "My homes" does as the name of a
        // tab, so the rectangle picks the right one.
        for (const SurfaceOp* op : page.surface.texts_starting(c.button)) {
            if (same_rect(op->rect, {792, 659, 336, 73})) button = op;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->colour, palette::kInk) << "primary";
        // Action and rectangle must match on the same region, so a tab with the same action
        // elsewhere does not count.
        bool region = false;
        for (const HitRegion& r : page.regions)
            region |= r.action == c.action && same_rect(r.rect, {792, 659, 336, 73});
        EXPECT_TRUE(region);
        EXPECT_NE(page.surface.find_text("0  homes"), nullptr);
    }
}

TEST(ListingsPage, ASingleOwnedHomeOnMyHomesGetsItsAtAGlancePanel) {
    DirectoryRecords records = testing_support::directory_records({});
    // Four owned homes are in the records from the start, yet the first view shows just one. The
    // panel thus depends on the cards in the group and not on how many homes are owned.
    for (uint32_t i = 0; i < 4; ++i)
        records.listings.push_back(testing_support::owned_home(0x1a2b0020 + i, "Mine", 200000));
    records.listings[3].spaces = 2;
    DirectoryView view = listings({0});
    view.tab = ListingTab::MyHomes;
    // The panel is recognised by the start of its heading in spaced capitals, and it must be
    // painted exactly once.
    auto glance = [](const Page& page) {
        return page.surface.texts_starting("A\u2009T\u2009 \u2009A").size() == 1;
    };

    const Page one = paint(records, view);
    EXPECT_TRUE(glance(one));
    const SurfaceOp* label = one.surface.find_text("Furniture & décor");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(same_rect(label->rect, {813, 484, 425, 52}));
    const SurfaceOp* value = one.surface.find_text("3 added · 5 edits");
    ASSERT_NE(value, nullptr);
    // Values are aligned right, ending at 1220 + 602 = 1822. Rows are 74 apart, which puts
    // "Access" at 484 + 74 = 558.
    EXPECT_TRUE(same_rect(value->rect, {1220, 484, 602, 52}));
    EXPECT_EQ(value->style.align, marrowick::TextAlign::Right);
    EXPECT_TRUE(same_rect(one.surface.find_text("Access")->rect, {813, 558, 425, 52}));
    EXPECT_NE(one.surface.find_text("Press "), nullptr) << "the key sentence's head";

    // Four owned homes: the panel is painted for the second group's one card only.
    view.visible = {0, 1, 2, 3};
    EXPECT_FALSE(glance(paint(records, view)));
    // Position 3 of four leaves a single card in the group, and the panel describes that fourth
    // home, the one given two parking spaces.
    view.group_start = 3;
    const Page last = paint(records, view);
    EXPECT_TRUE(glance(last));
    EXPECT_NE(last.surface.find_text("Parking"), nullptr) << "the fourth home's parking";

    // Without listing hints, no key sentence.
    records.settings.feature_flags |= marrowick::feature::kListingHints;
    view.visible = {0};
    view.group_start = 0;
    EXPECT_EQ(paint(records, view).surface.find_text("Press "), nullptr);
    // A single home on For sale has no panel.
    view.tab = ListingTab::ForSale;
    // The same single owned home is shown here; only the tab differs.
    EXPECT_FALSE(glance(paint(records, view)));
}

TEST(ListingsPage, TheControlsAndHintsFollowTheView) {
    // Sort and filter are set to particular values so that their controls have to show the view's
    // current choice.
    DirectoryView view = listings({0});
    view.sort = marrowick::ListingSort::Name;
    view.filter = ListingFilter::InBudget;
    const Page keyboard = paint(homes(1), view);
    EXPECT_TRUE(same_rect(keyboard.surface.find_text("Name  A–Z")->rect, {1282, 224, 272, 54}));
    EXPECT_TRUE(same_rect(keyboard.surface.find_text("In budget")->rect, {1574, 224, 250, 54}));
    EXPECT_NE(
        keyboard.surface.find_text("↑ ↓ ← →   Browse      Tab   Switch tabs      Enter   Select"),
        nullptr);
    EXPECT_NE(keyboard.surface.find_text("FOR SALE"), nullptr);
    // The same view is painted again with just this switched, so the different key hints can only
    // come from the input device.
    view.gamepad = true;
    EXPECT_NE(
        paint(homes(1), view).surface.find_text("D-pad   Browse      X   Tabs      A   Select"),
        nullptr);
}

}  // namespace
