// Key Lento, the fire-damaged home: listed once the story allows it, restored once owned (its
// world parts and its interior's entity sets, in order), returned to its fire damage when no
// longer owned, and counted nowhere while it is unavailable.
//
// Sections:
//   1. The game and the profile
//   2. The story and the listing
//   3. Restoring and returning
//   4. Failures and the idle ticks
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "game/world/world_parts.hpp"
#include "lento/lento.hpp"
#include "lib/folders.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace sim {
// GoogleTest finds PrintTo by the argument's namespace, so both overloads must sit in sim;
// elsewhere a failed comparison would print raw bytes. A part 0x2a that is on prints as
// "000000000000002a on".
void PrintTo(const PartSwitch& part, std::ostream* out) {
    *out << fmt::format("{:016x} {}", part.part, part.on ? "on" : "off");
}
// The interior is printed without padding and the set with eight digits, so a set 0x1f switched
// off in interior 0x4d200 reads "4d200/0000001f off".
void PrintTo(const SetSwitch& set, std::ostream* out) {
    *out << fmt::format("{:x}/{:08x} {}", set.interior, set.set, set.on ? "on" : "off");
}
}  // namespace sim

namespace {

namespace lento = sim::key_lento;
using marrowick::lento_tick;
using sim::PartSwitch;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;
using testing_support::TempDir;

// The same key stands as text in the row that own() writes; the two must agree, or the tests would
// own a different property.
constexpr uint32_t kLento = 0xFFB7ABC1;
// The log lines expected below spell this number out as 0x4d200, so changing it means changing
// those texts too.
constexpr uint32_t kInterior = 0x0004D200;

// ---- 1. The game and the profile ------------------------------------------------------------

class KeyLento : public testing_support::WorldTest {
protected:
    // The members below are built before this body runs, so save already has its path. The
    // variable must be set before SetUp loads the settings. Derived fixtures run their
    // constructors after this one and can therefore still take natives away before the first tick.
    KeyLento() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        sim::WorldParts& parts = world.world_parts;
        parts.make_home_damaged(kInterior);
        parts.home_interior = kInterior;
        parts.ready_interiors.insert(kInterior);
        // One step of kStoryAnyOf is enough to allow the home, so a test that changes nothing
        // starts with a home that can be listed. Tests about the story clear or replace this set
        // first.
        parts.story_done.insert(lento::kStoryAnyOf[1]);
        const marrowick::Vector3 inside = lento::kInside;
        // A box of 40 by 40 by 10 centred on kInside, so the home's own point lies well within the
        // interior.
        world.interiors.push_back({{inside.x - 20, inside.y - 20, inside.z - 5},
                                   {inside.x + 20, inside.y + 20, inside.z + 5},
                                   kInterior});
        // One listing here and one garage below give a table of two rows; Key Lento makes it
        // three, which lets a test check its place between them.
        tables.write("listings.tsv",
                     "# marrowick listings 1\n1a2b0001\t5\t0\t1\t2\t3\t385000\tRise\n");
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n1a2b0003\t4\t242f09fb\t40\t2\t3\t950\tLock-Up\n");
    }
    // The environment belongs to the whole process, so the variable would otherwise reach later
    // tests and name a folder that is gone once save is destroyed.
    ~KeyLento() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        // ASSERT macros return from the function they stand in, which a constructor doesn't allow;
        // that is why loading happens here. A fatal failure in SetUp also keeps the test body from
        // running.
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
    }

    // Leaves the clock alone, so a second call in the same second shows what happens while the
    // step is still waiting.
    void tick() {
        run([] { lento_tick(); });
    }
    // The next tick after the step's second has passed.
    void tick_when_due() {
        clock.advance(std::chrono::seconds(1));
        tick();
    }
    void own(bool owned) const {
        // Writes the file anew: the header with one row, or the header alone when not owned. The
        // program may go on using keys it read less than a second ago, so tests usually follow
        // this with tick_when_due(). The price 75000 is the one the receipt test expects back.
        save.write("marrowick-owned.tsv",
                   std::string("# marrowick owned 1: time, key, price, name\n") +
                       (owned ? "1767225600\tffb7abc1\t75000\tKey Lento\n" : ""));
    }
    // Returns the matching lines since the test began, not since the last call, so expectations
    // list the full history in order.
    std::vector<std::string> lento_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("Key Lento")) lines.push_back(line);
        }
        return lines;
    }
    bool is_listed() const {
        const std::vector<marrowick::Property> table = marrowick::copy_property_table();
        return std::any_of(table.begin(), table.end(),
                           [](const marrowick::Property& row) { return row.key == kLento; });
    }
    // The switches of the restoration: each part and set that was not in its restored state.
    static std::vector<PartSwitch> restoring_switches() {
        // Equals the switches really made only when the home starts fully damaged; a part already
        // in its restored state is skipped by the program and must be taken out of this list by
        // the test.
        std::vector<PartSwitch> switches;
        for (const lento::PartState& part : lento::kParts)
            switches.push_back({part.part, part.restored_on});
        return switches;
    }

    testing_support::FakeClock clock;
    TempDir save;
    TempDir tables;
};

// ---- 2. The story and the listing -----------------------------------------------------------

TEST_F(KeyLento, TheStoryDecides) {
    struct Case {
        std::vector<uint32_t> done;
        bool allows;
        size_t asked;  // the story steps asked, in their order
    };
    // The steps are asked in a fixed order and the asking stops at the first that decides. With
    // kStoryAnyOf[2] done, the past-the-home step and three alternatives are asked, which makes 4.
    // A finished kStoryPastTheHome refuses after 1, whatever else is done. With nothing done, all
    // 5 are asked.
    const Case cases[] = {
        {{}, false, 5},
        {{lento::kStoryOtherwise}, true, 5},
        {{lento::kStoryAnyOf[0]}, true, 2},
        {{lento::kStoryAnyOf[2]}, true, 4},
        {{lento::kStoryPastTheHome, lento::kStoryAnyOf[0], lento::kStoryOtherwise}, false, 1},
    };
    for (const Case& c : cases) {
        // Replaces the set, including the step the constructor put in, which would otherwise allow
        // the empty case.
        world.world_parts.story_done = {c.done.begin(), c.done.end()};
        // Without this the calls of the previous case would be counted in this one.
        natives().clear_calls();
        run([&] {
            EXPECT_EQ(show(marrowick::story_allows_special_property()),
                      c.allows ? "true" : "false");
        });
        std::vector<uint64_t> asked;
        for (const auto& call : natives().calls_of(sim::world_part_natives::kStoryStep))
            asked.push_back(call.arguments[0]);
        const std::vector<uint64_t> order{lento::kStoryPastTheHome, lento::kStoryAnyOf[0],
                                          lento::kStoryAnyOf[1], lento::kStoryAnyOf[2],
                                          lento::kStoryOtherwise};
        // Comparing with a prefix of the order checks both how many steps were asked and their
        // sequence.
        EXPECT_EQ(asked, std::vector<uint64_t>(order.begin(), order.begin() + c.asked));
    }
}

TEST_F(KeyLento, ItIsListedOnlyOnceTheStoryAllows) {
    own(true);
    // Must come before the first tick, or the home would be listed at once and a line logged.
    world.world_parts.story_done.clear();
    tick();
    tick_when_due();
    EXPECT_FALSE(marrowick::special_property_available());
    EXPECT_FALSE(is_listed());
    EXPECT_THAT(lento_lines(), IsEmpty()) << "unavailable from the start: no change to tell";
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty());
    // While it is unavailable its owned row counts nowhere.
    EXPECT_THAT(marrowick::visible_owned_keys().value().list(), IsEmpty());
    EXPECT_EQ(marrowick::read_owned_receipt(kLento).error(), "Key Lento unavailable");

    own(false);
    world.world_parts.story_done.insert(lento::kStoryOtherwise);
    tick_when_due();  // the owned keys read above are kept for a second
    EXPECT_TRUE(marrowick::special_property_available());
    EXPECT_THAT(lento_lines(), ElementsAre("Key Lento: listed=true"));
    // Before the first garage, at its listed price in the listing and by the rule in the table.
    const std::vector<marrowick::Property> table = marrowick::copy_property_table();
    // The listing, Key Lento and the garage, in that order.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].key, kLento);
    EXPECT_EQ(table[2].source, marrowick::PropertySource::Garage);
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty()) << "nothing to restore: not owned";

    // kStoryOtherwise is still done, so this shows that the past-the-home step outweighs it. The
    // clock hasn't moved since the home was listed: taking it off the table needs no further
    // second.
    world.world_parts.story_done.insert(lento::kStoryPastTheHome);
    tick();
    EXPECT_FALSE(is_listed());
    EXPECT_THAT(lento_lines(), ElementsAre("Key Lento: listed=true", "Key Lento: listed=false"));
}

// ---- 3. Restoring and returning -------------------------------------------------------------

TEST_F(KeyLento, BoughtItIsRestoredOnceAndSoldItIsReturnedInReverse) {
    // The first tick runs a step without waiting, and lists the home. The purchase then falls
    // within the same second, so the next plain tick must not restore yet.
    tick();
    ASSERT_TRUE(is_listed());
    own(true);
    tick();
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty()) << "the step waits for its second";

    natives().clear_calls();
    tick_when_due();
    EXPECT_TRUE(world.world_parts.is_home_restored(kInterior));
    // The outer parts, then the interior's sets, then the inner parts: p a part, s a set.
    namespace parts = sim::world_part_natives;
    // Records just the kind of each switch, because parts and sets are kept in separate lists that
    // can't show how they interleave. With 28 parts and 48 sets the string is 2 p, 48 s and 26 p.
    std::string order;
    for (const sim::NativeCallRecord& call : natives().calls()) {
        if (call.hash == parts::kPartOn || call.hash == parts::kPartOff) order += 'p';
        if (call.hash == parts::kSetOn || call.hash == parts::kSetOff) order += 's';
    }
    EXPECT_EQ(order, std::string(2, 'p') + std::string(lento::kSets.size(), 's') +
                         std::string(restoring_switches().size() - 2, 'p'));
    EXPECT_EQ(world.world_parts.part_switches, restoring_switches());
    // The 48 sets in their order, each to its restored state.
    std::vector<sim::SetSwitch> sets;
    for (const lento::SetState& set : lento::kSets)
        sets.push_back({kInterior, set.set, set.restored_on});
    EXPECT_EQ(world.world_parts.set_switches, sets);
    // The restoration's switches refresh the interior: on with 0, 1 and off with 1.
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::vector<uint64_t> flags =
            sets[i].on ? std::vector<uint64_t>{0, 1} : std::vector<uint64_t>{1};
        EXPECT_EQ(world.world_parts.set_switch_flags[i], flags) << i;
    }
    EXPECT_THAT(lento_lines(),
                ElementsAre("Key Lento: listed=true", "Key Lento: restored interior 0x4d200"));
    EXPECT_THAT(marrowick::visible_owned_keys().value().list(), ElementsAre(kLento));

    // Later steps find everything restored and switch nothing.
    world.world_parts.part_switches.clear();
    // Emptied so that the checks after the next steps see new switches alone.
    world.world_parts.set_switches.clear();
    tick_when_due();
    tick_when_due();
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty());
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty());
    EXPECT_EQ(lento_lines().size(), 2u);

    // Sold: every part it switched goes back, last first; the entity sets stay.
    own(false);
    tick_when_due();
    // Inserting at the front reverses the list while each state is flipped: A on, B off becomes B
    // on, A off.
    std::vector<PartSwitch> back;
    for (const PartSwitch& part : restoring_switches())
        back.insert(back.begin(), PartSwitch{part.part, !part.on});
    EXPECT_EQ(world.world_parts.part_switches, back);
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty());
    EXPECT_TRUE(world.world_parts.parts[lento::kDamagePart]);
    EXPECT_THAT(lento_lines(),
                ElementsAre("Key Lento: listed=true", "Key Lento: restored interior 0x4d200",
                            "Key Lento: returned to fire damage"));
    EXPECT_TRUE(is_listed()) << "fire-damaged again, it is for sale again";
}

TEST_F(KeyLento, OnlyThePartsItSwitchedAreSwitchedBack) {
    // Two parts are already as the restored home needs them.
    sim::WorldParts& parts = world.world_parts;
    // Indexes 0 and 27 are the first and last of the 28 parts, so one outer and one inner part are
    // covered.
    parts.parts[lento::kParts[0].part] = lento::kParts[0].restored_on;
    parts.parts[lento::kParts[27].part] = lento::kParts[27].restored_on;
    own(true);
    tick();
    ASSERT_TRUE(parts.is_home_restored(kInterior));
    std::vector<PartSwitch> switched = restoring_switches();
    // The later index goes first; erasing the front would shift the last element to 26 and leave
    // 27 past the end.
    switched.erase(switched.begin() + 27);
    switched.erase(switched.begin());
    EXPECT_EQ(parts.part_switches, switched);

    parts.part_switches.clear();
    own(false);
    tick_when_due();
    // 28 parts less the two found in place: the return follows what was switched, not the full
    // table.
    EXPECT_EQ(parts.part_switches.size(), 26u);
    EXPECT_EQ(parts.parts[lento::kParts[0].part], lento::kParts[0].restored_on) << "left as found";
}

TEST_F(KeyLento, AnInteriorThatIsNotReadyIsRestoredALaterSecond) {
    world.world_parts.ready_interiors.clear();
    own(true);
    tick();
    const std::vector<PartSwitch> all = restoring_switches();
    // The outer parts don't depend on the interior being ready; the sets and the inner parts wait
    // for it.
    EXPECT_EQ(world.world_parts.part_switches,
              std::vector<PartSwitch>(all.begin(), all.begin() + 2))
        << "the outer parts only";
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty());
    EXPECT_TRUE(marrowick::special_property_available()) << "not ready is no failure";

    world.world_parts.ready_interiors.insert(kInterior);
    tick_when_due();
    EXPECT_TRUE(world.world_parts.is_home_restored(kInterior));
    // The restored line appears once, when the work is complete, and not after the first half. It
    // follows the listing here because the first step could not finish.
    EXPECT_THAT(lento_lines(),
                ElementsAre("Key Lento: listed=true", "Key Lento: restored interior 0x4d200"));

    // The game's interior elsewhere than the home's point is not the home's.
    world.world_parts.home_interior = kInterior + 1;
    world.world_parts.set_switches.clear();
    tick_when_due();
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty());
}

TEST_F(KeyLento, ABlockedPlayerDropsTheRecordWithoutSwitchingBack) {
    own(true);
    tick();
    ASSERT_TRUE(world.world_parts.is_home_restored(kInterior));
    world.world_parts.part_switches.clear();
    world.gates.player_blocked = true;
    // No second passes, yet the home is unavailable at once: a blocked player isn't left to the
    // next due step.
    tick();
    EXPECT_FALSE(marrowick::special_property_available());
    EXPECT_FALSE(is_listed());
    own(false);
    world.gates.player_blocked = false;
    world.world_parts.make_home_damaged(kInterior);  // the game's own state after the load
    tick_when_due();
    // Had the record survived the block, this step would have found the home no longer owned and
    // switched 28 parts back.
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty()) << "no record: nothing to return";
    EXPECT_TRUE(is_listed());
}

TEST_F(KeyLento, AnOwnedHomeFoundRestoredWithoutARecordIsAvailable) {
    own(true);
    tick();
    ASSERT_TRUE(world.world_parts.is_home_restored(kInterior));
    // A character switch: one blocked step drops the record, the home stays restored.
    world.gates.player_blocked = true;
    tick();
    ASSERT_FALSE(marrowick::special_property_available());
    world.gates.player_blocked = false;
    world.world_parts.part_switches.clear();
    world.world_parts.set_switches.clear();
    // The home isn't fire-damaged here, which would keep it off the table if it were not owned.
    // Ownership makes the restored state the right one.
    tick_when_due();
    EXPECT_TRUE(marrowick::special_property_available());
    EXPECT_TRUE(is_listed());
    EXPECT_THAT(marrowick::visible_owned_keys().value().list(), ElementsAre(kLento));
    auto receipt = marrowick::read_owned_receipt(kLento);
    ASSERT_TRUE(receipt) << receipt.error();
    EXPECT_EQ(receipt->price, 75000u);
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty()) << "found as the owner needs it";
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty());
    // In the first tick the restoration finishes before the listing is told, hence the order. The
    // second restored line comes from the step after the block, which logs it although it had
    // nothing to switch.
    EXPECT_THAT(lento_lines(),
                ElementsAre("Key Lento: restored interior 0x4d200", "Key Lento: listed=true",
                            "Key Lento: listed=false", "Key Lento: restored interior 0x4d200",
                            "Key Lento: listed=true"));
    // Later steps keep it so.
    tick_when_due();
    EXPECT_TRUE(marrowick::special_property_available());
    EXPECT_EQ(lento_lines().size(), 5u);
}

TEST_F(KeyLento, NotOwnedItIsForSaleOnlyWhileItStandsFireDamaged) {
    // Changing this one part is enough to make the home count as not fire-damaged. No owned row is
    // written in this test.
    world.world_parts.parts[lento::kDamagePart] = false;  // restored, and not by this program
    tick();
    tick_when_due();
    EXPECT_FALSE(marrowick::special_property_available());
    EXPECT_FALSE(is_listed());
    world.world_parts.make_home_damaged(kInterior);
    tick_when_due();
    EXPECT_TRUE(is_listed());
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty());
}

TEST_F(KeyLento, ThePurchasesLastCheck) {
    // No tick has run, so the check reads the world itself instead of relying on an earlier step.
    // Each condition below is put back before the next is broken, so every refusal has a single
    // cause.
    run([] { EXPECT_EQ(show(marrowick::check_special_property_ready()), "true"); });
    world.world_parts.parts[lento::kDamagePart] = false;
    run([] { EXPECT_EQ(show(marrowick::check_special_property_ready()), "false"); });
    world.world_parts.parts[lento::kDamagePart] = true;
    world.gates.player_blocked = true;
    run([] { EXPECT_EQ(show(marrowick::check_special_property_ready()), "false"); });
    world.gates.player_blocked = false;
    world.world_parts.story_done.clear();
    run([] { EXPECT_EQ(show(marrowick::check_special_property_ready()), "false"); });
}

// ---- 4. Failures and the idle ticks ---------------------------------------------------------

class KeyLentoWithoutASetNative : public KeyLento {
protected:
    KeyLentoWithoutASetNative() { natives().remove(sim::world_part_natives::kSetOff); }
};

TEST_F(KeyLentoWithoutASetNative, ItStaysUnlistedAndTheFailureIsLoggedOnce) {
    own(true);
    // The clock moves on each round, so three steps come due and the single log line isn't just
    // the result of waiting.
    for (int step = 0; step < 3; ++step)
        tick_when_due();
    EXPECT_FALSE(is_listed());
    EXPECT_THAT(lento_lines(),
                ElementsAre("Key Lento unavailable: missing restoration native f85ae000cc47e5d3"));
    // The natives for switching parts are still there, yet not even the outer parts were touched:
    // a missing native stops the work before the first switch, not halfway through.
    EXPECT_THAT(world.world_parts.part_switches, IsEmpty());
    EXPECT_THAT(marrowick::visible_owned_keys().value().list(), IsEmpty());
}

class KeyLentoWithoutTheStory : public KeyLento {
protected:
    KeyLentoWithoutTheStory() { break_native(sim::world_part_natives::kStoryStep); }
};

TEST_F(KeyLentoWithoutTheStory, ANativesFailureIsLoggedOncePerText) {
    tick();
    // A second step meets the same failure and adds no line, because the text is unchanged.
    tick_when_due();
    EXPECT_THAT(lento_lines(),
                ElementsAre("Key Lento unavailable: " + testing_support::broken_text(1, 1)));
}

TEST_F(KeyLento, TheTicksBetweenItsLooksAllocateNothing) {
    own(true);
    // Does the step that is due at the start, restoration included, so that the loop below
    // measures waiting ticks.
    tick();
    ASSERT_TRUE(world.world_parts.is_home_restored(kInterior));
    // The fake natives' own record of calls could allocate and would be counted against the ticks.
    natives().set_recording(false);
    uint64_t allocations = 0;
    run([&] {
        // Created inside the callback, after run() has done its own setup, so that setup isn't
        // counted. The clock stands still through the 100 ticks, so no step comes due among them.
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            lento_tick();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
