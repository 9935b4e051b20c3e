/*
 * Turns the image base into the addresses of the game's routines and globals, but only after each
 * listed code site has matched its pattern, and uses one of them to look up an entity.
 */
#include "props/drawable/prop_functions.hpp"

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/patterns.hpp"
#include "natives/game_calls.hpp"

namespace marrowick {

Result<PropGameFunctions> check_prop_functions(uint64_t image_base) {
    for (const CodeSite& spot : kSignPropCode) {
        if (!is_pattern_at(image_base + spot.offset, spot.pattern)) {
            return failf("native props disabled, mismatch at {:x}", spot.offset);
        }
    }
    // The spot constants index kSignPropCode, so reordering that table without them would pair
    // names with wrong routines.
    auto place = [&](size_t spot) { return image_base + kSignPropCode[spot].offset; };
    // This global's address comes from the operand of a matched load, so the pattern check must
    // come first.
    auto requests = resolve_rel32(place(kTextureRequestsLoadSpot), kTextureRequestsOpcode);
    if (!requests) return fail(requests.error());
    auto table = resolve_rel32(place(kTextureTableLoadSpot), kTextureTableOpcode);
    if (!table) return fail(table.error());
    PropGameFunctions functions;
    functions.entity_address = place(kEntityAddressSpot);
    functions.create_buffer = place(kCreateBufferSpot);
    functions.texture_name = place(kTextureNameSpot);
    functions.texture_file = place(kTextureLoadSpot);
    functions.texture_request = place(kTextureRequestSpot);
    functions.find_parameter = place(kFindParameterSpot);
    functions.set_parameter = place(kSetParameterSpot);
    functions.registry_object = place(kRegistryObjectSpot);
    functions.texture_requests = *requests;
    // The load refers to a place kTextureTableBefore bytes into the record; subtracting gives its
    // start.
    functions.texture_table = *table - kTextureTableBefore;
    return functions;
}

uint64_t find_entity_address(const PropGameFunctions& functions, EntityHandle entity) {
    return call_one_value("props: the entity's address", functions.entity_address, entity.index);
}

}  // namespace marrowick
