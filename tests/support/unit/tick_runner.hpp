// Runs test code inside a real tick: the game double's frame task calls the hooked script
// update, the detour enters a game script's context and runs the code on the game's thread
// with the in-script flag set, exactly where the features' ticks run.
#pragma once

#include <functional>

#include "support/game_fixture.hpp"

namespace testing_support {

// Installs the script tick (once per process) with a callback that runs the work handed to
// `run_in_tick` and then, in every tick, `every_tick` when one is given, and claims the host
// slot for the fixture's host when nobody holds it. The native table is loaded from the
// fixture's registry as it is at the first call; the first call's `every_tick` stays.
void install_test_tick(GameFixture& game, void (*every_tick)() = nullptr);

// Runs `work` inside the next tick and waits for it; false when no tick ran it within a few
// frames (the work is then dropped).
bool run_in_tick(GameFixture& game, const std::function<void()>& work);

}  // namespace testing_support
