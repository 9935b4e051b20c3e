/*
 * Answers whether a protagonist holds an item and, for a garage, fetches the GUID of the row that
 * proves it. is_item_held and is_garage_owned share one search that stops at the first inventory
 * holding the item. is_garage_owned then queries that same inventory, with the item id as the
 * kind.
 */
#include "inventory/item_ownership.hpp"

#include <array>
#include <optional>
#include <vector>

#include "inventory/characters.hpp"
#include "inventory/query_inventory.hpp"
#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

// The first of the protagonists' inventories that holds the item, or none.
Result<std::optional<uint64_t>> find_holding_inventory(uint32_t item) {
    auto inventories = get_character_inventories();
    if (!inventories) return fail(inventories.error());
    for (uint64_t inventory : *inventories) {
        auto held = is_item_in_inventory(inventory, item);
        // An error ends the search at once, so "none" means that both inventories answered no.
        if (!held) return fail(held.error());
        if (*held) return inventory;
    }
    return std::optional<uint64_t>{};
}

}  // namespace

Result<bool> is_item_in_inventory(uint64_t inventory, uint32_t item) {
    const std::array<uint64_t, 3> arguments{inventory, item, 0};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kItemHeldNative, arguments, result); !called) {
        return fail(called.error());
    }
    return low32(result[0]) != 0;
}

Result<bool> is_item_held(uint32_t item) {
    auto holder = find_holding_inventory(item);
    if (!holder) return fail(holder.error());
    return holder->has_value();
}

Result<ItemGuid> is_garage_owned(uint32_t item) {
    auto holder = find_holding_inventory(item);
    if (!holder) return fail(holder.error());
    if (!holder->has_value()) return fail("Garage is not owned");
    // Kept between calls, so that the steps that ask on every run allocate nothing.
    thread_local std::vector<InventoryRow> receipts;
    // The query empties the vector first, so rows of an earlier garage cannot be taken for this
    // one's.
    if (Status queried = query_inventory(**holder, item, kAnyKey, receipts); !queried) {
        return fail(queried.error());
    }
    constexpr ItemGuid kNoGuid{};
    // No row and several rows fail alike, because the GUID returned must belong to one unambiguous
    // receipt.
    if (receipts.size() != 1) return fail("Cannot verify the garage receipt");
    const InventoryRow& receipt = receipts.front();
    // The held answer came from another native, so the row has to prove itself: the kind asked
    // for, a positive quantity and a GUID that is not the empty one.
    if (receipt.kind != item || receipt.quantity <= 0 || receipt.guid == kNoGuid) {
        return fail("Cannot verify the garage receipt");
    }
    return receipt.guid;
}

}  // namespace marrowick
