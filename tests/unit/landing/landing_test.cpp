// The landing inside real ticks against the game double: the player frozen and held at the
// floor's height, the ground probed every 0.5 s and met three times in a row before the player
// is put down 1 m above it and watched, the put-back after 20 s without ground or after a
// failure, and a ped that is let go however the landing ends.
//
// Sections:
//   1. The home, the floors and the steps
//   2. Starting
//   3. Probing
//   4. Holding, putting down and watching
//   5. Putting back, and every end lets the ped go
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "catalogue/catalogue.hpp"
#include "landing/landing.hpp"
#include "lib/activity_board.hpp"
#include "return_session/return_session.hpp"
#include "support/unit/owned_home_world.hpp"
#include "support/unit/queued_notices.hpp"

namespace {

using marrowick::GroundBelow;
using marrowick::HighestGround;
using marrowick::LandingFloor;
using marrowick::LandingPhase;
using marrowick::OwnedEntrance;
using marrowick::SavedFloor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The home, the floors and the steps -------------------------------------------------

class Landing : public testing_support::OwnedHomeWorld {
protected:
    // The handle is taken once, so frozen() and at() go on reading the ped that the landing
    // started with, even after a switch of character makes player() another ped.
    void SetUp() override {
        OwnedHomeWorld::SetUp();
        ped = player().handle;
    }
    void TearDown() override {
        // The variable belongs to the whole process, so a session set by saved_floor() would
        // otherwise be visible to the next test that runs in it.
        OwnedHomeWorld::TearDown();
        ::unsetenv("MARROWICK_SESSION");
    }

    // Gives the catalogue row with this key. An unknown key records a failure and returns an empty
    // row, since an ASSERT cannot be used in a function that returns a value.
    static marrowick::Property row_of(uint32_t key) {
        for (const marrowick::Property& row : marrowick::copy_property_table()) {
            if (row.key == key) return row;
        }
        ADD_FAILURE() << "no row " << key;
        return {};
    }
    // The entrance of the owned home, with the proof the quick warp found.
    OwnedEntrance entrance() {
        // The proof starts empty and is filled by the check below, which needs a tick to run in.
        // The last value is the height a player stands at, 11, which is 1 m above the home's floor
        // at 10.
        OwnedEntrance made{{}, mission_flag(), kHome, kEntrance.z};
        run([&] {
            auto owned = marrowick::check_listing_owned(row_of(kHome));
            if (owned) {
                made.ownership = *owned;
            } else {
                // The failure does not stop the test: the entrance is still returned, with its
                // proof left empty, and the cause is in the log.
                ADD_FAILURE() << owned.error();
            }
        });
        return made;
    }
    // A saved floor in the home, for a return of the known character; the return's session
    // is filled first, as start-up fills it.
    SavedFloor saved_floor(sim::Vector3 at) {
        ::setenv("MARROWICK_SESSION", "0123456789abcdef0123456789abcdef", 1);
        // The variable has to be set before this call for the session to be filled from it. The
        // setting lasts until TearDown, so a test that needs a landing without a session must not
        // call this helper first.
        marrowick::init_return_session(game.mod_folder, game.image->address());
        return SavedFloor{{kCharacter, kHome, at}, kInterior};
    }
    // Starts a landing within a tick and folds both outcomes into one string: the description, or
    // the error after "error: ", which the tests look for. The floor is built by the caller before
    // this tick begins, which matters because entrance() runs a tick of its own.
    std::string start(float x, float y, const LandingFloor& floor) {
        std::string answer;
        run([&] {
            auto started = marrowick::start_landing(x, y, floor);
            answer = started ? *started : "error: " + started.error();
        });
        return answer;
    }
    // The next step of the landing, half a second on.
    void step() { tick_after(0.5, marrowick::landing_tick); }
    // Steps until the landing has ended; the steps taken.
    int step_to_end(int most = 60) {
        // The default limit of 60 steps is 30 s of game time. The longest end timed here, 20 s of
        // holding and 2.5 s after the put-back, takes 45. At the limit the loop stops with the
        // landing still under way, so callers check the phase or the freeze afterwards. A landing
        // that is already over gives 0.
        int steps = 0;
        while (marrowick::is_landing_under_way() && steps < most) {
            step();
            ++steps;
        }
        return steps;
    }
    // Writes the list of owned homes anew with the one home in it, which also undoes a case that
    // emptied the list. The stream is a temporary, so the file is flushed and closed at the end of
    // the statement, before the next tick can read it.
    void own_the_home() const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t385000\tRise\n";
    }
    LandingPhase phase() const { return marrowick::read_landing_phase(); }
    // The ped is looked up by its stored handle and the result is used without a check, so the
    // handle must belong to a ped that still exists in the double.
    bool frozen() { return world.entities.find(ped)->frozen; }
    sim::Vector3 at() { return world.entities.find(ped)->position; }

    // Set in SetUp, and again by the test that switches character, because the next landing then
    // starts with the new player's ped.
    sim::EntityHandle ped;
};

// ---- 2. Starting -----------------------------------------------------------------------------

TEST_F(Landing, StartFreezesThePlayerAndHoldsItAtTheFloorsHeight) {
    // The floor is a function so that an entrance's proof is found when its case runs, not while
    // the table is being built.
    struct Case {
        const char* name;
        float player_z;
        std::function<LandingFloor()> floor;
        float held_at;
    };
    // For the highest ground the player is held at the lower of their own height and 30: from 50
    // at 30, from 12 at 12. The other two floors carry their own height, 7.5 and the entrance's
    // 11, and the player's height of 1 plays no part.
    const Case cases[] = {
        {"the highest ground, from high up", 50, [] { return HighestGround{}; }, 30},
        {"the highest ground, from below 30 m", 12, [] { return HighestGround{}; }, 12},
        {"the ground below a height", 1, [] { return GroundBelow{7.5f}; }, 7.5f},
        {"an owned entrance", 1, [this] { return LandingFloor{entrance()}; }, kEntrance.z},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The landing before this one left the player somewhere else, and the height held at can
        // depend on where they start.
        player().position = {0, 0, each.player_z};
        const std::string description = start(30, 40, each.floor());
        EXPECT_FALSE(description.starts_with("error")) << description;
        EXPECT_EQ(at(), (sim::Vector3{30, 40, each.held_at}));
        EXPECT_TRUE(frozen());
        EXPECT_TRUE(marrowick::is_landing_under_way());
        EXPECT_EQ(phase(), LandingPhase::Holding);
        // Over the flat ground at 0 the highest ground is met; the others are given up after
        // 20 s, and let go 2.5 s later.
        step_to_end();
        EXPECT_FALSE(frozen());
    }
}

TEST_F(Landing, ItsDescriptionSaysWhereTheFloorAndThePlayerAre) {
    player().position = {0, 0, 50};
    // The distance is measured on the map without the height: 30 and 40 give 50 m, although the
    // player also comes down from 50 to 30.
    EXPECT_EQ(start(30, 40, HighestGround{}),
              "land at 30.0 40.0 on the highest ground, 50 m from the player at 0.0 0.0 50.0: "
              "held there at 30.0, frozen, until it is met");
    // A start during another landing is refused before it touches the player, so the first landing
    // keeps its target and its height.
    EXPECT_EQ(start(30, 40, GroundBelow{}), "error: a landing is under way");
    EXPECT_EQ(at(), (sim::Vector3{30, 40, 30})) << "the second start moved nothing";
    step_to_end();

    player().position = kStart;
    // Again without the height: 100 and 50 give the square root of 12500, 111.8034 m.
    EXPECT_EQ(start(kEntrance.x, kEntrance.y, entrance()),
              "land at 100.0 50.0 on owned entrance 1a2b0001, 111.8034 m from the player at 0.0 "
              "0.0 1.0: held there at 11.0, frozen, until it is met");
    step_to_end();
    player().position = kStart;
    // Only the part that names the floor is compared. The 11.0 is the saved standing height, and
    // the ground itself is looked for below it.
    EXPECT_THAT(start(102, 52, saved_floor({102, 52, 11})),
                ::testing::HasSubstr(" on the saved floor below 11.0 in 0x4d200, "));
}

// ---- 3. Probing ------------------------------------------------------------------------------

TEST_F(Landing, TheProbeMeetsOnlyTheGroundThatTheFloorExpects) {
    struct Case {
        const char* name;
        std::function<void()> world_change;
        std::function<LandingFloor()> floor;
        float x, y;
        // The place met, "none" when the probe worked but found no fitting ground, or the error's
        // text.
        std::string met;
    };
    // Two decimals are enough to tell the heights in the table apart, such as 9.25 from 10.00, and
    // keep float rounding out of the comparison.
    const auto met_at = [](float x, float y, float z) {
        return fmt::format("{:.2f} {:.2f} {:.2f}", x, y, z);
    };
    // The entrance expects its floor near 10. Ground at 9.25, 0.75 m lower, is still met and
    // ground at 9.1, 0.9 m lower, is not, so the limit lies between the two.
    const Case cases[] = {
        {"the entrance's floor", [] {}, [this] { return LandingFloor{entrance()}; }, 100, 50,
         met_at(100, 50, kFloor)},
        {"a floor 0.75 m below the entrance's standing height",
         [this] { world.probes.patches[0].z = 9.25f; }, [this] { return LandingFloor{entrance()}; },
         100, 50, met_at(100, 50, 9.25f)},
        {"a floor 0.9 m below it", [this] { world.probes.patches[0].z = 9.1f; },
         [this] { return LandingFloor{entrance()}; }, 100, 50, "none"},
        {"no floor loaded", [this] { unload_floor(); }, [this] { return LandingFloor{entrance()}; },
         100, 50, "none"},
        {"the highest ground: the floor at the target", [] {}, [] { return HighestGround{}; }, 100,
         50, met_at(100, 50, kFloor)},
        // Nothing at the target; a patch 4 m away at 90 degrees, on the second ring.
        {"the highest ground: on a ring",
         [this] {
             // With the flat ground left on, the probe would meet it at the target itself and
             // would not need to look further out.
             world.probes.ground = false;
             // The patch covers x 99.5 to 100.5 and y 53.5 to 54.5, so it holds the point 100 54
             // but not the target 100 50.
             world.probes.patches = {{99.5f, 53.5f, 100.5f, 54.5f, 3}};
         },
         [] { return HighestGround{}; }, 100, 50, met_at(100, 54, 3)},
        {"the highest ground: nothing within 8 m",
         [this] {
             world.probes.ground = false;
             // The nearest edge is at y 58.5, 8.5 m from the target, so a search that reaches 8 m
             // does not touch the patch.
             world.probes.patches = {{100, 58.5f, 101, 59.5f, 3}};
         },
         [] { return HighestGround{}; }, 100, 50, "none"},
        {"the ground below a height: the flat ground is too far down", [] {},
         [] { return GroundBelow{5}; }, 0, 0, "none"},
        {"the saved floor", [] {},
         [this] {
             return LandingFloor{saved_floor({102, 52, 11})};
         },
         102, 52, met_at(102, 52, kFloor)},
        {"the saved floor 0.4 m off", [] {},
         [this] {
             // A standing height of 11.4 expects ground at 10.4. The floor at 10 is 0.4 m off,
             // which a saved floor does not accept although an entrance accepts 0.75 m.
             return LandingFloor{saved_floor({102, 52, 11.4f})};
         },
         102, 52, "none"},
        {"the saved floor in another interior", [this] { world.interiors[0].id = 0x99; },
         [this] {
             return LandingFloor{saved_floor({102, 52, 11})};
         },
         102, 52, "none"},
        {"the saved floor of another home", [] {},
         [this] {
             SavedFloor floor = saved_floor({102, 52, 11});
             // The place still lies in the first home, so the saved home and the loaded one
             // disagree. Waiting cannot mend that, and the probe answers with an error instead of
             // "none".
             floor.sample.home = 0x1a2b0002;
             return LandingFloor{floor};
         },
         102, 52, "error: loaded floor outside saved home"},
    };
    // Copies are taken before the loop because the cases move, replace or unload the floor and
    // change the interior's id.
    const sim::GroundPatch floor = world.probes.patches[0];
    const sim::InteriorZone interior = world.interiors[0];
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        world.probes.ground = true;
        world.probes.patches = {floor};
        world.interiors = {interior};
        // The world is changed before the floor is asked for, and the floor is made outside the
        // run below, since entrance() needs a tick of its own.
        each.world_change();
        const LandingFloor asked = each.floor();
        std::string answer;
        run([&] {
            // The probe is called directly with no landing under way, so one answer is seen
            // without the count of three or the hold.
            auto probed = marrowick::probe_landing_floor(each.x, each.y, asked, ped);
            if (!probed) {
                answer = "error: " + probed.error();
            } else {
                // There are two layers here: the outer result says whether the probe worked, the
                // inner optional whether it met ground.
                answer = *probed ? met_at((*probed)->x, (*probed)->y, (*probed)->z) : "none";
            }
        });
        EXPECT_EQ(answer, each.met);
    }
}

// ---- 4. Holding, putting down and watching --------------------------------------------------

// Met twice, then moved by 0.2 m: the count starts again at 1, and the player is put down on
// the third matching tick after the move, 1 m above the ground, released and watched.
TEST_F(Landing, ThreeMatchingProbesInARowPutThePlayerDown) {
    ASSERT_FALSE(start(kEntrance.x, kEntrance.y, entrance()).starts_with("error"));
    step();
    step();
    // A floor at 10.2 is still one the entrance accepts, so the probe goes on meeting ground. Only
    // the match with the two earlier heights is lost.
    world.probes.patches[0].z = kFloor + 0.2f;
    step();
    step();
    EXPECT_EQ(phase(), LandingPhase::Holding) << "two matching probes since the move";
    EXPECT_TRUE(frozen());
    step();
    EXPECT_EQ(phase(), LandingPhase::Released);
    EXPECT_EQ(at(), (sim::Vector3{100, 50, kFloor + 0.2f + 1}));
    EXPECT_FALSE(frozen());
    // The height in the line is where the player was put, 10.2 + 1, not the ground. Five steps of
    // 0.5 s make the 2.5 s: two before the move and three after it.
    EXPECT_THAT(lines("land: "),
                ElementsAre("land: put on the ground met at 100.0 50.0 11.2 (0.0 m from the "
                            "place) after 2.5 s held"));

    // The 3 s watch, then the landing is over.
    step();
    step();
    step();
    step();
    step();
    // Five steps after the release are 2.5 s, still inside the watch. The sixth reaches 3 s and
    // ends it.
    EXPECT_EQ(phase(), LandingPhase::Released);
    step();
    EXPECT_EQ(phase(), LandingPhase::None);
    EXPECT_FALSE(marrowick::is_landing_under_way());
    EXPECT_EQ(lines("land: ").back(),
              "land: landed: the player stands at 100.0 50.0 11.2, interior 0x4d200, 0.0 m from "
              "where put, no fall");
    // A landing that succeeds tells the player nothing. Compare the put-back of an entrance
    // landing, which queues a notice.
    EXPECT_THAT(testing_support::queued_notice_lines(), IsEmpty());
}

TEST_F(Landing, TheStepActsEveryHalfSecond) {
    ASSERT_FALSE(start(kEntrance.x, kEntrance.y, entrance()).starts_with("error"));
    // Twelve ticks reach 2.88 s, which is 0.72 s after the put-down at 2.16 s, so the watch is
    // still running when the phase is read.
    for (int i = 0; i < 12; ++i)
        tick_after(0.24, marrowick::landing_tick);
    // Ticks every 0.24 s: each step is due 0.5 s after the last one acted, so the steps act at
    // 0.72, 1.44 and 2.16 s, and the third puts the player down.
    EXPECT_EQ(phase(), LandingPhase::Released);
    // The time held is 2.16 s, printed with one decimal.
    EXPECT_THAT(lines("land: put on the ground"),
                ElementsAre(::testing::EndsWith("after 2.2 s held")));
}

TEST_F(Landing, AfterTheReleaseAnEntranceLandingWatchesThePlayer) {
    struct Case {
        const char* name;
        bool stood;                      // one step of the watch with the player where put
        sim::Vector3 moved;              // from where put, during the watch
        std::vector<std::string> lines;  // after the put-down
        sim::Vector3 ends;               // from where put
    };
    // The way from the put-down place, 100 50 11, back to the start at 0 0 1, so -100 -50 -10. It
    // lets a put-back be written in the same terms as the other ends.
    const sim::Vector3 start_from_put{kStart.x - 100, kStart.y - 50, kStart.z - (kFloor + 1)};
    // Until the player has been seen standing, 1.5 m aside or 2.5 m down is a failure, while 0.9 m
    // aside with 1.9 m down passes. Once they have stood there, walking off counts as arrival,
    // even 2.5 m lower when 6 m away, but the same drop on the spot is still a lost floor.
    const Case cases[] = {
        {"moved 1.5 m away before standing there",
         false,
         {1.5f, 0, 0},
         {"land: put back after failed return: player moved after warp",
          "land: let go where they were"},
         start_from_put},
        {"fell 2.5 m",
         false,
         {0, 0, -2.5f},
         {"land: put back after failed return: lost entrance floor",
          "land: let go where they were"},
         start_from_put},
        {"stood there, then fell 2.5 m",
         true,
         {0, 0, -2.5f},
         {"land: put back after failed return: lost entrance floor",
          "land: let go where they were"},
         start_from_put},
        {"stepped 0.9 m aside and 1.9 m down",
         false,
         {0.9f, 0, -1.9f},
         {"land: landed: the player stands at 100.9 50.0 9.1, interior 0x4d200, 0.9 m from "
          "where put, no fall"},
         {0.9f, 0, -1.9f}},
        // Arrived: the watch lets go at once.
        {"stood there, then walked 1.5 m away",
         true,
         {1.5f, 0, 0},
         {"land: landed: the player stands at 101.5 50.0 11.0, interior 0x4d200, 1.5 m from "
          "where put, no fall"},
         {1.5f, 0, 0}},
        {"stood there, then walked 6 m away and 2.5 m down the lot",
         true,
         {0, 6, -2.5f},
         {"land: landed: the player stands at 100.0 56.0 8.5, interior none, 6.0 m from "
          "where put, fell 2.5 m"},
         {0, 6, -2.5f}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        player().position = kStart;
        ASSERT_FALSE(start(kEntrance.x, kEntrance.y, entrance()).starts_with("error"));
        step();
        step();
        step();
        ASSERT_EQ(phase(), LandingPhase::Released);
        const sim::Vector3 put = at();
        // Counted after the put-down, so its line is left out of the comparison below.
        const size_t before = lines("land: ").size();
        // This step lets the watch see the player standing where put. Without it the move comes
        // first and is judged by the stricter rule.
        if (each.stood) step();
        player().position = {put.x + each.moved.x, put.y + each.moved.y, put.z + each.moved.z};
        step();
        const int steps = step_to_end();
        // A put-back gives two lines and a landing one, so this picks the cases that arrived after
        // standing. The step before must have ended them, leaving nothing to step through.
        if (each.stood && each.lines.size() == 1) {
            EXPECT_EQ(steps, 0) << "ended at that step";
        }
        const std::vector<std::string> all = lines("land: ");
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<ptrdiff_t>(before), all.end()),
                  each.lines);
        EXPECT_EQ(at(),
                  (sim::Vector3{put.x + each.ends.x, put.y + each.ends.y, put.z + each.ends.z}));
        EXPECT_FALSE(frozen());
    }
}

TEST_F(Landing, AfterTheReleaseASavedFloorLandingWatchesThePlayerAndTheFloor) {
    struct Case {
        const char* name;
        std::function<void()> change;  // during the watch
        const char* line;
    };
    // A saved floor is watched more closely than an entrance: 0.4 m aside or down is enough for a
    // put-back, where an entrance landing accepts 0.9 m aside and 1.9 m down. The interior and the
    // ground are also probed again after the release.
    const Case cases[] = {
        {"the player 0.4 m aside", [this] { player().position.x += 0.4f; },
         "land: put back after failed return: player moved after release"},
        {"the player 0.4 m lower", [this] { player().position.z -= 0.4f; },
         "land: put back after failed return: lost the saved floor after release"},
        {"another interior there", [this] { world.interiors[0].id = 0x99; },
         "land: put back after failed return: lost the saved floor after release"},
        {"the floor gone", [this] { unload_floor(); },
         "land: put back after failed return: lost the saved floor after release"},
    };
    const sim::GroundPatch floor = world.probes.patches[0];
    // Made once before the loop, which also fills the session that the landings below depend on.
    const SavedFloor saved = saved_floor({102, 52, 11});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        world.probes.patches = {floor};
        world.interiors[0].id = kInterior;
        player().position = kStart;
        ASSERT_FALSE(start(102, 52, saved).starts_with("error"));
        step();
        step();
        step();
        ASSERT_EQ(phase(), LandingPhase::Released);
        // The change comes right after the release, so the first step of the watch is the one that
        // finds it.
        each.change();
        step();
        EXPECT_EQ(lines("land: ").back(), each.line);
        // The player is back at the start in the same step that reports the failure. Letting go
        // comes later, so the steps below are needed before another landing can start.
        EXPECT_EQ(at(), kStart);
        step_to_end();
        EXPECT_FALSE(frozen());
    }
}

// ---- 5. Putting back, and every end lets the ped go -------------------------------------------

TEST_F(Landing, WithoutGroundFor20SecondsTheQuickWarpIsPutBackAndLetGo) {
    unload_floor();
    ASSERT_FALSE(start(kEntrance.x, kEntrance.y, entrance()).starts_with("error"));
    // 39 steps of 0.5 s are 19.5 s. The next one reaches the limit of 20 s.
    for (int i = 0; i < 39; ++i)
        step();
    EXPECT_EQ(phase(), LandingPhase::Holding) << "19.5 s held";
    step();
    EXPECT_EQ(phase(), LandingPhase::PutBack);
    EXPECT_EQ(at(), kStart);
    EXPECT_TRUE(frozen()) << "held where it started";
    EXPECT_EQ(lines("land: ").back(),
              "land: no ground met at 100.0 50.0 in 20 s: put back at 0.0 0.0 1.0");
    // The ped stays frozen for 2.5 s after the put-back: four steps make 2 s, and the fifth lets
    // go.
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_TRUE(frozen()) << "2 s after the put-back";
    step();
    EXPECT_FALSE(frozen());
    EXPECT_EQ(phase(), LandingPhase::None);
    EXPECT_EQ(lines("land: ").back(), "land: let go where they were");
    EXPECT_THAT(testing_support::queued_notice_lines(),
                ElementsAre("Home 1a2b0001: Quick warp / Could not reach this entrance. Returned "
                            "to your starting point."));
}

TEST_F(Landing, HowEverTheLandingEndsThePedIsLetGo) {
    struct Case {
        const char* name;
        std::function<LandingFloor()> floor;
        std::function<void()> during;  // after the first step
        std::vector<std::string> lines;
    };
    // The lines show three kinds of end: landed, put back and then let go, or ended at once. The
    // last is for a switch of character, where the ped is released without being put back.
    const Case cases[] = {
        {"the highest ground, met and watched",
         [] { return HighestGround{}; },
         [] {},
         {"land: put on the ground met at 100.0 50.0 11.0 (0.0 m from the place) after 1.5 s "
          "held",
          "land: landed: the player stands at 100.0 50.0 11.0, interior 0x4d200, 0.0 m from "
          "where put, no fall"}},
        {"the ground below a height, never met",
         [] { return GroundBelow{30}; },
         [] {},
         {"land: no ground met at 100.0 50.0 in 20 s: put back at 0.0 0.0 1.0",
          "land: let go where they were"}},
        {"an entrance while a mission starts",
         [this] { return LandingFloor{entrance()}; },
         [this] { game.game->sites.set_mission_active(true); },
         {"land: put back after failed return: mission active or unknown",
          "land: let go where they were"}},
        {"an entrance while play is interrupted for 20 s",
         [this] { return LandingFloor{entrance()}; },
         [this] { world.gates.play_going_on = false; },
         {"land: put back after failed return: play interrupted during warp",
          "land: let go where they were"}},
        {"an entrance whose home is sold",
         [this] { return LandingFloor{entrance()}; },
         [this] {
             // Opening the file empties it, and only the heading is written again, so the home is
             // no longer in the list when ownership is next checked.
             std::ofstream(game.save_folder + "/marrowick-owned.tsv")
                 << "# marrowick owned 1: time, key, price, name\n";
         },
         {"land: put back after failed return: home or player changed during warp",
          "land: let go where they were"}},
        {"an entrance after a switch of character",
         [this] { return LandingFloor{entrance()}; },
         [this] { world.entities.switch_player(); },
         {"land: ended: home or player changed during warp; the player let go"}},
        {"a saved floor without a session",
         [] {
             // Built by hand, because saved_floor() would set up a session. The case also stands
             // before the ones that call it, as their session setting lasts for the rest of the
             // test.
             return SavedFloor{{kCharacter, kHome, {102, 52, 11}}, kInterior};
         },
         [] {},
         {"land: put back after failed return: no session", "land: let go where they were"}},
        {"a saved floor after a switch of character",
         [this] {
             return LandingFloor{saved_floor({102, 52, 11})};
         },
         [this] { world.entities.switch_player(); },
         {"land: ended: player replaced; the player let go"}},
        {"a saved floor while play does not resume",
         [this] {
             return LandingFloor{saved_floor({102, 52, 11})};
         },
         [this] { world.gates.cutscene = true; },
         {"land: put back after failed return: play did not resume during landing",
          "land: let go where they were"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The cases leave a mission running, the home sold, the gates changed or another character
        // in play, so all of this is set back before the next start.
        game.game->sites.set_mission_active(false);
        own_the_home();
        world.gates = {};
        // After a switch of character the player is another ped, and the checks below must follow
        // the one that this landing freezes.
        ped = player().handle;
        player().position = kStart;
        const size_t before = lines("land: ").size();
        const std::string started = start(kEntrance.x, kEntrance.y, each.floor());
        ASSERT_FALSE(started.starts_with("error")) << started;
        step();
        EXPECT_TRUE(frozen());
        // One probe has been made by now, too few for a put-down, so the change falls while the
        // player is still held.
        each.during();
        step_to_end();
        // After a switch this is the ped the landing began with, no longer the player's. It must
        // not stay frozen either.
        EXPECT_FALSE(frozen());
        EXPECT_EQ(phase(), LandingPhase::None);
        const std::vector<std::string> all = lines("land: ");
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<ptrdiff_t>(before), all.end()),
                  each.lines);
    }
}

}  // namespace
