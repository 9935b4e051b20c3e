#include "game/world/gates.hpp"

namespace sim {

void Gates::install(NativeRegistry& natives, Problems& problems) {
    auto gate = [&](uint64_t hash, const char* name, bool Gates::*field) {
        add_native(natives, problems, hash, name, 0, 1, [this, field](NativeContext& call) {
            call.results[0] = word_answer(this->*field ? 1 : 0);
        });
    };
    gate(0xfdf92e7c584eed5a, "gate_mission", &Gates::mission);
    gate(0xad6886e212df34e0, "gate_character_switch", &Gates::character_switch);
    gate(0x5729033625eda6f2, "gate_cutscene", &Gates::cutscene);
    gate(0x91c7dc428878e14f, "gate_loading", &Gates::loading);
    gate(0x720e1feeb8c2f549, "gate_pause_menu", &Gates::pause_menu);
    gate(0x6f9a64f38e2b40a7, "gate_player_blocked", &Gates::player_blocked);
    gate(0xb7cb1bed799f158e, "gate_play_interrupted", &Gates::play_interrupted);
    gate(0x430b50dc8065bd9, "gate_player_control", &Gates::player_control);
    add_native(natives, problems, 0x93551a734004ca67, "gate_player_free", 1, 1,
               [this, &problems](NativeContext& call) {
                   if (call.arguments[0] != 0) problems.add("gate_player_free: the cell is not 0");
                   call.results[0] = word_answer(player_free ? 1 : 0);
               });
}

}  // namespace sim
