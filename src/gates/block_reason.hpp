// The answer of a player-state gate: none when the action may go on, else the reason.
// Threads: any thread.
#pragma once

#include <optional>
#include <string>

namespace marrowick {

// A fixed reason ("mission active or unknown", "character switch", "cutscene, load or
// pause") or the failure text of a native call, so that a caller that refuses on any reason
// also refuses when the game cannot be asked.
using BlockReason = std::optional<std::string>;

}  // namespace marrowick
