// The tracked headings: the turn in radians through the game, the tenths of a degree kept per
// entity, and nothing kept when the game cannot be asked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "props/tracked_headings.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::find_tracked_heading;
using marrowick::heading_tenths;
using marrowick::set_heading_tracked;
using testing_support::show;

// Both fixtures use this hash: one counts the calls made to the native, the other breaks it.
constexpr uint64_t kSetHeading = sim::native::kEntitySetHeading.hash;

TEST(TrackedHeadings, TenthsRoundHalfAwayFromZeroAndSaturate) {
    EXPECT_EQ(heading_tenths(90.04f), 900);
    EXPECT_EQ(heading_tenths(90.05f), 901);
    // -0.05 degrees is -0.5 tenths, which goes out to -1, not to 0.
    EXPECT_EQ(heading_tenths(-0.05f), -1);
    EXPECT_EQ(heading_tenths(-359.94f), -3599);
    // NaN has no order, so limits alone would not catch it; it must give 0.
    EXPECT_EQ(heading_tenths(NAN), 0);
    // 1e12 degrees is 1e13 tenths, past int32_t, where a plain cast would be undefined.
    EXPECT_EQ(heading_tenths(1e12f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(heading_tenths(-INFINITY), std::numeric_limits<int32_t>::min());
}

class TrackedHeadingsInTheGame : public testing_support::WorldTest {};

TEST_F(TrackedHeadingsInTheGame, TheTurnIsInRadiansAndTheLastHeadingIsKept) {
    sim::Entity sign;
    sign.type = sim::kObjectType;
    const marrowick::EntityHandle handle = world.entities.add(sign).handle;
    run([&] {
        EXPECT_EQ(show(set_heading_tracked(handle, 90.04f)), "ok");
        EXPECT_EQ(show(set_heading_tracked(handle, 180.0f)), "ok");
    });
    EXPECT_NEAR(world.entities.find(handle)->heading, 3.14159265f, 1e-5f);
    // The second heading reaches the game too; a kept entry does not suppress a later turn.
    EXPECT_EQ(natives().calls_of(kSetHeading).size(), 2u);
    EXPECT_EQ(find_tracked_heading(handle), 1800) << "the later entry replaced the earlier";
    // Index and tag must both match, so another entity under the same index does not inherit the
    // 1800.
    EXPECT_EQ(find_tracked_heading({handle.index, handle.tag + 1}), std::nullopt);
}

class UnturnableHeadings : public testing_support::WorldTest {
protected:
    UnturnableHeadings() { break_native(kSetHeading); }
};

TEST_F(UnturnableHeadings, AFailedTurnKeepsNothing) {
    const marrowick::EntityHandle handle = world.entities.add(sim::Entity{}).handle;
    run([&] {
        EXPECT_EQ(show(set_heading_tracked(handle, 45.0f)),
                  "error: " + testing_support::broken_text(3, 0));
    });
    // An entry made before the turn succeeded would show here as 450.
    EXPECT_EQ(find_tracked_heading(handle), std::nullopt);
}

}  // namespace
