#include "game/world/gates.hpp"

namespace sim {

void Gates::install(NativeRegistry& natives, Problems& problems) {
    auto gate = [&](const NativeDef& native, bool Gates::*field) {
        add_native(natives, problems, native, [this, field](NativeContext& call) {
            call.results[0] = bool_answer(this->*field);
        });
    };
    gate(native::kGateMission, &Gates::mission);
    gate(native::kGateCharacterSwitch, &Gates::character_switch);
    gate(native::kGateCutscene, &Gates::cutscene);
    gate(native::kGateLoading, &Gates::loading);
    gate(native::kGatePauseMenu, &Gates::pause_menu);
    gate(native::kGatePlayerBlocked, &Gates::player_blocked);
    gate(native::kGatePlayInterrupted, &Gates::play_interrupted);
    gate(native::kGatePlayerControl, &Gates::player_control);
    add_native(natives, problems, native::kGatePlayerFree, [this, &problems](NativeContext& call) {
        if (call.arguments[0] != 0) problems.add("gate_player_free: the cell is not 0");
        call.results[0] = bool_answer(player_free);
    });
}

}  // namespace sim
