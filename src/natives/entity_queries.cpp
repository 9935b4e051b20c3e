/*
 * Asks the game about one entity or point and turns the raw result cells into typed answers. Most
 * queries pass the entity's two cells, read one cell back and narrow it; those with a wider answer
 * take two result cells or let the native write into locals. A failed call is passed on as an
 * error, apart from an answer of zero, false or none. Nothing is cached, so each answer holds only
 * for the moment of the call.
 */
#include "natives/entity_queries.hpp"

#include <algorithm>
#include <cstring>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {

namespace {

constexpr uint8_t kObjectType = 3;

Result<uint8_t> entity_type(EntityHandle entity) {
    auto cell = call_native_cell(kTypeNative, entity_cells(entity));
    if (!cell) return fail(cell.error());
    // Only the low byte counts as the type: a cell of 0x0103 gives 3, and the bits above it cannot
    // upset the comparisons with kObjectType.
    return static_cast<uint8_t>(*cell);
}

Result<uint32_t> low_word(uint64_t hash, EntityHandle entity) {
    auto cell = call_native_cell(hash, entity_cells(entity));
    if (!cell) return fail(cell.error());
    return low32(*cell);
}

}  // namespace

Result<bool> is_entity_present(EntityHandle entity) {
    return call_native_byte_bool(kPresentNative, entity_cells(entity));
}

Result<bool> is_entity_visible(EntityHandle entity) {
    return call_native_byte_bool(kVisibleNative, entity_cells(entity));
}

Result<bool> is_entity_object(EntityHandle entity) {
    auto type = entity_type(entity);
    if (!type) return fail(type.error());
    return *type == kObjectType;
}

Result<EntityKind> get_entity_kind(EntityHandle entity) {
    auto type = entity_type(entity);
    if (!type) return fail(type.error());
    // Type 0 is told apart here, while is_entity_object answers false both for it and for other
    // types that are not objects.
    if (*type == 0) return EntityKind::None;
    return *type == kObjectType ? EntityKind::Object : EntityKind::Other;
}

Result<uint64_t> get_entity_model(EntityHandle entity) {
    return call_native_cell(kModelNative, entity_cells(entity));
}

Result<Vector3> get_entity_position(EntityHandle entity) {
    const std::array<uint64_t, 3> arguments{entity.index, entity.tag, 0};
    std::array<uint64_t, 2> result{};
    if (Status called = call_native(kPositionNative, arguments, result); !called) {
        return fail(called.error());
    }
    return position_of(result[0], result[1]);
}

Result<float> get_entity_heading_radians(EntityHandle entity) {
    auto cell = call_native_cell(kHeadingNative, entity_cells(entity));
    if (!cell) return fail(cell.error());
    return cell_float(*cell);
}

// Only scales the radians and does not wrap them: a quarter turn gives about 90, and a negative
// heading stays negative.
Result<float> get_entity_heading_degrees(EntityHandle entity) {
    auto radians = get_entity_heading_radians(entity);
    if (!radians) return fail(radians.error());
    return *radians * kDegreesPerRadian;
}

Result<uint32_t> get_entity_room(EntityHandle entity) {
    return low_word(kRoomNative, entity);
}

Result<uint32_t> get_entity_interior(EntityHandle entity) {
    return low_word(kInteriorNative, entity);
}

Result<uint32_t> get_interior_at(Vector3 at) {
    auto cell = call_native_cell(kInteriorAtNative, position_cells(at));
    if (!cell) return fail(cell.error());
    return low32(*cell);
}

Result<uint32_t> get_collision_interior_at(Vector3 at) {
    auto cell = call_native_cell(kCollisionInteriorNative, position_cells(at));
    if (!cell) return fail(cell.error());
    return low32(*cell);
}

// Takes two native calls and succeeds only if both do, so a zero in either field is the game's
// answer and never stands for a failed read.
Result<EntityOwnership> read_entity_ownership(EntityHandle entity) {
    auto script = call_native_cell(kScriptEntityNative, entity_cells(entity));
    if (!script) return fail(script.error());
    auto population = low_word(kPopulationNative, entity);
    if (!population) return fail(population.error());
    return EntityOwnership{*script, *population};
}

Result<std::optional<OwnerScript>> get_entity_owner_script(EntityHandle entity) {
    const std::array<uint64_t, 3> arguments{entity.index, entity.tag, ~uint64_t{0}};
    std::array<uint64_t, 2> result{};
    if (Status called = call_native(kOwnerScriptNative, arguments, result); !called) {
        return fail(called.error());
    }
    // Both cells must be zero for no owner; a single zero cell is still part of a valid id.
    if (result[0] == 0 && result[1] == 0) return std::optional<OwnerScript>{};
    OwnerScript owner;
    // Copies the two cells byte for byte in memory order. The 16 bytes of OwnerScript match the
    // result exactly; a larger OwnerScript would read past it.
    std::memcpy(owner.data(), result.data(), owner.size());
    return std::optional<OwnerScript>{owner};
}

Result<std::optional<EntityHandle>> read_last_driver(EntityHandle vehicle) {
    const std::array<uint64_t, 3> arguments{vehicle.index, vehicle.tag, ~uint64_t{0}};
    std::array<uint64_t, 2> result{};
    if (Status called = call_native(kLastDriverNative, arguments, result); !called) {
        return fail(called.error());
    }
    const EntityHandle driver{result[0], result[1]};
    // Callers have three outcomes to tell apart: an error when the call failed, an empty optional
    // when both cells are zero, and otherwise a driver's handle.
    if (driver.is_none()) return std::optional<EntityHandle>{};
    return std::optional<EntityHandle>{driver};
}

Result<EntityItemLink> read_entity_item_link(EntityHandle entity) {
    // The native answers through the two addresses, not through result cells, so both locals must
    // outlive the call. They start at zero, so whatever it leaves unwritten reads as no inventory
    // or an empty GUID.
    alignas(8) uint32_t inventory = 0;
    alignas(8) std::array<uint8_t, 16> guid{};
    const std::array<uint64_t, 4> arguments{entity.index, entity.tag, address_cell(&inventory),
                                            address_cell(guid.data())};
    if (Status called = call_native(kScriptPairNative, arguments, {}); !called) {
        return fail(called.error());
    }
    return EntityItemLink{inventory, guid};
}

Result<bool> read_entity_script_pair(EntityHandle entity) {
    auto link = read_entity_item_link(entity);
    if (!link) return fail(link.error());
    // One non-zero GUID byte is enough, even with inventory 0. With an all-zero GUID the inventory
    // decides: 5 gives true, 0xFFFFFFFF gives false.
    const bool named =
        std::any_of(link->guid.begin(), link->guid.end(), [](uint8_t b) { return b != 0; });
    return named || (link->inventory != 0 && link->inventory != 0xFFFFFFFF);
}

// Asks up to three questions and stops at the first yes, which makes the answer false; only three
// times no gives true. A failed call returns an error, so callers must not take it for either
// answer.
Result<bool> check_entity_triple(EntityHandle entity) {
    const std::array<uint64_t, 3> with_one{entity.index, entity.tag, 1};
    auto first = call_native_bool(kTripleFirstNative, with_one);
    if (!first) return fail(first.error());
    if (*first) return false;
    auto second = call_native_byte_bool(kTripleSecondNative, with_one);
    if (!second) return fail(second.error());
    if (*second) return false;
    auto third = call_native_byte_bool(kTripleThirdNative, entity_cells(entity));
    if (!third) return fail(third.error());
    return !*third;
}

}  // namespace marrowick
