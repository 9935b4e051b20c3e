// The player-state switches of the world that the gates ask the game about.
#pragma once

#include "game/world/world_natives.hpp"

namespace sim {

struct Gates {
    bool mission = false;
    bool character_switch = false;
    bool cutscene = false;
    bool loading = false;
    bool pause_menu = false;
    bool player_blocked = false;
    bool play_interrupted = false;
    bool player_control = true;
    bool player_free = true;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
