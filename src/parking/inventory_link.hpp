// Where the game keeps a vehicle's ownership item: nowhere, the personal inventory (with the
// personal vehicle's GUID), a game storage, or a link that could not be followed.
// Threads: the script thread only (natives); the texts and `guid_number` any thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "inventory/inventory_row.hpp"
#include "lib/result.hpp"
#include "lib/uint128.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct NoInventoryLink {
    bool operator==(const NoInventoryLink&) const = default;
};
struct PersonalInventoryLink {
    Uint128 guid;
    bool operator==(const PersonalInventoryLink&) const = default;
};
struct GameStorageLink {
    uint32_t storage = 0;
    bool operator==(const GameStorageLink&) const = default;
};
struct UnconfirmedLink {
    std::string reason;
    bool operator==(const UnconfirmedLink&) const = default;
};

using InventoryLink =
    std::variant<NoInventoryLink, PersonalInventoryLink, GameStorageLink, UnconfirmedLink>;

// "no inventory link", "personal inventory", "game storage {:08x}" (the impound's two ids read
// "impound") or "unconfirmed inventory link ({})".
std::string format_inventory_link(const InventoryLink& link);
// The same text appended to the caller's, whose storage it keeps.
void append_inventory_link(const InventoryLink& link, std::string& text);

// An item GUID as the 128-bit number the parked file writes: its 16 bytes little-endian.
Uint128 guid_number(const ItemGuid& guid);

// The link of a vehicle, followed through the protagonists' inventories.
Result<InventoryLink> vehicle_items_reason(EntityHandle vehicle);

}  // namespace marrowick
