/*
 * Turns a character id into an inventory id through one native, for the active protagonist or for
 * both. A failed native is passed up as an error, while an unrecognised player is a success with a
 * flag that the caller has to check.
 */
#include "inventory/characters.hpp"

#include "lib/known_build.hpp"
#include "natives/native_table.hpp"
#include "natives/story_characters.hpp"

namespace marrowick {

Result<uint64_t> get_character_inventory(uint32_t character) {
    const std::array<uint64_t, 1> arguments{character};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kInventoryOfNative, arguments, result); !called) {
        return fail(called.error());
    }
    // A zero id is passed on as a success; find_player_character, for one, turns it down itself.
    return result[0];
}

Result<PlayerInventory> get_player_inventory() {
    auto characters = read_story_characters();
    if (!characters) return fail(characters.error());
    const std::optional<uint32_t> active = active_protagonist(*characters);
    auto inventory = get_character_inventory(active.value_or(kFirstProtagonist));
    if (!inventory) return fail(inventory.error());
    return PlayerInventory{*inventory, active.has_value()};
}

Result<std::array<uint64_t, 2>> get_character_inventories() {
    auto first = get_character_inventory(kFirstProtagonist);
    // Either failure fails the pair, so a caller never gets one inventory alone.
    if (!first) return fail(first.error());
    auto second = get_character_inventory(kSecondProtagonist);
    if (!second) return fail(second.error());
    return std::array<uint64_t, 2>{*first, *second};
}

}  // namespace marrowick
