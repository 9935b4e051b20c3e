/*
 * Finds the vehicle the game links to the player and accepts it only after a chain of checks, each
 * relying on the one before. A native that fails gives an error, while a check that does not hold
 * gives an empty answer, so callers must tell the two apart.
 */
#include "natives/player_vehicle.hpp"

#include <array>
#include <cstring>

#include "lib/known_build.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"

namespace marrowick {

Result<EntityHandle> read_player_last_vehicle() {
    std::array<uint64_t, 2> cells{};
    if (Status called = call_native(kPlayerVehicleNative, {}, cells); !called) {
        return fail(called.error());
    }
    return EntityHandle{cells[0], cells[1]};
}

Result<std::optional<PlayerVehicle>> find_player_entity_position() {
    constexpr std::optional<PlayerVehicle> kNone;
    std::array<uint64_t, 2> cells{};
    if (Status called = call_native(kPlayerVehicleNative, {}, cells); !called) {
        return fail(called.error());
    }
    const EntityHandle vehicle{cells[0], cells[1]};
    if (vehicle.is_none()) return kNone;
    auto present = is_entity_present(vehicle);
    if (!present) return fail(present.error());
    if (!*present) return kNone;
    // The same native that names an entity's owner names the ped that a vehicle answers to.
    auto named = get_entity_owner_script(vehicle);
    if (!named) return fail(named.error());
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    if (!*named) return kNone;
    EntityHandle ped;
    // The named ped is read as raw bytes, the index first and the tag directly behind it.
    std::memcpy(&ped.index, (*named)->data(), sizeof ped.index);
    std::memcpy(&ped.tag, (*named)->data() + sizeof ped.index, sizeof ped.tag);
    // The none test comes first because a none ped would otherwise match a player handle that is
    // none as well.
    if (ped.is_none() || ped != *player) return kNone;
    auto position = get_entity_position(vehicle);
    if (!position) return fail(position.error());
    return PlayerVehicle{vehicle, *position};
}

}  // namespace marrowick
