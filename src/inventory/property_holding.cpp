/*
 * Decides whether a property is held, from the caller's key list for a home and through the
 * inventory native for the rest.
 */
#include "inventory/property_holding.hpp"

#include <algorithm>

#include "inventory/item_ownership.hpp"

namespace marrowick {

Result<bool> is_item_in_inventories(const PropertyIdentity& property,
                                    std::span<const uint64_t> inventories,
                                    std::span<const uint32_t> owned_keys) {
    if (property.source == 0) {
        return std::find(owned_keys.begin(), owned_keys.end(), property.key) != owned_keys.end();
    }
    for (uint64_t inventory : inventories) {
        auto held = is_item_in_inventory(inventory, property.item);
        if (!held) return fail(held.error());
        if (*held) return true;
    }
    // Reached when each inventory answered no, or when none was given; a failed native has
    // returned its error above.
    return false;
}

}  // namespace marrowick
