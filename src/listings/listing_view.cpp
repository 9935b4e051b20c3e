/*
 * Fills and changes the directory's browsing state from the records: which listings are visible,
 * in what order, and which control has the focus. Creating a view, changing tab and taking in new
 * records all pass through update_listing_view, which filters, sorts and then focuses a card.
 * Moves enter at move_directory_focus, which picks a handler by page; the handlers step round a
 * row of controls or through the visible cards. The visible list holds indices into the records'
 * listings, so after the records change the view has to be refilled before those indices are used
 * again.
 */
#include "listings/listing_view.hpp"

#include <algorithm>
#include <string>

#include "adoption/coats/coat_catalogue.hpp"
#include "lib/letter_case.hpp"
#include "lib/stable_order.hpp"
#include "listings/listing_offers.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

DirectoryAction tab_action(ListingTab tab) {
    return DirectoryAction{action::kListingTab, static_cast<uint8_t>(tab), 0, 0};
}

DirectoryAction card_action(uint64_t listing) {
    return DirectoryAction{action::kListingCard, 0, 0, listing};
}

bool is_on_tab_row(const DirectoryAction& focus) {
    return focus.kind == action::kListingTab || focus.kind == action::kSettingsTab;
}

size_t tab_slot(ListingTab tab) {
    return static_cast<size_t>(tab);
}

// The position of a listing in `visible`.
std::optional<uint64_t> visible_position(const DirectoryView& view, uint64_t listing) {
    const auto found = std::find(view.visible.begin(), view.visible.end(), listing);
    if (found == view.visible.end()) return std::nullopt;
    return static_cast<uint64_t>(found - view.visible.begin());
}

// The position of the focused card in `visible`, or the group's start when the focus is not
// on a visible card.
uint64_t focused_position(const DirectoryView& view) {
    if (view.focus.kind == action::kListingCard) {
        // A focused card that a new filter or tab has removed is not found, and the group's start
        // is used instead.
        if (auto position = visible_position(view, view.focus.index)) return *position;
    }
    return view.group_start;
}

// The position must be below the number of visible cards. Position 7 gives group start 6, so the
// focused card is the second of the group 6, 7, 8.
void focus_card_at(DirectoryView& view, uint64_t position) {
    view.group_start = position - position % 3;
    view.focus = card_action(view.visible[position]);
}

void move_across_row(DirectoryView& view, int32_t across, const FocusRow& row) {
    view.focus = cycle_focus_in_row(view.focus, across, row);
}

bool is_home(const DirectoryListing& listing) {
    return listing.kind == 0;
}

bool has_open_entry(const DirectoryListing& listing) {
    return listing.purchase_state != purchase_state::kNone;
}

bool is_withheld(const DirectoryListing& listing) {
    // The listing is turned back into a property row because the offers check takes rows; it reads
    // just the source and the key.
    return is_listing_withdrawn(listing_property(listing));
}

// A name as the Name order compares it.
std::string sorting_name(const std::string& name) {
    Result<std::string> lower = to_lower_case(name);
    // A name that cannot be lower-cased is compared as it stands, so one bad name does not stop
    // the sort.
    return lower ? std::move(*lower) : name;
}

void sort_visible(DirectoryView& view, const DirectoryRecords& records) {
    const auto price_of = [&](uint64_t index) { return records.listings[index].price; };
    switch (view.sort) {
        // update_listing_view has just filled the list by ascending index, which is already the
        // catalogue order.
        case ListingSort::Catalogue:
            return;
        case ListingSort::LowestPrice:
            // An absent price is below every price.
            sort_keeping_ties(view.visible,
                              [&](uint64_t a, uint64_t b) { return price_of(a) < price_of(b); });
            return;
        // The operands are swapped, so listings without a price come last here, while the
        // lowest-price order puts them first.
        case ListingSort::HighestPrice:
            sort_keeping_ties(view.visible,
                              [&](uint64_t a, uint64_t b) { return price_of(b) < price_of(a); });
            return;
        case ListingSort::Name: {
            // Each name is lower-cased once for the sort, as `compare_listing_names` would.
            std::vector<std::pair<std::string, uint64_t>> keyed;
            keyed.reserve(view.visible.size());
            for (uint64_t index : view.visible) {
                keyed.emplace_back(sorting_name(records.listings[index].name), index);
            }
            sort_keeping_ties(keyed,
                              [](const auto& a, const auto& b) { return a.first < b.first; });
            // There is one keyed entry for each visible index, so writing back in place replaces
            // the whole list.
            for (size_t i = 0; i < keyed.size(); ++i)
                view.visible[i] = keyed[i].second;
            return;
        }
    }
}

}  // namespace

// ---- 1. What a page offers ---------------------------------------------------------------

bool is_quick_warp_available(const DirectoryRecords& records) {
    // The bit works in reverse: quick warp is offered while it is clear.
    return !records.ownership_unavailable &&
           (records.settings.feature_flags & feature::kQuickWarp) == 0;
}

bool is_partner_home(const DirectoryRecords& records, uint64_t listing) {
    if (records.ownership_unavailable || !is_listing_index(records, listing)) return false;
    const DirectoryListing& home = records.listings[listing];
    if (home.kind != 0 || !home.owned || !records.partner) return false;
    // The listing's own owned mark is not enough: the home must also be among the owned rows read
    // together with the partner's preference.
    return std::any_of(records.partner->owned.begin(), records.partner->owned.end(),
                       [&](const OwnedRecord& row) { return row.key == home.key; });
}

// The index must name a listing, since nothing is checked here. Whatever control is returned is
// also in listing_page_focus_row for the same listing, so the first sideways move starts from the
// right place.
DirectoryAction first_listing_control(const DirectoryRecords& records, uint64_t listing) {
    const DirectoryListing& shown = records.listings[listing];
    if (!shown.owned) return make_action(action::kMainButton);
    if (shown.kind == 1) {
        return make_action(is_quick_warp_available(records) ? action::kQuickWarp
                                                            : action::kSetWaypoint);
    }
    return make_action(records.pets ? action::kPets : action::kSetWaypoint);
}

FocusRow tab_focus_row(const DirectoryRecords& records) {
    FocusRow row{tab_action(ListingTab::ForSale), tab_action(ListingTab::MyHomes)};
    // Show this tab under the same condition that show_listing_tab uses to accept it; otherwise
    // the focus could reach a tab that opens For sale instead.
    if (lists_a_garage(records)) row.push_back(tab_action(ListingTab::Garages));
    row.push_back(make_action(action::kSettingsTab));
    return row;
}

FocusRow listing_page_focus_row(const DirectoryRecords& records, uint64_t listing) {
    const DirectoryListing& shown = records.listings[listing];
    const DirectoryAction pin = make_action(action::kPin);
    const DirectoryAction waypoint = make_action(action::kSetWaypoint);
    const DirectoryAction back = make_action(action::kBack);
    if (!shown.owned) return {make_action(action::kMainButton), pin, waypoint, back};
    FocusRow row;
    // Pets stays in an owned home's row even while the pet records are unavailable;
    // first_listing_control then starts on the waypoint instead.
    if (shown.kind == 0) row.push_back(make_action(action::kPets));
    row.push_back(pin);
    row.push_back(waypoint);
    if (is_quick_warp_available(records)) row.push_back(make_action(action::kQuickWarp));
    if (shown.kind == 0 && is_partner_home(records, listing)) {
        row.push_back(make_action(action::kPartnerVisits));
    }
    row.push_back(back);
    return row;
}

FocusRow purchase_review_focus_row(const DirectoryListing& listing) {
    // Only an unconfirmed payment gets the extra control, placed between the other two, so moving
    // right from Cancel reaches it before Confirm.
    if (listing.purchase_state == purchase_state::kPaymentUnconfirmed) {
        return {make_action(action::kCancel), make_action(action::kClearPayment),
                make_action(action::kConfirm)};
    }
    return {make_action(action::kCancel), make_action(action::kConfirm)};
}

bool lists_a_garage(const DirectoryRecords& records) {
    return std::any_of(records.listings.begin(), records.listings.end(),
                       [](const DirectoryListing& listing) { return listing.kind == 1; });
}

DirectoryAction cycle_focus_in_row(const DirectoryAction& focus, int64_t step,
                                   std::span<const DirectoryAction> row) {
    // Besides keeping the focus, this return keeps wrap_index from dividing by a length of zero.
    if (row.empty()) return focus;
    const auto found = std::find(row.begin(), row.end(), focus);
    // A focus outside the row counts as position 0: a step of 1 then lands on the second control,
    // -1 on the last, and 0 on the first.
    const int64_t position = found == row.end() ? 0 : found - row.begin();
    const int64_t length = static_cast<int64_t>(row.size());
    return row[static_cast<size_t>(wrap_index(position + step, length))];
}

int64_t wrap_index(int64_t value, int64_t length) {
    // The remainder takes the sign of the value in C++, so -1 with length 4 gives -1 and is lifted
    // to 3. The length must be positive.
    const int64_t remainder = value % length;
    return remainder < 0 ? remainder + length : remainder;
}

// ---- 2. The listings page ------------------------------------------------------------------

bool is_listing_in_budget(const DirectoryRecords& records, const DirectoryListing& listing) {
    if (!records.funds || !listing.price || listing.owned) return false;
    // An open ledger entry counts whatever the funds are, and even for a withheld home, because
    // this comes before both of those tests.
    if (has_open_entry(listing)) return true;
    if (is_home(listing) && is_withheld(listing)) return false;
    const uint32_t price = *listing.price;
    // Credit and balance are never added together: a home at 500 with 300 of each is out of
    // budget. Credit counts for homes only, and a price of 0 fits with any funds.
    return price == 0 || (is_home(listing) && price <= records.funds->credit) ||
           price <= records.funds->balance;
}

bool is_listing_shown(const DirectoryView& view, const DirectoryRecords& records,
                      const DirectoryListing& listing) {
    // A withheld home disappears from the tabs unless the player owns it or has an open entry for
    // it, so an unfinished purchase can still be reached.
    if (!listing.owned && !has_open_entry(listing) && is_home(listing) && is_withheld(listing)) {
        return false;
    }
    if (listing_tab(listing) != view.tab) return false;
    switch (view.filter) {
        case ListingFilter::All:
            return true;
        case ListingFilter::Pinned:
            return view.pinned.contains(listing.key);
        case ListingFilter::InBudget:
            return is_listing_in_budget(records, listing);
    }
    return false;
}

// Both names are lower-cased again on each call, which is why sort_visible prepares its keys once
// instead of calling this.
bool compare_listing_names(const DirectoryRecords& records, uint64_t first, uint64_t second) {
    return sorting_name(records.listings[first].name) < sorting_name(records.listings[second].name);
}

std::span<const uint64_t> visible_card_group(const DirectoryView& view) {
    const std::span<const uint64_t> visible(view.visible);
    if (view.group_start >= visible.size()) return {};
    // The last group may be short: with 7 visible cards and group start 6 it holds one. The span
    // borrows the view's list and is invalid once that list is refilled.
    return visible.subspan(view.group_start,
                           std::min<size_t>(3, visible.size() - view.group_start));
}

// ---- 3. Views ------------------------------------------------------------------------------

DirectoryView make_directory_view(const DirectoryRecords& records,
                                  const std::set<PropertyKey>& pinned) {
    DirectoryView view;
    view.residents.breed = default_breed(PetKind::Dog);
    view.settings.settings = records.settings;
    view.pinned = pinned;
    // The new view's defaults decide what is listed first: the For sale tab, no filter, catalogue
    // order. It comes after the pins are set, as filtering may read them.
    update_listing_view(view, records, 0);
    return view;
}

void update_listing_view(DirectoryView& view, const DirectoryRecords& records, uint64_t selection) {
    // The page is overwritten whatever it was, so a caller that wants to return to another page
    // must save it beforehand.
    view.page = DirectoryPage::Listings;
    view.visible.clear();
    for (uint64_t index = 0; index < records.listings.size(); ++index) {
        if (is_listing_shown(view, records, records.listings[index])) view.visible.push_back(index);
    }
    sort_visible(view, records);
    if (view.visible.empty()) {
        view.group_start = 0;
        // With nothing to focus, the focus goes to the control that can bring cards back: the
        // filter if one is set, else another tab.
        if (view.filter != ListingFilter::All) {
            view.focus = make_action(action::kFilter);
        } else {
            view.focus = tab_action(view.tab == ListingTab::ForSale ? ListingTab::MyHomes
                                                                    : ListingTab::ForSale);
        }
        return;
    }
    // The list is not empty here, so the subtraction cannot wrap. A remembered selection past the
    // end falls on the last card: selection 9 among 5 cards becomes position 4, with group start
    // 3.
    focus_card_at(view, std::min<uint64_t>(selection, view.visible.size() - 1));
}

void show_listing_tab(DirectoryView& view, const DirectoryRecords& records, ListingTab tab) {
    if (tab == ListingTab::Garages && !lists_a_garage(records)) tab = ListingTab::ForSale;
    // Must run before the new tab is stored, or the comparison would never see a change. Choosing
    // the tab already open keeps its filter.
    if (tab != view.tab) view.filter = ListingFilter::All;
    view.tab = tab;
    update_listing_view(view, records, view.tab_selection[tab_slot(tab)]);
}

// The listing index is not checked here; first_listing_control reads the records with it at once.
void open_listing_page(DirectoryView& view, const DirectoryRecords& records, uint64_t listing) {
    view.page = DirectoryPage::ListingPage;
    view.detail_row = listing;
    view.focus = first_listing_control(records, listing);
}

void follow_records_update(DirectoryView& view, const DirectoryRecords& records) {
    const uint64_t row = view.detail_row;
    // Saved before the refill below, which sets the page to Listings.
    const DirectoryPage page = view.page;
    update_listing_view(view, records, view.tab_selection[tab_slot(view.tab)]);
    const bool on_listing = page == DirectoryPage::ListingPage ||
                            page == DirectoryPage::PurchaseReview ||
                            page == DirectoryPage::PartnerVisits;
    // The review and partner pages are not restored as such: all three pages come back as the
    // plain listing page.
    if (on_listing && is_listing_index(records, row)) {
        const DirectoryListing& listing = records.listings[row];
        const ListingTab tab = listing_tab(listing);
        // A home just bought now belongs to My homes, so the view follows it there. A garage just
        // bought keeps its tab, but the budget filter refuses owned listings, so the filter has to
        // be dropped to find it again.
        if (tab != view.tab || (listing.owned && view.filter == ListingFilter::InBudget)) {
            view.tab = tab;
            view.filter = ListingFilter::All;
            update_listing_view(view, records, 0);
        }
        // A listing that is still not visible, such as one outside the pinned filter, leaves the
        // view on the listings page.
        if (const std::optional<uint64_t> position = visible_position(view, row)) {
            view.tab_selection[tab_slot(view.tab)] = *position;
            view.group_start = *position - *position % 3;
            open_listing_page(view, records, row);
        }
    }
    // Cleared on every path, so the view is released even when the shown listing could not be
    // found again.
    view.busy = false;
}

// ---- 4. Moving the focus and the selection -------------------------------------------------

namespace {

void move_on_listings(DirectoryView& view, const DirectoryRecords& records, int32_t across,
                      int32_t down) {
    const uint8_t kind = view.focus.kind;
    const bool on_cards = kind == action::kListingCard || kind == action::kPageStep;
    if (down == 0 && is_on_tab_row(view.focus)) {
        return move_across_row(view, across, tab_focus_row(records));
    }
    // Up climbs one level at a time: from the cards to the filter, and from the sort and filter
    // controls to the open tab.
    if (down < 0) {
        view.focus = on_cards ? make_action(action::kFilter) : tab_action(view.tab);
        return;
    }
    if (down == 0) {
        if (kind == action::kSort || kind == action::kFilter) {
            const FocusRow row{make_action(action::kSort), make_action(action::kFilter)};
            return move_across_row(view, across, row);
        }
        if (view.visible.empty()) return;
        const auto length = static_cast<int64_t>(view.visible.size());
        // Converted to signed first, so that a step left from position 0 gives -1 and wraps. The
        // walk covers all the visible cards, not just the group: with 7 cards, right from position
        // 6 returns to 0.
        const int64_t moved = static_cast<int64_t>(focused_position(view)) + across;
        return focus_card_at(view, static_cast<uint64_t>(wrap_index(moved, length)));
    }
    // Down from the tabs stops at the sort control, from a card it goes to the next group, and
    // from other controls it enters the current group if there is one.
    if (is_on_tab_row(view.focus)) {
        view.focus = make_action(action::kSort);
    } else if (kind == action::kListingCard) {
        step_card_group(view, 1);
    } else if (view.group_start < view.visible.size()) {
        view.focus = card_action(view.visible[view.group_start]);
    }
}

void move_on_listing_page(DirectoryView& view, const DirectoryRecords& records, int32_t across,
                          int32_t down) {
    // Comes before the index check, so the player can reach the tabs even when the shown listing
    // is no longer in the records.
    if (down < 0) {
        view.focus = tab_action(view.tab);
        return;
    }
    if (!is_listing_index(records, view.detail_row)) return;
    if (is_on_tab_row(view.focus)) {
        if (down == 0) return move_across_row(view, across, tab_focus_row(records));
        view.focus = first_listing_control(records, view.detail_row);
        return;
    }
    // A move straight down arrives with a step of 0, which leaves a focus that is in the row where
    // it is.
    move_across_row(view, across, listing_page_focus_row(records, view.detail_row));
}

void move_on_purchase_review(DirectoryView& view, const DirectoryRecords& records, int32_t across) {
    if (across == 0 || !is_listing_index(records, view.detail_row)) return;
    const DirectoryListing& listing = records.listings[view.detail_row];
    // The focus moves only while the listing could be paid for: funds known, a price present, not
    // yet owned, and either an open entry or enough money.
    if (!records.funds || !listing.price || listing.owned) return;
    if (!has_open_entry(listing) && !is_listing_in_budget(records, listing)) return;
    move_across_row(view, across, purchase_review_focus_row(listing));
}

}  // namespace

void move_directory_focus(DirectoryView& view, const DirectoryRecords& records, int32_t across,
                          int32_t down) {
    switch (view.page) {
        case DirectoryPage::Listings:
            return move_on_listings(view, records, across, down);
        case DirectoryPage::ListingPage:
            return move_on_listing_page(view, records, across, down);
        case DirectoryPage::PurchaseReview:
            return move_on_purchase_review(view, records, across);
        case DirectoryPage::PartnerVisits:
            if (across == 0) return;
            return move_across_row(
                view, across,
                FocusRow{make_action(action::kCancel), make_action(action::kConfirm)});
        // These two pages get no movement from here; the view is left unchanged.
        case DirectoryPage::Settings:
        case DirectoryPage::Residents:
            return;
    }
}

void step_card_group(DirectoryView& view, int32_t step) {
    // Three cards or fewer make a single group, so there is nowhere to step and the focus stays
    // put.
    if (view.page != DirectoryPage::Listings || view.visible.size() < 4) return;
    // Rounds up, so 7 cards make 3 groups. From group start 6 a step of 1 wraps to 0, and from 0 a
    // step of -1 goes to 6; no group is empty, so its first card exists.
    const auto groups = static_cast<int64_t>((view.visible.size() + 2) / 3);
    const int64_t group = wrap_index(static_cast<int64_t>(view.group_start / 3) + step, groups);
    view.group_start = static_cast<uint64_t>(group) * 3;
    view.focus = card_action(view.visible[view.group_start]);
}

}  // namespace marrowick
