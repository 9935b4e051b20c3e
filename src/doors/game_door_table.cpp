/*
 * Walks the game's door table in game memory, a run of fixed-size groups, copying it in chunks and
 * handing each full slot to a visitor. One visitor builds a map of the whole table, the other only
 * fills in the objects of a few wanted ids. Both let a later slot replace an earlier one with the
 * same id, so they agree on duplicates.
 */
#include "doors/game_door_table.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"

namespace marrowick {
namespace {

// A group: 16 control bytes, then 16 slots of a door id and its object's address. A slot is
// full while the top bit of its control byte is clear.
constexpr uint64_t kSlots = 16;
constexpr uint64_t kSlotSize = 16;
constexpr uint64_t kGroupSize = kSlots + kSlots * kSlotSize;  // 272
// Groups copied per read; the stack buffer is 16 * 272 = 4352 bytes.
constexpr uint64_t kChunkGroups = 16;
constexpr uint8_t kEmptyBit = 0x80;

}  // namespace

std::string door_read_error(std::string_view part, uint64_t address) {
    return fmt::format("the doors' {} at {:#x} cannot be read", part, address);
}

namespace {

// Walks every full slot of the table in its order, handing each door id and its object to
// `visit`, which answers whether the walk goes on.
template <class Visit>
Status walk_game_door_table(uint64_t image_base, Visit&& visit) {
    auto count_cell = resolve_rel32(image_base + kDoorCountLoad, kDoorCountOpcode);
    if (!count_cell) return fail(count_cell.error());
    auto table_cell = resolve_rel32(image_base + kDoorTableLoad, kDoorTableOpcode);
    if (!table_cell) return fail(table_cell.error());
    auto count = read_game_u32(*count_cell);
    if (!count) return fail(door_read_error("record table size", *count_cell));
    auto table = read_game_u64(*table_cell);
    if (!table) return fail(door_read_error("record table", *table_cell));
    const uint64_t groups = *count;
    // The group count is bounded first, so the product cannot overflow (at most 1048576 * 272);
    // the second test keeps the end of the table from wrapping past the top of the address space.
    if (groups > kMostDoorRecords || *table > UINT64_MAX - groups * kGroupSize) {
        return fail(door_read_error("record table size", *table));
    }

    std::array<uint8_t, kChunkGroups * kGroupSize> chunk;
    for (uint64_t first = 0; first < groups; first += kChunkGroups) {
        // The last chunk may be short: 20 groups are read as 16 and then 4, the second read taking
        // 1088 bytes.
        const uint64_t in_chunk = std::min(kChunkGroups, groups - first);
        const uint64_t address = *table + first * kGroupSize;
        if (!read_game_memory(address, chunk.data(), in_chunk * kGroupSize)) {
            return fail(door_read_error("record table", address));
        }
        for (uint64_t group = 0; group < in_chunk; ++group) {
            const uint8_t* bytes = chunk.data() + group * kGroupSize;
            for (uint64_t slot = 0; slot < kSlots; ++slot) {
                if ((bytes[slot] & kEmptyBit) != 0) continue;
                uint64_t id;
                uint64_t object;
                // Copied bytewise because the buffer is only byte-aligned. Slot 3 has its id at 16
                // + 3 * 16 = 64 and its object at 72 within the group.
                std::memcpy(&id, bytes + kSlots + slot * kSlotSize, sizeof id);
                std::memcpy(&object, bytes + kSlots + slot * kSlotSize + 8, sizeof object);
                visit(id, object);
            }
        }
        if (Status going_on = visit.after_chunk(); !going_on) return going_on;
    }
    return {};
}

}  // namespace

Result<GameDoorMap> read_game_door_table(uint64_t image_base) {
    struct Filling {
        GameDoorMap doors;
        void operator()(uint64_t id, uint64_t object) { doors.insert_or_assign(id, object); }
        Status after_chunk() const {
            // Checked once a chunk, so the map can pass the limit by at most 256 entries before
            // the walk stops.
            if (doors.size() > kMostDoorRecords) {
                return failf("the door records are more than {}", kMostDoorRecords);
            }
            return {};
        }
    } filling;
    // `filling` is passed as an lvalue, so the walk works on this very object and the map is still
    // here afterwards.
    if (Status walked = walk_game_door_table(image_base, filling); !walked) {
        return fail(walked.error());
    }
    return std::move(filling.doors);
}

Status find_game_door_objects(uint64_t image_base, std::span<const uint64_t> ids,
                              std::span<std::optional<uint64_t>> objects) {
    // Clears answers of an earlier call, so an id that is not met reads as none. If the walk fails
    // midway, objects already found stay set.
    std::fill(objects.begin(), objects.end(), std::nullopt);
    struct Finding {
        std::span<const uint64_t> ids;
        std::span<std::optional<uint64_t>> objects;
        void operator()(uint64_t id, uint64_t object) {
            // No early exit: an id listed twice gets its object at both indexes.
            for (size_t index = 0; index < ids.size() && index < objects.size(); ++index) {
                if (ids[index] == id) objects[index] = object;
            }
        }
        // Never ends the walk early, even with every id found, since a later slot may still
        // replace an object.
        Status after_chunk() const { return {}; }
    } finding{ids, objects};
    return walk_game_door_table(image_base, finding);
}

}  // namespace marrowick
