/*
 * Packs typed requests about peds into 64-bit cells, calls the matching native and turns the
 * result cells back into typed values. A handle fills two cells, index then tag, and a position
 * fills two more, so the argument arrays must keep this order and their exact count. The player's
 * ped comes from `ask_player_ped_cells`, which may answer from the tick's store, while position
 * and heading are asked for that ped on every call. An error from a native goes to the caller in
 * place of a value.
 */
#include "natives/ped_wrappers.hpp"

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"
#include "natives/tick_answers.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kFixtureModel = 0xcfa764bc;

// The cells are handed out only after a successful call, so a failure never shows up as a pair of
// zeros.
Result<std::array<uint64_t, 2>> two_cells(uint64_t hash, std::span<const uint64_t> arguments) {
    std::array<uint64_t, 2> result{};
    if (Status called = call_native(hash, arguments, result); !called) return fail(called.error());
    return result;
}

}  // namespace

Result<EntityHandle> get_player_ped() {
    auto cells = ask_player_ped_cells();
    if (!cells) return fail(cells.error());
    return EntityHandle{(*cells)[0], (*cells)[1]};
}

Result<Vector3> get_player_position() {
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    return get_entity_position(*ped);
}

Result<float> get_player_heading_radians() {
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    return get_entity_heading_radians(*ped);
}

Status place_player_at(EntityHandle player, Vector3 at) {
    return place_entity_at(player, at);
}

// The point (1, 2, 3) puts 1 and 2 together in the third cell and 3 in the fourth, which makes the
// value the fifth of the eight cells.
Status order_ped_to(EntityHandle ped, Vector3 at, float value) {
    const auto position = position_cells(at);
    const std::array<uint64_t, 8> arguments{
        ped.index, ped.tag, position[0], position[1], float_cell(value), 0, 0, float_cell(-1.0f)};
    return call_native(kOrderNative, arguments, {});
}

// The action and the duration go in as plain integers, the heading and -1.0 through `float_cell`;
// mixing the two forms would give the game another number. `nap` is the eighth cell, as 1 or 0.
Status play_idle_action(EntityHandle ped, uint32_t action, Vector3 at, float heading, bool nap) {
    constexpr uint64_t kDuration = 10000;
    const auto position = position_cells(at);
    const std::array<uint64_t, 12> arguments{
        ped.index, ped.tag,       action, position[0], position[1],       float_cell(heading),
        kDuration, nap ? 1u : 0u, 0,      0,           float_cell(-1.0f), 0};
    return call_native(kIdleActionNative, arguments, {});
}

Result<bool> is_ped_state(EntityHandle ped) {
    return call_native_bool(kPedStateNative, entity_cells(ped));
}

Result<bool> is_ped_flag_set(EntityHandle ped) {
    return call_native_bool(kPedFlagNative, entity_cells(ped));
}

// The caller's four cells come first and unchanged; the 1 and the 0 after them are fixed.
Result<bool> is_ped_near_point(const std::array<uint64_t, 4>& cells) {
    const std::array<uint64_t, 6> arguments{cells[0], cells[1], cells[2], cells[3], 1, 0};
    return call_native_bool(kNearNative, arguments);
}

// One non-zero cell is enough: (0, 5) is a group, and only (0, 0) is none.
Result<bool> get_ped_group(EntityHandle ped) {
    auto cells = two_cells(kPedGroupNative, entity_cells(ped));
    if (!cells) return fail(cells.error());
    return (*cells)[0] != 0 || (*cells)[1] != 0;
}

Result<std::array<uint64_t, 2>> read_player_group_pair() {
    return two_cells(kPlayerGroupNative, {});
}

Result<uint32_t> get_ped_relationship_group(EntityHandle ped) {
    auto cell = call_native_cell(kRelationshipGroupNative, entity_cells(ped));
    if (!cell) return fail(cell.error());
    return low32(*cell);
}

Status set_ped_relationship_group(EntityHandle ped, uint32_t group) {
    const std::array<uint64_t, 3> arguments{ped.index, ped.tag, group};
    return call_native(kSetRelationshipGroupNative, arguments, {});
}

Status set_ped_blocking_events(EntityHandle ped, bool blocking) {
    const std::array<uint64_t, 3> arguments{ped.index, ped.tag, blocking ? 1u : 0u};
    return call_native(kBlockingEventsNative, arguments, {});
}

Result<bool> check_fixture_model(EntityHandle player) {
    const std::array<uint64_t, 3> arguments{player.index, player.tag, kFixtureModel};
    return call_native_byte_bool(kFixtureModelNative, arguments);
}

}  // namespace marrowick
