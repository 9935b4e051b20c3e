// The downward ground probe: entities met on the way down, and the room above the ground.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "natives/ground_probe.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::GroundHit;
using ::testing::FloatNear;
using ::testing::Pointwise;

constexpr uint32_t kSlab = 0x51ab0;

class GroundProbe : public testing_support::WorldTest {
protected:
    GroundProbe() {
        // A thin slab whose top lies at the entity's height.
        world.models.shapes[kSlab] = {{-1, -1, -0.2f}, {1, 1, 0}};
        world.probes.ground_z = 0;
        sim::Entity owner;
        owner.model = kSlab;
        owner.position = {0, 0, 15};
        owner_ped = world.entities.add(owner).handle;
    }
    void slab_at(float top) {
        sim::Entity slab;
        slab.type = sim::kObjectType;
        slab.model = kSlab;
        slab.position = {0, 0, top};
        world.entities.add(slab);
    }
    marrowick::Result<std::optional<GroundHit>> probe() {
        marrowick::Result<std::optional<GroundHit>> hit = marrowick::fail("not run");
        run([&] { hit = marrowick::find_ground_below(owner_ped, 0, 0, 20, -5); });
        return hit;
    }
    std::vector<float> probe_starts() const {
        std::vector<float> starts;
        for (const sim::ProbeRecord& p : world.probes.probes)
            starts.push_back(p.start.z);
        return starts;
    }
    marrowick::EntityHandle owner_ped;
};

TEST_F(GroundProbe, TheFiveProbeRule) {
    struct Case {
        const char* what;
        std::vector<float> slabs;
        bool found;
        std::vector<float> starts;
    };
    const Case cases[] = {
        {"open ground", {}, true, {20}},
        {"an entity with room below it", {3}, true, {20, 2.95f}},
        {"exactly 2.5 m of room", {2.5f}, true, {20, 2.45f}},
        {"less than 2.5 m of room", {2.4f}, false, {20, 2.35f}},
        {"a car roof 1.8 m above the ground", {1.8f}, false, {20, 1.75f}},
        {"the lowest entity decides", {9, 2}, false, {20, 8.95f, 1.95f}},
        {"four entities, then ground", {12, 10, 8, 6}, true, {20, 11.95f, 9.95f, 7.95f, 5.95f}},
        {"five entities", {12, 10, 8, 6, 4}, false, {20, 11.95f, 9.95f, 7.95f, 5.95f}},
    };
    for (const Case& c : cases) {
        world.entities.all().resize(1);
        world.probes.probes.clear();
        for (float top : c.slabs)
            slab_at(top);
        auto hit = probe();
        ASSERT_TRUE(hit) << hit.error();
        EXPECT_EQ(hit->has_value(), c.found) << c.what;
        if (c.found && *hit) {
            EXPECT_FLOAT_EQ((*hit)->z, 0) << c.what;
        }
        EXPECT_THAT(probe_starts(), Pointwise(FloatNear(1e-5f), c.starts)) << c.what;
        for (const sim::ProbeRecord& p : world.probes.probes) {
            EXPECT_EQ(p.option, 7u);
            EXPECT_EQ(p.left_out, owner_ped) << "the owner is left out of every probe";
            EXPECT_FLOAT_EQ(p.end.z, -5);
        }
    }
}

TEST_F(GroundProbe, NothingMetIsNoGround) {
    world.probes.ground = false;
    auto hit = probe();
    ASSERT_TRUE(hit) << hit.error();
    EXPECT_EQ(*hit, std::nullopt);
}

TEST_F(GroundProbe, TheGroundsHeightIsAnswered) {
    world.probes.ground_z = -2.25f;
    auto hit = probe();
    ASSERT_TRUE(hit) << hit.error();
    ASSERT_TRUE(hit->has_value());
    EXPECT_FLOAT_EQ((*hit)->z, -2.25f);
}

TEST_F(GroundProbe, AFailedProbeIsTheAnswer) {
    break_native(sim::native::kProbeResult.hash);
    auto hit = probe();
    ASSERT_FALSE(hit);
    EXPECT_EQ(hit.error(), testing_support::broken_text(6, 1));
}

}  // namespace
