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

// The natives (native::kDecalReadySetting, kDecalMake and kDecalRemove) take the setting's hash,
// the request's address (answering a handle) and a handle; the request's positions are those
// of decal_request (game_build.hpp).

// The paints' colours as the marking asks for them.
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
