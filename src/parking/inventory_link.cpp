/*
 * Classifies a vehicle's item link by two item reads, first the linked item and then that item's
 * parent, whose kind decides between personal and game storage. A native or read that fails comes
 * back as an error, while a link that can be read but leads nowhere known becomes an
 * `UnconfirmedLink` with its reason. One visitor builds the texts for both format functions.
 */
#include "parking/inventory_link.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "inventory/characters.hpp"
#include "natives/entity_queries.hpp"
#include "natives/item_value.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kImpoundStorage = 0x46e1135f;
constexpr uint32_t kSecondImpoundStorage = 0x5919b7d0;
constexpr uint32_t kPersonalStorage = 0xab5bbf65;
constexpr uint32_t kSecondPersonalStorage = 0x9d966c16;

}  // namespace

std::string format_inventory_link(const InventoryLink& link) {
    std::string text;
    append_inventory_link(link, text);
    return text;
}

void append_inventory_link(const InventoryLink& link, std::string& text) {
    struct Text {
        // One overload for each alternative, so that a new one without a text here does not
        // compile.
        std::string& text;
        void operator()(const NoInventoryLink&) const { text += "no inventory link"; }
        void operator()(const PersonalInventoryLink&) const { text += "personal inventory"; }
        void operator()(const GameStorageLink& storage) const {
            if (storage.storage == kImpoundStorage || storage.storage == kSecondImpoundStorage) {
                text += "impound";
                return;
            }
            fmt::format_to(std::back_inserter(text), "game storage {:08x}", storage.storage);
        }
        void operator()(const UnconfirmedLink& unconfirmed) const {
            fmt::format_to(std::back_inserter(text), "unconfirmed inventory link ({})",
                           unconfirmed.reason);
        }
    };
    std::visit(Text{text}, link);
}

Uint128 guid_number(const ItemGuid& guid) {
    Uint128 number;
    // The first eight bytes become the low half: bytes 01 00 00 and so on give low = 1 and high =
    // 0.
    std::memcpy(&number.low, guid.data(), 8);
    std::memcpy(&number.high, guid.data() + 8, 8);
    return number;
}

Result<InventoryLink> vehicle_items_reason(EntityHandle vehicle) {
    auto link = read_entity_item_link(vehicle);
    if (!link) return fail(link.error());
    const Uint128 guid = guid_number(link->guid);
    // Both must hold: an empty inventory with a GUID that is not zero goes on to the checks below.
    if ((link->inventory == 0 || link->inventory == 0xFFFFFFFF) && guid.is_zero()) {
        return NoInventoryLink{};
    }
    auto inventories = get_character_inventories();
    if (!inventories) return fail(inventories.error());
    if (guid.high == 0 || guid.low == 0) return UnconfirmedLink{"incomplete item GUID"};
    const uint64_t inventory = link->inventory;
    if (std::find(inventories->begin(), inventories->end(), inventory) == inventories->end()) {
        return UnconfirmedLink{"outside the player inventories"};
    }
    auto item = read_item_value(inventory, link->guid);
    if (!item) return fail(item.error());
    if (!*item) return UnconfirmedLink{"missing item"};
    // The parent is looked up in the item's own inventory.
    auto parent = read_item_value(inventory, (*item)->parent);
    if (!parent) return fail(parent.error());
    if (!*parent) return UnconfirmedLink{"missing parent"};
    const uint32_t storage = (*parent)->kind;
    if (storage == kPersonalStorage || storage == kSecondPersonalStorage) {
        // The vehicle item's own GUID, not its parent's.
        return PersonalInventoryLink{guid};
    }
    return GameStorageLink{storage};
}

}  // namespace marrowick
