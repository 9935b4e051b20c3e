// The one place where the directory's inputs change its browsing state: the directory's tick
// hands every queued input to `apply_directory_input`, which changes the view (page, focus,
// tab, sort order, filter, selection, the page message, the busy mark) and answers the command
// for the tick to carry out: close, buy or claim a listing, answer a payment review, save the
// settings, the Residents page's action or the partner's visits, set a waypoint, start a quick
// warp, or nothing. It never calls a native and never writes a file.
//
// The inputs of the Listings page, a listing page, the purchase review and the partner visits
// page are handled here; those of the Settings page by its own branch (options/settings_form)
// and those of the Residents page by residents_input.
// Threads: the script thread (the directory's tick).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "listings/listing_view.hpp"

namespace marrowick {

DirectoryCommand apply_directory_input(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryInput& input);

// What the purchase review of a listing offers, by its number.
enum class ReviewState : uint8_t {
    FreeClaim = 0,    // a price of 0
    Unavailable = 1,  // no buyer funds, no price, owned, or a home withheld from sale
    Short = 2,        // the checking balance does not cover the price
    Checking = 3,     // the checking balance covers it
    Credit = 4,       // the home credit covers the whole price (homes only)
    Paid = 5,         // paid without ownership: claim the keys
    Unconfirmed = 6,  // the last payment was not confirmed
};
ReviewState review_purchase_state(const DirectoryRecords& records, const DirectoryListing& listing);

}  // namespace marrowick
