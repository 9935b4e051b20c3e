#include "natives/entity_sets.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/native_answers.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kMostSetEntities = 4096;

}  // namespace

Result<std::vector<EntityListEntry>> read_set_entity_array(uint32_t interior, uint32_t set) {
    const std::array<uint64_t, 2> arguments{interior, set};
    auto list = call_native_cell(kSetEntitiesNative, arguments);
    if (!list) return fail(list.error());
    return read_game_entity_list(*list, "a set's entities", kMostSetEntities);
}

}  // namespace marrowick
