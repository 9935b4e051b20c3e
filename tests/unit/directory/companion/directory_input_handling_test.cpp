// The directory's input handler: the commands it answers and the pages it moves the view to,
// the tab cycle, the busy mark, the purchase review's states and buttons, quick warp's
// conditions, the filter cycle by tab, and the pages whose branches take what leaves them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/companion/directory_input_handling.hpp"
#include "listings/listing_view.hpp"
#include "settings/settings.hpp"

namespace {

using marrowick::CommandKind;
using marrowick::DirectoryAction;
using marrowick::DirectoryCommand;
using marrowick::DirectoryInput;
using marrowick::DirectoryListing;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::InputKind;
using marrowick::ListingFilter;
using marrowick::ListingTab;
using marrowick::make_action;
using marrowick::ReviewState;
using ::testing::ElementsAre;
namespace action = marrowick::action;

// A listing key that may not be claimed or bought: in the review cases it turns a price of 0 into
// Unavailable, where key 1 at the same price gives FreeClaim.
constexpr uint32_t kWithheldHome = 0x3bd46e8b;

// A price of std::nullopt and a price of 0 are different inputs: the first leaves the review
// Unavailable, the second makes a free claim. Kind 0 stands for a home and kind 1 for a garage.
// The purchase state keeps its default, so a test that needs another sets it afterwards.
DirectoryListing listing(uint32_t key, std::optional<uint32_t> price, uint32_t kind = 0,
                         bool owned = false) {
    DirectoryListing made;
    made.name = "Place";
    made.key = key;
    made.price = price;
    made.kind = kind;
    made.owned = owned;
    return made;
}

// Two homes for sale, an owned home and, optionally, an owned garage.
DirectoryRecords records_with(bool garage) {
    // The tests address these listings by row, and each key is its row plus one: row 1 has key 2.
    // The garage goes last, at row 3, so rows 0 to 2 mean the same with or without it.
    DirectoryRecords records;
    records.ownership_unavailable = false;
    records.settings.feature_flags = 0;  // quick warp on
    records.funds = marrowick::DirectoryFunds{0x1100, 1000, 0};
    records.listings = {listing(1, 500), listing(2, 800), listing(3, 100, 0, true)};
    if (garage) records.listings.push_back(listing(4, 900, 1, true));
    return records;
}

DirectoryInput click(DirectoryAction on) {
    DirectoryInput input;
    input.kind = InputKind::Click;
    input.action = on;
    return input;
}

DirectoryInput input_of(InputKind kind) {
    DirectoryInput input;
    input.kind = kind;
    return input;
}

DirectoryInput navigate(int32_t dx, int32_t dy) {
    DirectoryInput input = input_of(InputKind::Navigate);
    input.dx = dx;
    input.dy = dy;
    return input;
}

DirectoryAction tab(ListingTab shown) {
    // The tab travels in the action's second field, while a card's index travels in the fourth.
    // Swapping them would still compile for small constants but name another control.
    return DirectoryAction{action::kListingTab, static_cast<uint8_t>(shown), 0, 0};
}

DirectoryAction card(uint64_t index) {
    return DirectoryAction{action::kListingCard, 0, 0, index};
}

// The parameters run listing first, argument second, the reverse of the fields in
// DirectoryCommand, so that the rarely needed argument can be left out.
DirectoryCommand command(CommandKind kind, size_t listing = 0, uint8_t argument = 0) {
    return DirectoryCommand{kind, argument, listing};
}

// Builds the view as it stands on one listing's page. The row's own tab is shown first, so that
// row 2 opens from the owned homes and row 3 from the garages, and Back has the matching tab to
// return to. The row is used as an index unchecked, so it must be below records.listings.size().
DirectoryView listing_page(const DirectoryRecords& records, uint64_t row) {
    DirectoryView view = marrowick::make_directory_view(records, {});
    marrowick::show_listing_tab(view, records, marrowick::listing_tab(records.listings[row]));
    marrowick::open_listing_page(view, records, row);
    return view;
}

TEST(DirectoryInput, NextTabCyclesTheTabsAndTheSettingsPageBackToForSale) {
    for (bool garage : {true, false}) {
        const DirectoryRecords records = records_with(garage);
        DirectoryView view = marrowick::make_directory_view(records, {});
        std::vector<std::string> pages;
        // Five presses go past the wrap in both runs: with a garage the cycle has four stops, so
        // the fifth press repeats the first; without one it has three, so the fourth and fifth
        // repeat the first two.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(marrowick::apply_directory_input(view, records, input_of(InputKind::NextTab)),
                      command(CommandKind::Nothing));
            // Settings is a page and not a listing tab, so the page has to be looked at before
            // view.tab means anything here.
            pages.push_back(view.page == DirectoryPage::Settings
                                ? "Settings"
                                : "tab " + std::to_string(static_cast<int>(view.tab)));
        }
        if (garage) {
            EXPECT_THAT(pages, ElementsAre("tab 1", "tab 2", "Settings", "tab 0", "tab 1"));
        } else {
            // Tab 2 holds the garages and is skipped when no garage is listed, so the key goes
            // from tab 1 straight to Settings.
            EXPECT_THAT(pages, ElementsAre("tab 1", "Settings", "tab 0", "tab 1", "Settings"));
        }
    }
}

TEST(DirectoryInput, BackClosesFromTheListingsPageAndLeavesAListingPageForItsCard) {
    const DirectoryRecords records = records_with(false);
    DirectoryView view = marrowick::make_directory_view(records, {});
    EXPECT_EQ(marrowick::apply_directory_input(view, records, navigate(1, 0)),
              command(CommandKind::Nothing));
    // Activate below opens the focused card, so if the step to the right had not reached card 1,
    // the later checks would be about another listing.
    ASSERT_EQ(view.focus, card(1));
    marrowick::apply_directory_input(view, records, input_of(InputKind::Activate));
    EXPECT_EQ(view.page, DirectoryPage::ListingPage);
    EXPECT_EQ(view.detail_row, 1u);
    EXPECT_EQ(view.focus, make_action(action::kMainButton));
    marrowick::apply_directory_input(view, records, input_of(InputKind::Back));
    EXPECT_EQ(view.page, DirectoryPage::Listings);
    EXPECT_EQ(view.focus, card(1)) << "the remembered card";
    // Back has no page left to return to here, so the handler answers Close and leaves the closing
    // to its caller. The same view still answers the Resume click that follows.
    EXPECT_EQ(marrowick::apply_directory_input(view, records, input_of(InputKind::Back)),
              command(CommandKind::Close));
    EXPECT_EQ(marrowick::apply_directory_input(view, records, click(make_action(action::kResume))),
              command(CommandKind::Close));
}

TEST(DirectoryInput, WhileBusyOnlyBackCancelAndCloseAreTaken) {
    const DirectoryRecords records = records_with(false);
    DirectoryView view = listing_page(records, 0);
    // A command names its listing by row, 0 here, and not by key, which is 1. Issuing it is also
    // what sets the busy mark that the rest of the test relies on.
    EXPECT_EQ(
        marrowick::apply_directory_input(view, records, click(make_action(action::kSetWaypoint))),
        command(CommandKind::SetWaypoint, 0));
    ASSERT_TRUE(view.busy);
    view.message = "Waypoint set";
    // The copy is taken after the message is set, so the comparison in the loop also proves that
    // an ignored input leaves the message, the focus and the page alone.
    const DirectoryView busy = view;
    DirectoryInput step = input_of(InputKind::Step);
    step.step = 1;
    // Each input would do something on an idle view or at least be examined. They run one after
    // another on the same view, which works only because none of them may change it.
    for (const DirectoryInput& ignored :
         {navigate(1, 0), step, click(make_action(action::kPin)), click(tab(ListingTab::MyHomes)),
          input_of(InputKind::Activate), input_of(InputKind::NextTab)}) {
        EXPECT_EQ(marrowick::apply_directory_input(view, records, ignored),
                  command(CommandKind::Nothing));
        EXPECT_EQ(view, busy) << static_cast<int>(ignored.kind);
    }
    // Leaving the page is allowed while a command is pending, so a slow answer can't trap the user
    // on the listing page.
    marrowick::apply_directory_input(view, records, click(make_action(action::kBack)));
    EXPECT_EQ(view.page, DirectoryPage::Listings);
    EXPECT_EQ(view.message, "") << "a taken input clears the message";
    EXPECT_EQ(marrowick::apply_directory_input(view, records, input_of(InputKind::Close)),
              command(CommandKind::Close));
}

TEST(DirectoryInput, ThePurchaseReviewsStatesDecideWhatItsButtonsAnswer) {
    struct Case {
        const char* name;
        DirectoryListing listing;
        bool funds;
        ReviewState state;
        DirectoryCommand confirm;
        DirectoryCommand clear;
    };
    // A price of 5000 is above both balances used below, 1000 and 1500, so these two states can
    // only come from the recorded purchase state, which is consulted before the funds.
    DirectoryListing unconfirmed = listing(1, 5000);
    unconfirmed.purchase_state = marrowick::purchase_state::kPaymentUnconfirmed;
    // The withheld key makes this case stricter: a payment already made outranks the withholding,
    // and Confirm still answers Buy.
    DirectoryListing paid = listing(kWithheldHome, 5000);
    paid.purchase_state = marrowick::purchase_state::kPaidNotOwned;
    const DirectoryCommand nothing = command(CommandKind::Nothing);
    const DirectoryCommand buy = command(CommandKind::Buy);
    // The funds are 1000 in checking and 1500 in credit. Prices sit on the edges: 1500 is just
    // covered by credit, 1501 is Short although the two balances add up to 2500, so they are never
    // combined. Credit counts for homes only, so a garage at 1500 is Short while one at 1000 is
    // paid from checking. For a home that both cover, credit is chosen first.
    const Case cases[] = {
        {"free", listing(1, 0), true, ReviewState::FreeClaim, buy, nothing},
        {"withheld", listing(kWithheldHome, 0), true, ReviewState::Unavailable, nothing, nothing},
        {"no funds known", listing(1, 10), false, ReviewState::Unavailable, nothing, nothing},
        {"no price", listing(1, std::nullopt), true, ReviewState::Unavailable, nothing, nothing},
        {"short", listing(1, 1501), true, ReviewState::Short, nothing, nothing},
        {"a garage that checking covers", listing(1, 1000, 1), true, ReviewState::Checking, buy,
         nothing},
        {"a home that the credit covers", listing(1, 1500), true, ReviewState::Credit, buy,
         nothing},
        {"a home that both cover, from the credit", listing(1, 1000), true, ReviewState::Credit,
         buy, nothing},
        {"a garage the credit would cover", listing(1, 1500, 1), true, ReviewState::Short, nothing,
         nothing},
        {"paid, withheld", paid, true, ReviewState::Paid, buy, nothing},
        {"unconfirmed", unconfirmed, true, ReviewState::Unconfirmed,
         command(CommandKind::AnswerPaymentReview, 0, 1),
         command(CommandKind::AnswerPaymentReview, 0, 0)},
    };
    for (const Case& c : cases) {
        DirectoryRecords records;
        records.ownership_unavailable = false;
        records.listings = {c.listing};
        if (c.funds) records.funds = marrowick::DirectoryFunds{0x1100, 1000, 1500};
        EXPECT_EQ(marrowick::review_purchase_state(records, c.listing), c.state) << c.name;
        // Each button gets a fresh view. After an answered Confirm the view is busy and would
        // ignore the second click, which would then look like a button that answers nothing.
        for (uint8_t button : {action::kConfirm, action::kClearPayment}) {
            DirectoryView view = listing_page(records, 0);
            marrowick::apply_directory_input(view, records,
                                             click(make_action(action::kMainButton)));
            ASSERT_EQ(view.page, DirectoryPage::PurchaseReview) << c.name;
            // The review opens with the focus on Cancel, so pressing Activate twice on the listing
            // page does not reach Confirm.
            EXPECT_EQ(view.focus, make_action(action::kCancel));
            const DirectoryCommand answer =
                marrowick::apply_directory_input(view, records, click(make_action(button)));
            EXPECT_EQ(answer, button == action::kConfirm ? c.confirm : c.clear)
                << c.name << ", button " << int{button};
            // The busy mark follows the answer exactly: a button that yields no command must leave
            // the view free for further input.
            EXPECT_EQ(view.busy, answer.command != CommandKind::Nothing) << c.name;
        }
    }
    // An owned listing has no review: its main button opens nothing.
    const DirectoryRecords records = records_with(false);
    DirectoryView view = listing_page(records, 2);
    marrowick::apply_directory_input(view, records, click(make_action(action::kMainButton)));
    EXPECT_EQ(view.page, DirectoryPage::ListingPage);
    // Cancel goes back to the listing page.
    view = listing_page(records, 0);
    marrowick::apply_directory_input(view, records, click(make_action(action::kMainButton)));
    marrowick::apply_directory_input(view, records, input_of(InputKind::Back));
    EXPECT_EQ(view.page, DirectoryPage::ListingPage);
    EXPECT_EQ(view.focus, make_action(action::kMainButton));
}

TEST(DirectoryInput, QuickWarpIsAskedOnlyForAnOwnedListingWithQuickWarpOn) {
    struct Case {
        const char* name;
        uint64_t row;
        uint32_t flags;
        bool ownership_unavailable;
        bool warps;
    };
    // The first two rows meet the conditions, and each later row breaks just one of them. The flag
    // works in reverse: a set kQuickWarp bit turns quick warp off, and 0 leaves it on.
    const Case cases[] = {
        {"an owned home", 2, 0, false, true},
        {"an owned garage", 3, 0, false, true},
        {"a home for sale", 0, 0, false, false},
        {"quick warp off", 2, marrowick::feature::kQuickWarp, false, false},
        {"ownership records unavailable", 2, 0, true, false},
    };
    for (const Case& c : cases) {
        DirectoryRecords records = records_with(true);
        records.settings.feature_flags = c.flags;
        records.ownership_unavailable = c.ownership_unavailable;
        DirectoryView view = listing_page(records, c.row);
        const DirectoryCommand answer =
            marrowick::apply_directory_input(view, records, click(make_action(action::kQuickWarp)));
        EXPECT_EQ(answer,
                  c.warps ? command(CommandKind::QuickWarp, c.row) : command(CommandKind::Nothing))
            << c.name;
        // A quick warp does not mark the view busy, unlike the waypoint and purchase commands.
        EXPECT_FALSE(view.busy) << c.name;
    }
}

TEST(DirectoryInput, TheFilterControlCyclesThreeFiltersAndOnMyHomesOnlyTwo) {
    for (ListingTab shown : {ListingTab::ForSale, ListingTab::MyHomes}) {
        const DirectoryRecords records = records_with(false);
        DirectoryView view = marrowick::make_directory_view(records, {});
        marrowick::show_listing_tab(view, records, shown);
        std::vector<ListingFilter> filters;
        // Three presses bring the For Sale tab back to All, its starting filter. The owned homes
        // have no InBudget step, so there the second press is already back at All and the third
        // starts over.
        for (int i = 0; i < 3; ++i) {
            marrowick::apply_directory_input(view, records, click(make_action(action::kFilter)));
            filters.push_back(view.filter);
            EXPECT_EQ(view.focus, make_action(action::kFilter));
        }
        if (shown == ListingTab::MyHomes) {
            EXPECT_THAT(filters, ElementsAre(ListingFilter::Pinned, ListingFilter::All,
                                             ListingFilter::Pinned));
        } else {
            EXPECT_THAT(filters, ElementsAre(ListingFilter::Pinned, ListingFilter::InBudget,
                                             ListingFilter::All));
        }
    }
}

TEST(DirectoryInput, PinsFollowTheKeyAndATabChangeResetsTheFilter) {
    const DirectoryRecords records = records_with(false);
    DirectoryView view = listing_page(records, 1);
    marrowick::apply_directory_input(view, records, click(make_action(action::kPin)));
    // Pins are stored by key and the visible list by row, so the same home appears as 2 here and
    // as 1 in view.visible below.
    EXPECT_THAT(view.pinned, ElementsAre(2u));
    EXPECT_EQ(view.focus, make_action(action::kPin));
    marrowick::apply_directory_input(view, records, input_of(InputKind::Back));
    marrowick::apply_directory_input(view, records, click(make_action(action::kFilter)));
    EXPECT_THAT(view.visible, ElementsAre(1));
    marrowick::apply_directory_input(view, records, click(tab(ListingTab::MyHomes)));
    EXPECT_EQ(view.filter, ListingFilter::All);
    // Had the Pinned filter survived the tab change, this list would be empty, because the owned
    // home at row 2 has key 3 and only key 2 is pinned.
    EXPECT_THAT(view.visible, ElementsAre(2));
    marrowick::apply_directory_input(view, records, click(tab(ListingTab::Garages)));
    EXPECT_EQ(view.tab, ListingTab::ForSale) << "no garage is listed";
    view = listing_page(records, 1);
    // The listing page opens with its main button focused, so Activate alone leads to the purchase
    // review.
    marrowick::apply_directory_input(view, records, input_of(InputKind::Activate));
    marrowick::apply_directory_input(view, records, click(make_action(action::kPin)));
    EXPECT_EQ(view.page, DirectoryPage::PurchaseReview) << "the review ignores the pin";
}

TEST(DirectoryInput, TheSettingsPageIsLeftByATabBackOrTheTabKeyWithItsEditsDropped) {
    const DirectoryRecords records = records_with(true);
    DirectoryView view = marrowick::make_directory_view(records, {});
    marrowick::show_listing_tab(view, records, ListingTab::MyHomes);
    marrowick::apply_directory_input(view, records, click(make_action(action::kSettingsTab)));
    ASSERT_EQ(view.page, DirectoryPage::Settings);
    EXPECT_EQ(view.focus, (DirectoryAction{action::kSettingsCategory, 0, 0, 0}));
    // The edit goes into the view's own copy of the settings. The records are const here and keep
    // the old values, which is what the copy is compared with after leaving.
    view.settings.settings.home_price_percent = 250;
    marrowick::apply_directory_input(view, records, input_of(InputKind::Back));
    EXPECT_EQ(view.page, DirectoryPage::Listings);
    EXPECT_EQ(view.tab, ListingTab::MyHomes) << "the tab last shown";
    EXPECT_EQ(view.settings.settings, records.settings);
    marrowick::apply_directory_input(view, records, click(make_action(action::kSettingsTab)));
    // Leaving by a tab click shows the clicked tab and not the last one, so Garages replaces
    // MyHomes. This needs the garage in the records, since an empty garage tab falls back to For
    // Sale.
    marrowick::apply_directory_input(view, records, click(tab(ListingTab::Garages)));
    EXPECT_EQ(view.tab, ListingTab::Garages);
    EXPECT_EQ(view.page, DirectoryPage::Listings);
}

TEST(DirectoryInput, ATabClickDuringAResidentsConfirmationIsTheResidentsPages) {
    const DirectoryRecords records = records_with(false);
    DirectoryView view = listing_page(records, 2);
    // The page and step are set directly, without walking through the residents' own inputs. The
    // two clicks below are identical and only sub_page differs, so the step alone decides whether
    // a tab click leaves the page.
    view.page = DirectoryPage::Residents;
    view.sub_page = marrowick::kResidentsReviewStep;
    const DirectoryView confirming = view;
    marrowick::apply_directory_input(view, records, click(tab(ListingTab::ForSale)));
    EXPECT_EQ(view, confirming);
    view.sub_page = 0;
    marrowick::apply_directory_input(view, records, click(tab(ListingTab::ForSale)));
    EXPECT_EQ(view.page, DirectoryPage::Listings);
    EXPECT_EQ(view.tab, ListingTab::ForSale);
}

TEST(DirectoryInput, HoversFocusACardOnTheListingsPageAndCancelOnTheDialogs) {
    const DirectoryRecords records = records_with(false);
    DirectoryView view = marrowick::make_directory_view(records, {});
    view.message = "kept";
    DirectoryInput hover = input_of(InputKind::Hover);
    hover.action = card(1);
    EXPECT_EQ(marrowick::apply_directory_input(view, records, hover),
              command(CommandKind::Nothing));
    EXPECT_EQ(view.focus, card(1));
    EXPECT_EQ(view.message, "kept") << "a hover leaves the message";
    hover.action = make_action(action::kSort);
    marrowick::apply_directory_input(view, records, hover);
    EXPECT_EQ(view.focus, card(1)) << "only a card";

    view = listing_page(records, 0);
    marrowick::apply_directory_input(view, records, click(make_action(action::kMainButton)));
    // The review already opens on Cancel, so the focus is moved to Confirm first. Without that the
    // last check would pass even if the hover did nothing.
    view.focus = make_action(action::kConfirm);
    hover.action = make_action(action::kCancel);
    marrowick::apply_directory_input(view, records, hover);
    EXPECT_EQ(view.focus, make_action(action::kCancel));
}

}  // namespace
