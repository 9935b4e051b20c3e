/*
 * Reads interiors by following pointers through the game's memory: from an instruction in the
 * image to the pool, from the id's slot to the instance, and through its link to the definition.
 * Each step copies raw bytes into a local buffer and takes fields out by offset, so a bad address
 * ends in a failure text. Both the set reader and the entity reader start from
 * find_interior_instance, then check the counts against limits before sizing their lists. The
 * `_into` forms do the work and reuse the caller's storage; the others wrap them with fresh
 * storage.
 */
#include "interiors/interior_pool.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kBlockSize = 4096;
// The furthest that a record may start from the first of its batch and still fit the block: 3980
// plus a record of 116 bytes is 4096.
constexpr uint64_t kMostBatchSpan = kBlockSize - kEntityRecordSize;  // 3980
// These sizes run from the first field needed to the end of the last, so that one read covers the
// group. A field added outside such a range needs its size changed too.
constexpr uint64_t kPoolHeaderSize = kPoolLiveMask + 4;
constexpr uint64_t kInstanceSetsSize = kInstanceDisabledSets + 4 - kInstanceActiveCount;
constexpr uint64_t kInstancePlaceSize = kInstancePosition + 12 - kInstanceRotation;
constexpr uint64_t kListHeaderSize = kListCount + 2;

// Copies instead of casting the pointer, since a field may lie unaligned in the buffer. The caller
// must keep `at` plus the size of T within the bytes.
template <class T>
T take(const uint8_t* bytes, uint64_t at) {
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

Vector3 take_point(const uint8_t* bytes, uint64_t at) {
    return {take<float>(bytes, at), take<float>(bytes, at + 4), take<float>(bytes, at + 8)};
}

Quaternion take_rotation(const uint8_t* bytes, uint64_t at) {
    return {take<float>(bytes, at), take<float>(bytes, at + 4), take<float>(bytes, at + 8),
            take<float>(bytes, at + 12)};
}

std::string unreadable(uint64_t address) {
    return fmt::format("the interiors' pool at {:#x} cannot be read", address);
}

// A list header of the definition: the address of its array and its 16-bit count.
struct ListHeader {
    uint64_t array = 0;
    uint16_t count = 0;
};

// Two hops: the definition's field holds the header's address, and the header holds the array's
// address and the count. The array itself is not touched here.
Result<ListHeader> read_list_header(uint64_t definition, uint64_t field) {
    auto header = read_game_u64(definition + field);
    if (!header) return fail(unreadable(definition));
    std::array<uint8_t, kListHeaderSize> bytes{};
    if (!read_game_memory(*header, bytes.data(), bytes.size())) return fail(unreadable(*header));
    return ListHeader{take<uint64_t>(bytes.data(), 0), take<uint16_t>(bytes.data(), kListCount)};
}

InteriorEntity decode_entity(const uint8_t* record) {
    InteriorEntity entity;
    entity.rotation = take_rotation(record, kEntityRecordRotation);
    entity.model = take<uint64_t>(record, kEntityRecordModel);
    entity.position = take_point(record, kEntityRecordPosition);
    entity.word = take<uint32_t>(record, kEntityRecordWord);
    entity.tag = take<uint32_t>(record, kEntityRecordTag);
    return entity;
}

// The records in `entities` (emptied first, its storage kept), or the address of the first one
// that cannot be read.
std::optional<uint64_t> read_records_into(std::span<const uint64_t> addresses,
                                          std::vector<InteriorEntity>& entities) {
    entities.clear();
    entities.reserve(addresses.size());
    std::array<uint8_t, kBlockSize> buffer{};
    size_t next = 0;
    while (next < addresses.size()) {
        // A batch takes the following addresses while they lie at or up to 3980 bytes after its
        // first; a lower address ends it. They need not ascend, hence the maximum. For 0x1000,
        // 0x1100, 0x1080 the span is 256, one read takes 372 bytes, and the third record is
        // decoded at offset 128.
        const uint64_t first = addresses[next];
        size_t end = next + 1;
        uint64_t span = 0;
        while (end < addresses.size() && addresses[end] >= first &&
               addresses[end] - first <= kMostBatchSpan) {
            span = std::max(span, addresses[end] - first);
            ++end;
        }
        if (!read_game_memory(first, buffer.data(), kEntityRecordSize + span)) {
            // A block that reaches into memory that cannot be read: the first record alone.
            if (span == 0 || !read_game_memory(first, buffer.data(), kEntityRecordSize)) {
                return first;
            }
            // The rest of the batch is not lost: the next round starts a new batch at the second
            // record.
            end = next + 1;
        }
        // Goes by the order of the addresses, not by place in memory, so results line up with the
        // input; a repeated address gives a repeated record.
        for (size_t index = next; index < end; ++index) {
            entities.push_back(decode_entity(buffer.data() + (addresses[index] - first)));
        }
        next = end;
    }
    return std::nullopt;
}

}  // namespace

Result<std::optional<InteriorInstance>> find_interior_instance(uint64_t image_base, uint32_t id) {
    const uint64_t site = image_base + kInteriorPoolLoad;
    // The instruction's relative operand leads to a variable, and that variable holds the pool's
    // address, hence the further read.
    auto pointer = resolve_rel32(site, kInteriorPoolOpcode);
    if (!pointer) return fail(pointer.error());
    auto pool = read_game_u64(*pointer);
    if (!pool) return fail(unreadable(*pointer));
    std::array<uint8_t, kPoolHeaderSize> header{};
    if (!read_game_memory(*pool, header.data(), header.size())) return fail(unreadable(*pool));
    const auto first_slot = take<uint64_t>(header.data(), kPoolFirstSlot);
    const auto slot_size = take<uint32_t>(header.data(), kPoolSlotSize);
    const auto slot_count = take<uint32_t>(header.data(), kPoolSlotCount);
    const auto states = take<uint64_t>(header.data(), kPoolSlotStates);
    const auto live_mask = take<uint32_t>(header.data(), kPoolLiveMask);

    // Id 0x1203 gives slot 0x12, which is 18, and generation 3. A slot beyond the pool is a
    // failure, not an empty answer.
    const uint32_t index = id >> 8;
    if (index >= slot_count) return failf("interior {:#x}: the pool has {} slots", id, slot_count);
    // Widened to 64 bits before multiplying, here and for the slot below, so a large index cannot
    // wrap.
    const uint64_t state_address = states + uint64_t{index} * 4;
    auto state = read_game_u32(state_address);
    if (!state) return fail(unreadable(state_address));
    const uint32_t generation = (*state >> kSlotGenerationShift) & 0x7F;
    // Every bit of the live mask must be set in the state: mask 6 with state 4 leaves 2, so the
    // slot is not live. A different generation means that the id does not belong to what the slot
    // now holds.
    if ((live_mask & ~*state) != 0 || first_slot == 0 || generation != (id & 0x7F)) {
        return std::optional<InteriorInstance>{};
    }
    const uint64_t instance = first_slot + uint64_t{index} * slot_size;
    auto link = read_game_u64(instance + kInstanceLink);
    if (!link) return fail(unreadable(instance));
    // A live slot may still have no link or definition; that counts as no interior rather than as
    // an error.
    if (*link == 0) return std::optional<InteriorInstance>{};
    auto definition = read_game_u64(*link + kLinkDefinition);
    if (!definition) return fail(unreadable(*link));
    if (*definition == 0) return std::optional<InteriorInstance>{};
    return std::optional<InteriorInstance>{InteriorInstance{instance, *definition}};
}

namespace {

// The records of `count` of `size` bytes at `address`, each taken by `take_record`, read in
// blocks of at most 4096 bytes on the stack; false when a block cannot be read.
template <class Take>
bool read_record_array(uint64_t address, uint64_t count, uint64_t size, Take take_record) {
    std::array<uint8_t, kBlockSize> block{};
    // `size` must be from 1 to 4096: a larger one would make this 0 and the loop would never
    // advance. Records of 12 bytes, for instance, go 341 to a block, so none is split between
    // reads.
    const uint64_t per_block = kBlockSize / size;
    for (uint64_t first = 0; first < count; first += per_block) {
        const uint64_t records = std::min(per_block, count - first);
        // Records from earlier blocks have already been handed over by now, so the caller must
        // discard them on false. A count of 0 reads nothing and succeeds.
        if (!read_game_memory(address + first * size, block.data(), records * size)) return false;
        for (uint64_t at = 0; at < records * size; at += size)
            take_record(block.data() + at);
    }
    return true;
}

}  // namespace

Result<std::optional<InteriorSets>> read_interior_sets(uint64_t image_base, uint32_t id) {
    InteriorSets sets;
    auto read = read_interior_sets_into(sets, image_base, id);
    if (!read) return fail(read.error());
    // Three outcomes are kept apart: a failure, no live interior, and sets, which may be empty
    // lists.
    if (!*read) return std::optional<InteriorSets>{};
    return std::optional<InteriorSets>{std::move(sets)};
}

Result<bool> read_interior_sets_into(InteriorSets& sets, uint64_t image_base, uint32_t id) {
    // Emptied before anything can fail, so that no set of a previously read interior remains on an
    // early return.
    sets.defined.clear();
    sets.active.clear();
    sets.disabled_sets = 0;
    auto found = find_interior_instance(image_base, id);
    if (!found) return fail(found.error());
    if (!*found) return false;
    const InteriorInstance interior = **found;

    auto defined = read_list_header(interior.definition, kDefinitionSets);
    if (!defined) return fail(defined.error());
    std::array<uint8_t, kInstanceSetsSize> counts{};
    // One read brings the active count, the address of the active records and the disabled value;
    // the offsets below are relative to the count.
    if (!read_game_memory(interior.instance + kInstanceActiveCount, counts.data(), counts.size())) {
        return fail(unreadable(interior.instance));
    }
    const auto active_count = take<uint32_t>(counts.data(), 0);
    const auto active_records =
        take<uint64_t>(counts.data(), kInstanceActiveRecords - kInstanceActiveCount);
    const auto disabled =
        take<uint32_t>(counts.data(), kInstanceDisabledSets - kInstanceActiveCount);
    // Exactly 4096 still passes. The check must stay ahead of both reserves, which trust these
    // counts.
    if (defined->count > kMostInteriorSets || active_count > kMostInteriorSets) {
        return failf("interior {:#x}: {} sets, {} active: a misread", id, defined->count,
                     active_count);
    }

    sets.disabled_sets = disabled;
    sets.defined.reserve(defined->count);
    if (!read_record_array(
            defined->array, defined->count, kSetRecordSize, [&](const uint8_t* record) {
                sets.defined.push_back(
                    {take<uint32_t>(record, 0), take<uint16_t>(record, kSetRecordWord)});
            })) {
        // Drops what earlier blocks had added, so a failed read leaves no partial list.
        sets.defined.clear();
        return fail(unreadable(defined->array));
    }
    sets.active.reserve(active_count);
    if (!read_record_array(
            active_records, active_count, kActiveRecordSize,
            [&](const uint8_t* record) { sets.active.push_back(take<uint32_t>(record, 0)); })) {
        sets.defined.clear();
        sets.active.clear();
        return fail(unreadable(active_records));
    }
    return true;
}

// Unlike the set reader this does not clear its output first: after false or an early failure
// `entities` may still hold an earlier interior, so use it only after true.
Result<bool> read_interior_entities_into(InteriorEntities& entities,
                                         std::vector<uint64_t>& addresses, uint64_t image_base,
                                         uint32_t id) {
    auto found = find_interior_instance(image_base, id);
    if (!found) return fail(found.error());
    if (!*found) return false;
    const InteriorInstance interior = **found;

    std::array<uint8_t, kInstancePlaceSize> place{};
    if (!read_game_memory(interior.instance + kInstanceRotation, place.data(), place.size())) {
        return fail(unreadable(interior.instance));
    }
    entities.rotation = take_rotation(place.data(), 0);
    entities.position = take_point(place.data(), kInstancePosition - kInstanceRotation);

    auto list = read_list_header(interior.definition, kDefinitionEntities);
    if (!list) return fail(list.error());
    // Checked before the resize, which sets the length of the read that follows.
    if (list->count > kMostInteriorEntities) {
        return failf("interior {:#x}: {} entities: a misread", id, list->count);
    }
    addresses.resize(list->count);
    if (!read_game_memory(list->array, addresses.data(), addresses.size() * 8)) {
        return fail(unreadable(list->array));
    }
    // A value here is the address that failed; empty means success.
    if (std::optional<uint64_t> bad = read_records_into(addresses, entities.entities)) {
        return fail(unreadable(*bad));
    }
    return true;
}

Result<std::optional<InteriorEntities>> read_interior_entities(uint64_t image_base, uint32_t id) {
    InteriorEntities entities;
    // Scratch space for this call alone; callers that read repeatedly can keep theirs with the
    // `_into` form.
    std::vector<uint64_t> addresses;
    auto read = read_interior_entities_into(entities, addresses, image_base, id);
    if (!read) return fail(read.error());
    if (!*read) return std::optional<InteriorEntities>{};
    return std::optional<InteriorEntities>{std::move(entities)};
}

std::optional<std::vector<InteriorEntity>> read_entity_records(
    std::span<const uint64_t> addresses) {
    std::vector<InteriorEntity> entities;
    // The sense is reversed: an address returned means failure, and the records read before it are
    // dropped.
    if (read_records_into(addresses, entities)) return std::nullopt;
    return entities;
}

}  // namespace marrowick
