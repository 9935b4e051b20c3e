// Whole directory pages compared pixel for pixel with the pictures kept in tests/golden
// (support/unit/golden_images.hpp), painted over the shipped pictures of data/properties with
// the goldens' fonts: the Listings page and a listing page, at 1920 by 1080, at 3840 by 2160 and
// at 2560 by 1080, in English and in Japanese. The README shows them. Beside them, a hover change
// painted again in part only, on the same pages, gives every pixel of the page painted whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "directory/paint/directory_painting.hpp"
#include "language/ui_language.hpp"
#include "support/unit/golden_images.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryListing;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
namespace action = marrowick::action;

// Covers the texts and the price only. Ownership, spaces and the layout keep their defaults until
// shipped_records sets them.
DirectoryListing listing(uint32_t key, const char* name, uint32_t price, uint32_t kind,
                         const char* title, const char* subtitle, const char* description,
                         const char* location) {
    DirectoryListing l;
    l.key = key;
    l.name = name;
    l.price = price;
    l.kind = kind;
    l.title = title;
    l.subtitle = subtitle;
    l.description = description;
    l.location = location;
    return l;
}

// The homes and garages of the shipped data set, with texts as homes.tsv gives them.
DirectoryRecords shipped_records() {
    // The views below refer to these listings by position: 1 is the owned bungalow, and 3 and 4
    // are the garages. A listing put in between would shift them and change the pictures.
    DirectoryRecords records;
    records.ownership_unavailable = false;
    records.funds = marrowick::DirectoryFunds{1, 412750, 150000};
    // Set outright, so the pictures do not depend on which switches are on by default.
    records.settings.feature_flags = 0;
    records.listings = {
        listing(0x1a2b0001, "14 Larkspur Rise", 385000, 0, "Hillside house", "Three bedrooms",
                "A gabled family house at the top of the rise, with a walled garden, a bright "
                "kitchen and a view over the bay from every room upstairs.",
                "Larkspur Rise, north of the river"),
        listing(0x1a2b0002, "Dunmore Lane Bungalow", 212000, 0, "Bungalow", "",
                "A long, low bungalow on a quiet lane.", "Dunmore Lane"),
        listing(0x1a2b0006, "Apartment 5C, Marlow Tower", 640000, 0, "City apartment",
                "Fifth floor", "Two bedrooms above the square.", "Marlow Tower"),
        listing(0x1a2b0003, "Ridgeview Lock-Up", 95000, 1, "Lock-up", "", "", ""),
        listing(0x1a2b0004, "Pier Nine Garage", 60000, 1, "Harbour garage", "", "", ""),
        listing(0xe0010001, "Cliffside Cottage", 298000, 0, "Cottage", "Sea view",
                "A stone cottage on the cliff.", "The cliffs"),
        listing(0xe0010002, "Old Mill House", 176500, 0, "Mill house", "", "A mill by its wheel.",
                "Mill Road"),
    };
    records.listings[3].spaces = 2;
    records.listings[4].spaces = 4;
    // The reference points into the vector, so nothing may be added to the listings after it is
    // taken.
    DirectoryListing& bungalow = records.listings[1];
    bungalow.owned = true;
    bungalow.spaces = 2;
    bungalow.reserved_and_saved = std::pair<uint64_t, uint64_t>{1, 2};
    bungalow.occupied_and_present = std::pair<uint64_t, uint64_t>{1, 1};
    bungalow.layout_summary = marrowick::LayoutSummary{6, 14, false};
    return records;
}

// Loads the art anew for each picture, so nothing kept from an earlier page can reach this one.
marrowick::Canvas paint(const DirectoryRecords& records, const DirectoryView& view,
                        DirectoryAction hover, int32_t width, int32_t height) {
    marrowick::DirectoryArt art("", std::string(MARROWICK_SOURCE_DIR) + "/data/properties");
    auto painted = marrowick::paint_directory(records, view, hover, width, height, art);
    // The error is read only when the check fails. The test then goes on with an empty canvas
    // instead of reading a result that is not there.
    EXPECT_TRUE(painted) << painted.error();
    return painted ? std::move(painted->canvas) : marrowick::Canvas{};
}

// Shows the four homes that are not owned: position 1 is the owned bungalow, and 3 and 4 are
// garages. The focused card, position 2, is also the pinned one, since 0x1a2b0006 is its key.
DirectoryView for_sale_page() {
    DirectoryView view;
    view.page = DirectoryPage::Listings;
    view.visible = {0, 2, 5, 6};
    view.gamepad = false;
    view.pinned = {0x1a2b0006};
    view.focus = DirectoryAction{action::kListingCard, 0, 0, 2};
    return view;
}

// The open listing and the only visible one are both position 1, the owned bungalow, which is the
// one listing with spaces, saved vehicles and a layout filled in.
DirectoryView owned_home_page() {
    DirectoryView view;
    view.page = DirectoryPage::ListingPage;
    view.tab = marrowick::ListingTab::MyHomes;
    view.detail_row = 1;
    view.visible = {1};
    view.gamepad = false;
    view.focus = marrowick::make_action(action::kQuickWarp);
    return view;
}

TEST(DirectoryGolden, TheListingsPageInEnglish) {
    // Fonts and language are set for the whole process, so each test sets both before it paints
    // and does not rely on the order in which the tests run.
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::English);
    // The hover is on the sort control while the focus is on a card, so one picture covers both
    // kinds of highlight.
    const marrowick::Canvas canvas = paint(shipped_records(), for_sale_page(),
                                           marrowick::make_action(action::kSort), 1920, 1080);
    testing_support::expect_golden(canvas, "directory_listings_en");
}

TEST(DirectoryGolden, ThePurchaseReviewInEnglishAt2160) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::English);
    DirectoryView view = for_sale_page();
    view.page = DirectoryPage::PurchaseReview;
    // Position 0 is the first visible home and not the focused card of the page this view is made
    // from.
    view.detail_row = 0;
    view.focus = marrowick::make_action(action::kConfirm);
    const marrowick::Canvas canvas = paint(shipped_records(), view, {}, 3840, 2160);
    testing_support::expect_golden(canvas, "directory_review_en_2160");
}

TEST(DirectoryGolden, AnOwnedHomesPageInJapanese) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::Japanese);
    const marrowick::Canvas canvas = paint(shipped_records(), owned_home_page(), {}, 1920, 1080);
    testing_support::expect_golden(canvas, "directory_listing_ja");
}

// Wider than 16:9: the listing's backdrop is shaded across the centred 16:9 band, and left of the
// band it is the ink alone.
TEST(DirectoryGolden, AnOwnedHomesPageInEnglishAt2560By1080) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::English);
    // At this size the 16:9 band is 1920 wide and starts at x = (2560 - 1920) / 2 = 320.
    const marrowick::Canvas canvas = paint(shipped_records(), owned_home_page(), {}, 2560, 1080);
    testing_support::expect_golden(canvas, "directory_listing_en_2560x1080");
}

TEST(DirectoryGolden, MyHomesInJapaneseAt2160) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::Japanese);
    // Only the page, the focus and the gamepad change. The tab and the single visible home are
    // those of the owned home's page.
    DirectoryView view = owned_home_page();
    view.page = DirectoryPage::Listings;
    view.focus = DirectoryAction{action::kListingCard, 0, 0, 1};
    view.gamepad = true;
    const marrowick::Canvas canvas = paint(shipped_records(), view, {}, 3840, 2160);
    testing_support::expect_golden(canvas, "directory_my_homes_ja_2160");
}

// Hovers every control of the page in turn, from none, each time painting again in part over
// the frame with the hover before: every pixel is the one of the page painted whole with the new
// hover, and the damage stays small.
TEST(DirectoryHoverRepaint, GivesEveryPixelOfTheWholeFrame) {
    // Each case adds a page or a size with its own controls, since the controls to hover are taken
    // from the painted page itself.
    struct Case {
        const char* name;
        DirectoryView view;
        int32_t width, height;
    };
    DirectoryView review = for_sale_page();
    review.page = DirectoryPage::PurchaseReview;
    review.detail_row = 0;
    DirectoryView settings;
    settings.page = DirectoryPage::Settings;
    settings.gamepad = false;
    DirectoryView garages = owned_home_page();
    garages.page = DirectoryPage::Listings;
    garages.tab = marrowick::ListingTab::Garages;
    garages.visible = {3, 4};
    const Case cases[] = {
        {"Listings", for_sale_page(), 1920, 1080},
        {"Listings at 2160", for_sale_page(), 3840, 2160},
        {"an owned home", owned_home_page(), 1920, 1080},
        {"an owned home at 2560 by 1080", owned_home_page(), 2560, 1080},
        {"the purchase review", review, 1920, 1080},
        {"Settings", settings, 1920, 1080},
        {"Garages", garages, 1920, 1080},
    };
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::English);
    const DirectoryRecords records = shipped_records();
    // One set of art serves both the partial and the whole paintings, so a difference between them
    // can only come from the painting.
    marrowick::DirectoryArt art("", std::string(MARROWICK_SOURCE_DIR) + "/data/properties");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = marrowick::paint_directory(records, c.view, {}, c.width, c.height, art);
        ASSERT_TRUE(first) << first.error();
        marrowick::Canvas canvas = std::move(first->canvas);
        // Both lists come from the painting without a hover and are used for every later one. That
        // holds only while a hover neither moves nor adds a region; the size check below would
        // notice an added one.
        const std::vector<marrowick::HitRegion> regions = first->hit_regions;
        const std::vector<marrowick::HitRegion> marks = first->hover_marks;
        // With no regions the loop would not run and the test would pass without checking
        // anything.
        ASSERT_GE(regions.size(), 4u);
        // An empty action stands for no hover, so the first round goes from none to the first
        // control.
        DirectoryAction before;
        // The same canvas is carried through all the rounds, so a pixel that one partial repaint
        // leaves behind is found in that round or a later one.
        for (const marrowick::HitRegion& region : regions) {
            const DirectoryAction after = region.action;
            SCOPED_TRACE(::testing::Message() << "hover " << int{after.kind} << " "
                                              << int{after.small} << " " << after.index);
            const std::optional<marrowick::PixelBox> damage =
                marrowick::hover_damage(regions, marks, before, after);
            ASSERT_TRUE(damage);
            auto repainted =
                marrowick::repaint_directory_part(canvas, *damage, records, c.view, after, art);
            ASSERT_TRUE(repainted) << repainted.error();
            // A partial repaint still reports the regions of the whole page, not only those inside
            // the damage.
            EXPECT_EQ(repainted->size(), regions.size());
            EXPECT_FALSE(canvas.clip) << "the clip is the repaint's alone";
            auto whole = marrowick::paint_directory(records, c.view, after, c.width, c.height, art);
            ASSERT_TRUE(whole) << whole.error();
            // Counts the differences and checks them once, because a check for each pixel would
            // bury the log under millions of lines.
            size_t differing = 0;
            for (size_t i = 0; i < canvas.pixels.size(); ++i)
                differing += canvas.pixels[i] != whole->canvas.pixels[i];
            EXPECT_EQ(differing, 0u);
            // Moves on only after the comparison: the next damage has to cover the control that
            // loses the hover as well as the one that gains it.
            before = after;
        }
    }
}

TEST(DirectoryHoverRepaint, TheDamageIsTheRegionsAndMarksOfBothHoversOrNoneForAHoverWithout) {
    const DirectoryAction sort = marrowick::make_action(action::kSort);
    const DirectoryAction filter = marrowick::make_action(action::kFilter);
    const DirectoryAction back = marrowick::make_action(action::kBack);
    // Regions are x, y, width and height, some of them with fractions, while the damage is left,
    // top, right and bottom in whole pixels.
    const std::vector<marrowick::HitRegion> regions = {
        {{10.5f, 20, 100, 40}, sort}, {{300, 20.25f, 50, 40}, filter}, {{0, 0, 0, 0}, back}};
    // The filter's hover lights more than its region; the Back control's mark has no region.
    const std::vector<marrowick::HitRegion> marks = {{{290, 10, 80, 70}, filter},
                                                     {{500, 500, 10, 10}, back}};
    using marrowick::PixelBox;
    // The region spans 10.5 to 110.5 and 20 to 60. It is rounded outwards to 10, 20, 111 and 60
    // and then widened by 2 on each side, which gives 8, 18, 113 and 62.
    EXPECT_EQ(marrowick::hover_damage(regions, marks, {}, sort), (PixelBox{8, 18, 113, 62}));
    // One box around both hovers. Left comes from the sort region (10 - 2); top, right and bottom
    // come from the filter's mark, which reaches from 10 to 80 in height and to 370 on the right.
    EXPECT_EQ(marrowick::hover_damage(regions, marks, sort, filter), (PixelBox{8, 8, 372, 82}));
    // Without marks the filter's region counts alone. Its lower edge, 60.25, is rounded up to 61
    // and widened to 63.
    EXPECT_EQ(marrowick::hover_damage(regions, {}, filter, {}), (PixelBox{298, 18, 352, 63}));
    // If the empty region at the origin were counted, the box would stretch from the top left
    // corner to the mark.
    EXPECT_EQ(marrowick::hover_damage(regions, marks, back, {}), (PixelBox{498, 498, 512, 512}))
        << "a region without pixels adds none";
    // An action with neither region nor mark gives no box at all, even though the sort control's
    // own area is known. That differs from the empty action, which adds nothing and leaves the
    // other hover's box.
    EXPECT_EQ(
        marrowick::hover_damage(regions, marks, sort, marrowick::make_action(action::kResume)),
        std::nullopt);
}

}  // namespace
