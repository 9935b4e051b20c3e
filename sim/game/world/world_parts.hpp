// The game's world parts (pieces of the map that the game switches on and off), the entity
// sets of interiors, the story's progress and the interior of Key Lento, with the natives that
// read and switch them. The state is what the tests read back; every switch is also kept in
// order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

// Key Lento as the game knows it: written from the design, not from the library.
namespace key_lento {

struct PartState {
    uint64_t part;
    bool restored_on;  // the state the restored home needs
};
struct SetState {
    uint32_t set;
    bool restored_on;
};

// In the order the restoration switches them: the two outer parts first.
inline constexpr std::array<PartState, 28> kParts{{
    {0x084F4247A373A286, true},  {0x2E4C4D8241503BE9, true},  {0xB4F08AC777FA0164, false},
    {0x99830CAA3B7C34FE, false}, {0xE92074FF9B7E0EBE, true},  {0x56CDEBE726FD8479, true},
    {0x62888688717F4FC8, true},  {0x43D2F9EBE902A6E4, false}, {0x3E38E20E78575E52, false},
    {0x994AD33F2B503562, false}, {0x41283224703DA440, false}, {0xA1569FE0CD1674A8, false},
    {0x1FF441BC5F54B2F7, false}, {0x6EB3F1A964F23721, false}, {0x0DC6D228CC76067F, true},
    {0x86757758DB6C92FE, true},  {0xF3E1C804C17CFD56, true},  {0x66A1F6CC61898B4F, true},
    {0x3937BDC75984B2DC, false}, {0x85117C758D87477C, false}, {0x5B7D8C204C71B2F0, false},
    {0x5194A42A8735ACDA, false}, {0x0D67A2FA495B1687, false}, {0xE4189B2B7CB33C99, false},
    {0xBDFE79241D48AEF1, false}, {0x3C1C9130EA8E3EC1, false}, {0x77B04BFEEA855AC1, false},
    {0x0ED5768E0EAC609B, true},
}};
// The part that is on while the home is fire-damaged.
inline constexpr uint64_t kDamagePart = 0xB4F08AC777FA0164;
inline constexpr std::array<SetState, 48> kSets{{
    {0xB1944400, false}, {0xD70191C4, false}, {0x06884C7B, false}, {0x4F0FAB8B, true},
    {0x7880A5A0, false}, {0x70A232AD, false}, {0xEE09F148, false}, {0xD77F7717, false},
    {0x78776D6E, false}, {0xE479904D, false}, {0xC8688877, true},  {0xF373BD48, false},
    {0x94FD3F7A, false}, {0x560641BC, false}, {0x4D96C241, false}, {0xA4EB6C43, false},
    {0x870099A5, false}, {0xF53C6278, false}, {0xA1C8F7FC, false}, {0x04ADAF5E, false},
    {0x4E099AFE, false}, {0x5A6D6AB7, true},  {0x7DC00CDF, false}, {0x6895E28B, false},
    {0x683A7B42, false}, {0x5790D9EF, false}, {0x27D69B70, false}, {0x39EE3F9F, false},
    {0x8821F864, false}, {0x749BD158, false}, {0x7EBE9BBF, false}, {0x88E0B003, false},
    {0xE9642E47, false}, {0x9521A742, false}, {0x4E123323, false}, {0x9E3BB22D, false},
    {0x5FE36F79, true},  {0xCE6E5524, false}, {0xC3D013A2, false}, {0xC64B28C7, false},
    {0x2462B9ED, false}, {0xAB5C6C8C, false}, {0xFAEC3800, false}, {0xBDA4F2B4, false},
    {0xB3C5DEF6, false}, {0x1AB6612D, false}, {0xD3968ADD, true},  {0xE960744F, true},
}};

// The value that the interior native is asked with, and a point inside the interior.
inline constexpr uint64_t kInteriorName = 0xE2289C634905FBC6;
inline constexpr Vector3 kInside{-2353.32f, -5531.1f, 7.0f};

// The story steps the home depends on.
inline constexpr uint32_t kStoryPastTheHome = 0x01612DBB;
inline constexpr std::array<uint32_t, 3> kStoryAnyOf{0x63F7F2EB, 0x35C1167E, 0x47B03A5C};
inline constexpr uint32_t kStoryOtherwise = 0x98175B29;

}  // namespace key_lento

// The natives of this file.
namespace world_part_natives {
inline constexpr uint64_t kStoryStep = native::kStoryStepDone.hash;
inline constexpr uint64_t kIsPartOn = native::kWorldPartOn.hash;
inline constexpr uint64_t kPartOn = native::kWorldPartSwitchOn.hash;
inline constexpr uint64_t kPartOff = native::kWorldPartSwitchOff.hash;
inline constexpr uint64_t kHomeInterior = native::kHomeInterior.hash;
inline constexpr uint64_t kInteriorReady = native::kInteriorReady.hash;
inline constexpr uint64_t kIsSetOn = native::kEntitySetOn.hash;
inline constexpr uint64_t kSetOn = native::kEntitySetSwitchOn.hash;
inline constexpr uint64_t kSetOff = native::kEntitySetSwitchOff.hash;
}  // namespace world_part_natives

struct PartSwitch {
    uint64_t part;
    bool on;
    bool operator==(const PartSwitch&) const = default;
};

struct SetSwitch {
    uint32_t interior;
    uint32_t set;
    bool on;
    bool operator==(const SetSwitch&) const = default;
};

class WorldParts {
public:
    std::map<uint64_t, bool> parts;  // a part not listed is off
    std::set<uint32_t> story_done;
    // What the interior native answers for Key Lento's name (0: not there).
    uint32_t home_interior = 0;
    std::set<uint32_t> ready_interiors;
    std::map<std::pair<uint32_t, uint32_t>, bool> sets;  // (interior, set) → on; not listed: off
    // Every switch the mod made, in order.
    std::vector<PartSwitch> part_switches;
    std::vector<SetSwitch> set_switches;
    // The flag cells after the set's hash of each set switch, in the same order.
    std::vector<std::vector<uint64_t>> set_switch_flags;
    // Runs after each set switch is recorded, on the game's thread that the native runs on: a
    // test lets the game take the switch into its interiors pool there.
    std::function<void(const SetSwitch&)> on_set_switch;

    // Key Lento as the game shows it before anyone restored it: every part and set the
    // opposite of its restored state, so every one of them is switched.
    void make_home_damaged(uint32_t interior);
    // Whether every part and set is in its restored state.
    bool is_home_restored(uint32_t interior) const;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
