// A notice as a HUD help-text tip: its title, its text and its detail line in the HUD's
// markup, with the editor key drawn as a key cap in the shortcut hints.
// Threads: the script thread only (natives); `compose_notice_tip` any thread.
#pragma once

#include <cstdint>
#include <string>

#include "lib/result.hpp"
#include "notices/notice.hpp"

namespace marrowick {

// The tip's text: "~bold~{text}~bold~~n~{detail}" for a Home notice, with the title as a bold
// first line for any other kind.
std::string compose_notice_tip(const Notice& notice, uint8_t editor_key);

// Shows the notice as a tip for its display time and answers the tip's id; fails with
// "missing HUD request controls" when the game cannot be asked for the tip's state or to
// withdraw it, and with the help-text call's failure.
Result<uint32_t> show_notice_tips(const Notice& notice, uint8_t editor_key);

}  // namespace marrowick
