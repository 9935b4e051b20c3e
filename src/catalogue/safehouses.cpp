/*
 * Derives the property table's rows from the listing rows. read_safehouses works on its own copy:
 * it drops one sort of place, merges the garages of the file and prices the homes last. The first
 * garage that is invalid or conflicts fails the whole merge.
 */
#include "catalogue/safehouses.hpp"

#include <algorithm>

#include "catalogue/price_rule.hpp"
#include "property_rows/property_rows.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kDroppedPlaceKind = 5;
constexpr uint32_t kDroppedPlaceItem = 0x85E736E9;
constexpr uint32_t kRefusedGarageItem = 0x01C675FB;
constexpr uint32_t kGarageKind = 4;

bool is_valid_garage(const Property& garage) {
    // The special key is refused because the row for it is made in code, not read from a file.
    return garage.key != 0 && garage.key != kSpecialPropertyKey &&
           garage.item != kRefusedGarageItem && has_sale_price(garage) &&
           is_shown_name(garage.name) && garage.name.find('_') == std::string::npos &&
           has_world_position(garage);
}

// A row that the garage may not stand beside: the same key or item, unless it is the place
// that the garage stands for.
bool conflicts(const Property& row, const Property& garage) {
    // A place of kind 4 with the garage's key and item is no conflict and gets replaced. A row
    // that shares only the item, or only the key, is one.
    if (row.key != garage.key && row.item != garage.item) return false;
    return !(row.source == PropertySource::Place && row.key == garage.key &&
             row.kind == kGarageKind && row.item == garage.item);
}

}  // namespace

Status merge_safehouse_rows(std::vector<Property>& rows, const std::vector<Property>& garages) {
    // Garages already appended are among the rows checked for the later ones. On a failure the
    // rows stay partly merged, so the caller must discard them.
    for (const Property& garage : garages) {
        if (!is_valid_garage(garage)) {
            return failf("{}: invalid garage {:08x}", kSafehousesFileName, garage.key);
        }
        if (std::any_of(rows.begin(), rows.end(),
                        [&](const Property& row) { return conflicts(row, garage); })) {
            return failf("{}: conflicting key or item at {:08x}", kSafehousesFileName, garage.key);
        }
        std::erase_if(rows, [&](const Property& row) { return row.key == garage.key; });
        rows.push_back(garage);
    }
    return {};
}

Result<std::vector<Property>> read_safehouses(const std::vector<Property>& listing_rows,
                                              const std::optional<std::string>& tables_folder,
                                              const Settings& settings) {
    std::vector<Property> rows = listing_rows;
    // Dropped before the merge, so that these places can't conflict with a garage over a key or
    // item.
    std::erase_if(rows, [](const Property& row) {
        return row.source == PropertySource::Place && row.kind == kDroppedPlaceKind &&
               row.item == kDroppedPlaceItem;
    });
    if (tables_folder && (settings.feature_flags & feature::kGarages) == 0) {
        auto garages = read_property_file(*tables_folder, kSafehousesFileName, kSafehousesHeader);
        if (!garages) return fail(garages.error());
        if (Status merged = merge_safehouse_rows(rows, *garages); !merged) {
            return fail(merged.error());
        }
    }
    // The input carries listed prices, so a rebuild doesn't apply the percentage twice.
    apply_home_price_rule(rows, settings);
    return rows;
}

}  // namespace marrowick
