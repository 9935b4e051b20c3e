// The lamps tick in the game double's world: night lamps lit in the evening and dark in the
// morning, the lights given back exactly when the player leaves, the game undoing a change, the
// modes read once from the lamps file and never written over a change on disk, a changed mode
// applied at once, the clock's failures logged once, and the ticks that have nothing to do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lamps/lamp_modes.hpp"
#include "lamps/lamps_tick.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/unit/lamps_world.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr uint64_t kLamp = 0xA1000001;
constexpr uint32_t kRoom = 0x100;

// Runs the whole tick with the game double's clock, and watches both what the lamp's lights become
// and which native calls brought them there.
class LampsTick : public testing_support::LampsWorld {
protected:
    LampsTick() {
        set_box(kLamp, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.6f});
        // Every test has this one built piece. Its object comes only with lamp(), which lets each
        // test choose the lights it starts with.
        add_piece(kLamp, {1, 1, 0});
    }
    // The built lamp with its lights.
    sim::Entity& lamp(std::vector<float> lights, bool full) {
        sim::Entity& added = add_object(kLamp, {1, 1, 0}, kRoom, std::move(lights), full);
        // The handle is kept and not the reference, so later steps find the entity anew through
        // the world.
        lamp_handle = added.handle;
        lay_out();
        return added;
    }
    sim::Entity& lamp_entity() { return *world.entities.find(lamp_handle); }
    // Flag and intensities in one text, so a single comparison covers both and a saved copy can be
    // held against the state after giving back.
    std::string lights() {
        const sim::EntityLights& l = *lamp_entity().lights;
        return fmt::format("full {}, {}", l.full, fmt::join(l.intensities, " "));
    }
    // Only the two calls that change lights are kept, in the order they were made; other natives,
    // such as readings, are left out. The list is cleared at the end, so each use tells what
    // happened since the last one, and a bare call serves as a reset.
    std::vector<std::string> calls() {
        std::vector<std::string> made;
        for (const sim::NativeCallRecord& call : game.game->natives.calls()) {
            if (call.hash == sim::native::kEntityLights.hash) {
                made.push_back(fmt::format("lights {}", call.arguments[2]));
            } else if (call.hash == sim::native::kEntityLightsIntensity.hash) {
                made.push_back(fmt::format("intensity {}", sim::cell_float(call.arguments[2])));
            }
        }
        game.game->natives.clear_calls();
        return made;
    }
    sim::EntityHandle lamp_handle;
};

TEST_F(LampsTick, ANightLampIsLitInTheEveningAndDarkInTheMorning) {
    lamp({0.8f}, false);
    world.lamps.clock_hour = 20;
    tick();
    // The lamp already had an intensity of 0.8, so raising the flag is enough and no intensity
    // call is made.
    EXPECT_THAT(calls(), ElementsAre("lights 1"));
    EXPECT_EQ(lights(), "full true, 0.8");
    const std::vector<std::string> lines = lamp_lines();
    EXPECT_THAT(lines, ::testing::Contains(fmt::format(
                           "lamps:   built ? {:016x} at [1.00, 1.00, 0.00]: full false, intensity "
                           "[0.80] when first seen, room key 00000100, found by its model",
                           kLamp)));
    EXPECT_EQ(lines.back(), fmt::format("lamps: built {:016x} at [1.00, 1.00, 0.00] lit (night): "
                                        "SET_ENTITY_LIGHTS true; held full false, intensity "
                                        "[0.80] before, full true, intensity [0.80] after",
                                        kLamp));
    tick();
    EXPECT_THAT(calls(), IsEmpty()) << "a settled lamp costs one reading a second";

    world.lamps.clock_hour = 8;
    tick();
    // For darkness both the flag and the intensity go down. The earlier 0.8 has to be remembered
    // on the side, because the entity itself now reads 0; the evening below brings it back.
    EXPECT_THAT(calls(), ElementsAre("lights 0", "intensity 0"));
    EXPECT_EQ(lights(), "full false, 0");
    world.lamps.clock_hour = 19;
    tick();
    EXPECT_THAT(calls(), ElementsAre("lights 1", "intensity 0.8"));
    EXPECT_EQ(lights(), "full true, 0.8");

    // The hours at the edges of the night, in turn.
    struct Case {
        uint32_t hour;
        bool lit;
    };
    // Night runs from hour 18 through hour 6. The lamp comes in lit from hour 19: 6 keeps it lit,
    // 7 darkens it, 17 leaves it dark and 18 lights it again. The order matters, since each case
    // starts from the one before.
    for (const Case& c : {Case{6, true}, Case{7, false}, Case{17, false}, Case{18, true}}) {
        world.lamps.clock_hour = c.hour;
        tick();
        EXPECT_EQ(lamp_entity().lights->full, c.lit) << c.hour;
    }
}

TEST_F(LampsTick, LeavingTheHomeGivesTheGameBackExactlyTheLightsItHad) {
    lamp({0.7f, 0.7f}, true);
    world.lamps.clock_hour = 12;
    const std::string before = lights();
    tick();
    EXPECT_EQ(lights(), "full false, 0 0");
    // Interior 0 stands for having left the home. The next tick gives the lights back before the
    // record of touched lamps and the place are cleared.
    world.entities.player().interior = 0;
    tick();
    EXPECT_EQ(lights(), before);
    EXPECT_TRUE(marrowick::lamps_state().state.touched.empty());
    EXPECT_FALSE(marrowick::lamps_state().state.place);

    // Back in the home: the survey and its summary start afresh.
    calls();
    // Old lines are dropped first, so the summary found after the return must be a new one.
    lamp_lines();
    world.entities.player().interior = interior;
    tick();
    EXPECT_THAT(lamp_lines(), ::testing::Contains(HasSubstr("1 built pieces: 1 lamps")));
}

TEST_F(LampsTick, ALampThatWasMovedKeepsWhatItHas) {
    lamp({0.7f}, true);
    world.lamps.clock_hour = 12;
    tick();
    // One centimetre is enough for the lamp to count as moved. On leaving, no light call is made
    // for it and it stays dark, where an unmoved lamp would get its 0.7 back.
    lamp_entity().position.x += 0.01f;
    world.entities.player().interior = 0;
    calls();
    tick();
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(lights(), "full false, 0");
}

TEST_F(LampsTick, ALampWhoseLightsDifferKeepsEachOnesIntensityDarkLitAndGivenBack) {
    // Two different intensities, one of them zero. The intensity call sets one value for all
    // lights of the entity, so such a lamp can be switched by its flag alone.
    lamp({0.0f, 0.8f}, true);
    const std::string before = lights();
    world.lamps.clock_hour = 12;
    tick();
    EXPECT_THAT(calls(), ElementsAre("lights 0")) << "one intensity for all would lose the 0.8";
    EXPECT_EQ(lights(), "full false, 0 0.8");
    EXPECT_THAT(lamp_lines(),
                ::testing::Contains(fmt::format(
                    "lamps: {:016x}: its lights differ in intensity, darkened by its lights flag "
                    "alone so that each keeps its own",
                    kLamp)));
    world.lamps.clock_hour = 20;
    tick();
    EXPECT_THAT(calls(), ElementsAre("lights 1"));
    EXPECT_EQ(lights(), "full true, 0 0.8");
    // The lamp is darkened once more before the player leaves, so that giving back has something
    // to undo: the flag returns to true and 0 and 0.8 are as they were.
    world.lamps.clock_hour = 12;
    tick();
    world.entities.player().interior = 0;
    tick();
    EXPECT_EQ(lights(), before);
}

TEST_F(LampsTick, WhenTheGameUndoesAChangeThePassCallsAgainAndSaysSoOnce) {
    lamp({1.0f, 0.5f}, true);
    world.lamps.clock_hour = 12;
    tick();
    EXPECT_THAT(lamp_lines(),
                ::testing::Contains(fmt::format(
                    "lamps: {:016x}: its lights differ in intensity, darkened by its lights flag "
                    "alone so that each keeps its own",
                    kLamp)));
    calls();
    // The flag is raised behind the tick's back twice. Each round must make the call again, while
    // the log may tell of it only once; the lines are read after both rounds for that reason.
    for (int round = 0; round < 2; ++round) {
        lamp_entity().lights->full = true;  // the game lights it again
        tick();
        EXPECT_THAT(calls(), ElementsAre("lights 0"));
    }
    const std::vector<std::string> undone = lamp_lines();
    EXPECT_THAT(undone, ElementsAre(fmt::format(
                            "lamps: built {:016x} at [1.00, 1.00, 0.00] dark (night): "
                            "SET_ENTITY_LIGHTS false; held full true, intensity [1.00, 0.50] "
                            "before, full false, intensity [1.00, 0.50] after (the game undid it)",
                            kLamp)));
}

TEST_F(LampsTick, TheModesAreReadOnceAndAChangedModeIsAppliedAtOnce) {
    // The row names the lamp by home, identity, model and position. The identity is in the
    // writer's form, the first word in hex and the price in decimal.
    save.write(
        "marrowick-lamps.tsv",
        fmt::format("# marrowick lamps 1\n1a2b0001\t6955b900.5\t{:016x}\t1\t1\t0\ton\n", kLamp));
    lamp({0.6f}, false);
    world.lamps.clock_hour = 12;
    tick();
    // At noon a lamp in night mode would be dark, so a lit one proves that the row's "on" was read
    // and applied.
    EXPECT_EQ(lights(), "full true, 0.6");

    // A press of the mode prompt: written, and applied at the next tick, due or not.
    const marrowick::LampIdentity identity{
        kHome,
        marrowick::ListingOwnership{marrowick::PropertySource::Home, kBoughtAt, kPrice},
        kLamp,
        {1, 1, 0}};
    // Starts as a failure, so that a run which never reached the call could not pass for a
    // successful press.
    marrowick::Result<marrowick::LampMode> mode = marrowick::fail("not run");
    run([&] { mode = marrowick::set_lamp_mode(identity); });
    ASSERT_TRUE(mode) << mode.error();
    EXPECT_EQ(*mode, marrowick::LampMode::Off);
    // A tenth of a second is too short for the regular pass; the changed mode brings the pass
    // forward.
    tick(0.1);
    EXPECT_EQ(lights(), "full false, 0");

    // The file changes on disk: the settled ticks do not read it again, and a press does not
    // write over it.
    const std::string edited =
        fmt::format("# marrowick lamps 1\n1a2b0001\t6955b900.5\t{:016x}\t1\t1\t0\ton\n", kLamp);
    // The row says "on" again, unlike the "off" that the press has just written. If the ticks read
    // the file again, the lamp would light up in the loop below.
    save.write("marrowick-lamps.tsv", edited);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(lights(), "full false, 0");
    // The press compares the file with what was last read or written and refuses when they differ.
    // The edit must survive to the last byte, which the final check proves.
    run([&] { mode = marrowick::set_lamp_mode(identity); });
    ASSERT_FALSE(mode);
    EXPECT_EQ(mode.error(),
              "marrowick-lamps.tsv changed on disk since it was read: not overwritten");
    EXPECT_EQ(testing_support::read_text(save.file("marrowick-lamps.tsv")), edited);
}

TEST_F(LampsTick, ASwitchDarkensALitRoomAndLightsADarkOneAtTheNextTick) {
    using Kind = marrowick::LampSelector::Kind;
    lamp({0.6f}, false);
    const marrowick::ListingOwnership identity{marrowick::PropertySource::Home, kBoughtAt, kPrice};
    // A selector uses either the room key or the position. The other part is left empty here: no
    // position for the room, room key 0 for the spot.
    const marrowick::LampSelector by_room{Kind::ByRoom, kRoom, {}};
    const marrowick::LampSelector near{Kind::Near, 0, {1, 1, 0}};
    // In turn: each switch leaves its rows for the next step.
    struct Step {
        uint32_t hour;
        marrowick::LampSelector selector;
        bool lit_before;
        std::string mode;
    };
    // Each step relies on the rows before it. The first leaves the room off, so noon starts dark;
    // the second sets the room on, so hour 20 starts lit; the third turns the lamp off by its own
    // row, so the last starts dark and ends lit.
    const Step steps[] = {
        {20, by_room, true, "off"},  // night and lit: the room's row darkens it
        {12, by_room, false, "on"},
        {20, near, true, "off"},  // the room's row on: the lamp's own row darkens it
        {12, near, false, "on"},
    };
    for (const Step& step : steps) {
        world.lamps.clock_hour = step.hour;
        tick();
        // Guards the chain: if the lamp were not in the expected state before the press, the
        // following steps would say nothing, so the test stops here.
        ASSERT_EQ(lamp_entity().lights->full, step.lit_before) << step.hour;
        marrowick::Result<marrowick::LampMode> mode = marrowick::fail("not run");
        run([&] { mode = marrowick::switch_room_lamps(kHome, identity, step.selector); });
        ASSERT_TRUE(mode) << mode.error();
        // The switch answers with the new mode, which is the opposite of what was lit: "off" for a
        // lit room and "on" for a dark one, whatever the hour.
        EXPECT_EQ(marrowick::lamp_mode_word(*mode), step.mode) << step.hour;
        tick(0.1);  // not due: the switch's kick brings the pass
        EXPECT_EQ(lamp_entity().lights->full, !step.lit_before) << step.hour;
    }
    EXPECT_THAT(lamp_lines(),
                ::testing::Contains("lamps: switch in 1a2b0001: its 1 built lamps of room key "
                                    "00000100 are off now"));
}

TEST_F(LampsTick, ATickThatIsNotDueDoesNothingAndAllocatesNothing) {
    lamp({0.6f}, false);
    world.lamps.clock_hour = 20;
    tick();
    calls();
    // Starts at 1, so that the check for zero fails if the tick's count is never taken.
    uint64_t allocations = 1;
    // 300 ms after a settled pass is less than the second between two readings, so this tick must
    // return early.
    clock.advance(std::chrono::milliseconds(300));
    run([&] {
        // The counter lives only around the tick and is read before the run ends, so allocations
        // made by the test's own frame do not count.
        testing_support::AllocationCounter counter;
        marrowick::lamps_tick();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(game.game->natives.calls().empty());
}

TEST_F(LampsTick, AClockOutOfRangeIsLoggedOnceUntilATickGoesWell) {
    lamp({0.6f}, false);
    // Valid hours end at 23. The second tick with hour 24 fails in the same way and must stay
    // silent.
    world.lamps.clock_hour = 24;
    tick();
    tick();
    world.lamps.clock_hour = 12;
    // The good tick at 12 resets the silence, so the next failure is logged once more.
    tick();
    world.lamps.clock_hour = 30;
    tick();
    std::vector<std::string> failures;
    for (const std::string& line : lamp_lines()) {
        if (line.find("out of range") != std::string::npos) failures.push_back(line);
    }
    // The low digits of the value are the hour in hex: 18 is 24 and 1e is 30. One line for the
    // first two ticks and one for the last make two in all.
    EXPECT_THAT(failures, ElementsAre("lamps: clock read 0x5eed000000000018 out of range",
                                      "lamps: clock read 0x5eed00000000001e out of range"));
}

TEST_F(LampsTick, SwitchedOffTheLampsGiveBackTheirLights) {
    lamp({0.6f}, true);
    world.lamps.clock_hour = 12;
    tick();
    EXPECT_EQ(lights(), "full false, 0");
    marrowick::Settings settings = marrowick::make_default_settings();
    settings.feature_flags |= marrowick::feature::kLamps;
    marrowick::replace_settings(settings);
    // The player is still in the home, so it is the settings alone that make this tick give the
    // lights back.
    tick();
    EXPECT_EQ(lights(), "full true, 0.6");
    // After the giving back no lamp is held any more. The next tick makes no light call even
    // though noon would have darkened the lamp before.
    calls();
    tick();
    EXPECT_THAT(calls(), IsEmpty());
}

}  // namespace
