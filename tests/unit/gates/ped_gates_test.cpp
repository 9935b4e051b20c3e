// Whether a ped can be acted on, and whether it stands on the ground at a point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gates/ped_gates.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::Vector3;
using ::testing::IsEmpty;
using testing_support::show;

constexpr uint32_t kPedModel = 0x0b00b1e5;

// The tests ask through usable and standing, which run the gate in the game double and turn its
// result into text, so an error would show as something other than true or false.
class PedGates : public testing_support::WorldTest {
protected:
    PedGates() {
        sim::Entity made;
        made.model = kPedModel;
        made.position = {5, 5, 1};
        ped = world.entities.add(made).handle;
        // The ped's own body stands between the probe's start and the ground.
        world.models.shapes[kPedModel] = {{-0.4f, -0.4f, -1.0f}, {0.4f, 0.4f, 0.8f}};
        // With the ground at 0 and the model reaching 1 m below its origin, a ped at z 1 has its
        // feet exactly on the ground.
        world.probes.ground_z = 0;
    }
    sim::Entity& entity() { return *world.entities.find(ped); }
    std::string usable(EntityHandle handle) {
        marrowick::Result<bool> answer = false;
        run([&] { answer = marrowick::is_ped_usable(handle); });
        return show(answer);
    }
    // The point is passed in and the entity is not moved, so heights can be tried while the ped
    // itself stays at z 1.
    std::string standing(Vector3 at) {
        marrowick::Result<bool> answer = false;
        run([&] { answer = marrowick::is_ped_standing_at(ped, at); });
        return show(answer);
    }
    EntityHandle ped;
};

TEST_F(PedGates, NoEntityIsUnusableWithoutAskingTheGame) {
    EXPECT_EQ(usable({}), "false");
    EXPECT_THAT(called(), IsEmpty());
}

TEST_F(PedGates, EachTestOfAUsablePed) {
    // The four tests in their order; the first that says no ends the asking.
    const std::vector<uint64_t> order{sim::native::kPedExists.hash, sim::native::kPedDown.hash,
                                      sim::native::kPedTaken.hash, sim::native::kPedAway.hash};
    struct Case {
        const char* what;
        bool sim::Entity::*flag;
        bool value;
        size_t asked;
    };
    const Case cases[] = {{"gone", &sim::Entity::ped_exists, false, 1},
                          {"down", &sim::Entity::ped_down, true, 2},
                          {"taken", &sim::Entity::ped_taken, true, 3},
                          {"away", &sim::Entity::ped_away, true, 4}};
    EXPECT_EQ(usable(ped), "true");
    EXPECT_EQ(called(), order);
    // Each case flips one flag, and the count shows where the asking stopped: "taken" needs three
    // calls, the fourth is not made. The flag is put back afterwards so that cases do not add up.
    for (const Case& c : cases) {
        entity().*c.flag = c.value;
        natives().clear_calls();
        EXPECT_EQ(usable(ped), "false") << c.what;
        EXPECT_EQ(called(), std::vector<uint64_t>(order.begin(), order.begin() + c.asked))
            << c.what;
        entity().*c.flag = !c.value;
    }
    EXPECT_EQ(usable({ped.tag, ped.index}), "false") << "the cells go in their order";
}

TEST_F(PedGates, StandingMeansFeetWithinTwentyCentimetresOfTheGround) {
    // Feet are 1 m below the given z, so 1.15 leaves 0.15 m and passes while 1.25 leaves 0.25 m
    // and fails; below ground, 0.85 and 0.75 mirror them.
    const struct {
        float z;
        const char* answer;
    } cases[] = {
        {1.15f, "true"}, {1.25f, "false"}, {0.85f, "true"}, {0.75f, "false"}, {1.0f, "true"}};
    for (const auto& c : cases)
        EXPECT_EQ(standing({5, 5, c.z}), c.answer) << c.z;
    ASSERT_FALSE(world.probes.probes.empty());
    const sim::ProbeRecord& probe = world.probes.probes.front();
    EXPECT_EQ(probe.left_out, ped) << "the ped's own body is left out";
    EXPECT_EQ(probe.option, 7u);
    // The first case's probe runs from 0.5 m above the point to 3 m below it, here from 1.65 to
    // -1.85.
    EXPECT_FLOAT_EQ(probe.start.z, 1.15f + 0.5f);
    EXPECT_FLOAT_EQ(probe.end.z, 1.15f - 3.0f);
}

TEST_F(PedGates, NoGroundOrAnUnusablePedIsNotStanding) {
    world.probes.ground = false;
    EXPECT_EQ(standing({5, 5, 1}), "false");
    world.probes.ground = true;
    entity().ped_away = true;
    // Dropped so that the emptiness below speaks of the last call alone.
    world.probes.probes.clear();
    EXPECT_EQ(standing({5, 5, 1}), "false");
    EXPECT_THAT(world.probes.probes, IsEmpty()) << "an unusable ped is not probed for";
}

}  // namespace
