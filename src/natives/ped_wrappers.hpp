// The typed natives of peds: the player's ped, orders, groups and the ped tests.
// Threads: the script thread only (natives).
#pragma once

#include <array>
#include <cstdint>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

Result<EntityHandle> get_player_ped();
Result<Vector3> get_player_position();
Result<float> get_player_heading_radians();
// Places the given player's ped as place_entity_at does.
Status place_player_at(EntityHandle player, Vector3 at);
// Sends the ped towards the point; the value is the caller's (its pace).
Status order_ped_to(EntityHandle ped, Vector3 at, float value);
// Gives an animal one of its idle actions at the point, facing the heading (radians), for the
// game's duration of 10000; `nap` lays it down.
Status play_idle_action(EntityHandle ped, uint32_t action, Vector3 at, float heading, bool nap);
Result<bool> is_ped_state(EntityHandle ped);
Result<bool> is_ped_flag_set(EntityHandle ped);
// Four cells of the caller's (two entities in the occupants' use).
Result<bool> is_ped_near_point(const std::array<uint64_t, 4>& cells);
// True when the ped is in a group.
Result<bool> get_ped_group(EntityHandle ped);
Result<std::array<uint64_t, 2>> read_player_group_pair();
Result<uint32_t> get_ped_relationship_group(EntityHandle ped);
Status set_ped_relationship_group(EntityHandle ped, uint32_t group);
Status set_ped_blocking_events(EntityHandle ped, bool blocking);
// The sleep and bed fixtures go on only when this is true for the player's ped.
Result<bool> check_fixture_model(EntityHandle player);

}  // namespace marrowick
