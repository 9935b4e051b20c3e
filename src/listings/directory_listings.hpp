// The directory's listings: one `DirectoryListing` per home and garage of the property table,
// made at every records refresh from the property row, the game's garage list, the parked
// vehicles' counts, the open purchase-ledger entries, the owned keys and the directory's texts
// of properties/homes.tsv. A home's texts come from homes.tsv, else the built-in ones; a garage
// is owned when one of the protagonists holds its item, and a garage whose parking the program
// manages shows the program's counts of its spaces, unless the game keeps its own defaults for
// it.
// Threads: the script thread only (the garage's held item is asked of the game).
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "ledger/purchase_ledger.hpp"
#include "lib/game_lists.hpp"
#include "listings/directory_records.hpp"
#include "listings/home_texts.hpp"
#include "parking/parked_counts.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// What a listing is made with besides its row.
struct ListingContext {
    std::span<const PropertySlotRecord> garage_list;  // the game's (`read_game_slot_list`)
    const std::map<uint32_t, ParkedCounts>& parked;   // by place key
    // The open entries, already passed through `retain_catalogued_places`.
    const UnfinishedPurchases& ledger;
    // Without Key Lento while it is unavailable.
    std::span<const PropertyKey> owned_keys;
    const HomesMap& homes;
    // The summary of an owned listing's saved layout, none when there is none to give.
    std::optional<LayoutSummary> (*summarise_layout)(const Property& row);
};

// The listing of a home or garage row; none for a garage whose held item cannot be read (logged
// "safehouses: {}") and for a row of any other source.
std::optional<DirectoryListing> make_directory_listing(const Property& row,
                                                       const ListingContext& context);

// A garage row's starting listing: its own fields, the garage's texts, no parking counts,
// two spaces for the two large garages and one for the others, no ledger entry.
DirectoryListing make_garage_listing(const Property& row);

// Drops the entries whose key is not a home or garage of the property table; the table's read
// lock is held for the search of each key.
void retain_catalogued_places(UnfinishedPurchases& entries);

// Takes keys from the front of the sequence until one has a lot outline of more than two
// corners, and gives that one; none once the sequence runs out.
std::optional<PropertyKey> has_any_lot_outline(std::span<const PropertyKey>& keys);

}  // namespace marrowick
