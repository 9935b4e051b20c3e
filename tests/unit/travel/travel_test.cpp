// Hop-by-hop travel: nothing starts a trip, so the trip stays idle, its step asks the game
// nothing and logs nothing, and no feature is told that a trip is under way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/activity_board.hpp"
#include "support/unit/world_test.hpp"
#include "travel/travel.hpp"

namespace {

using TravelTick = testing_support::WorldTest;

TEST_F(TravelTick, TheTripStaysIdleAndTheStepDoesNothing) {
    EXPECT_EQ(marrowick::read_trip_state(), marrowick::kTripIdle);
    EXPECT_FALSE(marrowick::is_trip_under_way());
    run([] {});  // the first tick loads the native table
    const size_t logged = game.host.log_texts().size();
    natives().clear_calls();
    for (int i = 0; i < 3; ++i)
        run([] { marrowick::travel_tick(); });
    EXPECT_THAT(called(), ::testing::IsEmpty());
    EXPECT_EQ(game.host.log_texts().size(), logged);
    EXPECT_EQ(marrowick::read_trip_state(), marrowick::kTripIdle);
    EXPECT_FALSE(marrowick::is_trip_under_way());
}

// The step puts the board back in step with the idle trip: a tick that returns early must not
// leave a word that another writer set.
TEST_F(TravelTick, ABoardWordOutOfStepWithTheIdleTripIsPutBackByTheNextTick) {
    marrowick::publish_trip(true);
    run([] { marrowick::travel_tick(); });
    EXPECT_FALSE(marrowick::is_trip_under_way());
}

}  // namespace
