// What the directory, quick warp and the home state ask of one listing's property row: whether
// it is owned, with the proof of it, and the key under which its saved layout is kept. Whether
// the property table still holds the row as it was shown is `is_property_current`
// (listings/directory_records.hpp).
// Threads: `check_listing_owned` the script thread only (natives); `owner_receipt_key` any
// thread.
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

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
// A home's row is read afresh (`read_owned_receipt_afresh`).
Result<ListingOwnership> check_listing_owned(const Property& row);

// The same with a home's row looked up in the kept read of the owned file (`read_owned_receipt`,
// as fresh as `owned_keys`), for the steps that ask at their due times while the player stays.
Result<ListingOwnership> check_listing_owned_kept(const Property& row);

// The owner-receipt key that a saved layout belongs to: a home's purchase time unchanged; for a
// garage, FNV-1a 64 over the receipt's sixteen bytes as stored, with the top bit set, so that
// it never equals a home's purchase time.
uint64_t owner_receipt_key(const ListingOwnership& proof);

}  // namespace marrowick
