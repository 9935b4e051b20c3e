/*
 * Asks a native for the list of an interior's set and reads that list into a vector; the returning
 * form wraps the one that fills the caller's vector.
 */
#include "natives/entity_sets.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/native_answers.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kMostSetEntities = 4096;

}  // namespace

Result<std::vector<EntityListEntry>> read_set_entity_array(uint32_t interior, uint32_t set) {
    std::vector<EntityListEntry> entries;
    if (Status read = read_set_entity_array_into(entries, interior, set); !read) {
        return fail(read.error());
    }
    return entries;
}

Status read_set_entity_array_into(std::vector<EntityListEntry>& entries, uint32_t interior,
                                  uint32_t set) {
    // Cleared before the native call, so a failed call leaves no entries of an earlier set behind.
    entries.clear();
    const std::array<uint64_t, 2> arguments{interior, set};
    auto list = call_native_cell(kSetEntitiesNative, arguments);
    if (!list) return fail(list.error());
    return read_game_entity_list_into(entries, *list, "a set's entities", kMostSetEntities);
}

}  // namespace marrowick
