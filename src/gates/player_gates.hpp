// The player-state gates: whether the player is free to be acted on or to start an action
// now. Each step asks the game afresh; a failed native call ends a gate with its text.
// Threads: the script thread only: each gate asks the game through natives.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gates/block_reason.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The flag address is the game's mission-active flag byte (find_mission_flag); no address or
// an unreadable byte counts as a running mission.
BlockReason player_busy_reason(std::optional<uint64_t> mission_flag);

// player_busy_reason, then "cutscene, load or pause" when the game is not in play.
inline constexpr std::string_view kNotInPlayReason = "cutscene, load or pause";
BlockReason player_blocked_reason(std::optional<uint64_t> mission_flag);

// False during a cutscene, a load or the pause menu.
Result<bool> is_game_in_play();

// The directory's test while the game's pause menu is open; a busy reason is the failure.
Result<bool> is_pause_menu_usable(std::optional<uint64_t> mission_flag);

Result<bool> can_player_act();
Result<bool> is_player_blocked();
// Whether play goes on: quick warp, the landing, the return home, the fixture probe and partner
// visits go on only while it answers yes, and wait while it answers no.
Result<bool> is_play_going_on();

}  // namespace marrowick
