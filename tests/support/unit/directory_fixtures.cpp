/*
 * Fills directory listings with fixed texts, bundles them with funds into records, and builds the
 * view separately, so that a test passes just the values that matter to it.
 */
#include "support/unit/directory_fixtures.hpp"

#include <utility>

namespace testing_support {

using marrowick::DirectoryListing;

// An empty price passes straight through, giving a listing without one; `owned` keeps its default.
DirectoryListing directory_home(uint32_t key, std::string name, std::optional<uint32_t> price) {
    DirectoryListing listing;
    listing.key = key;
    listing.name = std::move(name);
    listing.price = price;
    listing.kind = 0;
    listing.title = "Hillside";
    listing.description = "Three bedrooms over the bay.";
    listing.location = "Larkspur, north of the river";
    return listing;
}

// Starts from `directory_home`, so the kind and texts match those of a home for sale; the price is
// always set here, since the parameter is no optional.
DirectoryListing owned_home(uint32_t key, std::string name, uint32_t price) {
    DirectoryListing listing = directory_home(key, std::move(name), price);
    listing.owned = true;
    listing.layout_summary = marrowick::LayoutSummary{3, 5, false};
    return listing;
}

// The description and location keep their defaults, unlike a home's.
DirectoryListing directory_garage(uint32_t key, std::string name, uint32_t price, uint64_t spaces,
                                  bool owned) {
    DirectoryListing listing;
    listing.key = key;
    listing.name = std::move(name);
    listing.price = price;
    listing.kind = 1;
    listing.title = "Lock-up";
    listing.spaces = spaces;
    listing.owned = owned;
    return listing;
}

marrowick::DirectoryRecords directory_records(std::vector<DirectoryListing> listings,
                                              uint32_t balance, uint32_t credit) {
    marrowick::DirectoryRecords records;
    records.listings = std::move(listings);
    records.ownership_unavailable = false;
    records.funds = marrowick::DirectoryFunds{1, balance, credit};
    return records;
}

marrowick::DirectoryView directory_view(marrowick::DirectoryPage page,
                                        std::vector<uint64_t> visible) {
    marrowick::DirectoryView view;
    view.page = page;
    view.visible = std::move(visible);
    view.gamepad = false;
    // A default action stands for no focus.
    view.focus = marrowick::DirectoryAction{};
    return view;
}

}  // namespace testing_support
