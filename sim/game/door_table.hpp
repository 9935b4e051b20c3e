// The game's door table: two instructions of the build's code that load the number of groups
// and the address of the first group, the groups themselves (16 control bytes, then 16 slots of
// a door id and the address of its object) and the door objects with their kind byte and state
// word. The mod reads all of it through game memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/game_image.hpp"

namespace sim {

inline constexpr size_t kDoorGroupSize = 272;
inline constexpr size_t kDoorGroupSlots = 16;
inline constexpr uint32_t kMostDoorGroups = 1048576;
inline constexpr uint64_t kDoorKindAt = 0x20;
inline constexpr uint64_t kDoorStateAt = 0x34;
// Two flag words that the game keeps for a door it works itself: a garage's roll-up shutter is
// worked for its owner only while the first has bit 0 set and the second has it clear.
inline constexpr uint64_t kDoorWorkedAt = 0x80;
inline constexpr uint64_t kDoorHeldBackAt = 0x84;
inline constexpr size_t kDoorObjectSize = 0x90;

// The kinds of door object the mod works.
inline constexpr uint8_t kHingedDoor = 1;
inline constexpr uint8_t kGate = 3;
inline constexpr uint8_t kGarageDoor = 6;
inline constexpr uint8_t kGarageShutter = 10;

// A shutter as the game keeps it while nobody works it: locked (bit 0), with other bits of its
// own around; and its two flag words with noise around bit 0.
inline constexpr uint32_t kShutterLocked = 0x00100001;
inline constexpr uint32_t kShutterWorked = 0x5a3c0e01;
inline constexpr uint32_t kShutterHeldBack = 0x00c3a500;

class DoorTable {
public:
    explicit DoorTable(GameImage& image);

    // A table of `groups` empty groups, in place of the one before. The groups are laid out so
    // that group 16, where the mod's second read of 16 groups begins, starts a page.
    void reset(uint32_t groups);
    // A door object of that kind and state in the next free slot of the table (the table
    // grows by a group when it is full); answers the object's address.
    uint64_t add_door(uint64_t id, uint8_t kind, uint32_t state = 0);
    // A slot filled by hand: full or empty, with whatever id and object it holds.
    void set_slot(uint32_t group, uint32_t slot, bool full, uint64_t id, uint64_t object);
    // A door object that no slot names yet.
    uint64_t make_object(uint8_t kind, uint32_t state = 0);
    // A garage shutter in the next free slot, locked and workable; answers its object.
    uint64_t add_shutter(uint64_t id, uint32_t state = kShutterLocked);
    // The object's two flag words (kDoorWorkedAt, kDoorHeldBackAt).
    void set_flag_words(uint64_t object, uint32_t worked, uint32_t held_back);

    // The object of the last full slot with the id, as the game finds a door; none without one.
    std::optional<uint64_t> find_object(uint64_t id) const;
    uint8_t kind_of(uint64_t object) const;
    uint32_t state_of(uint64_t object) const;
    void set_state(uint64_t object, uint32_t state);

    // Knobs: the count instruction's or the table instruction's first byte differs; the count
    // cell says otherwise than the groups laid out; the table cell points elsewhere; the groups
    // from `group` on (it must start a page, or be 0) cannot be read.
    void change_count_opcode();
    void change_table_opcode();
    void set_group_count(uint32_t count);
    void set_table_pointer(uint64_t address);
    void make_groups_unreadable(uint32_t group);
    void make_count_cell_unreadable();
    void make_object_unreadable(uint64_t object);

    uint32_t groups() const { return groups_; }
    uint64_t table_address() const;
    uint64_t group_address(uint32_t group) const;
    uint64_t count_cell_address() const;
    uint64_t table_cell_address() const;

private:
    uint8_t* group_bytes(uint32_t group) const;
    void lay_out(uint32_t groups, const std::vector<uint8_t>& keep);

    GameImage& image_;
    uint64_t cells_ = 0;   // the count cell and the table cell, with noise around them
    uint64_t region_ = 0;  // page-aligned room for the groups
    size_t region_size_ = 0;
    uint64_t table_ = 0;  // image offset of group 0
    uint32_t groups_ = 0;
    uint64_t next_slot_ = 0;  // for `add_door`
    uint64_t noise_ = 0x9E3779B97F4A7C15;
};

}  // namespace sim
