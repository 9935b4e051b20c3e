/*
 * Turns one input into changes of the view and at most one command for the caller to carry out.
 * `apply_directory_input` filters in a fixed order: closing, the Residents page, hovering, the
 * busy mark, then the Settings page. What is left becomes a `DirectoryAction`, so that a click,
 * Back, Activate and the next-tab input share one branch per page. The branches work on the same
 * view: `detail_row` names the open listing, `tab_selection` keeps a card position per tab, and
 * `busy` is set together with the commands that have to finish before further input counts.
 */
#include "directory/companion/directory_input_handling.hpp"

#include <algorithm>

#include "directory/companion/residents_input.hpp"
#include "directory/options/settings_form.hpp"
#include "listings/listing_offers.hpp"
#include "listings/resident_rules.hpp"

namespace marrowick {
namespace {

// The answer both for ignored input and for input that only changed the view.
constexpr DirectoryCommand kNothing{};

DirectoryCommand command_for(CommandKind kind, uint64_t listing, uint8_t argument = 0) {
    return DirectoryCommand{kind, argument, static_cast<size_t>(listing)};
}

DirectoryAction tab_action(ListingTab tab) {
    return DirectoryAction{action::kListingTab, static_cast<uint8_t>(tab), 0, 0};
}

bool is_click_on(const DirectoryInput& input, uint8_t kind) {
    return input.kind == InputKind::Click && input.action.kind == kind;
}

size_t tab_slot(ListingTab tab) {
    return static_cast<size_t>(tab);
}

// The entry after the current tab in the tab bar.
DirectoryAction next_tab_action(const DirectoryView& view, const DirectoryRecords& records) {
    // The order is For Sale, My Homes, Garages, Settings; without a listed garage, My Homes leads
    // straight to Settings.
    const bool garages = lists_a_garage(records);
    switch (view.tab) {
        case ListingTab::ForSale:
            return tab_action(ListingTab::MyHomes);
        case ListingTab::MyHomes:
            return garages ? tab_action(ListingTab::Garages) : make_action(action::kSettingsTab);
        case ListingTab::Garages:
            // The Garages tab can still be current when the records no longer list a garage; the
            // break then leads to My Homes.
            if (garages) return make_action(action::kSettingsTab);
            break;
    }
    return tab_action(ListingTab::MyHomes);
}

// The position of the focused card in `visible`, or the group's start.
uint64_t focused_card_position(const DirectoryView& view) {
    // The focus holds an index into the records, while the result is a position in `visible`. With
    // `visible` = {4, 9, 12} and the focus on 9, the answer is 1.
    if (view.focus.kind == action::kListingCard) {
        const auto found = std::find(view.visible.begin(), view.visible.end(), view.focus.index);
        if (found != view.visible.end()) return static_cast<uint64_t>(found - view.visible.begin());
    }
    return view.group_start;
}

// Has to run before `view.tab` changes, because it writes to the slot of the current tab.
void remember_selection(DirectoryView& view) {
    view.tab_selection[tab_slot(view.tab)] = focused_card_position(view);
}

// The position is saved only when leaving the Listings page; a listing page was opened from a
// card, whose position was stored at that moment. A tab number above Garages falls back to For
// Sale.
void switch_tab(DirectoryView& view, const DirectoryRecords& records, uint8_t tab) {
    if (view.page == DirectoryPage::Listings) remember_selection(view);
    const ListingTab chosen =
        tab <= tab_slot(ListingTab::Garages) ? static_cast<ListingTab>(tab) : ListingTab::ForSale;
    show_listing_tab(view, records, chosen);
}

// Cycles All, Pinned, InBudget and back to All. My Homes leaves out InBudget, so Pinned returns to
// All there.
ListingFilter next_filter(const DirectoryView& view) {
    switch (view.filter) {
        case ListingFilter::All:
            return ListingFilter::Pinned;
        case ListingFilter::Pinned:
            return view.tab == ListingTab::MyHomes ? ListingFilter::All : ListingFilter::InBudget;
        case ListingFilter::InBudget:
            return ListingFilter::All;
    }
    return ListingFilter::All;
}

// Cycles through the values 0 to 3: 2 becomes 3, and 3 becomes 4 % 4 = 0. The divisor has to match
// the number of sort orders.
ListingSort next_sort(ListingSort sort) {
    return static_cast<ListingSort>((static_cast<uint8_t>(sort) + 1) % 4);
}

// ---- The pages' branches ---------------------------------------------------------------------

DirectoryCommand apply_on_listings(DirectoryView& view, const DirectoryRecords& records,
                                   const DirectoryAction& operation) {
    switch (operation.kind) {
        case action::kListingTab:
            switch_tab(view, records, operation.small);
            return kNothing;
        case action::kSettingsTab:
            remember_selection(view);
            open_settings_page(view, records);
            return kNothing;
        case action::kSort:
        case action::kFilter:
            if (operation.kind == action::kSort) {
                view.sort = next_sort(view.sort);
            } else {
                view.filter = next_filter(view);
            }
            // A new order or filter makes the old position meaningless, so the list starts again
            // at 0. The focus stays on the control used, and repeated Activate inputs step through
            // its choices.
            update_listing_view(view, records, 0);
            view.focus = make_action(operation.kind);
            return kNothing;
        case action::kListingCard: {
            const auto found = std::find(view.visible.begin(), view.visible.end(), operation.index);
            // The index comes with the input, so a card that is no longer shown is ignored. The
            // stored position is the one that Back on the listing page returns to.
            if (found == view.visible.end()) return kNothing;
            view.tab_selection[tab_slot(view.tab)] =
                static_cast<uint64_t>(found - view.visible.begin());
            open_listing_page(view, records, operation.index);
            return kNothing;
        }
        case action::kPageStep:
            step_card_group(view, operation.step);
            return kNothing;
        case action::kBack:
            return command_for(CommandKind::Close, 0);
        default:
            return kNothing;
    }
}

// Only owned listings of kind 0 or 1 qualify, and only while quick warps are available at all.
bool can_quick_warp(const DirectoryRecords& records, const DirectoryListing& listing) {
    return is_quick_warp_available(records) && listing.owned && listing.kind < 2;
}

DirectoryCommand apply_on_listing_page(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryAction& operation) {
    if (operation.kind == action::kListingTab) {
        switch_tab(view, records, operation.small);
        return kNothing;
    }
    if (operation.kind == action::kSettingsTab) {
        open_settings_page(view, records);
        return kNothing;
    }
    if (operation.kind == action::kBack) {
        update_listing_view(view, records, view.tab_selection[tab_slot(view.tab)]);
        return kNothing;
    }
    // Tabs and Back were handled above, before this check, so the page can be left even when
    // `detail_row` no longer names a listing.
    const uint64_t row = view.detail_row;
    if (!is_listing_index(records, row)) return kNothing;
    const DirectoryListing& listing = records.listings[row];
    switch (operation.kind) {
        case action::kMainButton:
            // Opens the review instead of buying. Cancel gets the focus, so a second Activate
            // leads back and does not pay.
            if (!listing.owned) {
                view.page = DirectoryPage::PurchaseReview;
                view.focus = make_action(action::kCancel);
            }
            return kNothing;
        case action::kPin:
            // `erase` returns how many entries it removed; 0 means the listing was not pinned, so
            // it is inserted. The pin follows the listing's key, not its row.
            if (!view.pinned.erase(listing.key)) view.pinned.insert(listing.key);
            view.focus = make_action(action::kPin);
            return kNothing;
        case action::kSetWaypoint:
            view.busy = true;
            return command_for(CommandKind::SetWaypoint, row);
        case action::kQuickWarp:
            if (!can_quick_warp(records, listing)) return kNothing;
            return command_for(CommandKind::QuickWarp, row);
        case action::kPartnerVisits:
            if (is_partner_home(records, row)) {
                view.page = DirectoryPage::PartnerVisits;
                view.focus = make_action(action::kCancel);
            }
            return kNothing;
        case action::kPets:
            // The Residents page exists only for owned listings of kind 0, the homes.
            if (listing.owned && listing.kind == 0) open_residents(view, records, row);
            return kNothing;
        default:
            return kNothing;
    }
}

DirectoryCommand apply_on_purchase_review(DirectoryView& view, const DirectoryRecords& records,
                                          const DirectoryAction& operation) {
    const uint64_t row = view.detail_row;
    if (!is_listing_index(records, row)) return kNothing;
    if (operation.kind == action::kBack || operation.kind == action::kCancel) {
        open_listing_page(view, records, row);
        return kNothing;
    }
    if (operation.kind != action::kConfirm && operation.kind != action::kClearPayment) {
        return kNothing;
    }
    // The state is worked out again from the current records, so a price, balance or ownership
    // that changed while the page was open decides what Confirm does.
    const ReviewState state = review_purchase_state(records, records.listings[row]);
    if (state == ReviewState::Unconfirmed) {
        view.busy = true;
        view.focus = make_action(action::kCancel);
        // An unconfirmed payment accepts two answers: Confirm sends 1 to claim the keys, and
        // kClearPayment sends 0.
        const uint8_t claim_keys = operation.kind == action::kConfirm ? 1 : 0;
        return command_for(CommandKind::AnswerPaymentReview, row, claim_keys);
    }
    // What passes is Confirm on a free claim, a payment by credit or balance, or a home already
    // paid for; all of these go out as Buy.
    if (operation.kind == action::kClearPayment || state == ReviewState::Unavailable ||
        state == ReviewState::Short) {
        return kNothing;
    }
    view.busy = true;
    view.focus = make_action(action::kCancel);
    return command_for(CommandKind::Buy, row);
}

DirectoryCommand apply_on_partner_visits(DirectoryView& view, const DirectoryRecords& records,
                                         const DirectoryAction& operation) {
    const uint64_t row = view.detail_row;
    if (!is_listing_index(records, row)) return kNothing;
    if (operation.kind == action::kBack || operation.kind == action::kCancel) {
        open_listing_page(view, records, row);
        // Set after `open_listing_page`, so that the focus ends on the button that led here.
        view.focus = make_action(action::kPartnerVisits);
        return kNothing;
    }
    // Whether this is the partner's home is checked again, since the records may have changed
    // since the page opened.
    if (operation.kind != action::kConfirm || !is_partner_home(records, row)) return kNothing;
    view.busy = true;
    view.focus = make_action(action::kCancel);
    return command_for(CommandKind::SavePartnerVisits, row);
}

bool is_tab_input(const DirectoryInput& input) {
    return is_click_on(input, action::kListingTab) || is_click_on(input, action::kSettingsTab) ||
           input.kind == InputKind::NextTab;
}

// Only cards and Cancel take the focus from the pointer. Hovering over Confirm leaves the focus
// alone, so a later Activate does not confirm by accident.
void apply_hover(DirectoryView& view, const DirectoryAction& hovered) {
    const bool card = view.page == DirectoryPage::Listings && hovered.kind == action::kListingCard;
    const bool cancel =
        (view.page == DirectoryPage::PurchaseReview || view.page == DirectoryPage::PartnerVisits) &&
        hovered.kind == action::kCancel;
    if (card || cancel) view.focus = hovered;
}

// While busy, only Back and clicks on Back or Cancel get through. Activate with the focus on
// Cancel is still held back, because it is not a click.
bool passes_busy_mark(const DirectoryView& view, const DirectoryInput& input) {
    return !view.busy || input.kind == InputKind::Back || is_click_on(input, action::kBack) ||
           is_click_on(input, action::kCancel);
}

}  // namespace

ReviewState review_purchase_state(const DirectoryRecords& records,
                                  const DirectoryListing& listing) {
    // `!listing.price` means that no price is known; a known price of 0 gets past this and becomes
    // FreeClaim below.
    if (!records.funds || !listing.price || listing.owned) return ReviewState::Unavailable;
    if (listing.purchase_state == purchase_state::kPaymentUnconfirmed) {
        return ReviewState::Unconfirmed;
    }
    if (listing.purchase_state == purchase_state::kPaidNotOwned) return ReviewState::Paid;
    const bool home = listing.kind == 0;
    // Checked after the payment states, so a home already paid for can still be claimed once it is
    // withdrawn from sale.
    if (home && is_listing_withdrawn(listing_property(listing))) return ReviewState::Unavailable;
    const uint32_t price = *listing.price;
    if (price == 0) return ReviewState::FreeClaim;
    // Credit and balance are never added together. A home at 300 with a credit of 200 and a
    // balance of 150 is Short, although the sum would cover it.
    if (home && records.funds->credit >= price) return ReviewState::Credit;
    if (records.funds->balance >= price) return ReviewState::Checking;
    return ReviewState::Short;
}

DirectoryCommand apply_directory_input(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryInput& input) {
    // Comes before every other check, so closing works on each page and also while busy.
    if (input.kind == InputKind::Close || is_click_on(input, action::kResume)) {
        return command_for(CommandKind::Close, 0);
    }
    // Tab inputs leave the Residents page through the code below, except on its review step, where
    // they go to the page's own branch and change nothing but the message.
    if (view.page == DirectoryPage::Residents &&
        (!is_tab_input(input) || view.sub_page == kResidentsReviewStep)) {
        return apply_residents_input(view, records, input);
    }
    // Handled before the busy mark and before the message is cleared, so moving the pointer works
    // while busy and does not wipe a message.
    if (input.kind == InputKind::Hover) {
        apply_hover(view, input.action);
        return kNothing;
    }
    if (!passes_busy_mark(view, input)) return kNothing;
    if (view.page == DirectoryPage::Settings) return apply_settings_input(view, records, input);
    view.message.clear();

    DirectoryAction operation;
    switch (input.kind) {
        case InputKind::Click:
            operation = input.action;
            break;
        case InputKind::Back:
            operation = make_action(action::kBack);
            break;
        case InputKind::Activate:
            operation = view.focus;
            break;
        case InputKind::NextTab:
            operation = next_tab_action(view, records);
            break;
        case InputKind::Navigate:
            move_directory_focus(view, records, input.dx, input.dy);
            return kNothing;
        case InputKind::Step:
            step_card_group(view, input.step);
            return kNothing;
        default:
            return kNothing;
    }

    switch (view.page) {
        case DirectoryPage::Listings:
            return apply_on_listings(view, records, operation);
        case DirectoryPage::ListingPage:
        // Residents gets this far only with a tab input, which the listing page's branch handles
        // before it looks at the row.
        case DirectoryPage::Residents:
            return apply_on_listing_page(view, records, operation);
        case DirectoryPage::PurchaseReview:
            return apply_on_purchase_review(view, records, operation);
        case DirectoryPage::PartnerVisits:
            return apply_on_partner_visits(view, records, operation);
        case DirectoryPage::Settings:
            break;
    }
    return kNothing;
}

}  // namespace marrowick
