// The occupants tick inside real ticks against the game double: the ambient peds on the grounds
// of Rise, which the player owns, are taken into the owner's group, removed or left with their
// reason; where they came from decides whether they are looked at; taken peds go back to their
// own group when they or the owner leave or the owner hurts them; records are forgotten 600 s
// after their last sighting, and a failure is logged once per text.
//
// Sections:
//   1. The world: Rise with its lot, its door, its neighbourhood, the player on the lot
//   2. Where a ped stands
//   3. The decisions on the grounds and in the neighbourhood
//   4. Where the ped came from
//   5. Held peds
//   6. Records, peds never handled, the run's timing and failures
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "lib/known_build.hpp"
#include "lots/lots_table.hpp"
#include "occupants/occupants_tick.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace native = sim::native;

// ---- 1. The world: Rise with its lot, its door, its neighbourhood, the player on the lot ------

constexpr uint64_t kPedModel = 0x6a00000000c0ffee;
constexpr uint32_t kOwnGroup = 0x0000abcd;
constexpr uint32_t kOwnersGroup = 0x6f3e1100;  // the low byte 0: a true answer's noise
constexpr uint32_t kOtherGroup = 0x12345678;
// Rise's lot runs from 60 to 140 in x and 56 to 110 in y at 10 m; its door (the entrance) at
// 100 50 11 lies off the lot, and its neighbourhood runs from 40 to 160 and 30 to 130.
constexpr sim::Vector3 kPlayerAt{100, 80, 10};
constexpr sim::Vector3 kOnTheLot{100, 66, 10};      // 14 m from the player
constexpr sim::Vector3 kFarOnTheLot{139, 109, 10};  // 48.6 m from the player
constexpr sim::Vector3 kInARoom{100, 50, 12};       // off the lot, by the door, its interior Rise's
constexpr sim::Vector3 kAtTheDoor{100, 45, 11};     // 35 m from the player
constexpr sim::Vector3 kInTheNeighbourhood{50, 80, 10};
constexpr sim::Vector3 kOnTheRoad{100, 150, 10};  // beyond the neighbourhood

std::string rise_lots(bool people_stay) {
    return std::string(
               "# marrowick lots 1\n"
               "1a2b0001\tcorner\t60\t56\t10\n"
               "1a2b0001\tcorner\t140\t56\t10\n"
               "1a2b0001\tcorner\t140\t110\t10\n"
               "1a2b0001\tcorner\t60\t110\t10\n"
               "1a2b0001\tneighbourhood\t40\t30\t10\n"
               "1a2b0001\tneighbourhood\t160\t30\t10\n"
               "1a2b0001\tneighbourhood\t160\t130\t10\n"
               "1a2b0001\tneighbourhood\t40\t130\t10\n"
               "1a2b0001\tpeople\t") +
           (people_stay ? "stay\n" : "away\n");
}

class OccupantsTick : public testing_support::OwnedHomeWorld {
protected:
    void SetUp() override {
        tables.write("lots.tsv", rise_lots(true));
        OwnedHomeWorld::SetUp();
        marrowick::reset_occupants_state();
        player().position = kPlayerAt;
        player().relationship_group = kOwnersGroup;
    }

    // A ped that the game set there, free of any script: no group, of the given population.
    sim::Entity& add_ped(const sim::Vector3& at, uint32_t population = 4) {
        sim::Entity ped;
        ped.model = kPedModel;
        ped.position = at;
        ped.population = population;
        ped.relationship_group = kOwnGroup;
        ped.ped_flag = true;
        if (at.x == kInARoom.x && at.y == kInARoom.y) ped.interior = kInterior;
        return world.entities.add(ped);
    }
    static void give_group(sim::Entity& ped) { ped.group = {0x5100, 0x7700}; }
    void run_after(double seconds) { tick_after(seconds, marrowick::occupants_tick); }
    std::vector<std::string> occupants_lines() const { return lines("occupants: "); }
    void use_lots(bool people_stay) {
        tables.write("lots.tsv", rise_lots(people_stay));
        ASSERT_TRUE(marrowick::load_lots_table(tables.path()));
    }
};

// ---- 2. Where a ped stands --------------------------------------------------------------------

TEST(OccupantsPlaces, ARoomOfAnyPlaceComesFirstThenALotThenADoorWithinItsBounds) {
    marrowick::OwnedGround first;
    first.place.key = 1;
    first.place.x = 0;
    first.place.y = 0;
    first.place.z = 0;
    first.interiors = {7};
    first.lot.corners = {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}};
    marrowick::OwnedGround second = first;
    second.place.key = 2;
    second.place.x = 25;  // its door on the first place's lot
    second.place.y = 25;
    second.interiors = {8};
    second.lot.corners = {{100, 100, 0}, {110, 100, 0}, {110, 110, 0}, {100, 110, 0}};
    const std::vector<marrowick::OwnedGround> grounds{first, second};
    using Place = marrowick::GroundsPlace;
    struct Case {
        uint32_t interior;
        marrowick::Vector3 at;
        std::optional<size_t> ground;
        Place place;
    };
    const Case cases[] = {
        {8, {25, 25, 0}, 1, Place::Room},  // the second's room over the first's lot
        {0, {25, 25, 0}, 0, Place::Lot},   // the first's lot over the second's door
        {0, {6, 8, 2}, 0, Place::Door},    // 10 m across and 2 m up: both bounds in
        {0, {6, 8.01f, 0}, std::nullopt, Place::Door},
        {0, {0, 0, -2.01f}, std::nullopt, Place::Door},
        {9, {50, 50, 0}, std::nullopt, Place::Door},  // an interior of no place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
        const auto spot = marrowick::locate_occupant(grounds, c.interior, c.at);
        ASSERT_EQ(spot.has_value(), c.ground.has_value());
        if (spot) {
            EXPECT_EQ(spot->ground, *c.ground);
            EXPECT_EQ(spot->place, c.place);
        }
    }
}

// ---- 3. The decisions on the grounds and in the neighbourhood ----------------------------------

TEST_F(OccupantsTick, EachPedOnTheGroundsIsTakenRemovedOrLeftAsItsKindAsks) {
    enum class Outcome { Taken, Removed, Left, Nothing };
    struct Case {
        const char* name;
        sim::Vector3 at;
        uint32_t population;
        bool has_group;
        uint32_t group;
        bool people_stay;
        bool law_state;
        bool hurt;
        Outcome outcome;
        std::string line;  // after "occupants: a ped "
    };
    const std::string lot = " at 100.0 66.0 10.0, on the lot of Rise";
    const std::string room = " at 100.0 50.0 12.0, in a room of Rise";
    const std::string door = " at 100.0 45.0 11.0, at the door of Rise";
    auto described = [](uint32_t population, uint32_t group, const std::string& where) {
        return fmt::format("(model 6a00000000c0ffee, population type {}, group {:08x}){}",
                           population, group, where);
    };
    const Case cases[] = {
        {"lot, type 4", kOnTheLot, 4, false, kOwnGroup, true, false, false, Outcome::Taken,
         "the game set " + described(4, kOwnGroup, lot) +
             ", is the owner's now: in group 6f3e1100, kept calm"},
        {"room, type 6", kInARoom, 6, false, kOwnGroup, true, false, false, Outcome::Taken,
         "the game set " + described(6, kOwnGroup, room) +
             ", is the owner's now: in group 6f3e1100, kept calm"},
        {"lot, in a group of the story's", kOnTheLot, 7, true, marrowick::kStoryGroup, true, false,
         false, Outcome::Taken,
         "the game set " + described(7, marrowick::kStoryGroup, lot) +
             ", is the owner's now: in group 6f3e1100, kept calm"},
        {"lot, type 7", kOnTheLot, 7, false, kOwnGroup, true, false, false, Outcome::Nothing, ""},
        {"lot, type 3", kOnTheLot, 3, false, kOwnGroup, true, false, false, Outcome::Nothing, ""},
        {"lot, in another group", kOnTheLot, 4, true, kOtherGroup, true, false, false,
         Outcome::Nothing, ""},
        {"lot, people away", kOnTheLot, 5, false, kOwnGroup, false, false, false, Outcome::Removed,
         "the game set " + described(5, kOwnGroup, lot) + ", removed"},
        {"lot, of the law by its group", kOnTheLot, 4, false, marrowick::kLawGroup, true, false,
         false, Outcome::Left,
         described(4, marrowick::kLawGroup, lot) + ", left: it is of the law"},
        {"room, of the law by its state", kInARoom, 4, false, kOwnGroup, true, true, false,
         Outcome::Left, described(4, kOwnGroup, room) + ", left: it is of the law"},
        {"lot, hurt by the owner", kOnTheLot, 4, false, kOwnGroup, true, false, true, Outcome::Left,
         "the game set " + described(4, kOwnGroup, lot) + ", left: the owner hurt it"},
        {"door, type 6", kAtTheDoor, 6, false, kOwnGroup, true, false, false, Outcome::Removed,
         "the game set " + described(6, kOwnGroup, door) + ", removed"},
        {"door, type 5", kAtTheDoor, 5, false, kOwnGroup, true, false, false, Outcome::Nothing, ""},
        {"door, type 4 in a group", kAtTheDoor, 4, true, kOwnGroup, true, false, false,
         Outcome::Nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_lots(c.people_stay);
        marrowick::reset_occupants_state();
        const size_t before = occupants_lines().size();
        sim::Entity& ped = add_ped(c.at, c.population);
        ped.relationship_group = c.group;
        if (c.has_group) give_group(ped);
        ped.ped_state = c.law_state;
        ped.hurt_by_player = c.hurt;
        run_after(1);
        run_after(1);  // decided once: a left ped is not looked at again
        std::vector<std::string> now = occupants_lines();
        now.erase(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(before));
        if (c.outcome == Outcome::Nothing) {
            EXPECT_THAT(now, IsEmpty());
        } else {
            EXPECT_THAT(now, ElementsAre("occupants: a ped " + c.line));
        }
        EXPECT_EQ(ped.deleted, c.outcome == Outcome::Removed);
        EXPECT_EQ(ped.relationship_group, c.outcome == Outcome::Taken ? kOwnersGroup : c.group);
        EXPECT_EQ(ped.blocking_events, c.outcome == Outcome::Taken);
        ped.present = false;  // out of the next case's way
    }
}

TEST_F(OccupantsTick, APedOfAScriptOrWithoutTheGamesFlagIsNeverTouched) {
    sim::Entity& scripted = add_ped(kOnTheLot);
    scripted.script_entity = 0x100;  // a true answer whose low byte is zero
    sim::Entity& unflagged = add_ped({101, 66, 10});
    unflagged.ped_flag = false;
    sim::Entity& neighbour = add_ped(kInTheNeighbourhood, 5);
    neighbour.script_entity = 0x10000;
    run_after(1);
    EXPECT_THAT(occupants_lines(), IsEmpty());
    EXPECT_EQ(scripted.relationship_group, kOwnGroup);
    EXPECT_EQ(unflagged.relationship_group, kOwnGroup);
    EXPECT_EQ(neighbour.relationship_group, kOwnGroup);
}

TEST_F(OccupantsTick, APedAtTheEdgeOfTheNeighbourhoodIsTakenWhenItFightsOrIsOfTypeFive) {
    enum class Outcome { Taken, Left, Nothing };
    struct Case {
        const char* name;
        uint32_t population;
        bool has_group;
        uint32_t group;
        bool fights;
        bool hurt;
        Outcome outcome;
        std::string ending;
    };
    const Case cases[] = {
        {"type 5", 5, false, kOwnGroup, false, false, Outcome::Taken,
         "is the owner's now: in group 6f3e1100, kept calm"},
        {"fighting, no group", 4, false, kOwnGroup, true, false, Outcome::Taken,
         "is the owner's now: in group 6f3e1100, kept calm, its fight with the owner stopped"},
        {"fighting, in the story's group", 4, true, marrowick::kStoryGroup, true, false,
         Outcome::Taken,
         "is the owner's now: in group 6f3e1100, kept calm, its fight with the owner stopped"},
        {"fighting, in another group", 4, true, kOtherGroup, true, false, Outcome::Left,
         "left: a persistent character of another group, the story's"},
        {"type 5 in another group", 5, true, kOtherGroup, false, false, Outcome::Nothing, ""},
        {"of the law, fighting", 4, false, marrowick::kLawGroup, true, false, Outcome::Left,
         "left: it is of the law"},
        {"of the law, type 5", 5, false, marrowick::kLawGroup, false, false, Outcome::Nothing, ""},
        {"type 4, calm", 4, false, kOwnGroup, false, false, Outcome::Nothing, ""},
        {"type 5, hurt by the owner", 5, false, kOwnGroup, false, true, Outcome::Left,
         "left: the owner hurt it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marrowick::reset_occupants_state();
        const size_t before = occupants_lines().size();
        sim::Entity& ped = add_ped(kInTheNeighbourhood, c.population);
        ped.relationship_group = c.group;
        if (c.has_group) give_group(ped);
        ped.fights_player = c.fights;
        ped.hurt_by_player = c.hurt;
        run_after(1);
        run_after(1);
        std::vector<std::string> now = occupants_lines();
        now.erase(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(before));
        if (c.outcome == Outcome::Nothing) {
            EXPECT_THAT(now, IsEmpty());
        } else {
            EXPECT_THAT(now,
                        ElementsAre(fmt::format(
                            "occupants: a ped (model 6a00000000c0ffee, population type {}, "
                            "group {:08x}) at 50.0 80.0 10.0, in the neighbourhood of Rise, {}",
                            c.population, c.group, c.ending)));
        }
        const bool taken = c.outcome == Outcome::Taken;
        EXPECT_EQ(ped.relationship_group, taken ? kOwnersGroup : c.group);
        EXPECT_EQ(ped.blocking_events, taken);
        EXPECT_EQ(ped.fight_stops, taken && c.fights ? 1u : 0u);
        ped.present = false;
    }
}

// ---- 4. Where the ped came from ----------------------------------------------------------------

TEST_F(OccupantsTick, APedFirstSeenFarOnTheLotIsLeftAloneForThirtySeconds) {
    sim::Entity& ped = add_ped(kFarOnTheLot);
    run_after(1);
    run_after(29);  // 29 s since first seen
    EXPECT_THAT(occupants_lines(), IsEmpty());
    EXPECT_EQ(ped.relationship_group, kOwnGroup);
    run_after(1);
    EXPECT_EQ(ped.relationship_group, kOwnersGroup);
    EXPECT_THAT(occupants_lines(),
                ElementsAre("occupants: a ped the game set (model 6a00000000c0ffee, population "
                            "type 4, group 0000abcd) at 139.0 109.0 10.0, on the lot of Rise, is "
                            "the owner's now: in group 6f3e1100, kept calm"));
}

TEST_F(OccupantsTick, APedFromOutsideIsNotedOnceAsSuchEvenWhenItIsOfTheLaw) {
    sim::Entity& walker = add_ped(kOnTheRoad);
    sim::Entity& officer = add_ped({101, 150, 10});
    officer.relationship_group = marrowick::kLawGroup;
    // One far on the lot that leaves it within its 30 s comes from outside too.
    sim::Entity& far = add_ped(kFarOnTheLot);
    run_after(1);
    walker.position = kOnTheLot;
    officer.position = {101, 66, 10};
    far.position = kOnTheRoad;
    run_after(1);
    far.position = kFarOnTheLot;
    run_after(1);
    run_after(40);
    EXPECT_THAT(
        occupants_lines(),
        ElementsAre("occupants: a ped (model 6a00000000c0ffee, population type 4, group 0000abcd) "
                    "at 100.0 66.0 10.0, on the lot of Rise, left: it came from outside",
                    "occupants: a ped (model 6a00000000c0ffee, population type 4, group a49e591c) "
                    "at 101.0 66.0 10.0, on the lot of Rise, left: it came from outside",
                    "occupants: a ped (model 6a00000000c0ffee, population type 4, group 0000abcd) "
                    "at 139.0 109.0 10.0, on the lot of Rise, left: it came from outside"));
    EXPECT_EQ(walker.relationship_group, kOwnGroup);
    EXPECT_EQ(far.relationship_group, kOwnGroup);
}

// The guarded place: a ped far from the owner on its grounds is decided at once when it is of
// type 5 in the story's group (of the law when its state says so), and left otherwise.
class OccupantsAtTheGuardedPlace : public OccupantsTick {
protected:
    void SetUp() override {
        std::string lots = rise_lots(true);
        for (size_t at = lots.find("1a2b0001"); at != std::string::npos;
             at = lots.find("1a2b0001", at)) {
            lots.replace(at, 8, "d320f240");
        }
        tables.write("lots.tsv", lots);
        tables.write("listings.tsv",
                     "# marrowick listings 1\n"
                     "d320f240\t5\t0\t100\t50\t11\t385000\tThe Hill\n");
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n1767225600\td320f240\t385000\tThe "
               "Hill\n";
        OwnedHomeWorld::SetUp();
        marrowick::reset_occupants_state();
        player().position = kPlayerAt;
        player().relationship_group = kOwnersGroup;
    }
};

TEST_F(OccupantsAtTheGuardedPlace, AFarPedOfTheStorysGroupIsDecidedAtOnce) {
    sim::Entity& guest = add_ped(kFarOnTheLot, 5);
    guest.relationship_group = marrowick::kStoryGroup;
    give_group(guest);
    sim::Entity& guard = add_ped({138, 109, 10}, 5);
    guard.relationship_group = marrowick::kStoryGroup;
    give_group(guard);
    guard.ped_state = true;
    sim::Entity& passer = add_ped({137, 109, 10}, 5);  // type 5, but in no group
    run_after(1);
    EXPECT_EQ(guest.relationship_group, kOwnersGroup);
    EXPECT_EQ(guard.relationship_group, marrowick::kStoryGroup);
    EXPECT_EQ(passer.relationship_group, kOwnGroup);
    EXPECT_THAT(occupants_lines(),
                ElementsAre("occupants: a ped the game set (model 6a00000000c0ffee, population "
                            "type 5, group b85c6736) at 139.0 109.0 10.0, on the lot of The Hill, "
                            "is the owner's now: in group 6f3e1100, kept calm",
                            "occupants: a ped (model 6a00000000c0ffee, population type 5, group "
                            "b85c6736) at 138.0 109.0 10.0, on the lot of The Hill, left: it is "
                            "of the law"));
}

// ---- 5. Held peds -----------------------------------------------------------------------------

TEST_F(OccupantsTick, AHeldPedIsKeptCalmWhileBothStayAndReleasedWhenEitherLeaves) {
    sim::Entity& ped = add_ped(kOnTheLot);
    run_after(1);
    ASSERT_EQ(ped.relationship_group, kOwnersGroup);
    ped.blocking_events = false;   // as the game lets them go
    ped.position = {100, 54, 10};  // 2 m off the lot: still on its grounds
    run_after(1);
    EXPECT_TRUE(ped.blocking_events);
    EXPECT_EQ(ped.relationship_group, kOwnersGroup);

    ped.position = kOnTheRoad;
    run_after(1);
    EXPECT_EQ(ped.relationship_group, kOwnGroup);
    EXPECT_FALSE(ped.blocking_events);
    // Back on the lot it is taken again; then the owner goes away.
    ped.position = kOnTheLot;
    run_after(1);
    ASSERT_EQ(ped.relationship_group, kOwnersGroup);
    player().position = {600, 80, 10};
    run_after(1);
    EXPECT_EQ(ped.relationship_group, kOwnGroup);
    const std::string taken =
        "occupants: a ped the game set (model 6a00000000c0ffee, population type 4, group "
        "0000abcd) at 100.0 66.0 10.0, on the lot of Rise, is the owner's now: in group "
        "6f3e1100, kept calm";
    EXPECT_THAT(occupants_lines(),
                ElementsAre(taken,
                            "occupants: a ped at 100.0 150.0 10.0 is the owner's no longer, it or "
                            "its owner left the grounds: back in group 0000abcd",
                            taken,
                            "occupants: a ped at 100.0 66.0 10.0 is the owner's no longer, it or "
                            "its owner left the grounds: back in group 0000abcd"));
}

TEST_F(OccupantsTick, AHeldPedThatTheOwnerHurtsGoesBackAndIsNotTakenAgain) {
    sim::Entity& ped = add_ped(kOnTheLot);
    sim::Entity& gone = add_ped({102, 66, 10});
    run_after(1);
    ASSERT_EQ(ped.relationship_group, kOwnersGroup);
    ASSERT_EQ(gone.relationship_group, kOwnersGroup);
    gone.present = false;  // the game took it away: dropped without a word
    ped.hurt_by_player = true;
    run_after(1);
    EXPECT_EQ(ped.relationship_group, kOwnGroup);
    EXPECT_FALSE(ped.blocking_events);
    ped.hurt_by_player = false;
    run_after(1);
    run_after(1);
    EXPECT_EQ(ped.relationship_group, kOwnGroup);
    const std::vector<std::string> logged_lines = occupants_lines();
    ASSERT_EQ(logged_lines.size(), 3u);
    EXPECT_EQ(logged_lines[2],
              "occupants: a ped at 100.0 66.0 10.0 is the owner's no longer, the owner hurt it: "
              "back in group 0000abcd");
}

// ---- 6. Records, peds never handled, the run's timing and failures ----------------------------

TEST_F(OccupantsTick, ARecordIsForgottenSixHundredSecondsAfterItsLastSighting) {
    for (const double away : {599.0, 600.0}) {
        SCOPED_TRACE(away);
        marrowick::reset_occupants_state();
        const size_t before = occupants_lines().size();
        sim::Entity& officer = add_ped(kOnTheLot);
        officer.relationship_group = marrowick::kLawGroup;
        run_after(1);
        officer.present = false;
        run_after(1);
        officer.present = true;
        run_after(away - 1);
        const size_t notes = occupants_lines().size() - before;
        // Still known at 599 s (and then seen again) stays handled; forgotten at 600 s it is
        // decided afresh at the next sighting.
        EXPECT_EQ(notes, away < 600.0 ? 1u : 2u);
        officer.present = false;
    }
}

TEST_F(OccupantsTick, ThePlayerAndThePartnerAreNeverHandled) {
    sim::Entity& partner = add_ped(kOnTheLot);
    world.entities.player_group = {partner.handle.index, partner.handle.tag};
    player().ped_flag = true;
    player().population = 4;
    player().position = {101, 66, 10};
    run_after(1);
    EXPECT_THAT(occupants_lines(), IsEmpty());
    EXPECT_EQ(partner.relationship_group, kOwnGroup);
    EXPECT_EQ(player().relationship_group, kOwnersGroup);
}

TEST_F(OccupantsTick, ARunIsDueOnceASecondAndNoneFarFromAnyOwnedHome) {
    add_ped(kOnTheLot, 7);
    run_after(0);
    natives().clear_calls();
    run_after(0.5);
    EXPECT_THAT(called(), IsEmpty());
    run_after(0.5);
    EXPECT_THAT(called(), ::testing::Contains(native::kNearbyPeds.hash));
    player().position = {600, 80, 10};
    run_after(1);
    natives().clear_calls();
    run_after(1);
    EXPECT_THAT(called(), ::testing::Not(::testing::Contains(native::kNearbyPeds.hash)));
}

TEST_F(OccupantsTick, AFailureIsLoggedOncePerTextAndItsRunsNotesAreNot) {
    break_native(native::kPedFights.hash);
    expect_faults = true;
    sim::Entity& taken = add_ped(kOnTheLot);
    add_ped(kInTheNeighbourhood, 5);
    for (int second = 0; second < 4; ++second)
        run_after(1);
    // The ped on the lot was taken before the failing call; its note went with the run.
    EXPECT_EQ(taken.relationship_group, kOwnersGroup);
    EXPECT_THAT(occupants_lines(),
                ElementsAre("occupants: not cleared: " + testing_support::broken_text(4, 1)));
}

}  // namespace
