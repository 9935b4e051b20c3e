// Lot marking inside real ticks against the game double: which bays are marked and when, the
// decal requests as the game reads them, repainting when the vehicle drives in, the retries of
// refused decals, taking up with its removals sent again, the outline that misses the ground,
// and the failures.
//
// Sections:
//   1. The world: one owned home's bay, a vehicle and the ground
//   2. Marking and painting
//   3. Repainting and taking up
//   4. The ground
//   5. Which bays are wanted
//   6. Failures and the idle ticks
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "game/code_sites.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "marking/marking_tick.hpp"
#include "marking/marks_table.hpp"
#include "marking/owned_garages.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parking_table.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/tick_runner.hpp"
#include "support/unit/world_test.hpp"

namespace {

using sim::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::TempDir;
namespace native = sim::native;

// ---- 1. The world: one owned home's bay, a vehicle and the ground ----------------------------

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kPaint = 0x3c7d41b2;
constexpr char kOwnedHeader[] = "# marrowick owned 1: time, key, price, name\n";
constexpr char kMarksHeader[] = "# marrowick marks 2\n";
constexpr float kGround = 30;
constexpr char kSpot[] = "the spot of 1a2b0001 at 100.0 200.0 31.0";

class Marking : public testing_support::WorldTest {
protected:
    Marking() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        own({kHome});
        tables.write("parking.tsv",
                     "# marrowick parking 1\n"
                     "1a2b0001\t100\t200\t31\tfront\tbay=6x6@0\n");
        tables.write("marks.tsv", std::string(kMarksHeader) + "3c7d41b2\t0.85\n");
        world.probes.ground_z = kGround;
        // The player drives, 12.5 m from the bay.
        drive_to({100, 212.5f, 31});
    }
    ~Marking() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
        ASSERT_TRUE(marrowick::load_marks_table(tables.path()));
    }

    void own(std::initializer_list<uint32_t> keys) const {
        std::string text = kOwnedHeader;
        for (uint32_t key : keys)
            text += fmt::format("1767225600\t{:08x}\t1000\tHome\n", key);
        save.write("marrowick-owned.tsv", text);
    }
    // The player in the vehicle, both at the point.
    void drive_to(const Vector3& at) {
        world.entities.player().position = at;
        if (vehicle.is_none()) vehicle = world.entities.add_player_vehicle(at).handle;
        world.entities.find(vehicle)->position = at;
    }
    void tick() {
        run([] { marrowick::marking_tick(); });
    }
    // The next due step.
    void step() {
        clock.advance(marrowick::seconds_f(0.25));
        tick();
    }
    // Due steps for that long.
    void steps_for(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 4 + 0.5); ++i)
            step();
    }
    std::vector<std::string> marking_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("marking: ")) lines.push_back(line.substr(9));
        }
        return lines;
    }
    std::string spot_line(const std::string& what) const {
        return std::string(kSpot) + ": " + what;
    }
    // The decals' colours as free or taken.
    std::vector<std::string> live_colours() const {
        std::vector<std::string> colours;
        for (const sim::Decal& decal : world.decals.live()) {
            colours.push_back(decal.colour == sim::kFreeColour    ? "free"
                              : decal.colour == sim::kTakenColour ? "taken"
                                                                  : "another colour");
        }
        return colours;
    }
    size_t removals_of(uint64_t handle) const {
        return std::count(world.decals.removals.begin(), world.decals.removals.end(), handle);
    }

    testing_support::FakeClock clock;
    TempDir save;
    TempDir tables;
    sim::EntityHandle vehicle;
};

// ---- 2. Marking and painting -----------------------------------------------------------------

TEST_F(Marking, ABayWithinFortyMetresIsMarkedAndPaintedTwoSecondsLater) {
    drive_to({100, 240.5f, 31});
    tick();
    EXPECT_THAT(marking_lines(), IsEmpty()) << "40.5 m away";
    drive_to({124, 232, 50});  // 40 m on the ground plane, higher up
    step();
    EXPECT_THAT(marking_lines(), ElementsAre(spot_line("marked with 4 strokes")));
    EXPECT_THAT(world.decals.readied, ElementsAre(kPaint)) << "the paint is made ready";
    steps_for(1.75);
    EXPECT_THAT(world.decals.made, IsEmpty());
    step();
    EXPECT_THAT(live_colours(), ElementsAre("free", "free", "free", "free"));
    EXPECT_THAT(marking_lines(),
                ElementsAre(spot_line("marked with 4 strokes"),
                            spot_line("painted as free, the game took 4 of its 4 strokes")));
    steps_for(5);
    EXPECT_EQ(world.decals.made.size(), 4u) << "painted once";
}

TEST_F(Marking, EachDecalIsAskedForWithTheGamesRequestOfItsStroke) {
    tick();
    clock.advance(std::chrono::seconds(2));
    natives().clear_calls();
    tick();
    // Each stroke's paint is made ready before its decal is asked for.
    std::vector<uint64_t> decal_calls;
    for (const sim::NativeCallRecord& call : natives().calls()) {
        if (call.hash == native::kDecalReadySetting.hash || call.hash == native::kDecalMake.hash) {
            decal_calls.push_back(call.hash);
        }
    }
    const uint64_t ready = native::kDecalReadySetting.hash, make = native::kDecalMake.hash;
    EXPECT_THAT(decal_calls, ElementsAre(ready, make, ready, make, ready, make, ready, make));

    // The bay's edges on the ground (1 m below the bay's height), counter-clockwise from the
    // front right corner; half a metre above it, across the line to its right.
    struct Expected {
        Vector3 centre;
        float across_x, across_y;
    };
    const Expected expected[] = {{{100, 203, 30.5f}, 0, 1},
                                 {{97, 200, 30.5f}, -1, 0},
                                 {{100, 197, 30.5f}, 0, -1},
                                 {{103, 200, 30.5f}, 1, 0}};
    const std::vector<sim::Decal> decals = world.decals.live();
    ASSERT_EQ(decals.size(), 4u);
    for (size_t i = 0; i < decals.size(); ++i) {
        const sim::Decal& decal = decals[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(decal.setting, kPaint);
        EXPECT_NEAR(decal.centre.x, expected[i].centre.x, 1e-4);
        EXPECT_NEAR(decal.centre.y, expected[i].centre.y, 1e-4);
        EXPECT_NEAR(decal.centre.z, expected[i].centre.z, 1e-4);
        EXPECT_NEAR(decal.across_x, expected[i].across_x, 1e-6);
        EXPECT_NEAR(decal.across_y, expected[i].across_y, 1e-6);
        EXPECT_EQ(decal.width, sim::decal_request::kLineWidth);
        // The 6 m edge and the line's width, over the 0.85 of its length that the paint fills.
        EXPECT_NEAR(decal.length, 7.2f, 1e-5);
        EXPECT_EQ(decal.colour, sim::kFreeColour);
    }
    // The game found every other byte of the requests as it fixes them (the last check of
    // every world test).
}

TEST_F(Marking, DecalsThatTheGameRefusesAreAskedForTwiceMoreFifteenSecondsApart) {
    world.decals.refuse = true;
    tick();
    steps_for(2);
    EXPECT_EQ(world.decals.refused, 4u);
    steps_for(14.75);
    EXPECT_EQ(world.decals.refused, 4u);
    step();
    EXPECT_EQ(world.decals.refused, 8u) << "15 s after the first painting";
    steps_for(15);
    EXPECT_EQ(world.decals.refused, 12u) << "30 s after it";
    world.decals.refuse = false;
    steps_for(60);
    EXPECT_EQ(world.decals.refused, 12u);
    EXPECT_THAT(world.decals.made, IsEmpty()) << "three paintings are all";
    const std::string none = spot_line("painted as free, the game took 0 of its 4 strokes");
    EXPECT_THAT(marking_lines(), ElementsAre(spot_line("marked with 4 strokes"), none, none, none));
}

// ---- 3. Repainting and taking up ---------------------------------------------------------------

TEST_F(Marking, DrivingIntoTheBayRepaintsItInTheTakenColour) {
    tick();
    steps_for(2);
    const std::vector<sim::Decal> free = world.decals.live();
    ASSERT_EQ(free.size(), 4u);
    drive_to({101, 199, 31.5f});
    step();
    EXPECT_THAT(live_colours(), ElementsAre("taken", "taken", "taken", "taken"));
    for (size_t i = 0; i < free.size(); ++i)
        EXPECT_TRUE(world.decals.made[i].removed) << "the free decal " << i;
    drive_to({100, 212.5f, 31});
    step();
    EXPECT_THAT(live_colours(), ElementsAre("free", "free", "free", "free"));
    EXPECT_THAT(marking_lines(),
                ElementsAre(spot_line("marked with 4 strokes"),
                            spot_line("painted as free, the game took 4 of its 4 strokes"),
                            spot_line("painted as taken, the game took 4 of its 4 strokes"),
                            spot_line("painted as free, the game took 4 of its 4 strokes")));
}

TEST_F(Marking, ABayBeyondSixtyMetresIsTakenUpAndItsRemovalsSentAgainForTwoMinutes) {
    tick();
    steps_for(2);
    const uint64_t first = world.decals.live().at(0).handle;
    drive_to({100, 260, 31});
    steps_for(10);
    EXPECT_EQ(world.decals.live().size(), 4u) << "60 m away";
    drive_to({100, 260.5f, 31});
    step();
    EXPECT_THAT(world.decals.live(), IsEmpty());
    EXPECT_EQ(removals_of(first), 1u);
    EXPECT_EQ(marking_lines().back(), spot_line("its paint taken up, 4 decals"));
    // Sent again on every step that comes less than 120 s after the removal.
    steps_for(119.75);
    EXPECT_EQ(removals_of(first), 480u);
    steps_for(10);
    EXPECT_EQ(removals_of(first), 480u);

    // Back within 40 m the bay is marked and painted anew.
    drive_to({100, 212.5f, 31});
    step();
    steps_for(2);
    EXPECT_EQ(live_colours(), std::vector<std::string>(4, "free"));
}

TEST_F(Marking, TheBaysAreTakenUpWhenMarkingIsNoLongerWanted) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"outlines switched off",
         [] {
             marrowick::Settings off;
             off.feature_flags |= marrowick::feature::kParkingOutlines;
             marrowick::replace_settings(off);
         },
         [] { marrowick::replace_settings({}); }},
        {"the player left the vehicle", [&] { world.entities.player_vehicle = {}; },
         [&] { world.entities.player_vehicle = vehicle; }},
        {"the home sold", [&] { own({}); }, [&] { own({kHome}); }},
        {"no marks",
         [&] {
             tables.write("marks.tsv", kMarksHeader);
             ASSERT_TRUE(marrowick::load_marks_table(tables.path()));
         },
         [&] {
             tables.write("marks.tsv", std::string(kMarksHeader) + "3c7d41b2\t0.85\n");
             ASSERT_TRUE(marrowick::load_marks_table(tables.path()));
         }},
    };
    tick();
    steps_for(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(world.decals.live().size(), 4u);
        c.change();
        steps_for(1);  // past the second that the owned keys are kept
        EXPECT_THAT(world.decals.live(), IsEmpty());
        EXPECT_EQ(marking_lines().back(), spot_line("its paint taken up, 4 decals"));
        c.undo();
        steps_for(1);
        EXPECT_EQ(marking_lines().back(), spot_line("marked with 4 strokes"));
        steps_for(2);
    }
    EXPECT_EQ(world.decals.live().size(), 4u);
}

TEST_F(Marking, ANewMarksTableRemarksTheBaysWithItsPaints) {
    tick();
    steps_for(2);
    tables.write("marks.tsv", std::string(kMarksHeader) + "00000a01\t1\n00000b02\t1\n");
    ASSERT_TRUE(marrowick::load_marks_table(tables.path()));
    step();
    EXPECT_THAT(world.decals.live(), IsEmpty());
    steps_for(1.75);
    EXPECT_THAT(world.decals.live(), IsEmpty()) << "a new run of marking waits its 2 s";
    step();
    std::vector<uint32_t> settings;
    for (const sim::Decal& decal : world.decals.live())
        settings.push_back(decal.setting);
    EXPECT_THAT(settings, ElementsAre(0xa01, 0xb02, 0xa01, 0xb02, 0xa01, 0xb02, 0xa01, 0xb02));
    EXPECT_THAT(
        marking_lines(),
        ElementsAre(spot_line("marked with 4 strokes"),
                    spot_line("painted as free, the game took 4 of its 4 strokes"),
                    spot_line("its paint taken up, 4 decals"), spot_line("marked with 8 strokes"),
                    spot_line("painted as free, the game took 8 of its 8 strokes")));
}

// ---- 4. The ground -----------------------------------------------------------------------------

TEST_F(Marking, AnOutlineThatMissesTheGroundWaitsSixSecondsThenLiesBelowTheBay) {
    world.probes.ground = false;
    tick();
    // A strict lifting stops at its first point without ground.
    ASSERT_EQ(world.probes.probes.size(), 1u);
    const sim::ProbeRecord& probe = world.probes.probes[0];
    EXPECT_EQ(fmt::format("{:.3f} {:.3f} {:.3f} to {:.3f} {:.3f} {:.3f}", probe.start.x,
                          probe.start.y, probe.start.z, probe.end.x, probe.end.y, probe.end.z),
              "103.000 203.000 31.300 to 103.000 203.000 28.500");
    EXPECT_TRUE(probe.left_out.is_none());
    EXPECT_EQ(probe.option, 7u);
    steps_for(5.75);
    EXPECT_THAT(marking_lines(), IsEmpty());
    EXPECT_EQ(world.probes.probes.size(), 24u) << "one probe a step";
    step();
    EXPECT_THAT(marking_lines(), ElementsAre(spot_line("marked with 4 strokes")));
    steps_for(2);
    for (const sim::Decal& decal : world.decals.live())
        EXPECT_NEAR(decal.centre.z, 31 - 0.9 + 0.5, 1e-5);
}

TEST_F(Marking, GroundWithinHalfAMetreOfTheBayIsTakenForSomethingElse) {
    struct Case {
        float ground;
        float decal_height;
    };
    int marks = 0;
    for (Case c : {Case{30.5f, 31.0f}, Case{30.6f, 30.6f}, Case{29, 29.5f}, Case{28.6f, 29.1f}}) {
        // Each case marks the bay afresh with a table of its own.
        world.probes.ground_z = c.ground;
        tables.write("marks.tsv", fmt::format("{}{:08x}\t0.85\n", kMarksHeader, ++marks));
        ASSERT_TRUE(marrowick::load_marks_table(tables.path()));
        step();
        steps_for(2);
        const std::vector<sim::Decal> decals = world.decals.live();
        ASSERT_EQ(decals.size(), 4u) << c.ground;
        EXPECT_NEAR(decals[0].centre.z, c.decal_height, 1e-5) << c.ground;
    }
}

// ---- 5. Which bays are wanted ------------------------------------------------------------------

TEST_F(Marking, KeyLentosBaysWaitForItToBeAvailable) {
    own({0xffb7abc1});
    tables.write("parking.tsv", "# marrowick parking 1\nffb7abc1\t100\t200\t31\tx\tbay=6x6@0\n");
    ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
    tick();
    steps_for(3);
    EXPECT_THAT(marking_lines(), IsEmpty());
    marrowick::exchange_special_property_available(true);
    step();
    EXPECT_THAT(marking_lines(),
                ElementsAre("the spot of ffb7abc1 at 100.0 200.0 31.0: marked with 4 strokes"));
}

TEST_F(Marking, AHeldGarageWithin85MetresOfTheVehicleHasItsBaysMarked) {
    own({});
    const uint32_t item = marrowick::kGarageItems[8];
    marrowick::install_property_table(
        {{"Lock-Up", 950, marrowick::PropertySource::Garage, 4, 0x1a2b0003, item, 100, 280, 31}});
    tables.write("parking.tsv",
                 "# marrowick parking 1\n"
                 "1a2b0003\t100\t240\t31\tx\tbay=6x6@0\n");
    ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
    game.game->sites.set_property_slots({sim::make_property_slot(item, 0)}, 1, 8);
    world.inventories.inventory_of[sim::kFirstProtagonist] = 0x51;
    world.inventories.add(0x51, {sim::make_guid(1), item, 0, {}, 0, 1});

    drive_to({100, 200, 31});  // the garage 80 m away, its bay 40 m
    tick();
    EXPECT_THAT(marking_lines(),
                ElementsAre("the spot of 1a2b0003 at 100.0 240.0 31.0: marked with 4 strokes"));
    drive_to({100, 195, 31});  // 85 m from the garage
    steps_for(1);
    EXPECT_EQ(marking_lines().size(), 1u);
    drive_to({100, 194.9f, 31});
    step();
    EXPECT_EQ(marking_lines().back(),
              "the spot of 1a2b0003 at 100.0 240.0 31.0: its paint taken up, 0 decals");
}

// ---- 6. Failures and the idle ticks ------------------------------------------------------------

TEST_F(Marking, AFailureIsLoggedOnceUntilAStepSucceeds) {
    save.write("marrowick-owned.tsv", "not the owned file\n");
    tick();
    steps_for(3);
    const std::string failure =
        "not kept: " + save.file("marrowick-owned.tsv") + ": unknown or incomplete owner file";
    EXPECT_THAT(marking_lines(), ElementsAre(failure));
    own({kHome});
    step();
    save.write("marrowick-owned.tsv", "not the owned file\n");
    steps_for(2);
    EXPECT_THAT(marking_lines(), ElementsAre(failure, spot_line("marked with 4 strokes"), failure));
}

class MarkingWithoutDecals : public Marking {
protected:
    MarkingWithoutDecals() { break_native(native::kDecalMake.hash); }
};

TEST_F(MarkingWithoutDecals, AFailedStepLosesItsLinesButKeepsWhatItDid) {
    tables.write("parking.tsv",
                 "# marrowick parking 1\n"
                 "1a2b0001\t100\t200\t31\tfront\tbay=6x6@0\n"
                 "1a2b0001\t100\t255\t31\tback\tbay=6x6@0\n");
    ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
    tick();
    steps_for(2);
    const std::string failure = "not kept: " + testing_support::broken_text(1, 1);
    EXPECT_THAT(marking_lines(), ElementsAre(spot_line("marked with 4 strokes"), failure));
    // The back bay comes within 40 m: it is marked in a step whose painting of the front bay
    // fails, so its line is lost; but it stays marked and is not probed again.
    world.probes.probes.clear();
    drive_to({100, 225, 31});
    steps_for(5);
    EXPECT_EQ(world.probes.probes.size(), 4u) << "the back bay's four corners, once";
    EXPECT_THAT(marking_lines(), ElementsAre(spot_line("marked with 4 strokes"), failure));
}

TEST_F(Marking, TheTicksBetweenItsStepsAllocateNothing) {
    tick();
    steps_for(3);
    ASSERT_EQ(world.decals.live().size(), 4u);
    natives().set_recording(false);
    clock.advance(marrowick::seconds_f(0.25));
    uint64_t allocations = 0;
    run([&] {
        marrowick::marking_tick();  // due: it runs
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            marrowick::marking_tick();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
}

// Once a bay is painted, the due steps that find everything as it was allocate nothing and ask
// for no decal: the owned home's bay, and then a held garage's, whose garage is looked for in the
// game's slot table and inventories at every step.
TEST_F(Marking, TheDueStepsOfAPaintedBayAllocateNothing) {
    const uint32_t item = marrowick::kGarageItems[8];
    struct Case {
        const char* what;
        std::function<void()> stand_up;
    };
    const Case cases[] = {
        {"the owned home's bay", [] {}},
        {"the held garage's bay",
         [&] {
             own({});
             marrowick::install_property_table({{"Lock-Up", 950, marrowick::PropertySource::Garage,
                                                 4, 0x1a2b0003, item, 100, 230, 31}});
             tables.write("parking.tsv", "# marrowick parking 1\n1a2b0003\t100\t200\t31\tx\t-\n");
             ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
             game.game->sites.set_property_slots({sim::make_property_slot(item, 0)}, 1, 8);
             world.inventories.inventory_of[sim::kFirstProtagonist] = 0x51;
             world.inventories.add(0x51, {sim::make_guid(1), item, 0, {}, 0, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.stand_up();
        tick();
        steps_for(3);  // past the second that the owned keys are kept, marked and painted
        ASSERT_EQ(world.decals.live().size(), 4u);
        const size_t made = world.decals.made.size();
        natives().set_recording(false);
        // The double records each removal that is sent again (the home's taken-up decals, in
        // the garage's case): room for them, so that only the marking's allocations count.
        world.decals.removals.reserve(world.decals.removals.size() + 20 * 4);
        uint64_t allocations = 0;
        for (int i = 0; i < 20; ++i) {
            clock.advance(marrowick::seconds_f(0.25));
            // The watcher's look, made here so that the step finds the owned keys confirmed.
            marrowick::look_at_owned_file();
            run([&] {
                testing_support::AllocationCounter counter;
                marrowick::marking_tick();
                allocations += counter.count();
            });
        }
        natives().set_recording(true);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(world.decals.made.size(), made) << "nothing painted again";
    }
    EXPECT_EQ(marking_lines().back(),
              "the spot of 1a2b0003 at 100.0 200.0 31.0: painted as free, the game took 4 of its 4 "
              "strokes");
}

TEST(MarkingBeforeTheParkingTable, NothingIsAsked) {
    testing_support::FakeClock clock;
    testing_support::GameFixture game;
    sim::World world;
    world.install(game.game->natives);
    ASSERT_TRUE(testing_support::run_in_tick(game, [] { marrowick::marking_tick(); }));
    for (const sim::NativeCallRecord& call : game.game->natives.calls())
        ADD_FAILURE() << fmt::format("{:016x} was called", call.hash);
}

}  // namespace
