/*
 * Rebuilds a property row from a shown listing and looks for an equal row in the table, which
 * tells a caller whether what was shown still holds.
 */
#include "listings/directory_records.hpp"

#include <algorithm>

namespace marrowick {

Property listing_property(const DirectoryListing& listing) {
    Property row;
    row.name = listing.name;
    row.price = listing.price;
    row.source = static_cast<PropertySource>(listing.kind);
    // The names cross over here: the listing's kind is the row's source, and its extra word is the
    // row's kind.
    row.kind = listing.extra;
    row.key = listing.key;
    row.item = listing.item;
    row.x = listing.at.x;
    row.y = listing.at.y;
    row.z = listing.at.z;
    return row;
}

bool is_property_current(const Property& property, std::span<const Property> rows) {
    return std::any_of(rows.begin(), rows.end(), [&](const Property& row) {
        // A home or garage whose kind column alone changed still counts as current; a place does
        // not.
        const bool same_kind = row.source == property.source &&
                               (row.source != PropertySource::Place || row.kind == property.kind);
        return same_kind && row.name == property.name && row.price == property.price &&
               row.key == property.key && row.item == property.item && row.x == property.x &&
               row.y == property.y && row.z == property.z;
    });
}

}  // namespace marrowick
