// The directory's browsing state: which listings a tab and filter show and in which order, the
// selection and its groups of three cards, the focus rows of the pages and the moves between
// their controls, and a view that follows new records.
//
// Sections:
//   1. Records of a few listings
//   2. Filters and sort orders
//   3. The selection and its groups
//   4. Focus rows and moves
//   5. Following new records
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "listings/listing_view.hpp"
#include "settings/settings.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryListing;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::ListingFilter;
using marrowick::ListingSort;
using marrowick::ListingTab;
using marrowick::make_action;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace action = marrowick::action;

// ---- 1. Records of a few listings ------------------------------------------------------------

// The home that the offers table withholds while it is not loaded.
constexpr uint32_t kWithheldHome = 0x3bd46e8b;

// Fills in the three values that the tests vary and leaves the rest at the defaults of
// DirectoryListing. A price of std::nullopt means that the listing has no price, which the view
// keeps apart from 0, a free one.
DirectoryListing home(std::string name, std::optional<uint32_t> price, uint32_t key) {
    DirectoryListing listing;
    listing.name = std::move(name);
    listing.price = price;
    listing.key = key;
    return listing;
}

// Changes nothing but the kind, so a garage can carry the same key as a home. The test of the
// withheld home relies on this: the same key hides a home but not a garage.
DirectoryListing garage(std::string name, std::optional<uint32_t> price, uint32_t key) {
    DirectoryListing listing = home(std::move(name), price, key);
    listing.kind = 1;
    return listing;
}

// Takes the listing by value and returns the changed copy, so that it can wrap home() or garage()
// inside a table of cases.
DirectoryListing owned(DirectoryListing listing) {
    listing.owned = true;
    return listing;
}

// Ownership is marked as known, because quick warp is not available while the ownership records
// are missing. Funds, pets and partner stay unset here, so a test that needs one of them has to
// add it.
DirectoryRecords records_of(std::vector<DirectoryListing> listings) {
    DirectoryRecords records;
    records.ownership_unavailable = false;
    records.listings = std::move(listings);
    return records;
}

// Homes for sale named "0" to "n-1", priced alike.
DirectoryRecords homes_for_sale(size_t count) {
    // The listing at index i is named after i and has key 0x1a2b0100 + i, so the keys are distinct
    // and, for the handful of homes made here, stay clear of kWithheldHome. In catalogue order the
    // place in the records and the place on the For sale tab are therefore the same number.
    std::vector<DirectoryListing> listings;
    for (size_t i = 0; i < count; ++i) {
        listings.push_back(home(std::to_string(i), 100, 0x1a2b0100 + static_cast<uint32_t>(i)));
    }
    return records_of(std::move(listings));
}

// Tab, filter and sort have to be set before update_listing_view, which derives the visible
// listings, the group and the focus from them. The last argument, 0, asks for the first visible
// listing as the selection, and the empty list passed to make_directory_view means no pinned
// homes.
DirectoryView view_of(const DirectoryRecords& records, ListingTab tab = ListingTab::ForSale,
                      ListingFilter filter = ListingFilter::All,
                      ListingSort sort = ListingSort::Catalogue) {
    DirectoryView view = marrowick::make_directory_view(records, {});
    view.tab = tab;
    view.filter = filter;
    view.sort = sort;
    marrowick::update_listing_view(view, records, 0);
    return view;
}

// The number goes in the fourth field. The tests that compare cards show homes for sale in
// catalogue order, where an index into the records and a position among the visible cards agree.
DirectoryAction card(uint64_t listing) {
    return DirectoryAction{action::kListingCard, 0, 0, listing};
}

// A tab is told apart by the second field, not by its kind: the three listing tabs share
// kListingTab, while the settings tab has a kind of its own.
DirectoryAction tab(ListingTab shown) {
    return DirectoryAction{action::kListingTab, static_cast<uint8_t>(shown), 0, 0};
}

// ---- 2. Filters and sort orders --------------------------------------------------------------

TEST(ListingView, PricesSortWithNoPriceBelowFreeAndTiesInTableOrder) {
    // The prices include two equal pairs, 500 at 0 and 4 and no price at 1 and 5. Highest price is
    // not simply the lowest-price order reversed: that would give 4, 0, 3, 2, 5, 1, whereas ties
    // must keep table order in both directions.
    const DirectoryRecords records = records_of({
        home("a", 500, 1),
        home("b", std::nullopt, 2),
        home("c", 0, 3),
        home("d", 10, 4),
        home("e", 500, 5),
        home("f", std::nullopt, 6),
    });
    EXPECT_THAT(
        view_of(records, ListingTab::ForSale, ListingFilter::All, ListingSort::LowestPrice).visible,
        ElementsAre(1, 5, 2, 3, 0, 4));
    EXPECT_THAT(view_of(records, ListingTab::ForSale, ListingFilter::All, ListingSort::HighestPrice)
                    .visible,
                ElementsAre(0, 4, 3, 2, 1, 5));
    EXPECT_THAT(view_of(records).visible, ElementsAre(0, 1, 2, 3, 4, 5)) << "catalogue order";
}

TEST(ListingView, NamesSortByTheirFullUnicodeLowerCaseWithTiesInTableOrder) {
    // The names come in pairs that differ only in case, so an ordering by raw bytes, or one that
    // lowers ASCII letters alone, would separate them or put them in the wrong order.
    const DirectoryRecords records = records_of({
        home("école Road", 1, 1),
        home("ÉCOLE ROAD", 1, 2),
        home("Eve", 1, 3),
        home("eve", 1, 4),
        home("Ève", 1, 5),
        home("Ev", 1, 6),
        home("ΟΔΟΣ", 1, 7),
        home("οδοσ", 1, 8),
        home("Zed", 1, 9),
    });
    // By the lower-cased bytes: "ev" before "eve", which begins with it; "eve" twice in table
    // order; "zed"; "ève" (C3 A8) before "école road" (C3 A9), twice in table order; and the
    // Greek name whose last capital is a final sigma (CF 82) before the one with a plain sigma
    // (CF 83).
    EXPECT_THAT(
        view_of(records, ListingTab::ForSale, ListingFilter::All, ListingSort::Name).visible,
        ElementsAre(5, 2, 3, 8, 4, 0, 1, 6, 7));
    EXPECT_TRUE(marrowick::compare_listing_names(records, 5, 2)) << "a beginning sorts first";
    // The comparison is a strict less-than: for "Eve" and "eve" it is false both ways. It does not
    // break ties by index itself, so the table order expected above has to come from how the list
    // is sorted.
    EXPECT_FALSE(marrowick::compare_listing_names(records, 2, 3)) << "equal after lower-casing";
    EXPECT_FALSE(marrowick::compare_listing_names(records, 3, 2));
    EXPECT_TRUE(marrowick::compare_listing_names(records, 6, 7)) << "the final sigma";
}

// Depends on no offers table being loaded in the process. A table that offers the key 3bd46e8b
// would turn the withheld rows into ordinary homes for sale.
TEST(ListingView, AWithheldHomeForSaleIsOnNoTabUnlessItsLedgerEntryIsOpen) {
    struct Case {
        const char* name;
        DirectoryListing listing;
        ListingTab shown_on;
        bool shown;
    };
    // An open ledger entry overrides the withholding, so that a buyer whose payment is
    // unconfirmed, or paid without ownership yet, can still reach the listing.
    DirectoryListing unconfirmed = home("h", 100, kWithheldHome);
    unconfirmed.purchase_state = marrowick::purchase_state::kPaymentUnconfirmed;
    DirectoryListing paid = home("h", 100, kWithheldHome);
    paid.purchase_state = marrowick::purchase_state::kPaidNotOwned;
    const Case cases[] = {
        {"withheld, no entry", home("h", 100, kWithheldHome), ListingTab::ForSale, false},
        {"withheld, payment unconfirmed", unconfirmed, ListingTab::ForSale, true},
        {"withheld, paid", paid, ListingTab::ForSale, true},
        {"withheld but owned", owned(home("h", 100, kWithheldHome)), ListingTab::MyHomes, true},
        {"a withheld key on a garage", garage("g", 100, kWithheldHome), ListingTab::Garages, true},
        {"offered", home("h", 100, 0x1a2b0001), ListingTab::ForSale, true},
    };
    for (const Case& c : cases) {
        // The garage in front puts the tested listing at index 1, so a match on 1 can't be
        // confused with a default of 0. It also means that the Garages tab is never empty.
        const DirectoryRecords records = records_of({garage("any", 1, 9), c.listing});
        size_t tabs_showing = 0;
        for (ListingTab each : {ListingTab::ForSale, ListingTab::MyHomes, ListingTab::Garages}) {
            const DirectoryView view = view_of(records, each);
            const bool listed =
                std::find(view.visible.begin(), view.visible.end(), 1u) != view.visible.end();
            // Adds 0 or 1 for the tab. The total is compared with exactly 1 below, so a listing
            // that shows on two tabs fails just like one that shows on none when it should be
            // listed.
            tabs_showing += listed;
            if (listed) {
                EXPECT_EQ(each, c.shown_on) << c.name;
            }
        }
        EXPECT_EQ(tabs_showing, c.shown ? 1u : 0u) << c.name;
    }
}

// Funds pay for a listing from one source at a time: a home at 900 is out of budget with 899 in
// checking and 899 of credit, since the two are not added up. The credit counts for homes only, so
// the garage at 900 needs 900 in checking.
TEST(ListingView, InBudgetShowsFreeAndCoveredListingsNeverOwnedOrUnpricedOnes) {
    struct Case {
        const char* name;
        DirectoryListing listing;
        uint32_t balance;
        uint32_t credit;
        bool shown;
    };
    // An open payment puts the home in budget even with both amounts at 0, because its price of
    // 900 is no longer compared with the funds.
    DirectoryListing open_entry = home("h", 900, 0x1a2b0001);
    open_entry.purchase_state = marrowick::purchase_state::kPaidNotOwned;
    const Case cases[] = {
        {"a free home with nothing in checking", home("h", 0, 0x1a2b0001), 0, 0, true},
        {"a home that the credit covers", home("h", 900, 0x1a2b0001), 100, 900, true},
        {"a home that checking covers", home("h", 900, 0x1a2b0001), 900, 0, true},
        {"a home that neither covers", home("h", 900, 0x1a2b0001), 899, 899, false},
        {"an unaffordable home whose payment is open", open_entry, 0, 0, true},
        {"an owned home", owned(home("h", 0, 0x1a2b0001)), 900, 900, false},
        {"a home without a price", home("h", std::nullopt, 0x1a2b0001), 900, 900, false},
        {"a free withheld home", home("h", 0, kWithheldHome), 900, 900, false},
        {"a garage that checking covers", garage("g", 900, 0x1a2b0003), 900, 0, true},
        {"a garage that only the credit covers", garage("g", 900, 0x1a2b0003), 100, 900, false},
    };
    for (const Case& c : cases) {
        DirectoryRecords records = records_of({c.listing});
        records.funds = marrowick::DirectoryFunds{0x1100, c.balance, c.credit};
        EXPECT_EQ(marrowick::is_listing_in_budget(records, c.listing), c.shown) << c.name;
        // Without funds the answer is false for the whole table, including the free home and the
        // home with the open payment. Unknown funds are thus not treated as a balance of 0, which
        // would still admit a free home.
        records.funds.reset();
        EXPECT_FALSE(marrowick::is_listing_in_budget(records, c.listing))
            << c.name << " without known funds";
    }
}

TEST(ListingView, APinnedHomeStaysPinnedOnceBoughtAndListsUnderMyHomesPinned) {
    DirectoryRecords records = records_of({home("a", 10, 1), home("b", 10, 2)});
    // Pins are keys, while the visible list holds indices into the records: the pin 2 selects the
    // home with key 2, which stands at index 1.
    DirectoryView view = marrowick::make_directory_view(records, {2});
    view.filter = ListingFilter::Pinned;
    marrowick::update_listing_view(view, records, 0);
    EXPECT_THAT(view.visible, ElementsAre(1));
    records.listings[1].owned = true;
    // Buying the home does not move the view by itself here, since update_listing_view keeps the
    // tab it is given. The pin is kept by key, so the same filter finds the home again among the
    // owned ones.
    view.tab = ListingTab::MyHomes;
    marrowick::update_listing_view(view, records, 0);
    EXPECT_THAT(view.visible, ElementsAre(1));
    EXPECT_THAT(view.pinned, ElementsAre(2u));
}

// ---- 3. The selection and its groups ---------------------------------------------------------

TEST(ListingView, TheSelectionIsClampedToTheVisibleListingsWithItsGroupOfThree) {
    struct Case {
        size_t listings;
        uint64_t selection;
        uint64_t focused;
        uint64_t group_start;
    };
    // A selection past the end becomes the last listing, and the group starts at the multiple of
    // three at or below it. With 7 listings, 9 becomes 6 and its group starts at 6, while 5 is
    // kept and its group starts at 3. With a single listing, 4 becomes 0.
    const Case cases[] = {
        {7, 9, 6, 6}, {7, 6, 6, 6}, {7, 5, 5, 3}, {7, 0, 0, 0}, {3, 2, 2, 0}, {1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        const DirectoryRecords records = homes_for_sale(c.listings);
        DirectoryView view = view_of(records);
        // Starts from another page, so that the check below shows update_listing_view bringing the
        // view back to the Listings page and not merely leaving it there.
        view.page = DirectoryPage::ListingPage;
        marrowick::update_listing_view(view, records, c.selection);
        EXPECT_EQ(view.page, DirectoryPage::Listings);
        EXPECT_EQ(view.focus, card(c.focused)) << c.listings << " listings, " << c.selection;
        EXPECT_EQ(view.group_start, c.group_start) << c.listings << " listings, " << c.selection;
    }
}

TEST(ListingView, AnEmptyPageFocusesAnotherTabOrTheFilterControl) {
    struct Case {
        ListingTab tab;
        ListingFilter filter;
        DirectoryAction focus;
    };
    // With no filter the focus goes to the first tab that isn't the one shown: My homes from For
    // sale, and For sale from the other two. With a filter on, the filter may be what emptied the
    // page, so its control gets the focus instead.
    const Case cases[] = {
        {ListingTab::ForSale, ListingFilter::All, tab(ListingTab::MyHomes)},
        {ListingTab::MyHomes, ListingFilter::All, tab(ListingTab::ForSale)},
        {ListingTab::Garages, ListingFilter::All, tab(ListingTab::ForSale)},
        {ListingTab::ForSale, ListingFilter::Pinned, make_action(action::kFilter)},
        {ListingTab::MyHomes, ListingFilter::InBudget, make_action(action::kFilter)},
    };
    const DirectoryRecords records = records_of({});
    for (const Case& c : cases) {
        const DirectoryView view = view_of(records, c.tab, c.filter);
        EXPECT_THAT(view.visible, IsEmpty());
        EXPECT_EQ(view.focus, c.focus) << int(c.tab) << " " << int(c.filter);
        EXPECT_THAT(marrowick::visible_card_group(view), IsEmpty());
    }
}

TEST(ListingView, GroupStepsWrapOverTheGroupsAndDoNothingWithThreeOrFewer) {
    struct Case {
        size_t listings;
        uint64_t from;
        int32_t step;
        uint64_t to;
    };
    // Seven listings make groups that start at 0, 3 and 6, so one step on from 6 wraps to 0, one
    // back from 0 gives 6 and two on from 0 give 6. Four listings make the groups 0 and 3. Three
    // or none make no second group to step to.
    const Case cases[] = {
        {7, 6, 1, 0}, {7, 0, -1, 6}, {7, 3, 1, 6}, {7, 0, 2, 6},  {4, 3, 1, 0},
        {3, 0, 1, 0}, {3, 0, -1, 0}, {3, 2, 1, 0}, {3, 1, -1, 0}, {0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const DirectoryRecords records = homes_for_sale(c.listings);
        DirectoryView view = view_of(records);
        marrowick::update_listing_view(view, records, c.from);
        // The whole view is kept, not just group_start. With three listings the group starts at 0
        // either way, so only a comparison of everything shows that the focus on card 2 or 1 was
        // left alone too.
        const DirectoryView before = view;
        marrowick::step_card_group(view, c.step);
        EXPECT_EQ(view.group_start, c.to) << c.listings << " from " << c.from << " by " << c.step;
        if (c.listings <= 3) {
            EXPECT_EQ(view, before) << "no step with " << c.listings;
        } else {
            EXPECT_EQ(view.focus, card(c.to));
        }
    }
    // Only on the Listings page.
    const DirectoryRecords records = homes_for_sale(7);
    DirectoryView view = view_of(records);
    // Seven listings would allow the step, so the page is the one thing that holds group_start at
    // 0.
    view.page = DirectoryPage::ListingPage;
    marrowick::step_card_group(view, 1);
    EXPECT_EQ(view.group_start, 0u);
}

TEST(ListingView, TheVisibleGroupIsCutAtTheEndOfTheList) {
    const DirectoryRecords records = homes_for_sale(7);
    DirectoryView view = view_of(records);
    EXPECT_THAT(marrowick::visible_card_group(view), ElementsAre(0, 1, 2));
    // The last of seven listings is alone in its group: a group starting at 6 would run to 8, but
    // only index 6 exists.
    marrowick::update_listing_view(view, records, 6);
    EXPECT_THAT(marrowick::visible_card_group(view), ElementsAre(6));
    view.group_start = 9;  // a start the list no longer reaches
    EXPECT_THAT(marrowick::visible_card_group(view), IsEmpty());
}

// ---- 4. Focus rows and moves -----------------------------------------------------------------

TEST(ListingView, AListingPageOffersItsControlsByOwnershipQuickWarpAndPartner) {
    const uint32_t quick_warp_on = 0;
    // The bit switches quick warp off: feature_flags of 0 leaves it available, and setting
    // kQuickWarp removes the control from the page.
    const uint32_t quick_warp_off = marrowick::feature::kQuickWarp;
    struct Case {
        const char* name;
        DirectoryListing listing;
        uint32_t flags;
        bool partner_home;
        std::vector<uint8_t> row;
        uint8_t first;
    };
    using namespace action;
    // The row and the control that gets the focus first are separate answers. An owned garage
    // lists Pin first but opens on quick warp, or on Set as waypoint when quick warp is off. Pets
    // appears for an owned home and not for a garage.
    const Case cases[] = {
        {"for sale",
         home("h", 1, 1),
         quick_warp_on,
         false,
         {kMainButton, kPin, kSetWaypoint, kBack},
         kMainButton},
        {"owned garage, quick warp",
         owned(garage("g", 1, 1)),
         quick_warp_on,
         false,
         {kPin, kSetWaypoint, kQuickWarp, kBack},
         kQuickWarp},
        {"owned garage",
         owned(garage("g", 1, 1)),
         quick_warp_off,
         false,
         {kPin, kSetWaypoint, kBack},
         kSetWaypoint},
        {"owned home, quick warp, partner",
         owned(home("h", 1, 1)),
         quick_warp_on,
         true,
         {kPets, kPin, kSetWaypoint, kQuickWarp, kPartnerVisits, kBack},
         kPets},
        {"owned home, quick warp",
         owned(home("h", 1, 1)),
         quick_warp_on,
         false,
         {kPets, kPin, kSetWaypoint, kQuickWarp, kBack},
         kPets},
        {"owned home, partner",
         owned(home("h", 1, 1)),
         quick_warp_off,
         true,
         {kPets, kPin, kSetWaypoint, kPartnerVisits, kBack},
         kPets},
        {"owned home",
         owned(home("h", 1, 1)),
         quick_warp_off,
         false,
         {kPets, kPin, kSetWaypoint, kBack},
         kPets},
    };
    for (const Case& c : cases) {
        DirectoryRecords records = records_of({c.listing});
        records.settings.feature_flags = c.flags;
        // Resident records that are present but empty are enough for the Pets control. What counts
        // is whether the data was loaded, as the check without it after the loop shows.
        records.pets = marrowick::ResidentRecords{};
        if (c.partner_home) {
            records.partner = marrowick::PartnerRecords{std::nullopt, {{1, 1767225600, 1}}, {}};
        }
        std::vector<uint8_t> kinds;
        for (const DirectoryAction& control : marrowick::listing_page_focus_row(records, 0)) {
            kinds.push_back(control.kind);
        }
        EXPECT_EQ(kinds, c.row) << c.name;
        EXPECT_EQ(marrowick::first_listing_control(records, 0).kind, c.first) << c.name;
        // The view has to be on the tab that lists the record, because an owned home is not among
        // the homes for sale. listing_tab picks it from the kind and the ownership.
        DirectoryView view = view_of(records, marrowick::listing_tab(c.listing));
        marrowick::open_listing_page(view, records, 0);
        EXPECT_EQ(view.page, DirectoryPage::ListingPage);
        EXPECT_EQ(view.focus.kind, c.first) << c.name;
    }
    // Without the pets data an owned home's page opens on Set as waypoint; unavailable ownership
    // records take quick warp away.
    DirectoryRecords records = records_of({owned(home("h", 1, 1))});
    // Quick warp is on with these flags, yet a home without pets data opens on Set as waypoint.
    // Only the owned garage in the table above opens on quick warp.
    records.settings.feature_flags = 0;
    EXPECT_EQ(marrowick::first_listing_control(records, 0).kind, kSetWaypoint);
    // The flags still allow quick warp at this point, so the missing ownership records alone make
    // it unavailable.
    records.ownership_unavailable = true;
    EXPECT_FALSE(marrowick::is_quick_warp_available(records));
}

TEST(ListingView, AStepInARowWrapsAndAFocusOutsideItCountsAsItsFirstControl) {
    const std::vector<DirectoryAction> row{make_action(action::kCancel),
                                           make_action(action::kClearPayment),
                                           make_action(action::kConfirm)};
    struct Case {
        DirectoryAction focus;
        int64_t step;
        uint8_t to;
    };
    // kPin is not in the row, so it counts as index 0 before the step is added: 1 gives index 1,
    // -1 wraps to index 2 and 0 lands on Cancel itself. A step of 0 therefore brings a stray focus
    // back into the row.
    const Case cases[] = {
        {make_action(action::kCancel), 1, action::kClearPayment},
        {make_action(action::kConfirm), 1, action::kCancel},
        {make_action(action::kCancel), -1, action::kConfirm},
        {make_action(action::kPin), 1, action::kClearPayment},
        {make_action(action::kPin), -1, action::kConfirm},
        {make_action(action::kPin), 0, action::kCancel},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::cycle_focus_in_row(c.focus, c.step, row).kind, c.to)
            << int{c.focus.kind} << " by " << c.step;
    }
    EXPECT_EQ(marrowick::wrap_index(-1, 7), 6);
    // In C++ -15 % 7 is -1, which is no index. The wrapped result has to be moved up by 7 to reach
    // 6.
    EXPECT_EQ(marrowick::wrap_index(-15, 7), 6);
    EXPECT_EQ(marrowick::wrap_index(7, 7), 0);
}

TEST(ListingView, ArrowsMoveBetweenTheTabsTheControlsAndTheCardsOfTheListingsPage) {
    // The garage at index 5 is not on the For sale tab, so the last card there is 4. A move that
    // counted records instead of visible listings would go from card 0 back to 5.
    DirectoryRecords records = homes_for_sale(5);
    records.listings.push_back(garage("g", 1, 9));
    const DirectoryAction sort = make_action(action::kSort);
    const DirectoryAction filter = make_action(action::kFilter);
    const DirectoryAction settings = make_action(action::kSettingsTab);
    struct Case {
        const char* name;
        DirectoryAction from;
        int32_t across;
        int32_t down;
        DirectoryAction to;
        uint64_t group_start = 0;
    };
    // The settings tab closes the row of tabs and wraps to For sale. Filter stands before Sort in
    // the row of controls, but going down from the tabs lands on Sort and going up from a card
    // lands on Filter. Down from a card goes to the first card of the next group: from card 1 to
    // card 3, with the group starting at 3.
    const Case cases[] = {
        {"along the tabs", tab(ListingTab::MyHomes), 1, 0, tab(ListingTab::Garages)},
        {"past the last tab", settings, 1, 0, tab(ListingTab::ForSale)},
        {"down from the tabs", settings, 0, 1, sort},
        {"up from a card", card(1), 0, -1, filter},
        {"up from the controls", sort, 0, -1, tab(ListingTab::ForSale)},
        {"along the controls", filter, 1, 0, sort},
        {"to the next card", card(1), 1, 0, card(2)},
        {"into the next group", card(2), 1, 0, card(3), 3},
        {"back past the first card", card(0), -1, 0, card(4), 3},
        {"down from a card", card(1), 0, 1, card(3), 3},
        {"down from the controls", filter, 0, 1, card(0)},
    };
    for (const Case& c : cases) {
        DirectoryView view = view_of(records);
        // Only the focus is replaced, and group_start is still 0 from view_of. A group of 3 in the
        // table is therefore the work of the move.
        view.focus = c.from;
        marrowick::move_directory_focus(view, records, c.across, c.down);
        EXPECT_EQ(view.focus, c.to) << c.name;
        EXPECT_EQ(view.group_start, c.group_start) << c.name;
    }
    // Moves on an empty page never read a card.
    const DirectoryRecords empty = records_of({});
    DirectoryView view = view_of(empty);
    // Stands for a focus left over from a longer list. Neither direction finds a visible card to
    // go to, so the focus stays as it was.
    view.focus = card(3);
    marrowick::move_directory_focus(view, empty, 1, 0);
    marrowick::move_directory_focus(view, empty, 0, 1);
    EXPECT_EQ(view.focus, card(3));
}

TEST(ListingView, ThePurchaseReviewMovesOnlyWhenItsListingCanBeBoughtOrSettled) {
    struct Case {
        const char* name;
        DirectoryListing listing;
        bool funds;
        std::vector<uint8_t> stops;  // the focus after each step to the right, from Cancel
    };
    DirectoryListing unconfirmed = home("h", 5000, 1);
    unconfirmed.purchase_state = marrowick::purchase_state::kPaymentUnconfirmed;
    using namespace action;
    // A listing that can be bought has the row Cancel and Confirm, and an unconfirmed payment adds
    // the control to clear it between them. That row opens at a price of 5000 with 1000 in
    // checking, because settling a payment is not a new purchase.
    const Case cases[] = {
        {"affordable", home("h", 100, 1), true, {kConfirm, kCancel}},
        {"a payment to settle", unconfirmed, true, {kClearPayment, kConfirm, kCancel}},
        {"too dear", home("h", 5000, 1), true, {kCancel, kCancel}},
        {"withheld", home("h", 100, kWithheldHome), true, {kCancel, kCancel}},
        {"owned", owned(home("h", 100, 1)), true, {kCancel, kCancel}},
        {"no funds known", home("h", 100, 1), false, {kCancel, kCancel}},
    };
    for (const Case& c : cases) {
        DirectoryRecords records = records_of({c.listing});
        if (c.funds) records.funds = marrowick::DirectoryFunds{0x1100, 1000, 0};
        DirectoryView view = view_of(records);
        view.page = DirectoryPage::PurchaseReview;
        // The review acts on the record at detail_row. The page, the row and the focus are set by
        // hand here, which skips the path that normally opens a review.
        view.detail_row = 0;
        view.focus = make_action(kCancel);
        marrowick::move_directory_focus(view, records, 0, 1);
        EXPECT_EQ(view.focus.kind, kCancel) << c.name << ": only across counts";
        std::vector<uint8_t> stops;
        // For a listing that can be bought or settled, the number of stops is the length of the
        // row, so the last step wraps back to Cancel. The other cases take two steps, so a move
        // that came back to Cancel only on the second would still be caught.
        for (size_t i = 0; i < c.stops.size(); ++i) {
            marrowick::move_directory_focus(view, records, 1, 0);
            stops.push_back(view.focus.kind);
        }
        EXPECT_EQ(stops, c.stops) << c.name;
    }
}

// ---- 5. Following new records ----------------------------------------------------------------

TEST(ListingView, TheListingPageOfAHomeJustBoughtFollowsItToMyHomes) {
    // With nothing in checking and no credit, only the free home at index 1 is in budget. Once
    // owned it drops out of both the tab and the filter, so following it has to change the two
    // together.
    DirectoryRecords before = records_of({home("a", 10, 1), home("b", 0, 2), home("c", 10, 3)});
    before.funds = marrowick::DirectoryFunds{0x1100, 0, 0};
    DirectoryView view = view_of(before, ListingTab::ForSale, ListingFilter::InBudget);
    ASSERT_THAT(view.visible, ElementsAre(1));
    marrowick::open_listing_page(view, before, 1);
    // A review with a purchase under way, which is the state in which the bought home arrives in
    // new records.
    view.page = DirectoryPage::PurchaseReview;
    view.busy = true;

    DirectoryRecords after = before;
    after.listings[1].owned = true;
    marrowick::follow_records_update(view, after);
    EXPECT_EQ(view.tab, ListingTab::MyHomes);
    EXPECT_EQ(view.filter, ListingFilter::All);
    EXPECT_EQ(view.page, DirectoryPage::ListingPage);
    EXPECT_EQ(view.detail_row, 1u);
    EXPECT_EQ(view.focus, make_action(action::kSetWaypoint)) << "no pets data: the waypoint";
    // The remembered selection is a position within the tab, while detail_row is an index into the
    // records. The home is record 1 but the only one under My homes, hence 0.
    EXPECT_EQ(view.tab_selection[1], 0u);
    EXPECT_FALSE(view.busy);
}

// A garage stays on the Garages tab once bought, but no longer counts as in budget: its page
// follows it under All.
TEST(ListingView, AGarageJustBoughtOnTheInBudgetFilterKeepsItsPageUnderAll) {
    DirectoryRecords before = records_of({garage("a", 10, 1), garage("b", 0, 2)});
    before.funds = marrowick::DirectoryFunds{0x1100, 0, 0};
    DirectoryView view = view_of(before, ListingTab::Garages, ListingFilter::InBudget);
    ASSERT_THAT(view.visible, ElementsAre(1));
    marrowick::open_listing_page(view, before, 1);
    view.page = DirectoryPage::PurchaseReview;
    view.busy = true;

    DirectoryRecords after = before;
    // The kind decides the tab for a garage, so ownership changes only whether the filter admits
    // it.
    after.listings[1].owned = true;
    marrowick::follow_records_update(view, after);
    EXPECT_EQ(view.tab, ListingTab::Garages);
    EXPECT_EQ(view.filter, ListingFilter::All);
    EXPECT_EQ(view.page, DirectoryPage::ListingPage);
    EXPECT_EQ(view.detail_row, 1u);
    // Under All both garages are visible again, so the bought one is at position 1. Had the filter
    // stayed, there would be no position to remember.
    EXPECT_EQ(view.tab_selection[2], 1u);
    EXPECT_FALSE(view.busy);
}

TEST(ListingView, AListingPageWhoseListingIsGoneFallsBackToTheListingsPage) {
    DirectoryRecords before = homes_for_sale(5);
    DirectoryView view = view_of(before);
    marrowick::update_listing_view(view, before, 4);
    // Opening the page below leaves the cards behind, so the way back depends on the selection
    // remembered for the tab. It is set by hand to the last of the five homes; the new records
    // hold three, which clamps it to 2.
    view.tab_selection[0] = 4;
    marrowick::open_listing_page(view, before, 4);
    view.busy = true;

    const DirectoryRecords after = homes_for_sale(3);
    marrowick::follow_records_update(view, after);
    EXPECT_EQ(view.page, DirectoryPage::Listings);
    EXPECT_EQ(view.focus, card(2)) << "the remembered selection, clamped";
    EXPECT_FALSE(view.busy);

    // The Listings page stays the Listings page, whatever listing was shown last.
    view = view_of(after);
    // Record 1 exists in the new records, so a follow that looked at detail_row without looking at
    // the page would open its listing page here.
    view.detail_row = 1;
    marrowick::follow_records_update(view, after);
    EXPECT_EQ(view.page, DirectoryPage::Listings);
}

}  // namespace
