// What the directory and quick warp ask of one listing's property row: whether it is owned, with
// the proof of it, and whether the property table still holds the row exactly as it was shown.
// Threads: `check_listing_owned` the script thread only (natives); `is_property_current` any
// thread.
#pragma once

#include <cstdint>
#include <span>

#include "catalogue/packs/property.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The proof that a listing is owned: for a home the time and price of its purchase row, for a
// garage the two 64-bit words of its receipt item (little-endian, as the game writes them).
// Two proofs are equal only when both name the same purchase.
struct ListingOwnership {
    PropertySource source = PropertySource::Home;
    uint64_t first = 0;   // a home's purchase time, a garage receipt's first word
    uint64_t second = 0;  // a home's price, a garage receipt's second word
    friend bool operator==(const ListingOwnership&, const ListingOwnership&) = default;
};

// A home through its row of marrowick-owned.tsv ("no current purchase" without one), a garage
// through its receipt in the inventories ("Garage is not owned", "Cannot verify the garage
// receipt"); each failure passed on unchanged. A place is "Not a listing".
Result<ListingOwnership> check_listing_owned(const Property& row);

// Whether one of the rows equals the row in every field that the directory shows or acts on:
// the name's bytes, the price (its presence and value), the source (and for a place its kind
// too), the key, the item and the three coordinates, the floats compared as numbers (a NaN
// equals nothing). The caller holds the property table's read lock around the call.
bool is_property_current(const Property& row, std::span<const Property> rows);

}  // namespace marrowick
