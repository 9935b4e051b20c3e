/*
 * Finds the proof of ownership behind a property row, and tells whether a table still holds an
 * identical row. The first asks the owned file or the inventories, depending on the row's source;
 * the second reads nothing but its arguments.
 */
#include "directory/model/listing_checks.hpp"

#include <algorithm>
#include <cstring>

#include "inventory/item_ownership.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {
namespace {

// Needs `at + 8` to stay within the GUID. The copy avoids reading a 64-bit word through a byte
// pointer that may not be aligned for it.
uint64_t receipt_word(const ItemGuid& guid, size_t at) {
    uint64_t word = 0;
    std::memcpy(&word, guid.data() + at, sizeof word);
    return word;
}

bool is_same_row(const Property& a, const Property& b) {
    // `kind` counts for places alone: two homes that differ in nothing else are the same row.
    return a.name == b.name && a.price == b.price && a.source == b.source &&
           (a.source != PropertySource::Place || a.kind == b.kind) && a.key == b.key &&
           a.item == b.item && a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

Result<ListingOwnership> check_listing_owned(const Property& row) {
    switch (row.source) {
        case PropertySource::Home: {
            auto receipt = read_owned_receipt(row.key);
            if (!receipt) return fail(receipt.error());
            return ListingOwnership{row.source, receipt->time, receipt->price};
        }
        case PropertySource::Garage: {
            auto guid = is_garage_owned(row.item);
            if (!guid) return fail(guid.error());
            return ListingOwnership{row.source, receipt_word(*guid, 0), receipt_word(*guid, 8)};
        }
        case PropertySource::Place:
            break;
    }
    return fail("Not a listing");
}

bool is_property_current(const Property& row, std::span<const Property> rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [&row](const Property& each) { return is_same_row(row, each); });
}

}  // namespace marrowick
