#include "game/code_sites.hpp"

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"
#include "game/game_build.hpp"

namespace sim {
namespace {

constexpr size_t kMostSlots = 128;
// What lies around the values that the mod reads: the bytes beside the mission flag, and the
// bytes after the property slot table's header.
constexpr uint64_t kFlagNeighbours = 0x5A5A5A5A5A5A5A5A;
constexpr uint32_t kHeaderNeighbours = 0xA55AA55A;

}  // namespace

std::array<uint8_t, 64> make_property_slot(uint32_t item, uint8_t flag) {
    std::array<uint8_t, 64> record;
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
    std::memcpy(record.data() + property_slots::kItem, &item, sizeof item);
    record[property_slots::kFlag] = flag;
    return record;
}

CodeSites::CodeSites(GameImage& image) : image_(image) {
    // A call of the mission-flag routine: cmp [flag], cl; je +6; mov [flag], cl; ret.
    CodeWriter(image_, kMissionFlagCall).call_rel32(kMissionFlagRoutine);
    CodeWriter flag(image_, kMissionFlagRoutine);
    flag.cmp_byte_rip_cl(kMissionFlag).je_short(6).mov_byte_store_rip_cl(kMissionFlag).ret();
    image_.put<uint64_t>(kMissionFlag - 4, kFlagNeighbours);
    set_mission_active(false);

    // movzx edx, word [header + 8] and mov r8, [header]
    CodeWriter(image_, kPropertySlotCount)
        .movzx_word_load_rip(Reg::rdx, kPropertySlotHeader + property_slots::kCount);
    CodeWriter(image_, kPropertySlotRecords).mov_load_rip(Reg::r8, kPropertySlotHeader);
    image_.put<uint32_t>(kPropertySlotHeader + property_slots::kHeaderSize, kHeaderNeighbours);
    records_ = image_.alloc_data(property_slots::kRecordSize * kMostSlots);

    for (const CodePlace& routine : kLightCode)
        image_.put_pattern(routine.offset, routine.pattern);
}

void CodeSites::set_mission_active(bool active) {
    image_.put<uint8_t>(kMissionFlag, active ? 1 : 0);
}

void CodeSites::set_property_slots(const std::vector<std::array<uint8_t, 64>>& records,
                                   uint16_t count, uint16_t capacity) {
    if (records.size() > kMostSlots) throw std::length_error("too many property slots");
    for (size_t i = 0; i < records.size(); ++i)
        image_.put_bytes(records_ + property_slots::kRecordSize * i, records[i]);
    image_.put<uint64_t>(kPropertySlotHeader + property_slots::kRecords, image_.address(records_));
    image_.put<uint16_t>(kPropertySlotHeader + property_slots::kCount, count);
    image_.put<uint16_t>(kPropertySlotHeader + property_slots::kCapacity, capacity);
}

}  // namespace sim
