// The record that the game makes one decal from: 128 bytes whose address the decal native
// takes, laid out by the game; every byte that is not named here is 0.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marking/bay_lines.hpp"

namespace marrowick {

struct alignas(16) DecalRequest {
    uint64_t setting = 0;  // the decal setting's 32-bit hash, the high half 0
    uint8_t unused_8[24]{};
    float x = 0;  // the centre
    float y = 0;
    float z = 0;  // half a metre above the stroke
    uint8_t unused_44[12]{};
    float value_56 = -1.0f;
    uint8_t unused_60[4]{};
    float across_x = 0;  // the line's direction turned a quarter to the right: dy, -dx
    float across_y = 0;
    uint8_t unused_72[8]{};
    float width = 0.12f;  // the line's width
    float length = 0;
    float value_88 = 2.5f;
    float red = 0;
    float green = 0;
    float blue = 0;
    float value_104 = 1.0f;
    float value_108 = -1.0f;
    float value_112 = 1.0f;
    uint8_t flag_116 = 1;
    uint8_t flag_117 = 1;
    uint8_t unused_118[10]{};
};
static_assert(sizeof(DecalRequest) == 128);
static_assert(offsetof(DecalRequest, x) == 32 && offsetof(DecalRequest, z) == 40);
static_assert(offsetof(DecalRequest, value_56) == 56 && offsetof(DecalRequest, across_x) == 64);
static_assert(offsetof(DecalRequest, width) == 80 && offsetof(DecalRequest, length) == 84);
static_assert(offsetof(DecalRequest, value_88) == 88 && offsetof(DecalRequest, red) == 92);
static_assert(offsetof(DecalRequest, value_104) == 104 && offsetof(DecalRequest, value_112) == 112);
static_assert(offsetof(DecalRequest, flag_116) == 116 && offsetof(DecalRequest, unused_118) == 118);

// The request of one stroke painted in the style: blue (0.15, 0.5, 1.0) for a free bay, green
// (0.0, 0.8, 0.2) for the bay the vehicle stands in.
DecalRequest make_decal_request(const Stroke& stroke, MarkStyle style);

}  // namespace marrowick
