/*
 * Joins a ped's model and the active protagonist's inventory into one value.
 */
#include "inventory/player_character.hpp"

#include "inventory/characters.hpp"
#include "natives/entity_queries.hpp"

namespace marrowick {

Result<PlayerCharacter> find_player_character(EntityHandle ped) {
    auto model = get_entity_model(ped);
    if (!model) return fail(model.error());
    auto inventory = get_player_inventory();
    if (!inventory) return fail(inventory.error());
    // Without the recognised flag, the fallback to the first protagonist would pair that inventory
    // with some other character's ped.
    if (*model == 0 || inventory->inventory == 0 || !inventory->recognised || ped.is_none()) {
        return fail("unknown character");
    }
    return PlayerCharacter{ped, *model, inventory->inventory};
}

}  // namespace marrowick
