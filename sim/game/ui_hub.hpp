// The game's UI event hub: the instruction of the build's code that loads the variable holding
// the hub's address (0 until the game made the hub), the hub object with its map of registered
// event keys, and the map's groups (16 control bytes, then 16 entries of a 32-bit key and 8
// bytes of the game's). The mod reads all of it through game memory. Around what it reads lie
// other bytes: noise beside the variable, the group count and the groups' address, the rest of
// each entry, and in empty slots the keys that were removed from them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game_image.hpp"

namespace sim {

class UiHub {
public:
    explicit UiHub(GameImage& image);

    // The game makes its hub (again): a map of `groups` groups with every slot empty.
    void make_hub(uint32_t groups);
    // A key registered in the next free slot, the slots taken in a scattered order.
    void add_key(uint32_t key);
    // One slot by hand: its control byte (0x80 and above for an empty or deleted slot) and the
    // key its entry holds.
    void put_slot(uint32_t group, uint32_t slot, uint8_t control, uint32_t key);

    // Knobs: the variable holds 0 again; the count says otherwise than the groups laid out; the
    // load instruction's second byte differs; the hub or its groups cannot be read.
    void remove_hub();
    void set_group_count(uint32_t count);
    void change_load_opcode();
    void make_hub_unreadable();
    void make_groups_unreadable();

    uint64_t hub_address() const;
    uint64_t groups_address() const;

private:
    uint8_t* group_bytes(uint32_t group) const;

    GameImage& image_;
    uint64_t variable_ = 0;  // image offset of the variable
    uint64_t hub_ = 0;       // image offset of the hub object
    uint64_t groups_ = 0;    // image offset of group 0
    uint32_t group_count_ = 0;
    size_t next_slot_ = 0;  // for `add_key`
    uint64_t noise_ = 0x2545F4914F6CDD1D;
};

}  // namespace sim
