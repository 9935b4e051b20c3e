// The game's pool of loaded interiors in the double's image: the instruction of the build's code
// that loads the pool's address, the pool's header, its slots with their state words, and for
// each interior its instance, the link to its definition, the definition with its entity and set
// lists, the set records (40 bytes), the active-set records (24 bytes) and the entity records
// (116 bytes), placed close together so that a reader's blocks meet several records. Noise fills
// every byte the mod must not read. The mod reads all of it through game memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/game_image.hpp"
#include "game/world/cells.hpp"

namespace sim {

struct PoolEntity {
    std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w relative to the interior
    uint64_t model = 0;
    Vector3 position;
    uint32_t word = 0;
    uint32_t tag = 0;
};

struct PoolSet {
    uint32_t hash = 0;
    uint16_t word = 0;
};

struct PoolInterior {
    std::array<float, 4> rotation{0, 0, 0, 1};
    Vector3 position;
    std::vector<PoolSet> defined;
    std::vector<uint32_t> active;
    uint32_t disabled_sets = 0;
    std::vector<PoolEntity> entities;
    // The distance from each entity record's start to the next one's; the records stand
    // `kEntityStride` apart where this says nothing.
    std::vector<uint64_t> strides;
};

class InteriorPool {
public:
    static constexpr uint32_t kSlots = 16;
    static constexpr uint64_t kEntityStride = 132;
    static constexpr uint32_t kLiveMask = 0x00000005;

    explicit InteriorPool(GameImage& image);

    // Lays the interior out in the next free slot; its id carries the slot, the slot's
    // generation and bit 7 set (which no reader compares).
    uint32_t add(const PoolInterior& interior);

    // The interior's active sets as the game switched them.
    void set_active(uint32_t id, const std::vector<uint32_t>& active);

    // Knobs: the instruction's bytes differ; the header's slot count; a slot's state word; the
    // instance's link, or the link's definition, made 0; counts that disagree with the records;
    // a page-aligned range of the double's own memory made unreadable.
    void change_opcode();
    void set_slot_count(uint32_t count);
    void set_state_word(uint32_t id, uint32_t word);
    uint32_t state_word(uint32_t id) const;
    void clear_link(uint32_t id);
    void clear_definition(uint32_t id);
    void set_counts(uint32_t id, uint16_t defined, uint32_t active);
    void set_entity_count(uint32_t id, uint16_t count);
    void make_unreadable(uint64_t address, size_t size);

    // Addresses, for tests that break or look at one record.
    uint64_t instance_address(uint32_t id) const;
    uint64_t entity_record_address(uint32_t id, size_t index) const;
    uint64_t pointer_cell_address() const;
    uint64_t header_address() const;

private:
    struct Laid {
        uint64_t instance = 0;  // image offsets
        uint64_t link = 0;
        uint64_t definition = 0;
        uint64_t entity_header = 0;
        uint64_t set_header = 0;
        std::vector<uint64_t> records;
    };
    uint64_t noisy_block(size_t size, size_t align = 16);
    const Laid& laid(uint32_t id) const;

    GameImage& image_;
    uint64_t cell_ = 0;  // the pointer variable, with noise around it
    uint64_t header_ = 0;
    uint64_t slots_ = 0;
    uint64_t states_ = 0;
    std::vector<Laid> laid_;
    uint64_t noise_ = 0xD1B54A32D192ED03;
};

}  // namespace sim
