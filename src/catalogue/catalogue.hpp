// The catalogue: which homes, garages and places exist. The listing table keeps every row of
// catalogue.tsv, listings.tsv, the home packs and Key Lento at its listed price; the property
// table, which all game play reads, adds the garages of safehouses.tsv and prices the homes by
// the settings. Both are global, each behind a reader-writer lock held only for a copy, a search
// or a swap.
// Threads: any thread; `load_catalogue` is start-up's, the changes are the script thread's.
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"
#include "settings/settings.hpp"

namespace marrowick {

// A read lock on one of the two tables: hold it only for a search or a copy.
class PropertyRowsReadGuard {
public:
    PropertyRowsReadGuard(std::shared_mutex& mutex, const std::vector<Property>& rows,
                          const uint64_t& revision)
        : lock_(mutex), rows_(&rows), revision_(&revision) {}

    const std::vector<Property>& operator*() const { return *rows_; }
    const std::vector<Property>* operator->() const { return rows_; }
    // Counts the table's changes: equal revisions of one table hold equal rows.
    uint64_t revision() const { return *revision_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    const std::vector<Property>* rows_;
    const uint64_t* revision_;
};

PropertyRowsReadGuard read_listing_table();
PropertyRowsReadGuard read_property_table();
std::vector<Property> copy_listing_table();
std::vector<Property> copy_property_table();

// Start-up's step: reads catalogue.tsv from the data folder and, with a tables folder,
// listings.tsv, the home packs and safehouses.tsv from it, and fills both tables. Answers the
// summary ("{} places, {} listings", then ", pack homes: {}" and ", safehouses: {}" when there
// are any); on a failure no table changes.
Result<std::string> load_catalogue(const std::string& data_folder,
                                   const std::optional<std::string>& tables_folder);

// The property table's rows built again from the listing table, safehouses.tsv of the tables
// folder that the catalogue was loaded from, and the given settings; nothing is installed.
Result<std::vector<Property>> rebuild_property_table(const Settings& settings);

// Replaces the property table's rows and sets `properties_changed`.
void install_property_table(std::vector<Property> rows);

// Lists Key Lento in both tables (at its listed price in the listing table, by the settings in
// the property table) or takes it out of them, and sets `properties_changed`.
void set_special_property_listing(bool available);

// `properties_changed`: set whenever the property table, the signs or ownership change; the
// sale tick takes it to refresh its prompts at once.
void mark_properties_changed();
// Answers whether it was set and clears it.
bool take_properties_changed();

}  // namespace marrowick
