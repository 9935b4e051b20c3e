/*
 * Decides which listings the directory shows, which one has the focus and which page is open.
 * Other functions set the tab and filter first and then call `update_listing_view`, which rebuilds
 * `visible` and resets the page to the listings. Whoever wants a listing's own page must therefore
 * open it after that call. Entries of `visible` are indices into the records, while selections and
 * `group_start` are positions within `visible`.
 */
#include "directory/model/listing_view.hpp"

#include <algorithm>

#include "adoption/coats/coat_catalogue.hpp"

namespace marrowick {
namespace {

// The first control of a listing page.
DirectoryAction listing_page_focus() {
    return make_action(action::kMainButton);
}

DirectoryAction tab_focus(ListingTab tab) {
    return DirectoryAction{action::kListingTab, static_cast<uint8_t>(tab), 0, 0};
}

}  // namespace

// Kind 1 is the garage; `is_partner_home` tests for kind 0, the home.
bool lists_a_garage(const DirectoryRecords& records) {
    return std::any_of(records.listings.begin(), records.listings.end(),
                       [](const DirectoryListing& listing) { return listing.kind == 1; });
}

DirectoryView make_directory_view(const DirectoryRecords& records,
                                  const std::set<PropertyKey>& pinned) {
    DirectoryView view;
    view.residents.breed = default_breed(PetKind::Dog);
    view.settings.settings = records.settings;
    view.pinned = pinned;
    update_listing_view(view, records, 0);
    return view;
}

// The listings page's own filter and sort orders join this when that page is painted; until
// then every listing of the tab is shown, in the records' order.
void update_listing_view(DirectoryView& view, const DirectoryRecords& records, uint64_t selection) {
    view.page = DirectoryPage::Listings;
    view.visible.clear();
    for (uint64_t index = 0; index < records.listings.size(); ++index) {
        if (listing_tab(records.listings[index]) == view.tab) view.visible.push_back(index);
    }
    if (view.visible.empty()) {
        // Nothing can be selected, so the focus goes where the player can get out: to the filter
        // if one is set, otherwise to another tab. An empty For sale tab points to My homes, and
        // the other tabs point to For sale.
        view.group_start = 0;
        if (view.filter != ListingFilter::All) {
            view.focus = make_action(action::kFilter);
        } else {
            view.focus = tab_focus(view.tab == ListingTab::ForSale ? ListingTab::MyHomes
                                                                   : ListingTab::ForSale);
        }
        return;
    }
    // A remembered selection can lie past the end of a shorter list. With 5 visible rows,
    // selection 9 becomes 4, and the group of three that holds it starts at 3.
    selection = std::min<uint64_t>(selection, view.visible.size() - 1);
    view.group_start = selection - selection % 3;
    view.focus = DirectoryAction{action::kListingCard, 0, 0, view.visible[selection]};
}

void show_listing_tab(DirectoryView& view, const DirectoryRecords& records, ListingTab tab) {
    // The Garages tab is refused when no garage is listed, and For sale opens instead.
    if (tab == ListingTab::Garages && !lists_a_garage(records)) tab = ListingTab::ForSale;
    // The filter belongs to the tab it was set on; opening the same tab again keeps it.
    if (tab != view.tab) view.filter = ListingFilter::All;
    view.tab = tab;
    update_listing_view(view, records, view.tab_selection[static_cast<size_t>(tab)]);
}

void open_listing_page(DirectoryView& view, const DirectoryRecords&, uint64_t listing) {
    view.page = DirectoryPage::ListingPage;
    view.detail_row = listing;
    view.focus = listing_page_focus();
}

void follow_records_update(DirectoryView& view, const DirectoryRecords& records) {
    const uint64_t row = view.detail_row;
    // Saved before the rebuild, which sets the page back to the listings.
    const DirectoryPage page = view.page;
    update_listing_view(view, records, view.tab_selection[static_cast<size_t>(view.tab)]);
    const bool on_listing = page == DirectoryPage::ListingPage ||
                            page == DirectoryPage::PurchaseReview ||
                            page == DirectoryPage::PartnerVisits;
    if (on_listing && is_listing_index(records, row)) {
        const ListingTab tab = listing_tab(records.listings[row]);
        // The update may have moved the listing to another tab, so the view follows it there;
        // otherwise the search below would not find it.
        if (tab != view.tab) {
            view.tab = tab;
            view.filter = ListingFilter::All;
            update_listing_view(view, records, 0);
        }
        const auto shown = std::find(view.visible.begin(), view.visible.end(), row);
        if (shown != view.visible.end()) {
            const auto position = static_cast<uint64_t>(shown - view.visible.begin());
            // Stored so that a return to this tab selects the same listing. A purchase review or
            // partner visits page comes back as the plain listing page.
            view.tab_selection[static_cast<size_t>(view.tab)] = position;
            view.group_start = position - position % 3;
            open_listing_page(view, records, row);
        }
    }
    view.busy = false;
}

bool is_partner_home(const DirectoryRecords& records, uint64_t listing) {
    // Unknown ownership counts as not shared, and the index is tested before the listing is read.
    if (records.ownership_unavailable || !is_listing_index(records, listing)) return false;
    const DirectoryListing& home = records.listings[listing];
    if (home.kind != 0 || !home.owned || !records.partner) return false;
    return std::any_of(records.partner->owned.begin(), records.partner->owned.end(),
                       [&](const OwnedRecord& row) { return row.key == home.key; });
}

}  // namespace marrowick
