/*
 * Filters saved layouts down to those of listed homes still owned under the same receipt, and
 * hands that filter to the registry's rebuild.
 */
#include "home/place/registry_rebuild.hpp"

#include <algorithm>

#include "catalogue/catalogue.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {

void keep_owned_registry_homes(std::vector<HomeRegistryRecord>& records) {
    PropertyRowsReadGuard table = read_property_table();
    std::erase_if(records, [&](const HomeRegistryRecord& record) {
        const bool listed = std::any_of(table->begin(), table->end(), [&](const Property& row) {
            return row.source == PropertySource::Home && row.key == record.key;
        });
        if (!listed) return true;
        // A layout saved under receipt time 100 goes once the home's receipt reads 200.
        auto receipt = read_owned_receipt_afresh(record.key);
        return !receipt || receipt->time != record.receipt_time;
    });
}

void rebuild_home_registry(const LayoutStore* store) {
    std::vector<HomeRegistryRecord> records;
    // A copy, so the filter's erasing leaves the store's own layouts whole.
    if (store != nullptr) records = store->layouts;
    rebuild_home_registry_with(std::move(records), keep_owned_registry_homes);
}

}  // namespace marrowick
