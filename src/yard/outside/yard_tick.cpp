#include "yard/outside/yard_tick.hpp"

#include "lib/activity_board.hpp"
#include "yard/moves/yard_moves.hpp"
#include "yard/outside/outside_steps.hpp"

namespace marrowick {

void yard_tick() {
    const bool busy = is_fixture_action_under_way() || is_gym_in_use() || is_home_editor_open();
    // The outside state first, released before the yard's is taken.
    outside_step(busy);
    yard_step(busy);
}

}  // namespace marrowick
