// Texts handed to the game's HUD through its natives: help-text tips, the HUD message, the
// text of an interaction prompt and the label of a map icon. Every text is handed over without
// its NUL characters.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/known_build.hpp"
#include "lib/result.hpp"

namespace marrowick {

// Shows the text as a help-text tip for that many seconds; the tip's id, or the call's failure,
// or "HUD declined tip" when the game answers 0.
Result<uint32_t> show_help_text(std::string_view text, float display_seconds);

// The tip's state as the game reports it (6: over; 0 and 4: still pending).
Result<uint32_t> read_hud_tip_state(uint32_t tip_id);

// Asks the game to take the tip down; a failure is logged here and forgotten.
void withdraw_hud_tip(uint32_t tip_id);

Status show_hud_message(std::string_view text);
Status set_prompt_text(uint64_t prompt, std::string_view text);
Status set_map_icon_label(uint64_t icon, std::string_view text);

}  // namespace marrowick
