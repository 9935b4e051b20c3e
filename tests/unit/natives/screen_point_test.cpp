// Where world points land on the screen, and which of them count as on it.
#include <gtest/gtest.h>

#include "natives/screen_point.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::ScreenPoint;
using marrowick::Vector3;

class WrappersScreen : public testing_support::WorldTest {};

TEST_F(WrappersScreen, OnlyPointsWithinTheScreensBoundsAreOnIt) {
    // The camera stands at the origin looking along +y with a field of view of 90 degrees, so
    // a point 10 m ahead lands at x = 0.5 + dx / 20 and y = 0.5 - dz / 20.
    struct Case {
        Vector3 at;
        std::optional<ScreenPoint> expected;
    };
    const Case cases[] = {
        {{0, 10, 0}, ScreenPoint{0.5f, 0.5f}},
        {{10, 10, 10}, ScreenPoint{1.0f, 0.0f}},  // the corner itself is on screen
        {{-10, 10, -10}, ScreenPoint{0.0f, 1.0f}},
        {{-10.2f, 10, 0}, std::nullopt},  // x -0.01: the game says yes, still off
        {{0, 10, -10.2f}, std::nullopt},  // y 1.01
        {{0, -10, 0}, std::nullopt},      // behind the camera: the game says no
    };
    std::vector<marrowick::Result<std::optional<ScreenPoint>>> answers;
    run([&] {
        for (const Case& c : cases)
            answers.push_back(marrowick::world_to_screen(c.at));
    });
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < answers.size(); ++i) {
        ASSERT_TRUE(answers[i]) << answers[i].error();
        EXPECT_EQ(*answers[i], cases[i].expected) << "case " << i;
    }
    const auto calls = natives().calls_of(sim::native::kWorldToScreen.hash);
    ASSERT_EQ(calls.size(), std::size(cases));
    EXPECT_EQ(calls[3].results[0] & 0xFF, 1u) << "the game said yes to the point off the edge";
}

}  // namespace
