// The peds on owned grounds through the real library, over the shipped tables: of the peds that
// the game set on the lot of 14 Larkspur Rise, which the player owns and where people may stay,
// one is taken into the owner's group and kept calm, one of the law is left, and the taken one
// goes back to its own group when it walks off the grounds; each decision is logged.
//
// The library's clock is the test's (replaced through the library's own `replace_clock`, found
// in its symbol table before its entry): each frame moves it on by 0.25 s, and the test waits
// for what it looks for with a real-time deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/rise_through_the_library.hpp"

namespace {

class Occupants : public testing_support::RiseThroughTheLibrary {
protected:
    // A ped that the game set there, free of any script and in no group.
    sim::Entity& add_ped(const sim::Vector3& at, uint32_t group) {
        sim::Entity ped;
        ped.model = 0x6a00000000c0ffee;
        ped.position = at;
        ped.population = 4;
        ped.relationship_group = group;
        ped.ped_flag = true;
        return world.entities.add(ped);
    }
};

TEST_F(Occupants, APedOnTheOwnedLotIsTakenAndKeptCalmOneOfTheLawIsLeft) {
    constexpr uint32_t kOwnersGroup = 0x6f3e1100;
    constexpr uint32_t kLawGroup = 0xa49e591c;
    world.entities.player().relationship_group = kOwnersGroup;
    enter();
    sim::Entity& ped = add_ped(kOnTheLot, 0xabcd);
    sim::Entity& officer = add_ped({-1190, -340, 38.5f}, kLawGroup);
    const std::string taken =
        "occupants: a ped the game set (model 6a00000000c0ffee, population type 4, group "
        "0000abcd) at -1200.0 -345.0 38.0, on the lot of 14 Larkspur Rise, is the owner's now: "
        "in group 6f3e1100, kept calm";
    const std::string left =
        "occupants: a ped (model 6a00000000c0ffee, population type 4, group a49e591c) at -1190.0 "
        "-340.0 38.5, on the lot of 14 Larkspur Rise, left: it is of the law";
    ASSERT_TRUE(frames_until([&] { return logged(taken) && logged(left); }));
    EXPECT_EQ(ped.relationship_group, kOwnersGroup);
    EXPECT_TRUE(ped.blocking_events);
    EXPECT_EQ(officer.relationship_group, kLawGroup);
    EXPECT_FALSE(officer.blocking_events);

    ped.position = {-1200, -520, 30};  // far beyond the neighbourhood
    const std::string released =
        "occupants: a ped at -1200.0 -520.0 30.0 is the owner's no longer, it or its owner left "
        "the grounds: back in group 0000abcd";
    ASSERT_TRUE(frames_until([&] { return logged(released); }));
    EXPECT_EQ(ped.relationship_group, 0xabcdu);
    EXPECT_FALSE(ped.blocking_events);
}

}  // namespace
