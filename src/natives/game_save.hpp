// The game's own save, asked for after a purchase or a furniture payment.
// Threads: the script thread only (natives).
#pragma once

#include "lib/result.hpp"

namespace marrowick {

// Asks the game to save: true when it took the request (the low 32 bits of its answer are not
// 0), false when it did not; a failed call is its text.
Result<bool> request_game_save();

}  // namespace marrowick
