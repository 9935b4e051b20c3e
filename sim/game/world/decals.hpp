// The decals that the game paints on the ground: a decal setting must be made ready before a
// decal of it is made; a decal is made from the game's 128-byte request, read byte by byte at
// the game's own positions, and removed by its handle. The test lists the decals, can make the
// game refuse them, and sees every removal sent.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

namespace decal_natives {
inline constexpr uint64_t kReadySetting = 0xc402774945653aa1;  // the setting's hash; no result
inline constexpr uint64_t kMake = 0xd5fd8059a5add7f7;          // the request's address; a handle
inline constexpr uint64_t kRemove = 0xd14f4477b658dfaa;        // the handle; no result
}  // namespace decal_natives

// The request as the game reads it.
namespace decal_request {
inline constexpr size_t kSize = 128;
inline constexpr size_t kSetting = 0;  // 32-bit, the next four bytes 0
inline constexpr size_t kCentreX = 32;
inline constexpr size_t kCentreY = 36;
inline constexpr size_t kHeight = 40;
inline constexpr size_t kAcrossX = 64;
inline constexpr size_t kAcrossY = 68;
inline constexpr size_t kWidth = 80;
inline constexpr size_t kLength = 84;
inline constexpr size_t kRed = 92;
inline constexpr size_t kGreen = 96;
inline constexpr size_t kBlue = 100;
// The positions that always hold the same float, and the two bytes that are always 1.
struct FixedFloat {
    size_t position;
    float value;
};
inline constexpr std::array<FixedFloat, 5> kFixedFloats{
    {{56, -1.0f}, {88, 2.5f}, {104, 1.0f}, {108, -1.0f}, {112, 1.0f}}};
inline constexpr std::array<size_t, 2> kOneBytes{116, 117};
inline constexpr float kLineWidth = 0.12f;
// A stroke's decal stands this far above the stroke's height.
inline constexpr float kAboveStroke = 0.5f;
}  // namespace decal_request

using DecalColour = std::array<float, 3>;
inline constexpr DecalColour kFreeColour{0.15f, 0.5f, 1.0f};
inline constexpr DecalColour kTakenColour{0.0f, 0.8f, 0.2f};

struct Decal {
    uint64_t handle;
    uint32_t setting;
    Vector3 centre;  // the request's x, y and height
    float across_x;
    float across_y;
    float width;
    float length;
    DecalColour colour;
    bool removed = false;
};

class Decals {
public:
    // Every decal setting made ready, in order.
    std::vector<uint32_t> readied;
    // Every decal the game made, in order (removed ones stay, marked removed).
    std::vector<Decal> made;
    // Every handle a removal was sent for, in order (also repeats and unknown handles).
    std::vector<uint64_t> removals;
    // Requests answered with 0, as a game that has no room for more decals does.
    bool refuse = false;
    uint32_t refused = 0;

    // The decals that are still on the ground, in the order they were made.
    std::vector<Decal> live() const;

    void install(NativeRegistry& natives, Problems& problems);

private:
    void make(NativeContext& call, Problems& problems);
    // Handles carry a high half and a zero low byte, so that a handle cut short or read as a
    // flag goes wrong.
    uint64_t next_handle_ = 0xDEC0000000000100;
};

}  // namespace sim
