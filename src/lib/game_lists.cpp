/*
 * Copies lists out of the game's memory, checking each header before its count sizes a buffer. The
 * caller supplies the address of an entity list, while the slot table's address is worked out from
 * two instructions in the game's code, based on the image in the parking cell, and then kept. When
 * a header or the entries cannot be read, the caller's vector ends up empty, so partly read
 * entries never get out.
 */
#include "lib/game_lists.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "lib/game_image.hpp"
#include "lib/game_memory.hpp"
#include "lib/game_records.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"

namespace marrowick {
namespace {

// Both instructions must agree with the known layout: the records operand has to land on the
// expected header, and the count operand exactly 8 bytes after it. Either mismatch fails, so no
// address from unfamiliar code is passed on.
Result<uint64_t> find_property_table_header(uint64_t image) {
    auto count_address = resolve_rel32(image + kPropertyCountLoad, kPropertyCountOpcode);
    if (!count_address) return fail(count_address.error());
    auto records_address = resolve_rel32(image + kPropertyRecordsLoad, kPropertyRecordsOpcode);
    if (!records_address) return fail(records_address.error());
    if (*records_address != image + kPropertySlotHeader ||
        *count_address != *records_address + offsetof(PropertySlotHeader, count)) {
        return fail("unrecognised property table operands");
    }
    return *records_address;
}

// The cell holds an optional so that a failed check is remembered too: later calls get none
// without decoding or logging again, whatever image base they pass.
OnceCell<std::optional<uint64_t>> property_table_header;

}  // namespace

Result<std::vector<EntityListEntry>> read_game_entity_list(uint64_t list, std::string_view name,
                                                           uint32_t most_entries) {
    std::vector<EntityListEntry> entries;
    if (Status read = read_game_entity_list_into(entries, list, name, most_entries); !read) {
        return fail(read.error());
    }
    return entries;
}

Status read_game_entity_list_into(std::vector<EntityListEntry>& entries, uint64_t list,
                                  std::string_view name, uint32_t most_entries) {
    entries.clear();
    if (list == 0) return {};
    auto unreadable = [&] {
        return failf("the game's list of {} at {:#x} cannot be read", name, list);
    };
    // The count and the element size, in one read of the header from the count on.
    constexpr size_t kFrom = offsetof(CountedListHeader, count);
    // The range runs from byte 8 to byte 20 of the header, so 12 bytes are read to their own
    // places in the struct and the rest stays zero.
    constexpr size_t kTo = offsetof(CountedListHeader, element_size) + sizeof(uint32_t);
    CountedListHeader header{};
    if (!read_game_memory(list + kFrom, reinterpret_cast<uint8_t*>(&header) + kFrom, kTo - kFrom)) {
        return unreadable();
    }
    const uint32_t count = header.count;
    const uint32_t element_size = header.element_size;
    // This must come before the resize, or a garbage count could ask for a huge allocation. A
    // count equal to the limit still passes.
    if (count > most_entries || element_size != 16) {
        return failf("the list of {} holds {} of {} bytes, not entities", name, count,
                     element_size);
    }
    // All entries in one read from +40: two little-endian words each, or none at all.
    static_assert(sizeof(EntityListEntry) == 16);
    entries.resize(count);
    // An empty list succeeds without a second read. Three entries take 48 bytes from the address
    // plus 40.
    if (count > 0 &&
        !read_game_memory(list + sizeof(CountedListHeader), entries.data(), 16ull * count)) {
        entries.clear();
        return unreadable();
    }
    return {};
}

std::optional<uint64_t> locate_property_table(uint64_t image_base) {
    return property_table_header.get_or_init([image_base]() -> std::optional<uint64_t> {
        auto header = find_property_table_header(image_base);
        if (!header) {
            logf("garage fallback disabled: {}", header.error());
            return std::nullopt;
        }
        return *header;
    });
}

std::vector<PropertySlotRecord> read_game_slot_list() {
    std::vector<PropertySlotRecord> slots;
    read_game_slot_list(slots);
    return slots;
}

void read_game_slot_list(std::vector<PropertySlotRecord>& slots) {
    slots.clear();
    const uint64_t* image = parking_game_image().get();
    if (image == nullptr) return;
    auto header = locate_property_table(*image);
    if (!header) return;
    // The records pointer, the 16-bit count and the 16-bit capacity, in one read.
    PropertySlotHeader table{};
    // Capacity ends at byte 12, while the struct is padded to 16, so its full size is not used
    // here.
    if (!read_game_memory(*header, &table, offsetof(PropertySlotHeader, capacity) + 2)) return;
    const uint16_t count = table.count;
    // A count outside 1 to 64 rejects the whole table: 65 gives an empty result, not the first 64
    // records.
    if (count < 1 || count > 64 || count > table.capacity || table.records == 0) return;
    const uint64_t records = table.records;
    slots.resize(count);
    if (!read_game_memory(records, slots.data(), slots.size() * sizeof(PropertySlotRecord))) {
        slots.clear();
    }
}

bool is_managed_garage_item(uint32_t item) {
    return std::find(std::begin(kManagedGarageItems), std::end(kManagedGarageItems), item) !=
           std::end(kManagedGarageItems);
}

std::optional<uint8_t> find_slot_flag(std::span<const PropertySlotRecord> records, uint32_t item) {
    for (const PropertySlotRecord& record : records) {
        uint32_t record_item = 0;
        // A byte array promises no alignment for a 32-bit word, so the id is copied out.
        std::memcpy(&record_item, record.data(), sizeof record_item);
        if (record_item == item) return record[kSlotFlagPosition];
    }
    return std::nullopt;
}

}  // namespace marrowick
