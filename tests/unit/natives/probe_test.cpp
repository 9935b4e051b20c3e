// Line probes: what they meet, what they leave out, and the game's status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "natives/probe.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::ProbeHit;
using marrowick::Vector3;

// Model number that ties the shape registered in the constructor to the box entity.
constexpr uint32_t kBox = 0xb0c5;

class WrappersProbe : public testing_support::WorldTest {
protected:
    WrappersProbe() {
        // The shape reaches from 0 to 2 above the entity's position. With the box at z = 1 it
        // fills z from 1 to 3, over ground at 0.5.
        world.models.shapes[kBox] = {{-1, -1, 0}, {1, 1, 2}};
        sim::Entity box;
        box.type = sim::kObjectType;
        box.model = kBox;
        box.position = {0, 0, 1};
        // The local `box` hides the member of the same name, hence `this->`.
        this->box = world.entities.add(box).handle;
        world.probes.ground_z = 0.5f;
    }
    marrowick::Result<std::optional<ProbeHit>> probe(Vector3 from, Vector3 to,
                                                     EntityHandle left_out, uint32_t option = 0) {
        // A starting error, so a script body that did not run fails the test instead of passing
        // for a probe without a hit.
        marrowick::Result<std::optional<ProbeHit>> hit = marrowick::fail("not run");
        run([&] { hit = marrowick::probe_ray(from, to, left_out, option); });
        return hit;
    }
    EntityHandle box;
};

TEST_F(WrappersProbe, TheNearestEntityOrTheWorldIsMet) {
    // The line runs downwards and reaches the top of the box at z = 3 before the ground at 0.5.
    auto hit = probe({0, 0, 10}, {0, 0, -10}, {});
    ASSERT_TRUE(hit) << hit.error();
    ASSERT_TRUE(hit->has_value());
    EXPECT_EQ((*hit)->entity, box);
    EXPECT_EQ((*hit)->point, (Vector3{0, 0, 3}));

    // x = 5 lies outside the box, which ends at 1, so the line goes on to the ground. A hit on the
    // world has a point but no entity.
    hit = probe({5, 5, 10}, {5, 5, -10}, {}, 7);
    ASSERT_TRUE(hit) << hit.error();
    ASSERT_TRUE(hit->has_value());
    EXPECT_TRUE((*hit)->entity.is_none()) << "the world itself";
    EXPECT_EQ((*hit)->point, (Vector3{5, 5, 0.5f}));

    const auto& records = world.probes.probes;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].option, 0u);
    EXPECT_EQ(records[1].option, 7u) << "the option goes through as given";
}

TEST_F(WrappersProbe, TheEntityLeftOutIsNotMet) {
    // The same line as the one that met the box, now passing through it to the ground.
    auto hit = probe({0, 0, 10}, {0, 0, -10}, box);
    ASSERT_TRUE(hit) << hit.error();
    ASSERT_TRUE(hit->has_value());
    EXPECT_TRUE((*hit)->entity.is_none());
    EXPECT_EQ((*hit)->point.z, 0.5f);
}

TEST_F(WrappersProbe, NothingMetOrAnUnfinishedProbeIsNoHit) {
    // Ends at z = 1, above the ground and beside the box. Meeting nothing is a success with an
    // empty value, not an error.
    auto hit = probe({5, 5, 10}, {5, 5, 1}, {});
    ASSERT_TRUE(hit) << hit.error();
    EXPECT_EQ(*hit, std::nullopt);

    // This line would meet the box, so the status alone makes the answer empty.
    world.probes.status = 1;
    hit = probe({0, 0, 10}, {0, 0, -10}, {});
    ASSERT_TRUE(hit) << hit.error();
    EXPECT_EQ(*hit, std::nullopt) << "only status 2 is a finished probe";
}

TEST_F(WrappersProbe, AFailedStartAsksNothingFurther) {
    break_native(sim::native::kProbeStart.hash);
    auto hit = probe({0, 0, 10}, {0, 0, -10}, {});
    ASSERT_FALSE(hit);
    EXPECT_EQ(hit.error(), testing_support::broken_text(8, 1));
    // No native is recorded as called, so the wrapper stops at the failed start and does not ask
    // for a result.
    EXPECT_THAT(called(), ::testing::IsEmpty());
}

}  // namespace
