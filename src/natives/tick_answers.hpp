// The answers that one tick shares: a native whose answer cannot change while the tick runs is
// asked once per tick, by the first step that needs it, and the later steps of the same tick
// get that answer. Two natives are kept: the player's ped (PLAYER_PED_ID, no arguments) and
// whether the player is blocked (no arguments). The game changes neither while its script
// thread runs the tick, and no native that the program calls switches the player's ped or
// blocks the player, so a second question within the tick would get the first answer. A
// failure is not kept: the next asker asks again. Outside a tick every question goes to the
// game.
// Threads: the script thread only (natives); each thread keeps its own answers.
#pragma once

#include <array>
#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

// Opens this thread's tick answers, empty, for its lifetime; they are forgotten at its end.
// Only the tick's dispatcher.
class TickAnswersScope {
public:
    TickAnswersScope();
    ~TickAnswersScope();
    TickAnswersScope(const TickAnswersScope&) = delete;
    TickAnswersScope& operator=(const TickAnswersScope&) = delete;
};

// The two result cells of the player's ped native.
Result<std::array<uint64_t, 2>> ask_player_ped_cells();

// The player-blocked native's answer (its low 32 bits non-zero).
Result<bool> ask_player_blocked();

}  // namespace marrowick
