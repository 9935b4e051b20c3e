// The listing page and its two dialogs through the recording surface: the description's lines,
// the facts, the buttons that each kind of listing offers, the status line, the seven modes of
// the purchase review with their texts and figures, the busy review, and the partner visits
// dialog.
//
// Sections:
//   1. The listing page
//   2. The purchase review
//   3. The partner visits dialog
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "directory/paint/directory_painting.hpp"
#include "directory/paint/listing_page.hpp"
#include "support/unit/directory_fixtures.hpp"
#include "support/unit/recording_surface.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryListing;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::HitRegion;
using marrowick::Rect;
using marrowick::ReviewMode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::RecordingSurface;
using testing_support::SurfaceOp;
namespace action = marrowick::action;
namespace palette = marrowick::palette;

// Each component may differ by less than 0.001, so rectangles that the painter derives by float
// arithmetic still match whole-number expectations. The bound is absolute and applies to x, y,
// width and height separately, so a shift of half a unit fails.
bool same_rect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f &&
           std::abs(a.w - b.w) < 1e-3f && std::abs(a.h - b.h) < 1e-3f;
}

// Holds what one painting left behind: the recorded drawing calls and the clickable regions. The
// surface is 1920 by 1080, so expected positions can be written directly in canvas units. When
// painting fails, the regions stay empty.
struct Page {
    RecordingSurface surface{1920, 1080};
    std::vector<HitRegion> regions;

    // The actions of the listing page's row of buttons, left to right, with their x.
    std::vector<std::pair<uint8_t, float>> buttons() const {
        // The row is recognised by geometry alone: a height of 71 at y 809 for a listing that can
        // be bought, or at y 858 for an owned one. The review dialog's buttons are 70 high and at
        // y 669, so they are left out. Nothing is sorted; the order is that in which the painter
        // reported the regions, and tests that compare the whole list check that order too.
        std::vector<std::pair<uint8_t, float>> out;
        for (const HitRegion& region : regions) {
            if (region.rect.h == 71 && (region.rect.y == 809 || region.rect.y == 858))
                out.emplace_back(region.action.kind, region.rect.x);
        }
        return out;
    }
    // The fill of a button: the first fill at the region's rectangle.
    uint32_t button_fill(float x, float y) const {
        // Only the top left corner is compared, exactly, and the search ends at the first match in
        // painting order, so anything drawn later on top of the button does not change the answer.
        // If no fill starts at that corner the result is 0, which makes a comparison with a
        // palette colour fail instead of stopping the test.
        for (const SurfaceOp& op : surface.ops) {
            if (op.kind == SurfaceOp::Kind::Fill && op.rect.x == x && op.rect.y == y)
                return op.colour;
        }
        return 0;
    }
};

// Paints one page with the given row open and returns the result by value. Because the function
// has a return value it cannot use a fatal ASSERT; a failed painting is reported through EXPECT
// and the caller goes on with empty regions. The error is streamed only when the check fails, so
// error() is not called on a good result.
Page paint(const DirectoryRecords& records, DirectoryPage page_kind, uint64_t row = 0,
           bool busy = false, std::string message = {}) {
    Page page;
    DirectoryView view = testing_support::directory_view(page_kind);
    view.detail_row = row;
    view.busy = busy;
    view.message = std::move(message);
    marrowick::DirectoryArt art;
    auto regions = marrowick::paint_directory_on(page.surface, records, view, {}, art);
    EXPECT_TRUE(regions) << regions.error();
    if (regions) page.regions = *regions;
    return page;
}

// Builds records with a single listing, which therefore sits at row 0, the row that paint() opens
// by default. The default balance of 250,000 covers the 100,000 and 120,000 homes used below, so a
// test has to lower it to see a shortage.
DirectoryRecords one(DirectoryListing listing, uint32_t balance = 250000, uint32_t credit = 0) {
    return testing_support::directory_records({std::move(listing)}, balance, credit);
}

// Description lines are told from other text by their box, x 111 and width 675. The price also
// starts at x 111 but is 720 wide, so it does not get in. Each line is returned with its y, in
// painting order, so that both wrapping and line spacing can be checked.
std::vector<std::pair<float, std::string>> description_lines(const Page& page) {
    std::vector<std::pair<float, std::string>> lines;
    for (const SurfaceOp& op : page.surface.ops) {
        if (op.kind == SurfaceOp::Kind::Text && op.rect.x == 111 && op.rect.w == 675)
            lines.emplace_back(op.rect.y, op.text);
    }
    return lines;
}

// ---- 1. The listing page ---------------------------------------------------------------------

TEST(ListingPage, TheDescriptionWrapsIntoAtMostFourLinesTheLastHoldingTheRest) {
    // At 28 a character takes 14: a line of 640 holds 45 characters (45 × 14 + 28 / 3 ≤ 640), seven
    // words.
    DirectoryListing listing = testing_support::directory_home(1, "Home", 100000);
    // Forty words of five characters, each but the first after a blank, give 40 × 6 − 1 = 239
    // characters. Seven words take 7 × 5 + 6 = 41 characters and an eighth would make 47, over the
    // limit of 45. Each full line therefore starts 42 characters after the one before, with the
    // blank between them dropped.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += (i ? " " : "") + std::string("word") + std::to_string(i % 10);
    listing.description = text;
    const Page page = paint(one(listing), DirectoryPage::ListingPage);
    const auto lines = description_lines(page);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::pair<float, std::string>{510, text.substr(0, 41)}));
    EXPECT_EQ(lines[1].first, 549);
    EXPECT_EQ(lines[2].first, 588);
    EXPECT_EQ(lines[3].first, 627);
    EXPECT_EQ(lines[1].second, text.substr(42, 41));
    // Three full lines use up 3 × 42 = 126 characters. The remaining 19 words, 113 characters, all
    // stay on the fourth line although that is far over 45, so the text handed to the surface is
    // complete and not cut by the wrapping.
    EXPECT_EQ(lines[3].second, text.substr(3 * 42)) << "the rest of the text";
    // The facts begin 15 below the four lines: the location at 627 + 39 + 15.
    const SurfaceOp* location = page.surface.find_text("Larkspur, north of the river");
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(same_rect(location->rect, {161, 681, 695, 44}));

    // Sixty characters exceed the 45 that fit, and there is no blank to break at. The word must
    // come out whole, with the outer blanks trimmed and no empty line in front of it.
    listing.description = "  " + std::string(60, 'x') + "  ";
    EXPECT_THAT(description_lines(paint(one(listing), DirectoryPage::ListingPage)),
                ElementsAre(std::pair<float, std::string>{510, std::string(60, 'x')}))
        << "one word wider than the line stands alone";
    // An empty description must not leave an empty text at y 510; no line is drawn at all.
    listing.description = "";
    EXPECT_THAT(description_lines(paint(one(listing), DirectoryPage::ListingPage)), IsEmpty());
}

TEST(ListingPage, TheFactsOfAListingForSaleAndOfAnOwnedHome) {
    DirectoryListing listing = testing_support::directory_home(1, "Home", 100000);
    listing.description = "Short.";
    // Setting the spaces adds a parking line above the location. It takes the first place at 510 +
    // 39 + 15 = 564, and the location follows 51 lower at 615.
    listing.spaces = 2;
    const Page for_sale = paint(one(listing), DirectoryPage::ListingPage);
    // 510 + 39 for the one line, then 15.
    EXPECT_TRUE(
        same_rect(for_sale.surface.find_text("2 parking spaces")->rect, {161, 564, 660, 44}));
    EXPECT_TRUE(same_rect(for_sale.surface.find_text("Larkspur, north of the river")->rect,
                          {161, 615, 695, 44}));
    EXPECT_TRUE(same_rect(for_sale.surface.find_text("$100,000")->rect, {111, 423, 720, 64}));
    // Headings are drawn as capitals with a thin space, U+2009, between the letters, so a search
    // for the plain word would not find them.
    EXPECT_NE(for_sale.surface.find_text("H\u2009I\u2009L\u2009L\u2009S\u2009I\u2009D\u2009E"),
              nullptr);

    // Turning the same listing into an owned one changes the layout: "Owned" stands in the heading
    // area, the location goes, and the facts become a table with labels at x 112 and values at x
    // 401. Its first row keeps y 564, since the description still has one line.
    listing.owned = true;
    listing.subtitle = "Bay view";
    listing.layout_summary = marrowick::LayoutSummary{1, 2, false};
    const Page owned = paint(one(listing), DirectoryPage::ListingPage);
    EXPECT_TRUE(same_rect(owned.surface.find_text("Owned")->rect, {168, 420, 642, 66}));
    EXPECT_EQ(owned.surface.find_text("Larkspur, north of the river"), nullptr);
    const SurfaceOp* parking = owned.surface.find_text("Parking");
    ASSERT_NE(parking, nullptr);
    EXPECT_TRUE(same_rect(parking->rect, {112, 564, 310, 38}));
    EXPECT_EQ(parking->colour, palette::kMuted);
    // Rows of the table are 39 apart, so the third one is at 564 + 2 × 39 = 642.
    EXPECT_TRUE(same_rect(owned.surface.find_text("Unlocked")->rect, {401, 564 + 2 * 39, 428, 38}));
    // The prefix ends with a thin space and an ordinary blank after the last letter. The title
    // drawn without a subtitle does not match it, so finding exactly one text shows that title and
    // subtitle are painted as a single string.
    EXPECT_THAT(
        owned.surface.texts_starting("H\u2009I\u2009L\u2009L\u2009S\u2009I\u2009D\u2009E\u2009 "),
        ::testing::SizeIs(1))
        << "title, three blanks, a slash and the subtitle";
}

TEST(ListingPage, EachKindOfListingOffersItsButtons) {
    using Buttons = std::vector<std::pair<uint8_t, float>>;
    // Comparing kind and x together checks which buttons appear, their order and the space each
    // takes. The waypoint button comes 230 to the right of the pin button in every row here: 347
    // to 577, 334 to 564 and 115 to 345.
    DirectoryListing home = testing_support::directory_home(1, "Home", 100000);
    const Page for_sale = paint(one(home), DirectoryPage::ListingPage);
    EXPECT_EQ(
        for_sale.buttons(),
        (Buttons{{action::kMainButton, 115}, {action::kPin, 347}, {action::kSetWaypoint, 577}}));
    EXPECT_NE(for_sale.surface.find_text("Buy home"), nullptr);
    EXPECT_EQ(for_sale.button_fill(115, 809), palette::kAccent);

    // An owned home with quick warp on (the records' flags clear it) and the partner's home.
    DirectoryRecords records = one(testing_support::owned_home(1, "Home", 100000));
    // The bits in feature_flags switch features off, so 0 means that everything is on. Setting
    // kQuickWarp further down is what removes the button.
    records.settings.feature_flags = 0;
    // The partner records are what bring in the Partner visits button. No home for visits is
    // chosen yet, hence the "Off" in its label, while the owned row gives the property that visits
    // could be turned on for.
    records.partner = marrowick::PartnerRecords{std::nullopt, {{1, 10, 100000}}, {}};
    const Page owned = paint(records, DirectoryPage::ListingPage);
    EXPECT_EQ(owned.buttons(), (Buttons{{action::kPets, 115},
                                        {action::kPin, 334},
                                        {action::kSetWaypoint, 564},
                                        {action::kQuickWarp, 829},
                                        {action::kPartnerVisits, 1067}}));
    // The four leading blanks are part of the label and keep it clear of the paw that is painted
    // in the same button.
    EXPECT_NE(owned.surface.find_text("    Pets"), nullptr);
    EXPECT_NE(owned.surface.find_text("Partner visits  ·  Off"), nullptr);
    EXPECT_EQ(owned.button_fill(115, 858), palette::kButtonIdle) << "quick warp is the primary";
    EXPECT_EQ(owned.button_fill(829, 858), palette::kAccent);
    // The paw on the Pets button, cream on an idle button.
    bool paw = false;
    // The paw is made of fills, not text, so it is looked for by colour and place: a cream fill
    // whose left edge lies from 157 up to but not including 187, at y 879 or lower. One such fill
    // is enough.
    for (const SurfaceOp* fill : owned.surface.fills_of(palette::kCream))
        paw |= fill->rect.x >= 157 && fill->rect.x < 187 && fill->rect.y >= 879;
    EXPECT_TRUE(paw);

    // Quick warp off: no Quick warp, Pets and the waypoint primary; a garage has no Pets.
    records.settings.feature_flags = marrowick::feature::kQuickWarp;
    const Page no_warp = paint(records, DirectoryPage::ListingPage);
    // Without Quick warp the row closes up, and Partner visits moves from 1067 into the free place
    // at 829.
    EXPECT_EQ(no_warp.buttons(), (Buttons{{action::kPets, 115},
                                          {action::kPin, 334},
                                          {action::kSetWaypoint, 564},
                                          {action::kPartnerVisits, 829}}));
    EXPECT_EQ(no_warp.button_fill(115, 858), palette::kAccent);
    EXPECT_EQ(no_warp.button_fill(564, 858), palette::kAccent);
    // An owned garage in records without partner data and with the fixture's flags, which turn
    // quick warp off, is left with two buttons. The pin moves to the start of the row at 115 and
    // the waypoint is the primary one.
    const Page garage = paint(one(testing_support::directory_garage(2, "Lock-up", 60000, 2, true)),
                              DirectoryPage::ListingPage);
    EXPECT_EQ(garage.buttons(), (Buttons{{action::kPin, 115}, {action::kSetWaypoint, 345}}));
    EXPECT_EQ(garage.button_fill(345, 858), palette::kAccent);
}

TEST(ListingPage, ThePurchaseButtonAndTheStatusLineFollowTheListing) {
    // Each row sets one listing and the flags, and names the purchase button and status line that
    // must result. The rows also fix which condition wins where several could apply.
    struct Case {
        const char* what;
        // An unconfirmed or paid purchase decides both button and status line, even with a price
        // of 100 set and funds available.
        uint32_t purchase_state;
        // A price of 0 and no price at all are different cases: 0 gives "Claim keys", while an
        // empty value keeps "Buy home".
        std::optional<uint32_t> price;
        uint32_t kind;
        // False removes the funds from the records altogether, which is not the same as a balance
        // of 0.
        bool funds;
        // Bits that switch features off. kSaleSigns takes the sale sign out of the hint and
        // kListingHints drops the hint, but the message about unavailable purchasing is still
        // shown with hints off.
        uint32_t flags;
        const char* button;
        const char* status;  // empty: none
    };
    namespace state = marrowick::purchase_state;
    const Case cases[] = {
        {"unconfirmed", state::kPaymentUnconfirmed, 100, 0, true, 0, "Review payment",
         "The last payment for this property was not confirmed. Review it before buying."},
        {"paid", state::kPaidNotOwned, 100, 0, true, 0, "Claim keys",
         "Already paid. Recover ownership without another charge."},
        {"free", state::kNone, 0, 0, true, 0, "Claim keys", "Buy here or visit the sale sign."},
        {"garage", state::kNone, 100, 1, true, 0, "Buy garage", "Buy here to collect your keys."},
        {"signs off", state::kNone, 100, 0, true, marrowick::feature::kSaleSigns, "Buy home",
         "Buy here to collect your keys."},
        {"no funds", state::kNone, 100, 0, false, marrowick::feature::kListingHints, "Buy home",
         "Purchasing unavailable. Return to free roam and try again."},
        {"hints off", state::kNone, 100, 0, true, marrowick::feature::kListingHints, "Buy home",
         ""},
        {"off market", state::kNone, std::nullopt, 0, true, 0, "Buy home",
         "Buy here or visit the sale sign."},
    };
    // Listing and records are built afresh for each row, so removed funds or flags do not carry
    // over to the next. The garage row is the same home with its kind set to 1; its hint does not
    // mention a sale sign even with signs on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectoryListing listing = testing_support::directory_home(1, "Home", c.price);
        listing.purchase_state = c.purchase_state;
        listing.kind = c.kind;
        DirectoryRecords records = one(listing);
        if (!c.funds) records.funds.reset();
        records.settings.feature_flags = c.flags;
        const Page page = paint(records, DirectoryPage::ListingPage);
        EXPECT_NE(page.surface.find_text(c.button), nullptr);
        // Every text in the status rectangle is collected, not just the first, so two messages
        // drawn over each other would fail the test.
        std::vector<std::string> status;
        for (const SurfaceOp& op : page.surface.ops) {
            if (op.kind == SurfaceOp::Kind::Text && same_rect(op.rect, {338, 965, 1090, 58}))
                status.push_back(op.text);
        }
        // An empty expectation means that nothing is drawn there; an empty string painted in the
        // rectangle would count as a failure.
        if (*c.status == '\0') {
            EXPECT_THAT(status, IsEmpty());
        } else {
            EXPECT_THAT(status, ElementsAre(c.status));
        }
    }
    DirectoryRecords records = one(testing_support::directory_home(1, "Home", 100));
    EXPECT_NE(paint(records, DirectoryPage::ListingPage, 0, true, "Saved.")
                  .surface.find_text("Processing…"),
              nullptr)
        << "busy comes first";
    // With busy off, the view's own message is shown.
    EXPECT_NE(
        paint(records, DirectoryPage::ListingPage, 0, false, "Saved.").surface.find_text("Saved."),
        nullptr);
    // An owned home's line is the key sentence; "Enter   Select" stands at the right.
    const Page owned =
        paint(one(testing_support::owned_home(1, "Home", 1)), DirectoryPage::ListingPage);
    // The sentence is painted in separate pieces, so its head and its tail are searched for one by
    // one.
    EXPECT_NE(owned.surface.find_text("Press "), nullptr);
    EXPECT_NE(owned.surface.find_text(" inside to furnish this property."), nullptr);
    EXPECT_TRUE(same_rect(owned.surface.find_text("Enter   Select")->rect, {1450, 965, 374, 58}));
}

// ---- 2. The purchase review
// ----------------------------------------------------------------------

struct Review {
    std::string title;
    std::string text;
    std::vector<std::string> figures;  // label, value, label, value, ...
    std::vector<std::string> buttons;
};

// The dialog is painted over the listing page, so the recording holds the texts of both. Fixed
// rectangles pick out the title and the text, and the heights 538 and 577 the figures, which come
// label then value in painting order. A part that is not painted stays empty and fails the
// comparison.
Review review_of(const Page& page) {
    Review review;
    for (const SurfaceOp& op : page.surface.ops) {
        if (op.kind != SurfaceOp::Kind::Text) continue;
        if (same_rect(op.rect, {1079, 328, 675, 45})) review.title = op.text;
        if (same_rect(op.rect, {1026, 450, 712, 53})) review.text = op.text;
        if (op.rect.y == 538 || op.rect.y == 577) review.figures.push_back(op.text);
        if (op.rect.y == 669) review.buttons.push_back(op.text);
    }
    return review;
}

// Several conditions can hold at once, so what matters is the order in which the modes are tried.
// Each row is built so that a wrong order would give another mode, and the direct answer of
// purchase_review_mode is checked next to the painted dialog.
TEST(PurchaseReview, ChoosesTheFirstModeThatAppliesWithItsTextsAndFigures) {
    namespace state = marrowick::purchase_state;
    struct Case {
        const char* what;
        DirectoryListing listing;
        uint32_t balance, credit;
        bool funds;
        ReviewMode mode;
        const char* title;
        const char* text;
        // Labels and values alternate. The number of pairs varies with the mode: three when a
        // payment can go through, two for a shortage, one when there is nothing to compare.
        std::vector<std::string> figures;
        std::vector<std::string> buttons;
    };
    // Home and garage share the price of 120,000, so differing results come from the kind of
    // listing and the money available, not from the amount.
    const DirectoryListing home = testing_support::directory_home(1, "Home", 120000);
    DirectoryListing garage = testing_support::directory_garage(2, "Lock-up", 120000, 1);
    DirectoryListing unconfirmed = home;
    unconfirmed.purchase_state = state::kPaymentUnconfirmed;
    DirectoryListing paid = home;
    paid.purchase_state = state::kPaidNotOwned;
    DirectoryListing free = home;
    // A price of zero is still a price and gives ClaimFree. Resetting it, as for the off market
    // listing, gives Unavailable, although both dialogs print "$0".
    free.price = 0;
    DirectoryListing off_market = home;
    off_market.price.reset();
    DirectoryListing owned = home;
    owned.owned = true;
    // Priced at 1,000 with 5,000 in checking, not owned and with no purchase pending, so neither
    // money nor the state of the listing explains the refusal. Unavailable has to follow from
    // which property it is.
    DirectoryListing withheld = testing_support::directory_home(0x3bd46e8b, "Withheld", 1000);

    // Credit must cover the whole price: 150,000 − 120,000 leaves 30,000 with checking at 0, while
    // 119,999 is one short and checking pays instead. A balance equal to the price is enough and
    // leaves 0. The garage ignores its 150,000 of credit and lacks 120,000 − 100,000 = 20,000. The
    // unconfirmed home asks its question even though 300,000 would pay for it, but missing funds
    // come before that question.
    const Case cases[] = {
        {"credit covers a home",
         home,
         0,
         150000,
         true,
         ReviewMode::Credit,
         "Confirm purchase",
         "Pay in full with Marrowick credit.",
         {"Price", "$120,000", "Credit", "$150,000", "Remaining", "$30,000"},
         {"Cancel", "Confirm purchase"}},
        {"a garage takes no credit",
         garage,
         100000,
         150000,
         true,
         ReviewMode::InsufficientFunds,
         "Insufficient funds",
         "You need another $20,000 in checking.",
         {"Price", "$120,000", "Checking", "$100,000"},
         {"Dismiss"}},
        {"checking exactly",
         home,
         120000,
         119999,
         true,
         ReviewMode::Checking,
         "Confirm purchase",
         "Pay from the active character’s checking account.",
         {"Price", "$120,000", "Checking", "$120,000", "Remaining", "$0"},
         {"Cancel", "Confirm purchase"}},
        {"unconfirmed",
         unconfirmed,
         300000,
         0,
         true,
         ReviewMode::PaymentUnconfirmed,
         "Payment unconfirmed",
         "Did checking drop by this price when the purchase stopped?",
         {"Price", "$120,000", "Checking", "$300,000"},
         {"Cancel", "No, clear it", "Yes, claim keys"}},
        {"paid",
         paid,
         0,
         0,
         true,
         ReviewMode::CollectKeys,
         "Collect your keys",
         "Already paid. There is no new charge.",
         {"Price", "$120,000", "Due", "$0"},
         {"Cancel", "Claim keys"}},
        {"free",
         free,
         0,
         0,
         true,
         ReviewMode::ClaimFree,
         "Claim this home",
         "Free. Your money and home credit stay unchanged.",
         {"Price", "$0"},
         {"Cancel", "Claim keys"}},
        {"off market",
         off_market,
         0,
         0,
         true,
         ReviewMode::Unavailable,
         "Unavailable",
         "Return to free roam and check again.",
         {"Price", "$0"},
         {"Dismiss"}},
        {"no funds",
         unconfirmed,
         0,
         0,
         false,
         ReviewMode::Unavailable,
         "Unavailable",
         "Return to free roam and check again.",
         {"Price", "$120,000"},
         {"Dismiss"}},
        {"owned",
         owned,
         0,
         0,
         true,
         ReviewMode::Unavailable,
         "Unavailable",
         "Return to free roam and check again.",
         {"Price", "$120,000"},
         {"Dismiss"}},
        {"withheld from sale",
         withheld,
         5000,
         0,
         true,
         ReviewMode::Unavailable,
         "Unavailable",
         "Return to free roam and check again.",
         {"Price", "$1,000"},
         {"Dismiss"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectoryRecords records = one(c.listing, c.balance, c.credit);
        if (!c.funds) records.funds.reset();
        EXPECT_EQ(marrowick::purchase_review_mode(records, c.listing), c.mode);
        const Page page = paint(records, DirectoryPage::PurchaseReview);
        const Review review = review_of(page);
        // The expected titles are kept readable in the table and converted here, because the
        // dialog draws them in spaced capitals.
        EXPECT_EQ(review.title, marrowick::spaced_capitals(c.title));
        EXPECT_EQ(review.text, c.text);
        EXPECT_EQ(review.figures, c.figures);
        EXPECT_EQ(review.buttons, c.buttons);
        // Amber marks the two modes that end in "Dismiss" alone; the modes that let the player go
        // on use the accent colour.
        const bool amber =
            c.mode == ReviewMode::Unavailable || c.mode == ReviewMode::InsufficientFunds;
        // The strip is found by its width of 7. Other fills may share its colour, so it only has
        // to be among them.
        EXPECT_THAT(page.surface.fills_of(amber ? palette::kAmber : palette::kAccent),
                    ::testing::Contains(
                        ::testing::Field(&SurfaceOp::rect, ::testing::Field(&Rect::w, 7.0f))))
            << "the accent strip";
        // The warning is checked both ways: it must be there for an unconfirmed payment and absent
        // in the other modes.
        const bool noted = page.surface.find_text(
                               "Choose No only if the money is still in checking. Buying again "
                               "charges the full price.") != nullptr;
        EXPECT_EQ(noted, c.mode == ReviewMode::PaymentUnconfirmed);
    }
}

TEST(PurchaseReview, TheDialogKeepsOnlyItsOwnControlsAndTheFramesAndNoneWhileBusy) {
    DirectoryRecords records = one(testing_support::directory_home(1, "Home", 120000), 200000);
    const Page page = paint(records, DirectoryPage::PurchaseReview);
    std::vector<uint8_t> kinds;
    for (const HitRegion& region : page.regions)
        kinds.push_back(region.action.kind);
    // The order matters as well: the dialog's controls come first, then the two of the frame. A
    // region left over from the page below would let a click reach a button that lies under the
    // veil.
    EXPECT_THAT(kinds,
                ElementsAre(action::kCancel, action::kConfirm, action::kBack, action::kResume))
        << "the tabs and the listing page's buttons are gone";
    // Cancel ends at 1029 + 279 = 1308, which leaves a gap of 24 before Confirm at 1332.
    EXPECT_TRUE(same_rect(page.regions[0].rect, {1029, 669, 279, 70}));
    EXPECT_TRUE(same_rect(page.regions[1].rect, {1332, 669, 386, 70}));
    // The veil over the whole canvas, after the listing page.
    EXPECT_THAT(page.surface.fills_of(palette::kShade),
                ElementsAre(::testing::Field(
                    &SurfaceOp::rect, ::testing::AllOf(::testing::Field(&Rect::w, 1920.0f),
                                                       ::testing::Field(&Rect::h, 1080.0f)))));

    const Page busy = paint(records, DirectoryPage::PurchaseReview, 0, true);
    const SurfaceOp* processing = busy.surface.find_text("Processing purchase…");
    ASSERT_NE(processing, nullptr);
    // The message takes the place of the buttons, starting at the same corner as Cancel.
    EXPECT_TRUE(same_rect(processing->rect, {1029, 669, 675, 66}));
    EXPECT_EQ(processing->colour, palette::kMint);
    kinds.clear();
    for (const HitRegion& region : busy.regions)
        kinds.push_back(region.action.kind);
    // With Cancel and Confirm gone there is no region left that could confirm the purchase a
    // second time while it is being processed.
    EXPECT_THAT(kinds, ElementsAre(action::kBack, action::kResume));
    EXPECT_NE(busy.surface.find_text("Processing…"), nullptr) << "the page's status line";
}

// ---- 3. The partner visits dialog
// ----------------------------------------------------------------

TEST(PartnerVisits, OffersToTurnVisitsOnOffOrMoveThemHere) {
    DirectoryRecords records =
        testing_support::directory_records({testing_support::owned_home(1, "Larkspur", 100),
                                            testing_support::owned_home(2, "Dunmore", 200)});
    // The middle number tells one purchase of a property from another; the stale case further down
    // changes only that number.
    const std::vector<marrowick::OwnedRecord> rows = {{1, 11, 100}, {2, 22, 200}};
    // Each call replaces the partner records inside the shared records, so the calls do not depend
    // on each other. The first argument is the home chosen for visits, the second the row whose
    // dialog is open.
    auto visits = [&](std::optional<marrowick::OwnedRecord> home, uint64_t row) {
        records.partner = marrowick::PartnerRecords{home, rows, {}};
        return paint(records, DirectoryPage::PartnerVisits, row);
    };
    auto texts_at = [](const Page& page, float y) {
        std::vector<std::string> out;
        for (const SurfaceOp& op : page.surface.ops) {
            if (op.kind == SurfaceOp::Kind::Text && op.rect.y == y) out.push_back(op.text);
        }
        return out;
    };

    // The open property is itself the home for visits, so the offer is to turn them off.
    const Page current = visits(rows[0], 0);
    EXPECT_THAT(texts_at(current, 470), ElementsAre("Turning this off stops new activities."));
    EXPECT_THAT(texts_at(current, 669), ElementsAre("Cancel", "Turn off"));
    EXPECT_NE(current.surface.find_text("Partner visits  ·  On"), nullptr) << "the page below";

    // Visits belong to Larkspur in row 0 while Dunmore in row 1 is open. The dialog then offers a
    // move and names the home that would lose the visits.
    const Page moving = visits(rows[0], 1);
    EXPECT_THAT(texts_at(moving, 454), ElementsAre("Meet up here in free roam."));
    EXPECT_THAT(texts_at(moving, 511),
                ElementsAre("Your partner can use a Guest chair from Seating."));
    const SurfaceOp* note = moving.surface.find_text("Replaces Larkspur as the home for visits.");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->colour, palette::kAmber);
    EXPECT_THAT(texts_at(moving, 669), ElementsAre("Cancel", "Move here"));

    // None, or a preference whose purchase is no longer among the owned rows: "Turn on".
    EXPECT_THAT(texts_at(visits(std::nullopt, 1), 669), ElementsAre("Cancel", "Turn on"));
    // Property 1 and its price match an owned row, but purchase 99 is not 11. The preference
    // counts as not set, so there is no home to replace and no amber note.
    const Page stale = visits(marrowick::OwnedRecord{1, 99, 100}, 1);
    EXPECT_THAT(texts_at(stale, 669), ElementsAre("Cancel", "Turn on"));
    EXPECT_THAT(stale.surface.texts_starting("Replaces"), IsEmpty());
}

}  // namespace
