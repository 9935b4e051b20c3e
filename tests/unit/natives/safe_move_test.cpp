// The safe's moves of cash, submitted to the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "natives/safe_move.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::IsEmpty;
using testing_support::show;

using SafeMove = testing_support::WorldTest;

// The word at byte 64 takes eight bytes, 64 to 71, so a request needs at least 72. An array of 71
// is one short and is refused before anything reaches the game.
TEST_F(SafeMove, ASafeMoveTooShortForItsWordIsNotSubmitted) {
    alignas(8) std::array<uint8_t, 71> request{};
    std::string answer;
    run([&] { answer = show(marrowick::submit_safe_move(request)); });
    EXPECT_EQ(answer, "error: a safe move request of 71 bytes holds no word at byte 64");
    EXPECT_THAT(world.safe_moves, IsEmpty());
}

}  // namespace
