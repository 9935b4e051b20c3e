// The icons on the game's map: made in a style at a point, put into a group, labelled (the
// label native is the HUD's: it hands each label to the map), asked whether they exist and
// removed through a cell that holds the handle, every cell read where the mod says it lies.
// The game may drop an icon on its own (after a load, for instance): it then no longer
// exists, and a removal of it is a fault of the mod's. The test lists the icons on the map, can
// make the game refuse new ones, and sees every removal sent and every existence question.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

struct MapIconRecord {
    uint64_t handle = 0;
    uint32_t style = 0;
    uint32_t group = 0;  // 0 until the group native named one
    Vector3 at;
    std::string label;  // empty until labelled
    bool removed = false;
    bool dropped = false;  // the game let it go on its own
};

class MapIcons {
public:
    // Every icon the game made, in order (removed and dropped ones stay, marked).
    std::vector<MapIconRecord> made;
    // Every handle a removal was sent for, in order.
    std::vector<uint64_t> removals;
    // New icons are answered with the handle 0, as a game that makes no more icons does.
    bool refuse = false;
    // How many times the game was asked whether an icon exists.
    uint64_t existence_questions = 0;

    // The icons on the map now, in the order they were made.
    std::vector<MapIconRecord> live() const;
    // The game drops the icon, or every icon, on its own.
    void drop(uint64_t handle);
    void drop_all();
    // The label native's hand-over: labels an icon of ours, or reports a handle of ours that is
    // not on the map; other handles are not the map's.
    void label(uint64_t handle, const std::string& text, Problems& problems);

    void install(NativeRegistry& natives, Problems& problems);

private:
    MapIconRecord* find_live(uint64_t handle);
    // Handles carry a high half and a zero low byte, so that a handle cut short or read as a
    // flag goes wrong.
    static constexpr uint64_t kHandleTag = 0xB11F000000000000;
    uint64_t next_handle_ = kHandleTag | 0x100;
};

}  // namespace sim
