// The game's interiors read from its own memory: the pool of loaded interior instances, an
// instance's definition, its entity sets (those it defines and those that are on) and the
// entities that it places. An interior is named by the 32-bit id that the natives give: bits 8
// to 31 its slot in the pool, bits 0 to 6 the slot's generation. Every reader answers a value,
// none when the id names no live interior, or a failure text (addresses and ids in "0x" and
// lower-case hexadecimal); nothing is cached between calls.
// Threads: the script thread only (what the game changes during its update is read whole).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/pose.hpp"

namespace marrowick {

struct InteriorInstance {
    uint64_t instance = 0;
    uint64_t definition = 0;
    bool operator==(const InteriorInstance&) const = default;
};

struct DefinedSet {
    uint32_t hash = 0;
    uint16_t word = 0;  // carried beside the hash
    bool operator==(const DefinedSet&) const = default;
};

struct InteriorSets {
    std::vector<DefinedSet> defined;  // in the definition's order
    std::vector<uint32_t> active;     // the hashes of the sets that are on, in the instance's order
    uint32_t disabled_sets = 0;
};

// One entity that the interior places, relative to the interior.
struct InteriorEntity {
    Quaternion rotation;
    uint64_t model = 0;
    Vector3 position;
    uint32_t word = 0;
    uint32_t tag = 0;
};

struct InteriorEntities {
    std::vector<InteriorEntity> entities;  // in the order of the definition's address array
    Quaternion rotation;                   // the instance's
    Vector3 position;
};

// The most sets, active sets and entities that a definition and an instance may give; more is a
// misread of the game's memory, refused before anything is allocated.
inline constexpr uint32_t kMostInteriorSets = 4096;
inline constexpr uint32_t kMostInteriorEntities = 16384;

Result<std::optional<InteriorInstance>> find_interior_instance(uint64_t image_base, uint32_t id);
Result<std::optional<InteriorSets>> read_interior_sets(uint64_t image_base, uint32_t id);
// The same into `sets`, whose lists keep their storage from one read to the next; false when
// the id names no live interior.
Result<bool> read_interior_sets_into(InteriorSets& sets, uint64_t image_base, uint32_t id);
Result<std::optional<InteriorEntities>> read_interior_entities(uint64_t image_base, uint32_t id);
// The same into `entities`, with `addresses` for the definition's address array, both keeping
// their storage from one read to the next; false when the id names no live interior.
Result<bool> read_interior_entities_into(InteriorEntities& entities,
                                         std::vector<uint64_t>& addresses, uint64_t image_base,
                                         uint32_t id);

// The entity records at these addresses, in their order, read in blocks of at most 4096 bytes
// (records that lie close together share one read); none when a record cannot be read.
std::optional<std::vector<InteriorEntity>> read_entity_records(std::span<const uint64_t> addresses);

}  // namespace marrowick
