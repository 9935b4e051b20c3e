// One change of a look on one entity: a hidden piece's visibility, a moved object's place and
// heading with their tolerances, and a heading that this program set once and the game reports
// a little differently.
#include <gtest/gtest.h>

#include <cmath>

#include "built/apply_piece_change.hpp"
#include "props/tracked_headings.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PieceChange;
using marrowick::PieceHide;
using marrowick::PieceMove;
using testing_support::show;

constexpr uint64_t kPlace = sim::native::kEntityPlace.hash;
constexpr uint64_t kTurn = sim::native::kEntitySetHeading.hash;
constexpr float kRadians = 0.017453292f;

class PieceChanges : public testing_support::WorldTest {
protected:
    marrowick::EntityHandle add(uint8_t type, sim::Vector3 at, float degrees) {
        sim::Entity entity;
        entity.type = type;
        entity.position = at;
        entity.heading = degrees * kRadians;
        return world.entities.add(entity).handle;
    }
    const PieceChange move{PieceMove{{1, 0, 0}, 0, 90}, 0xA1, 0xBEEF, {10, 10, 1}};
};

TEST_F(PieceChanges, AHiddenPieceIsShownExactlyWhenRestored) {
    const auto entity = add(sim::kObjectType, {}, 0);
    const PieceChange hide{PieceHide{}, 0xA1, 0xBEEF, {}};
    run([&] {
        EXPECT_EQ(show(marrowick::apply_piece_change(entity, {}, hide, false)), "true");
        EXPECT_EQ(show(marrowick::apply_piece_change(entity, {}, hide, false)), "false");
    });
    EXPECT_FALSE(world.entities.find(entity)->visible);
    run([&] { EXPECT_EQ(show(marrowick::apply_piece_change(entity, {}, hide, true)), "true"); });
    EXPECT_TRUE(world.entities.find(entity)->visible);
}

TEST_F(PieceChanges, AnObjectIsPlacedUnlessWithinTheToleranceAndTurnedOnlyWhenOff) {
    const auto near = add(sim::kObjectType, {11.04f, 9.96f, 1.04f}, 88.5f);
    const auto far = add(sim::kObjectType, {11.06f, 10, 1}, 90.5f);
    run([&] {
        EXPECT_EQ(show(marrowick::apply_piece_change(near, {11.04f, 9.96f, 1.04f}, move, false)),
                  "true");
        EXPECT_EQ(show(marrowick::apply_piece_change(far, {11.06f, 10, 1}, move, false)), "true");
    });
    EXPECT_EQ(world.entities.find(near)->placements, 0u) << "within 0.05 on every axis";
    EXPECT_NEAR(world.entities.find(near)->heading, 90 * kRadians, 1e-5) << "1.5 degrees off";
    EXPECT_EQ(world.entities.find(far)->placements, 1u);
    EXPECT_EQ(world.entities.find(far)->position, (sim::Vector3{11, 10, 1}));
    EXPECT_NEAR(world.entities.find(far)->heading, 90.5f * kRadians, 1e-6) << "0.5 degrees off";
    EXPECT_EQ(natives().calls_of(kTurn).size(), 1u);
}

TEST_F(PieceChanges, AHeadingSetOnceIsNotSetAgainWhenTheGameReportsItOtherwise) {
    const auto entity = add(sim::kObjectType, {11, 10, 1}, 0);
    run([&] { ASSERT_TRUE(marrowick::set_heading_tracked(entity, 90.04f)); });
    EXPECT_EQ(marrowick::find_tracked_heading(entity), 900);
    world.entities.find(entity)->heading = 88.5f * kRadians;
    natives().clear_calls();
    run([&] {
        EXPECT_EQ(show(marrowick::apply_piece_change(entity, {11, 10, 1}, move, false)), "false");
    });
    EXPECT_TRUE(natives().calls_of(kTurn).empty());
    marrowick::untrack_heading(entity);
    run([&] {
        EXPECT_EQ(show(marrowick::apply_piece_change(entity, {11, 10, 1}, move, false)), "true");
    });
    EXPECT_EQ(natives().calls_of(kTurn).size(), 1u) << "untracked, it is turned again";
}

TEST_F(PieceChanges, RestoringPutsBackTheBuiltPlaceAndHeadingAndOnlyObjectsMove) {
    const auto object = add(sim::kObjectType, {11, 10, 1}, 90);
    const auto ped = add(sim::kPedType, {11, 10, 1}, 90);
    const PieceChange turned{PieceMove{{1, 0, 0}, 359.5f, 90}, 0xA1, 0xBEEF, {10, 10, 1}};
    run([&] {
        EXPECT_EQ(show(marrowick::apply_piece_change(object, {11, 10, 1}, turned, true)), "true");
        EXPECT_EQ(show(marrowick::apply_piece_change(ped, {11, 10, 1}, turned, true)), "true");
    });
    EXPECT_EQ(world.entities.find(object)->position, (sim::Vector3{10, 10, 1}));
    EXPECT_EQ(world.entities.find(ped)->placements, 0u) << "not an object: not placed";
    EXPECT_NEAR(world.entities.find(ped)->heading, 359.5f * kRadians, 1e-5);
    const auto across_zero = add(sim::kObjectType, {10, 10, 1}, 0.3f);
    natives().clear_calls();
    run([&] {
        EXPECT_EQ(show(marrowick::apply_piece_change(across_zero, {10, 10, 1}, turned, true)),
                  "false")
            << "0.8 degrees across 0";
    });
    EXPECT_TRUE(natives().calls_of(kPlace).empty());
}

}  // namespace
