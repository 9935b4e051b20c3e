// The styling state without a target: nothing is pending, nothing is queued, and the tick of
// every frame asks the game for nothing.
#include <gtest/gtest.h>

#include "lib/activity_board.hpp"
#include "styling/styling.hpp"
#include "support/unit/world_test.hpp"

namespace {

class Styling : public testing_support::WorldTest {};

TEST_F(Styling, WithoutATargetNothingIsPendingAndTheTickCallsNoNative) {
    const marrowick::PieceChange change{marrowick::PieceAdd{90, 0}, 0xa1, 0, {1, 2, 3}};
    run([&] {
        marrowick::push_styling_record(0x1a2b0001, std::nullopt, change);
        marrowick::push_styling_record(0, change, change);
        natives().clear_calls();
        for (int tick = 0; tick < 3; ++tick)
            marrowick::styling_tick();
        EXPECT_FALSE(marrowick::is_styling_pending());
        EXPECT_EQ(marrowick::styling_pending_place(), std::nullopt);
        EXPECT_TRUE(called().empty());
    });
}

// The step puts the board back in step with the state that has no target: a tick that returns
// early must not leave a place that another writer set.
TEST_F(Styling, APlaceOnTheBoardWithoutATargetIsClearedByTheNextTick) {
    marrowick::publish_styling(0x1a2b0001);
    run([] { marrowick::styling_tick(); });
    EXPECT_FALSE(marrowick::is_styling_pending());
    EXPECT_EQ(marrowick::styling_pending_place(), std::nullopt);
}

}  // namespace
