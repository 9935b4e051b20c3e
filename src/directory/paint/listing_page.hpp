// The page of one listing and the two dialogs painted over it. The listing page shows the
// property's name, its price or owned state, its description, its facts and the actions that
// apply (buy, claim or review a payment, pets, pin, waypoint, quick warp, partner visits) with a
// status line; the purchase review says what buying would cost and from which money; the
// partner visits dialog turns the partner's visits to this home on or off. A dialog first veils
// the page and keeps only its own controls and the frame's that are painted after it.
// Threads: a painter (the directory's panel thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "canvas/soft/point.hpp"
#include "directory/paint/directory_widgets.hpp"
#include "lib/result.hpp"

namespace marrowick {

// What the purchase review offers for a listing, the first that applies.
enum class ReviewMode : uint8_t {
    Unavailable = 0,         // no price, no funds, owned, or a home withdrawn from sale
    PaymentUnconfirmed = 1,  // the ledger's last word is "asked to pay"
    CollectKeys = 2,         // paid without ownership
    ClaimFree = 3,           // a price of 0
    Credit = 4,              // a home that the credit covers
    Checking = 5,            // the balance covers the price
    InsufficientFunds = 6,
};
ReviewMode purchase_review_mode(const DirectoryRecords& records, const DirectoryListing& listing);

// Whether quick warp is offered for the listing: owned, the ownership records available and
// quick warp not switched off.
bool is_quick_warp_offered(const DirectoryRecords& records, const DirectoryListing& listing);

// The key of the home for the partner's visits, when the records' preference names one of
// their owned rows by key, purchase time and price.
std::optional<PropertyKey> partner_visit_home(const DirectoryRecords& records);

Status paint_listing_page(DirectoryPainter& painter, uint64_t listing);
Status paint_purchase_review(DirectoryPainter& painter, uint64_t listing);
Status paint_partner_visits(DirectoryPainter& painter, uint64_t listing);

// Empties the hit regions, covers the page's footer, veils the whole canvas and paints the
// dialog's card with its accent strip; gives the dialog's content origin, (1029, 296).
Point draw_modal_card(DirectoryPainter& painter, uint32_t accent);

}  // namespace marrowick
