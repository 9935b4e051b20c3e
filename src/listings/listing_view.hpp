// The operations of the directory's browsing state: a new view of the records, the listings
// page of a tab with its filter and sort order, the listing page of one listing, the moves of
// the focus between the controls of a page and of the selection between groups of three
// cards, and the view brought in line with new records. Everything here is computation on the
// records and the view; nothing calls a native, and the only lock taken is the offers table's,
// inside `is_listing_withdrawn`.
//
// A focus row is the list of controls between which the left and right keys move the focus,
// in order, wrapping at both ends; the rows of each page and listing are the functions of
// section 1.
//
// Sections:
//   1. What a page offers: quick warp, partner homes, the first control and the focus rows
//   2. The listings page: filter, sort order and the visible cards
//   3. Views: a new one, a tab, a listing page, a records refresh
//   4. Moving the focus and the selection
//
// Threads: any thread (the directory's tick owns the view; the painter reads a copy).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"

namespace marrowick {

// ---- 1. What a page offers ---------------------------------------------------------------

// The ownership records are available and the settings copy has quick warp on (flag 0x1000
// clear).
bool is_quick_warp_available(const DirectoryRecords& records);

// True when the ownership records are available, the index is an owned home and the partner
// preference was read with that home among its owned rows.
bool is_partner_home(const DirectoryRecords& records, uint64_t listing);

// The control that the focus takes when a listing page opens or the focus comes down from the
// tab row: the main button of a listing that is not owned; Quick warp of an owned garage when
// quick warp is available, else Set as waypoint; Pets of an owned home when the records hold
// the pets data, else Set as waypoint. The index must be a listing.
DirectoryAction first_listing_control(const DirectoryRecords& records, uint64_t listing);

using FocusRow = std::vector<DirectoryAction>;

// The tab bar: For sale, My homes, Garages (only when a listing is a garage), the Settings tab.
FocusRow tab_focus_row(const DirectoryRecords& records);
// The listing page's controls of the listing (the index must be a listing).
FocusRow listing_page_focus_row(const DirectoryRecords& records, uint64_t listing);
// The purchase review: Cancel, "No, clear it" and the confirming button for a payment that is
// unconfirmed; Cancel and the confirming button otherwise.
FocusRow purchase_review_focus_row(const DirectoryListing& listing);

// Whether the records list a garage (and so the tab bar has the Garages tab).
bool lists_a_garage(const DirectoryRecords& records);

// The control `step` places after the focus in the row, wrapping; a focus outside the row
// counts as the row's first control. An empty row gives the focus back.
DirectoryAction cycle_focus_in_row(const DirectoryAction& focus, int64_t step,
                                   std::span<const DirectoryAction> row);

// The Euclidean remainder of the value by the length, 0 to length - 1 also for negative
// values (-1 with length 7 gives 6). The length must be positive.
int64_t wrap_index(int64_t value, int64_t length);

// ---- 2. The listings page ------------------------------------------------------------------

// Whether the In budget filter would show the listing: buyer funds known, a price, not owned,
// and then always with an open ledger entry; otherwise a home must be offered, and the price
// is 0, a home's price is covered by the home credit, or the checking balance covers it.
bool is_listing_in_budget(const DirectoryRecords& records, const DirectoryListing& listing);

// Whether the view's tab and filter show the listing. A home for sale that the offers table
// withholds is on no tab, unless its ledger entry is open.
bool is_listing_shown(const DirectoryView& view, const DirectoryRecords& records,
                      const DirectoryListing& listing);

// Whether the first listing's name sorts before the second's: both lower-cased with the full
// Unicode mapping (a name that is not UTF-8 keeps its bytes), compared as unsigned bytes, a
// shorter name before a longer one that begins with it. Both indices must be listings.
bool compare_listing_names(const DirectoryRecords& records, uint64_t first, uint64_t second);

// The visible cards of the group that begins at `group_start`: at most three, cut at the end
// of `visible` (empty when the group starts past it).
std::span<const uint64_t> visible_card_group(const DirectoryView& view);

// ---- 3. Views ------------------------------------------------------------------------------

// A new view of the records with the pinned listings of the run, on the For sale tab.
DirectoryView make_directory_view(const DirectoryRecords& records,
                                  const std::set<PropertyKey>& pinned);

// The Listings page of the view's tab with the selection at `selection`: `visible` rebuilt
// with the tab, filter and sort order, the selection clamped to it, the group of three that
// holds it, and the focus on its card (on an empty page: the filter control when a filter is
// on, else the My homes tab from For sale and the For sale tab from the others).
void update_listing_view(DirectoryView& view, const DirectoryRecords& records, uint64_t selection);

// Shows the Listings page of the tab as the tab control does: a tab that the records do not
// list (Garages without a garage) is For sale, a change of tab resets the filter to All, and
// the tab's remembered selection is shown.
void show_listing_tab(DirectoryView& view, const DirectoryRecords& records, ListingTab tab);

// The listing page of a listing, the focus on its first control (the index must be a listing).
void open_listing_page(DirectoryView& view, const DirectoryRecords& records, uint64_t listing);

// After a records refresh: an open listing page (or its review or partner page) stays on the
// same listing when it is still shown, following it to its new tab with filter All when it
// moved (a home just bought) or left the In budget filter; otherwise the Listings page of the
// tab's remembered selection. The view is no longer busy.
void follow_records_update(DirectoryView& view, const DirectoryRecords& records);

// ---- 4. Moving the focus and the selection -------------------------------------------------

// The arrow keys of the panel: a horizontal step `across` and a vertical step `down` (negative
// for up), each -1, 0 or +1, by the open page's rules. The Settings and Residents pages move
// their own focus.
void move_directory_focus(DirectoryView& view, const DirectoryRecords& records, int32_t across,
                          int32_t down);

// On the Listings page with at least four visible listings: the group `step` groups on,
// wrapping over the groups (a last, shorter group counts), its first card focused.
void step_card_group(DirectoryView& view, int32_t step);

}  // namespace marrowick
