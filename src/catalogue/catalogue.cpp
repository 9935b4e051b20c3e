/*
 * Holds the two global tables of properties and the ways to fill, copy and change them. The
 * listing table keeps listed prices and is the source from which read_safehouses derives the
 * property table, so new settings can be applied by rebuilding without reading the catalogue
 * again. Readers get a guard that holds the table's shared lock, while a change swaps or edits the
 * rows under the write lock and raises the revision. Changes to the property table also set a flag
 * that one consumer takes.
 */
#include "catalogue/catalogue.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "catalogue/price_rule.hpp"
#include "catalogue/safehouses.hpp"
#include "catalogue/special_property.hpp"
#include "property_rows/home_packs.hpp"
#include "property_rows/property_rows.hpp"

namespace marrowick {
namespace {

struct PropertyRows {
    std::shared_mutex mutex;
    std::vector<Property> rows;
    uint64_t revision = 0;  // one more at each change, under the write lock
};

PropertyRows& listing_table() {
    // Allocated once and never destroyed, so a thread that still reads the table while the process
    // exits finds it intact.
    static auto* table = new PropertyRows();
    return *table;
}

PropertyRows& property_table() {
    static auto* table = new PropertyRows();
    return *table;
}

// The tables folder that the catalogue was loaded with, so that a rebuild reads safehouses.tsv
// from the same place.
struct TablesFolderRecord {
    std::shared_mutex mutex;
    std::optional<std::string> folder;
};

TablesFolderRecord& tables_folder_record() {
    static auto* record = new TablesFolderRecord();
    return *record;
}

std::atomic<bool> properties_changed{false};

void replace_rows(PropertyRows& table, std::vector<Property> rows) {
    // Waits for the guards on this table to go, as they point into the rows replaced here. A
    // thread that holds such a guard itself must release it before it calls this, or it waits for
    // itself.
    std::unique_lock lock(table.mutex);
    table.rows = std::move(rows);
    ++table.revision;
}

// Takes Key Lento out of the rows and, when it is listed, puts it back in its place.
void relist_special(PropertyRows& table, bool available, uint32_t price) {
    // One lock spans the removal and the insertion, so no reader sees the table between them. The
    // revision rises even when the rows end up as they were.
    std::unique_lock lock(table.mutex);
    std::erase_if(table.rows, [](const Property& row) { return row.key == kSpecialPropertyKey; });
    if (available) make_special_property_entry(table.rows, price);
    ++table.revision;
}

size_t count_source(const std::vector<Property>& rows, PropertySource source) {
    return static_cast<size_t>(std::count_if(
        rows.begin(), rows.end(), [&](const Property& row) { return row.source == source; }));
}

}  // namespace

PropertyRowsReadGuard read_listing_table() {
    PropertyRows& table = listing_table();
    return PropertyRowsReadGuard(table.mutex, table.rows, table.revision);
}

PropertyRowsReadGuard read_property_table() {
    PropertyRows& table = property_table();
    return PropertyRowsReadGuard(table.mutex, table.rows, table.revision);
}

std::vector<Property> copy_listing_table() {
    // The temporary guard lives until the returned vector has been built, so the whole copy is
    // made under the lock.
    return *read_listing_table();
}

std::vector<Property> copy_property_table() {
    return *read_property_table();
}

Result<std::string> load_catalogue(const std::string& data_folder,
                                   const std::optional<std::string>& tables_folder) {
    auto places = read_property_file(data_folder, "catalogue.tsv", kCatalogueHeader);
    if (!places) return fail(places.error());
    std::vector<Property> rows = std::move(*places);
    const size_t place_count = rows.size();
    size_t listing_count = 0;
    size_t pack_homes = 0;
    if (tables_folder) {
        auto listings = read_property_file(*tables_folder, "listings.tsv", kListingsHeader);
        if (!listings) return fail(listings.error());
        listing_count = listings->size();
        rows.insert(rows.end(), listings->begin(), listings->end());
        auto added = load_listing_packs(*tables_folder, rows);
        if (!added) return fail(added.error());
        pack_homes = *added;
    }
    // Must run before the special row is added below, so that a match can only come from the
    // files.
    if (std::any_of(rows.begin(), rows.end(),
                    [](const Property& row) { return row.key == kSpecialPropertyKey; })) {
        return fail("Key Lento uses a reserved property key");
    }
    // Goes in at the listed price; read_safehouses applies the settings to the property table's
    // copy.
    if (special_property_available()) make_special_property_entry(rows, kSpecialListedPrice);

    Result<std::vector<Property>> property_rows;
    {
        SettingsReadGuard settings = read_settings();
        property_rows = read_safehouses(rows, tables_folder, *settings);
    }
    if (!property_rows) return fail(property_rows.error());
    std::string summary = fmt::format("{} places, {} listings", place_count, listing_count);
    if (pack_homes > 0) summary += fmt::format(", pack homes: {}", pack_homes);
    const size_t garages = count_source(*property_rows, PropertySource::Garage);
    if (garages > 0) summary += fmt::format(", safehouses: {}", garages);

    {
        // Every step that can fail is done by now, so the folder and both tables are replaced
        // together or not at all.
        TablesFolderRecord& record = tables_folder_record();
        std::unique_lock lock(record.mutex);
        record.folder = tables_folder;
    }
    replace_rows(listing_table(), std::move(rows));
    install_property_table(std::move(*property_rows));
    return summary;
}

Result<std::vector<Property>> rebuild_property_table(const Settings& settings) {
    TablesFolderRecord& record = tables_folder_record();
    // Held through the call because read_safehouses gets the folder by reference. load_catalogue
    // takes these locks one after another, never nested, so the order here can't deadlock with it.
    std::shared_lock folder_lock(record.mutex);
    PropertyRowsReadGuard listing = read_listing_table();
    return read_safehouses(*listing, record.folder, settings);
}

void install_property_table(std::vector<Property> rows) {
    replace_rows(property_table(), std::move(rows));
    // Marked after the swap, so whoever takes the flag finds the new rows in the table.
    mark_properties_changed();
}

void set_special_property_listing(bool available) {
    std::optional<uint32_t> price;
    {
        // The settings lock is released before a table lock is taken. With no fixed price, 75000
        // at 50 % gives 37500 for the property table, while the listing table keeps 75000.
        SettingsReadGuard settings = read_settings();
        price = home_price(kSpecialListedPrice, kSpecialPropertyKey, *settings);
    }
    relist_special(listing_table(), available, kSpecialListedPrice);
    relist_special(property_table(), available, price.value_or(0));
    mark_properties_changed();
}

void mark_properties_changed() {
    properties_changed.store(true, std::memory_order_release);
}

bool take_properties_changed() {
    // Reads and clears in one step, so a mark set by another thread at the same moment is kept for
    // this take or the next. Several marks before a take count as one.
    return properties_changed.exchange(false, std::memory_order_acq_rel);
}

}  // namespace marrowick
