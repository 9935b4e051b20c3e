/*
 * Builds the door table that the mod reads through game memory, and keeps it changeable for tests.
 * The constructor allocates the two cells and writes the code that loads them; lay_out then
 * allocates the groups and publishes their number and address in those cells, so the code itself
 * stays as it is when the table is replaced or grows. Doors go in through add_door, which makes an
 * object and claims an empty slot with set_slot. Positions inside the class are image offsets,
 * while objects are passed around as absolute addresses.
 */
#include "game/door_table.hpp"

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"

namespace sim {
namespace {

constexpr uint64_t kPage = 4096;
// Group 0 lies this far into its region, so that group 16 starts the third page.
constexpr uint64_t kGroupStart = 2 * kPage - 16 * kDoorGroupSize;
constexpr uint8_t kEmptyBit = 0x80;
constexpr uint64_t kCountAt = 8;   // in the cells' page: noise, the u32 count, noise
constexpr uint64_t kTableAt = 24;  // noise, the u64 table address, noise

// The order in which `add_door` fills the slots of a group: scattered, as a hash table's are.
constexpr uint8_t kSlotOrder[kDoorGroupSlots] = {3,  11, 0,  7, 14, 5, 9,  1,
                                                 12, 6,  15, 2, 10, 4, 13, 8};

// Rounds up to a multiple of `to`: 4112 with 4096 gives 8192, and an exact multiple stays as it
// is.
uint64_t round_up(uint64_t value, uint64_t to) {
    return (value + to - 1) / to * to;
}

}  // namespace

DoorTable::DoorTable(GameImage& image) : image_(image) {
    cells_ = image_.alloc_data(kPage, kPage);
    for (uint64_t at = 0; at < 48; at += 8)
        image_.put<uint64_t>(cells_ + at, 0xC0FFEE00D00D0000 | at);
    // Only the low half of the word at 8 becomes the count; the noise above it would spoil a
    // 64-bit read.
    image_.put<uint32_t>(cells_ + kCountAt, 0);
    image_.put<uint64_t>(cells_ + kTableAt, 0);

    CodeWriter code(image_, kDoorCountSite);
    code.mov32_load_rip(Reg::rdx, cells_ + kCountAt);              // the group count
    code.test32(Reg::rdx, Reg::rdx).je_rel32(kDoorTableSite + 7);  // none: to the ret
    code.mov(Reg::rbx, Reg::rcx);
    // The instructions so far take 6 + 2 + 6 + 3 = 17 bytes, which leads from 0x6867F6 exactly to
    // 0x686807. The je target above counts on this too, as it skips the 7-byte table load to reach
    // the ret.
    if (code.offset() != kDoorTableSite) throw std::logic_error("the door sites do not meet");
    code.mov_load_rip(Reg::rax, cells_ + kTableAt);  // the first group
    code.ret();
}

void DoorTable::reset(uint32_t groups) {
    lay_out(groups, {});
    next_slot_ = 0;
}

// `keep` holds the bytes of the groups to carry over and must not be longer than the new groups.
// Both cells are rewritten, so a count or pointer set by hand before this is lost, and group
// addresses taken earlier no longer name the current table.
void DoorTable::lay_out(uint32_t groups, const std::vector<uint8_t>& keep) {
    // The spare page at the end leaves something to make unreadable behind a full read: 16 groups
    // end at 3840 + 4352 = 8192, and the region is 12288 bytes long.
    region_size_ = round_up(kGroupStart + uint64_t{groups} * kDoorGroupSize, kPage) + kPage;
    region_ = image_.alloc_data(region_size_, kPage);
    table_ = region_ + kGroupStart;
    groups_ = groups;
    for (uint32_t group = 0; group < groups; ++group) {
        uint8_t* bytes = group_bytes(group);
        for (size_t slot = 0; slot < kDoorGroupSlots; ++slot) {
            // Empty slots keep what an earlier door left in them.
            noise_ = noise_ * 6364136223846793005 + 1442695040888963407;
            bytes[slot] = static_cast<uint8_t>(kEmptyBit | (noise_ >> 57));
            std::memcpy(bytes + 16 + slot * 16, &noise_, 8);
            // The stale address points into the region's first page, so a reader that ignores the
            // control byte gets a plausible pointer and not an obvious zero.
            const uint64_t stale_object = image_.address(region_) + (noise_ & 0xFF0);
            std::memcpy(bytes + 24 + slot * 16, &stale_object, 8);
        }
    }
    if (!keep.empty()) std::memcpy(image_.at(table_), keep.data(), keep.size());
    image_.put<uint32_t>(cells_ + kCountAt, groups);
    image_.put<uint64_t>(cells_ + kTableAt, image_.address(table_));
}

uint8_t* DoorTable::group_bytes(uint32_t group) const {
    return image_.at(table_ + uint64_t{group} * kDoorGroupSize);
}

uint64_t DoorTable::make_object(uint8_t kind, uint32_t state) {
    // A page of its own, so that one object can be made unreadable alone.
    const uint64_t object = image_.alloc_data(kPage, kPage);
    for (uint64_t at = 0; at < kDoorObjectSize; ++at)
        *image_.at(object + at) = static_cast<uint8_t>(0xA5 ^ at);
    *image_.at(object + kDoorKindAt) = kind;
    image_.put<uint32_t>(object + kDoorStateAt, state);
    return image_.address(object);
}

uint64_t DoorTable::add_shutter(uint64_t id, uint32_t state) {
    const uint64_t object = add_door(id, kGarageShutter, state);
    // The fill pattern of make_object leaves bit 0 set in both words (0xA5 ^ 0x80 = 0x25, 0xA5 ^
    // 0x84 = 0x21), which would read as a shutter held back.
    set_flag_words(object, kShutterWorked, kShutterHeldBack);
    return object;
}

void DoorTable::set_flag_words(uint64_t object, uint32_t worked, uint32_t held_back) {
    image_.put<uint32_t>(object - image_.address() + kDoorWorkedAt, worked);
    image_.put<uint32_t>(object - image_.address() + kDoorHeldBackAt, held_back);
}

uint64_t DoorTable::add_door(uint64_t id, uint8_t kind, uint32_t state) {
    const uint64_t object = make_object(kind, state);
    // The second attempt runs after the table has grown by one group, whose 16 slots are empty. A
    // table of 0 groups takes this way for its first door.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (uint8_t slot : kSlotOrder) {
            // Groups are the inner loop, so doors spread over them: in two empty groups the first
            // three go to group 0 slot 3, group 1 slot 3 and group 0 slot 11.
            for (uint32_t group = 0; group < groups_; ++group) {
                if ((group_bytes(group)[slot] & kEmptyBit) == 0) continue;
                set_slot(group, slot, true, id, object);
                return object;
            }
        }
        std::vector<uint8_t> keep(image_.at(table_),
                                  image_.at(table_) + uint64_t{groups_} * kDoorGroupSize);
        lay_out(groups_ + 1, keep);
    }
    throw std::logic_error("no free door slot");
}

void DoorTable::set_slot(uint32_t group, uint32_t slot, bool full, uint64_t id, uint64_t object) {
    if (group >= groups_ || slot >= kDoorGroupSlots) throw std::out_of_range("no such door slot");
    uint8_t* bytes = group_bytes(group);
    noise_ = noise_ * 6364136223846793005 + 1442695040888963407;
    // A full slot's control byte holds seven bits of the id's hash.
    const uint8_t low = static_cast<uint8_t>((noise_ >> 57) | 1);
    bytes[slot] = full ? static_cast<uint8_t>(low & 0x7F) : static_cast<uint8_t>(kEmptyBit | low);
    std::memcpy(bytes + 16 + slot * 16, &id, 8);
    std::memcpy(bytes + 24 + slot * 16, &object, 8);
}

// Last means by position, not by time: three doors added under one id to a single empty group land
// in slots 3, 11 and 0, and the one in slot 11 is found. The scan uses the laid-out groups,
// whatever the two cells say.
std::optional<uint64_t> DoorTable::find_object(uint64_t id) const {
    std::optional<uint64_t> found;
    for (uint32_t group = 0; group < groups_; ++group) {
        const uint8_t* bytes = group_bytes(group);
        for (size_t slot = 0; slot < kDoorGroupSlots; ++slot) {
            if ((bytes[slot] & kEmptyBit) != 0) continue;
            uint64_t slot_id;
            uint64_t object;
            std::memcpy(&slot_id, bytes + 16 + slot * 16, 8);
            std::memcpy(&object, bytes + 24 + slot * 16, 8);
            if (slot_id == id) found = object;
        }
    }
    return found;
}

// `object` must be an address from make_object; subtracting the image's base turns it back into an
// offset.
uint8_t DoorTable::kind_of(uint64_t object) const {
    return *image_.at(object - image_.address() + kDoorKindAt);
}

uint32_t DoorTable::state_of(uint64_t object) const {
    return image_.get<uint32_t>(object - image_.address() + kDoorStateAt);
}

void DoorTable::set_state(uint64_t object, uint32_t state) {
    image_.put<uint32_t>(object - image_.address() + kDoorStateAt, state);
}

// Changes the ModRM byte, so the register differs while the instruction's length and displacement
// stay the same.
void DoorTable::change_count_opcode() {
    *image_.at(kDoorCountSite + 1) = 0x0D;  // mov ecx, [rip + d]
}

void DoorTable::change_table_opcode() {
    *image_.at(kDoorTableSite + 2) = 0x0D;  // mov rcx, [rip + d]
}

// Leaves `groups_` alone, so add_door and find_object still work on the real groups.
void DoorTable::set_group_count(uint32_t count) {
    image_.put<uint32_t>(cells_ + kCountAt, count);
}

void DoorTable::set_table_pointer(uint64_t address) {
    image_.put<uint64_t>(cells_ + kTableAt, address);
}

void DoorTable::make_groups_unreadable(uint32_t group) {
    // Group 0 starts 3840 bytes into its page, so rounding down takes the whole region. Group 16
    // starts at 8192 exactly; group 17 would drag group 16 along and is refused.
    const uint64_t from = (table_ + uint64_t{group} * kDoorGroupSize) / kPage * kPage;
    if (group != 0 && from != table_ + uint64_t{group} * kDoorGroupSize) {
        throw std::invalid_argument("the group does not start a page");
    }
    image_.make_unreadable(from, region_ + region_size_ - from);
}

void DoorTable::make_count_cell_unreadable() {
    // The table cell lies in the same page and becomes unreadable with it.
    image_.make_unreadable(cells_, kPage);
}

void DoorTable::make_object_unreadable(uint64_t object) {
    image_.make_unreadable(object - image_.address(), kPage);
}

uint64_t DoorTable::table_address() const {
    return image_.address(table_);
}

uint64_t DoorTable::group_address(uint32_t group) const {
    return image_.address(table_ + uint64_t{group} * kDoorGroupSize);
}

uint64_t DoorTable::count_cell_address() const {
    return image_.address(cells_ + kCountAt);
}

uint64_t DoorTable::table_cell_address() const {
    return image_.address(cells_ + kTableAt);
}

}  // namespace sim
