#include "game/ui_hub.hpp"

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"
#include "game/game_build.hpp"

namespace sim {
namespace {

constexpr uint64_t kPage = 4096;
constexpr uint8_t kEmptyBit = 0x80;
constexpr uint64_t kVariableAt = 8;  // in its page: noise, the variable, noise

// The order in which `add_key` fills the slots of a group: scattered, as a hash map's are.
constexpr uint8_t kSlotOrder[ui_hub::kSlots] = {9,  2, 14, 5, 0,  11, 7,  3,
                                                15, 1, 12, 6, 10, 4,  13, 8};

uint64_t round_up(uint64_t value, uint64_t to) {
    return (value + to - 1) / to * to;
}

}  // namespace

UiHub::UiHub(GameImage& image) : image_(image) {
    variable_ = image_.alloc_data(kPage, kPage) + kVariableAt;
    image_.put<uint64_t>(variable_ - 8, 0xD15EA5E0D15EA5E0);
    image_.put<uint64_t>(variable_ + 8, 0x0BADF00D0BADF00D);
    image_.put<uint64_t>(variable_, 0);
    // mov rcx, [rip + d]; ret
    CodeWriter code(image_, ui_hub::kHubLoad);
    code.mov_load_rip(Reg::rcx, variable_);
    if (code.offset() != ui_hub::kHubLoadEnd) throw std::logic_error("the hub's load misassembled");
    code.ret();
}

void UiHub::make_hub(uint32_t groups) {
    hub_ = image_.alloc_data(kPage, kPage);
    for (uint64_t at = 0; at < ui_hub::kHubSize; at += 8)
        image_.put<uint64_t>(hub_ + at, 0x4855420000000000 | at);
    const uint64_t size = uint64_t{groups} * ui_hub::kGroupSize;
    // The groups end a page, so that the page after them can be made unreadable alone.
    const uint64_t region = image_.alloc_data(round_up(size, kPage) + kPage, kPage);
    groups_ = region + round_up(size, kPage) - size;
    group_count_ = groups;
    next_slot_ = 0;
    for (uint32_t group = 0; group < groups; ++group) {
        uint8_t* bytes = group_bytes(group);
        for (size_t slot = 0; slot < ui_hub::kSlots; ++slot) {
            // An empty slot keeps the key that an earlier entry left in it.
            noise_ = noise_ * 6364136223846793005 + 1442695040888963407;
            bytes[slot] = static_cast<uint8_t>(kEmptyBit | (noise_ >> 58));
            std::memcpy(bytes + ui_hub::kSlots + slot * ui_hub::kEntrySize, &noise_, 8);
            std::memcpy(bytes + ui_hub::kSlots + slot * ui_hub::kEntrySize + 8, &noise_, 4);
        }
    }
    image_.put<uint32_t>(hub_ + ui_hub::kMapCount, groups);
    image_.put<uint64_t>(hub_ + ui_hub::kMapGroups, image_.address(groups_));
    image_.put<uint64_t>(variable_, image_.address(hub_));
}

uint8_t* UiHub::group_bytes(uint32_t group) const {
    return image_.at(groups_ + uint64_t{group} * ui_hub::kGroupSize);
}

void UiHub::add_key(uint32_t key) {
    for (size_t i = next_slot_; i < size_t{group_count_} * ui_hub::kSlots; ++i) {
        const auto group = static_cast<uint32_t>(i / ui_hub::kSlots);
        const uint8_t slot = kSlotOrder[i % ui_hub::kSlots];
        next_slot_ = i + 1;
        // A full slot's control byte holds seven bits of the key's hash.
        put_slot(group, slot, static_cast<uint8_t>(key >> 25), key);
        return;
    }
    throw std::logic_error("the hub's map is full");
}

void UiHub::put_slot(uint32_t group, uint32_t slot, uint8_t control, uint32_t key) {
    if (group >= group_count_ || slot >= ui_hub::kSlots) throw std::out_of_range("no such slot");
    uint8_t* bytes = group_bytes(group);
    bytes[slot] = control;
    std::memcpy(bytes + ui_hub::kSlots + slot * ui_hub::kEntrySize, &key, 4);
}

void UiHub::remove_hub() {
    image_.put<uint64_t>(variable_, 0);
}

void UiHub::set_group_count(uint32_t count) {
    image_.put<uint32_t>(hub_ + ui_hub::kMapCount, count);
}

void UiHub::change_load_opcode() {
    *image_.at(ui_hub::kHubLoad + 1) = 0x8D;  // lea rcx, [rip + d]
}

void UiHub::make_hub_unreadable() {
    image_.make_unreadable(hub_, kPage);
}

void UiHub::make_groups_unreadable() {
    const uint64_t from = groups_ / kPage * kPage;
    image_.make_unreadable(
        from, round_up(groups_ + uint64_t{group_count_} * ui_hub::kGroupSize, kPage) - from);
}

uint64_t UiHub::hub_address() const {
    return image_.address(hub_);
}

uint64_t UiHub::groups_address() const {
    return image_.address(groups_);
}

}  // namespace sim
