// The sets as found, the switches of sets and the recent ones, on the fake clock: two equal
// readings a whole second apart fix an interior's sets, a switch before that is refused without
// a native, and a switch counts as recent for under three whole seconds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "interiors/set_switches.hpp"
#include "support/fake_clock.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::is_interior_recently_switched;
using marrowick::note_interior_sets;
using marrowick::switch_entity_set;
using testing::ElementsAre;
using testing_support::show;

// Drives note_interior_sets, switch_entity_set and is_interior_recently_switched on a clock that
// moves only when a test advances it. The plain tests feed readings of an interior's sets
// directly; the fixture tests call through run and then look at the switches the simulated world
// recorded. A switch goes through only once two equal readings have been noted, so the tests that
// want one note, wait and note again.
constexpr uint32_t kInterior = 0x1291;

class SetSwitches : public testing_support::WorldTest {
protected:
    // One clock lasts the whole test, so the waits between the run calls add up.
    testing_support::FakeClock clock;
    void wait(double seconds) { clock.advance(marrowick::seconds_f(seconds)); }
};

TEST(SetsAsFound, TwoEqualReadingsAWholeSecondApartFixTheSets) {
    testing_support::FakeClock clock;
    // Unsorted and with a repeat on purpose: {3, 1, 3, 2} has to match {1, 2, 3} and {2, 3, 1}
    // below, and comes back sorted without the second 3.
    const std::vector<uint32_t> first{3, 1, 3, 2};
    EXPECT_EQ(note_interior_sets(7, first), std::nullopt) << "a first reading";
    // At 0.999 s an equal reading is still too early, but it does not restart the wait: the next
    // one, 1.000 s after the first, is accepted.
    clock.advance(marrowick::seconds_f(0.999));
    EXPECT_EQ(note_interior_sets(7, std::vector<uint32_t>{1, 2, 3}), std::nullopt);
    clock.advance(marrowick::seconds_f(0.001));
    EXPECT_THAT(note_interior_sets(7, std::vector<uint32_t>{2, 3, 1}).value(), ElementsAre(1, 2, 3))
        << "the order and repeats of a reading do not count";
    EXPECT_THAT(note_interior_sets(7, std::vector<uint32_t>{9}).value(), ElementsAre(1, 2, 3))
        << "later readings change nothing";
}

TEST(SetsAsFound, AReadingThatDiffersStartsTheWaitAgain) {
    testing_support::FakeClock clock;
    // Interior 7 starts unread here too, so this test relies on nothing being left over from the
    // one above.
    EXPECT_EQ(note_interior_sets(7, std::vector<uint32_t>{1}), std::nullopt);
    clock.advance(marrowick::seconds_f(0.6));
    EXPECT_EQ(note_interior_sets(7, std::vector<uint32_t>{1, 2}), std::nullopt);
    clock.advance(marrowick::seconds_f(0.6));
    EXPECT_EQ(note_interior_sets(7, std::vector<uint32_t>{1, 2}), std::nullopt)
        << "1.2 s after the first reading but 0.6 s after the second";
    // Now 1.0 s since {1, 2} was first read at 0.6 s, so the reading at 1.6 s fixes the sets.
    clock.advance(marrowick::seconds_f(0.4));
    EXPECT_THAT(note_interior_sets(7, std::vector<uint32_t>{1, 2}).value(), ElementsAre(1, 2));
    EXPECT_EQ(note_interior_sets(8, std::vector<uint32_t>{1, 2}), std::nullopt)
        << "each interior on its own";
}

TEST_F(SetSwitches, ASwitchWaitsForTheSetsAsFoundAndIsRecentForUnderThreeSeconds) {
    run([&] {
        EXPECT_EQ(show(switch_entity_set(kInterior, 0xAB, true)),
                  "error: interior 0x1291: its sets as found are not known yet (read twice, 1 s "
                  "apart)");
        (void)note_interior_sets(kInterior, std::vector<uint32_t>{0xAB});
        EXPECT_FALSE(switch_entity_set(kInterior, 0xAB, true)) << "one reading is not enough";
    });
    EXPECT_TRUE(world.world_parts.set_switches.empty()) << "no native before the sets are known";
    wait(1.0);
    run([&] {
        // ASSERT_TRUE leaves only this lambda when it fails; the rest of the test still runs.
        ASSERT_TRUE(note_interior_sets(kInterior, std::vector<uint32_t>{0xAB}));
        // 0xCD is not among the sets as found, which hold only 0xAB, and is switched all the same.
        EXPECT_EQ(show(switch_entity_set(kInterior, 0xCD, true)), "ok");
    });
    wait(1.5);
    run([&] { EXPECT_EQ(show(switch_entity_set(kInterior, 0xAB, false)), "ok"); });
    EXPECT_THAT(
        world.world_parts.set_switches,
        ElementsAre(sim::SetSwitch{kInterior, 0xCD, true}, sim::SetSwitch{kInterior, 0xAB, false}));
    // Switching on hands the native two zero flags, switching off a single one.
    EXPECT_THAT(world.world_parts.set_switch_flags,
                ElementsAre(std::vector<uint64_t>{0, 0}, std::vector<uint64_t>{0}));
    // The second switch replaced the first: 2.9 s after it the interior is still recent.
    wait(2.9);
    // This is 4.4 s after the first switch, so only the second one can make the interior recent.
    run([&] { EXPECT_TRUE(is_interior_recently_switched(kInterior)); });
    wait(0.1);
    run([&] {
        EXPECT_FALSE(is_interior_recently_switched(kInterior)) << "3.0 s after the last switch";
        EXPECT_FALSE(is_interior_recently_switched(kInterior + 0x100));
    });
}

class UnswitchableSets : public SetSwitches {
protected:
    UnswitchableSets() { break_native(sim::native::kEntitySetSwitchOn.hash); }
};

TEST_F(UnswitchableSets, AFailedSwitchIsNotRecent) {
    // An empty list is a reading like any other: two of them fix the sets as none, which is enough
    // to let a switch reach the native.
    run([&] { (void)note_interior_sets(kInterior, std::vector<uint32_t>{}); });
    wait(1.0);
    run([&] {
        ASSERT_TRUE(note_interior_sets(kInterior, std::vector<uint32_t>{}));
        EXPECT_EQ(show(switch_entity_set(kInterior, 0xAB, true)),
                  "error: " + testing_support::broken_text(4, 0));
        // The switch counts as recent only when the native succeeded, so a failure must leave no
        // time behind.
        EXPECT_FALSE(is_interior_recently_switched(kInterior));
    });
}

}  // namespace
