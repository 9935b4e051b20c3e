// Listings, records and views of the directory for the painting tests: a few homes and garages
// named after the shipped data set, buyer funds, and a view of a page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"

namespace testing_support {

// A home for sale (kind 0) with its texts.
marrowick::DirectoryListing directory_home(uint32_t key, std::string name,
                                           std::optional<uint32_t> price);
// An owned home with a layout summary.
marrowick::DirectoryListing owned_home(uint32_t key, std::string name, uint32_t price);
// A garage (kind 1) with its parking spaces.
marrowick::DirectoryListing directory_garage(uint32_t key, std::string name, uint32_t price,
                                             uint64_t spaces, bool owned = false);

// Records of the listings with the ownership records available and the buyer funds.
marrowick::DirectoryRecords directory_records(std::vector<marrowick::DirectoryListing> listings,
                                              uint32_t balance = 250000, uint32_t credit = 0);

// A keyboard view of the page with the listings visible and nothing focused.
marrowick::DirectoryView directory_view(marrowick::DirectoryPage page,
                                        std::vector<uint64_t> visible = {});

}  // namespace testing_support
