// The one game build that Marrowick supports.
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace marrowick {

struct KnownBuild {
    std::string_view label;
    uint32_t time_stamp;
    uint32_t image_size;
    std::array<uint8_t, 16> codeview_guid;
    uint32_t codeview_age;
    std::string_view script_update_pattern;
    uint64_t script_update_offset;
};

inline constexpr KnownBuild kKnownBuild{
    "PE 6af783d4",
    0x6AF783D4,
    0x0B06D000,
    {0xBA, 0x12, 0x69, 0x2A, 0x4F, 0xEB, 0x7F, 0x42, 0x4C, 0x4C, 0x44, 0x20, 0x50, 0x44, 0x42,
     0x2E},
    1,
    "41 57 41 56 56 57 53 48 81 EC A0 00 00 00 89 CB E8 ? ? ? ? E8 ? ? ? ? 80 3D ? ? ? ? 01 "
    "C6 05 ? ? ? ? 00 75 1F 48 8B 0D",
    0x3DEC110,
};

static_assert(kKnownBuild.script_update_pattern.size() == 118);

}  // namespace marrowick
