// The outside site checks in the game double: a move's destination apart from the site, the
// player near it but clear of it, its ground samples, solid and level ground, the yard's
// surveyed pieces left alone, an object that the saved ray no longer meets, and a move's copy
// known by its identity wherever it stands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "support/unit/yard_world.hpp"
#include "yard/outside/site/outside_site_checks.hpp"
#include "yard/outside_file.hpp"

namespace {

using marrowick::ObjectBox;
using marrowick::OutsideEdit;

constexpr uint64_t kPlanter = 0x91a7'0000'0000'7171;
constexpr sim::Vector3 kPlanterAt{105, 52, 10};

// Holds one planter and a move edit that describes it exactly. Each test then shifts the edit, the
// planter, the player or the ground, and reads the answer as text.
class OutsideSiteChecks : public testing_support::YardWorld {
protected:
    OutsideSiteChecks() {
        // Shapes are keyed by the low 32 bits of the model. The box is 0.6 m on each side with its
        // origin at the base, so the planter's top is at 10 + 0.6 = 10.6.
        world.models.shapes[static_cast<uint32_t>(kPlanter)] = {{-0.3f, -0.3f, 0},
                                                                {0.3f, 0.3f, 0.6f}};
        sim::Entity planter;
        planter.type = sim::kObjectType;
        planter.static_object = true;
        planter.model = kPlanter;
        planter.position = kPlanterAt;
        planter.tint = 5;
        planter.tinted = true;
        handle = world.entities.add(planter).handle;
        // Key, model, position, heading and tint must agree with the planter above, or verify()
        // would refuse the edit before a test has changed anything.
        move.key = kHome;
        move.model = kPlanter;
        move.site = {105, 52, 10, 0, 5};
        // The ray meets the middle of the planter's top and points straight down.
        move.ray_point = {105, 52, 10.6f};
        move.ray_direction = {0, 0, -1};
        move.destination = marrowick::OutsideDestination{104, 44, 10, 90};
    }
    void SetUp() override {
        YardWorld::SetUp();
        // The move is written before load(), which reads it and reports it. The flag is read here
        // and not in the constructor because a derived fixture's constructor runs in between and
        // may set it.
        if (with_yard_move) save_move(20, 30);
        ASSERT_EQ(load(), fmt::format("survey for 1a2b0001, saved move {}", with_yard_move));
    }
    bool with_yard_move = false;
    // Only x and y are replaced; height 10 and heading 90 stay. The change remains in the edit
    // after the call.
    std::string destination(float x, float y) {
        move.destination->x = x;
        move.destination->y = y;
        std::string answer;
        run([&] {
            marrowick::Status checked = marrowick::check_outdoor_destination(move, std::nullopt);
            answer = checked ? "accepted" : checked.error();
        });
        return answer;
    }
    // Tells that an object was accepted, not which one.
    std::string verify() {
        std::string answer;
        run([&] {
            auto object = marrowick::verify_outside_object(mission_flag(), move, std::nullopt);
            answer = object ? "verified" : object.error();
        });
        return answer;
    }
    sim::EntityHandle handle;
    OutsideEdit move;
};

TEST_F(OutsideSiteChecks, TheDestinationApartFromTheSite) {
    EXPECT_EQ(destination(104, 44), "accepted");
    // The limit lies between 0.2 m, refused here, and 0.22 m, which gets as far as the ground
    // check.
    EXPECT_EQ(destination(105.2f, 52), "move farther from the original or another hide");
    // Past that check, the planter itself stands in the way of its copy's ground.
    EXPECT_EQ(destination(105.22f, 52), "choose clear, level ground");
    // The same point passes once the probes no longer meet the planter, so the refusal came from
    // the planter and not from the ground.
    world.entities.find(handle)->solid = false;
    EXPECT_EQ(destination(105.22f, 52), "accepted");
}

TEST_F(OutsideSiteChecks, ThePlayerNearTheDestinationButClearOfIt) {
    // Half the diagonal of the footprint, about 0.42 m, which covers the planter at whatever
    // heading it is put down.
    const float radius = std::hypot(0.3f, 0.3f);
    // Standing 0.3 m beyond that radius is too close and 0.41 m is enough. Too far, at 31 m, gets
    // the same text as too close.
    player().position = {104 + radius + 0.3f, 44, 11};
    EXPECT_EQ(destination(104, 44), "stand near the destination but clear of it");
    player().position = {104 + radius + 0.41f, 44, 11};
    EXPECT_EQ(destination(104, 44), "accepted");
    player().position = {104, 44 + 31, 11};
    EXPECT_EQ(destination(104, 44), "stand near the destination but clear of it");
}

TEST_F(OutsideSiteChecks, SolidAndLevelGround) {
    // The planter would cover x 103.7 to 104.3 and y 43.7 to 44.3, so this patch reaches only 0.1
    // m into one corner; samples at the middle alone would miss it. A rise of 0.14 m is refused
    // and one of 0.12 m is accepted.
    world.probes.patches.push_back({103.5f, 43.5f, 103.8f, 43.8f, 10.14f});
    EXPECT_EQ(destination(104, 44), "choose clear, level ground");
    world.probes.patches.back().z = 10.12f;
    EXPECT_EQ(destination(104, 44), "accepted");
    world.probes.patches.clear();
    // Absent ground has its own answer, distinct from that for uneven ground.
    world.probes.ground = false;
    EXPECT_EQ(destination(104, 44), "choose solid ground");
}

TEST(DestinationSamples, AtMostEightStepsASide) {
    const ObjectBox box{{-1.5f, -0.15f, 0}, {1.5f, 0.15f, 1}, 0};
    // Both ends of a side are sampled, so 8 steps give 9 points and 1 step gives 2, which makes
    // 18.
    EXPECT_EQ(marrowick::destination_samples(box, {}).size(), 9u * 2u) << "3 by 0.3: 8 by 1";
    const ObjectBox small{{0, 0, 0}, {0.1f, 0.1f, 1}, 0};
    // Even the smallest side gets one step, so the four corners are sampled.
    EXPECT_EQ(marrowick::destination_samples(small, {}).size(), 4u);
    const ObjectBox large{{-20, -20, 0}, {20, 20, 1}, 0};
    // Sides of 40 m still stop at 8 steps, 9 by 9 points, so the spacing grows with the object.
    EXPECT_EQ(marrowick::destination_samples(large, {}).size(), 81u);
}

TEST_F(OutsideSiteChecks, TheObjectStillThereAtItsSite) {
    EXPECT_EQ(verify(), "verified");
    // At 5 cm off, the ray still meets the planter but its position no longer fits the site. After
    // another metre it spans x 105.75 to 106.35, the ray at 105 passes it by, and nothing is
    // found.
    world.entities.find(handle)->position.x += 0.05f;
    EXPECT_EQ(verify(), "object changed, already hidden or obstructed");
    world.entities.find(handle)->position.x += 1;
    EXPECT_EQ(verify(), "object no longer present");
}

TEST_F(OutsideSiteChecks, TheMovesOwnCopyKnownByItsIdentityWhereverItStands) {
    // Built by hand as a finished copy: the planter's model and tint at the edit's destination,
    // with 90 degrees given in radians.
    sim::Entity made;
    made.type = sim::kObjectType;
    made.model = kPlanter;
    made.position = {104, 44, 10};
    made.heading = 1.5707964f;
    made.tint = 5;
    made.tinted = true;
    const sim::EntityHandle copy = world.entities.add(made).handle;
    const marrowick::EntityHandle own{copy.index, copy.tag};
    const marrowick::EntityHandle game_object{handle.index, handle.tag};
    OutsideEdit hide = move;
    hide.destination.reset();
    // Taken after the last entity is added, and used to alter the copy for the rest of the test.
    sim::Entity& entity = *world.entities.find(copy);
    constexpr const char* kChanged = "outdoor copy changed, refusing to touch it";
    // Asks about identity alone. The game's own object is passed along so that it can be ruled
    // out.
    const auto own_check = [&](const OutsideEdit& edit, marrowick::EntityHandle entity_handle) {
        std::string answer;
        run([&] {
            marrowick::Status known =
                marrowick::check_own_outside_copy(edit, entity_handle, game_object);
            answer = known ? "own" : known.error();
        });
        return answer;
    };
    // Asks about the pose as well, so it is the stricter of the two checks.
    const auto pose_check = [&] {
        std::string answer;
        run([&] {
            marrowick::Status known = marrowick::check_outside_copy(move, own);
            answer = known ? "placed" : known.error();
        });
        return answer;
    };
    EXPECT_EQ(own_check(move, own), "own");
    EXPECT_EQ(pose_check(), "placed");
    // Nudged and turned by the game: no longer where it was placed, still the move's own.
    entity.position.x += 0.5f;
    entity.heading += 0.2f;
    // Half a metre and 0.2 radians off, the copy fails the pose check yet keeps its identity,
    // which is what lets a nudged copy still be removed.
    EXPECT_EQ(own_check(move, own), "own");
    EXPECT_EQ(pose_check(), kChanged);
    // What is never the copy.
    EXPECT_EQ(own_check(move, {}), kChanged);
    // This object has the same type and model as the copy, so only its handle tells them apart.
    EXPECT_EQ(own_check(move, game_object), kChanged) << "the game's own object";
    EXPECT_EQ(own_check(hide, own), kChanged) << "a hide has no copy";
    entity.model = 0x1234;
    EXPECT_EQ(own_check(move, own), kChanged) << "the handle answers another model";
    // Each change is put back before the next one, so that every refusal has a single cause.
    entity.model = kPlanter;
    entity.type = sim::kPedType;
    EXPECT_EQ(own_check(move, own), kChanged) << "not an object";
    entity.type = sim::kObjectType;
    entity.present = false;
    EXPECT_EQ(own_check(move, own), kChanged) << "gone";
}

class OutsideSiteChecksBesideAYardMove : public OutsideSiteChecks {
protected:
    // The base constructor has already set the flag to false, and SetUp() has not run yet, so the
    // value set here is the one it reads.
    OutsideSiteChecksBesideAYardMove() { with_yard_move = true; }
};

TEST_F(OutsideSiteChecksBesideAYardMove, TheYardsSurveyedPiecesAreLeftToTheYard) {
    // An outside edit of the yard's neighbour bench, which the saved yard move needs untouched.
    move.model = kBench;
    // The bench is refused for belonging to the survey. The planter verified further down shows
    // that a saved yard move does not stop outside edits of other objects.
    move.site = {95, 48, 10, 90, 3};
    move.ray_point = {95, 48, 10.8f};
    EXPECT_EQ(verify(), "undo the surveyed move first");
    move.model = kPlanter;
    move.site = {105, 52, 10, 0, 5};
    move.ray_point = {105, 52, 10.6f};
    EXPECT_EQ(verify(), "verified");
}

}  // namespace
