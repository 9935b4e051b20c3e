#include "game/code_sites.hpp"

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"
#include "game/script_engine.hpp"

namespace sim {
namespace {

struct Routine {
    uint64_t offset;
    const char* bytes;
};

constexpr Routine kLightCode[] = {
    {0x350170, "56 48 83 EC 20 E8 56 71 0E 00 48 85 C0 74 1E"},
    {0x5162130, "B8 11 05 00 00 48 8D 15 74 D2 A5 05 C4 E2 78 F7 C1 4C 69 C0 38 02 00 00"},
    {0x3C24D19, "E8 62 C9 02 FD 48 85 C0 74 19 C5 F8 28 CE C5 F8 28 74 24 30 8B 88 9C 00 00 00"},
    {0x3C24D50,
     "41 56 56 57 53 48 83 EC 38 C5 F8 29 74 24 20 C5 F8 28 F1 E8 C8 D3 53 01 48 85 C0 74 33 "
     "8B 78 2C 48 89 C6 48 85 FF 74 28 48 8B 5E 30 48 C1 E7 03 45 31 F6 4A 8B 14 33 48 89 F1 "
     "45 31 C0 E8 1E C4 B9 FC 49 83 C6 08 C5 FA 11 70 2C 4C 39 F7 75 E3"},
    {0x7C11B0, "48 83 EC 28 48 8B 82 E0 00 00 00"},
    {0x5EFB3B0,
     "48 85 C9 74 19 0F B6 C2 BA 7F FF FF FF 23 91 B0 00 00 00 C1 E0 07 09 C2 89 91 B0 00 00 00 "
     "C3"},
};

constexpr size_t kMostSlots = 128;

}  // namespace

std::array<uint8_t, 64> make_property_slot(uint32_t item, uint8_t flag) {
    std::array<uint8_t, 64> record;
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(0xA5 ^ (i * 7));
    std::memcpy(record.data() + property_slot::kItem, &item, sizeof item);
    record[property_slot::kFlag] = flag;
    return record;
}

CodeSites::CodeSites(GameImage& image) : image_(image) {
    // A call of the mission-flag routine, which compares and stores the flag byte.
    CodeWriter(image_, kMissionFlagCall).bytes({0xE8}).rel32_to(kMissionFlagRoutine);
    CodeWriter flag(image_, kMissionFlagRoutine);
    flag.bytes({0x38, 0x0D}).rel32_to(kMissionFlag);  // cmp [rip+d], cl
    flag.bytes({0x74, 0x06});                         // je +6
    flag.bytes({0x88, 0x0D}).rel32_to(kMissionFlag);  // mov [rip+d], cl
    flag.bytes({0xC3});

    // movzx edx, word [header + 8] and mov r8, [header]
    CodeWriter count(image_, kPropertySlotCount);
    count.bytes({0x0F, 0xB7, 0x15}).rel32_to(kPropertySlotHeader + 8);
    CodeWriter records(image_, kPropertySlotRecords);
    records.bytes({0x4C, 0x8B, 0x05}).rel32_to(kPropertySlotHeader);
    records_ = image_.alloc_data(64 * kMostSlots);

    for (const Routine& routine : kLightCode)
        image_.put_pattern(routine.offset, routine.bytes);
}

void CodeSites::set_mission_active(bool active) {
    image_.put<uint8_t>(kMissionFlag, active ? 1 : 0);
}

void CodeSites::set_property_slots(const std::vector<std::array<uint8_t, 64>>& records,
                                   uint16_t count, uint16_t capacity) {
    if (records.size() > kMostSlots) throw std::length_error("too many property slots");
    for (size_t i = 0; i < records.size(); ++i)
        image_.put_bytes(records_ + 64 * i, records[i]);
    image_.put<uint64_t>(kPropertySlotHeader, image_.address(records_));
    image_.put<uint16_t>(kPropertySlotHeader + 8, count);
    image_.put<uint16_t>(kPropertySlotHeader + 10, capacity);
}

}  // namespace sim
