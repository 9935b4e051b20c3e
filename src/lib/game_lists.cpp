#include "lib/game_lists.hpp"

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

OnceCell<std::optional<uint64_t>> property_table_header;

}  // namespace

Result<std::vector<EntityListEntry>> read_game_entity_list(uint64_t list, std::string_view name,
                                                           uint32_t most_entries) {
    if (list == 0) return std::vector<EntityListEntry>{};
    auto unreadable = [&] {
        return failf("the game's list of {} at {:#x} cannot be read", name, list);
    };
    auto count = read_game_u32(list + 8);
    auto element_size = read_game_u32(list + 16);
    if (!count || !element_size) return unreadable();
    if (*count > most_entries || *element_size != 16) {
        return failf("the list of {} holds {} of {} bytes, not entities", name, *count,
                     *element_size);
    }
    std::vector<EntityListEntry> entries;
    entries.reserve(*count);
    for (uint32_t i = 0; i < *count; ++i) {
        auto first = read_game_u64(list + 40 + 16ull * i);
        auto second = read_game_u64(list + 48 + 16ull * i);
        if (!first || !second) return unreadable();
        entries.push_back({*first, *second});
    }
    return entries;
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
    const uint64_t* image = parking_game_image().get();
    if (image == nullptr) return {};
    auto header = locate_property_table(*image);
    if (!header) return {};
    auto records = read_game_u64(*header);
    auto count = read_game_u16(*header + 8);
    auto capacity = read_game_u16(*header + 10);
    if (!records || !count || !capacity || *count < 1 || *count > 64 || *count > *capacity ||
        *records == 0) {
        return {};
    }
    std::vector<PropertySlotRecord> slots(*count);
    if (!read_game_memory(*records, slots.data(), slots.size() * sizeof(PropertySlotRecord))) {
        return {};
    }
    return slots;
}

}  // namespace marrowick
