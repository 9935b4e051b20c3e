/*
 * Answers the gate natives from the fields of one Gates object, read anew at each call, so
 * changing a field changes the next answer. The handlers hold the object's address, so it must
 * neither move nor die while they can run.
 */
#include "game/world/gates.hpp"

namespace sim {

void Gates::install(NativeRegistry& natives, Problems& problems) {
    auto gate = [&](const NativeDef& native, bool Gates::*field) {
        // The field is captured by value because it is a parameter that ends with this call of the
        // lambda.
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
    gate(native::kGatePlayGoingOn, &Gates::play_going_on);
    gate(native::kGatePlayerControl, &Gates::player_control);
    add_native(natives, problems, native::kGatePlayerFree, [this, &problems](NativeContext& call) {
        if (call.arguments[0] != 0) problems.add("gate_player_free: the cell is not 0");
        call.results[0] = bool_answer(player_free);
    });
    add_native(natives, problems, native::kFrontendControl, [this, &problems](NativeContext& call) {
        if (call.arguments[0] != 2) problems.add("frontend_control: the first cell is not 2");
        // Checked before the cast below, which would silently drop these bits.
        if (call.arguments[1] >> 32 != 0) {
            problems.add("frontend_control: the control's hash has a high half");
        }
        if (call.arguments[2] != 0x3f800000) {
            problems.add("frontend_control: the third cell is not the float 1.0");
        }
        const auto control = static_cast<uint32_t>(call.arguments[1]);
        // Recorded even when refused; a malformed call is also recorded and answered.
        frontend_controls.push_back(control);
        // The pause menu gate answers no from its next call; other controls leave it as it is.
        if (takes_frontend_controls && control == kLeavePauseMenu) pause_menu = false;
        call.results[0] = bool_answer(takes_frontend_controls);
    });
}

}  // namespace sim
