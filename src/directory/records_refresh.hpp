// The directory's records refresh: a new snapshot of what the open directory shows, built on
// the script thread when the directory opens and after each command that changes files,
// ownership or settings. It reads the owned keys first; when they cannot be read, the snapshot
// is the fallback one (the default settings, nothing listed, the ownership records marked
// unavailable). Otherwise it reads the purchase ledger and the buyer funds, the parked
// vehicles and the game's garage list, lists every home and garage of the property table,
// the priced homes of the listing table, and copies the settings; the partner's preference
// and the pets that cannot be read are logged and marked unavailable, the rest still shown.
//
// The locks are taken one at a time, each released before the next: the property table's read
// lock (for a copy of its homes and garages, and inside `retain_catalogued_places`), the
// listing table's, the settings', and the home state's inside `summarise_listing_layout`.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "layouts/layout_file.hpp"
#include "listings/directory_listings.hpp"
#include "listings/directory_records.hpp"
#include "listings/home_texts.hpp"
#include "listings/listing_checks.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

DirectoryRecordsHandle refresh_directory_records(const HomesMap& homes);

// The layout summary of an owned listing: none when its ownership proof fails or the home
// state holds no loaded layouts; both counts 0 and not locked when no saved layout is the
// purchase's.
std::optional<LayoutSummary> summarise_listing_layout(const Property& row);

// The summary of the first layout of the key and receipt key: its added pieces, its edits of
// the home's own pieces and its lock flag; both counts 0 and not locked without one.
LayoutSummary summarise_saved_layouts(std::span<const HomeLayout> layouts, PropertyKey key,
                                      uint64_t receipt_key);

// The home state's saved layouts, summarised under its mutex; none while the home state or its
// layout store is not loaded.
std::optional<LayoutSummary> find_saved_layout_summary(PropertyKey key, uint64_t receipt_key);

}  // namespace marrowick
