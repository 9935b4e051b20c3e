// The player-state switches of the world that the gates ask the game about, and the pause menu
// with the frontend controls that the directory sends it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

inline constexpr uint32_t kLeavePauseMenu = 0xd82e0bd2;
inline constexpr uint32_t kFrontendBack = 0x156f7119;

struct Gates {
    bool mission = false;
    bool character_switch = false;
    bool cutscene = false;
    bool loading = false;
    bool pause_menu = false;
    bool player_blocked = false;
    // The game's answer that play goes on: yes during normal play, no while something
    // interrupts it.
    bool play_going_on = true;
    bool player_control = true;
    bool player_free = true;

    // The pause menu's frontend controls that the mod sent, by their hashes in order, and
    // whether the game takes them. Leaving the pause menu, when taken, ends the pause.
    std::vector<uint32_t> frontend_controls;
    bool takes_frontend_controls = true;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
