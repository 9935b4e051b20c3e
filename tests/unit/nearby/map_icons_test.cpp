// The map icons inside real ticks against the game double's map: which places get which icon
// with its label, style and group, the run every 5 seconds, icons that the game dropped, the
// switch in the settings, a change of hands, the failures logged once per text and the icon
// rolled back when it cannot be finished; and the ordering of places by distance.
//
// Sections:
//   1. The world: homes and garages, the owner's file and the game's garage list
//   2. The wanted icons
//   3. Runs that follow the map
//   4. Failures
//   5. Places by distance
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "game/code_sites.hpp"
#include "language/ui_language.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "nearby/map_icons.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parking_table.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;
namespace native = sim::native;

// ---- 1. The world ----------------------------------------------------------------------------

constexpr uint64_t kFirstInventory = 0x51;
constexpr uint64_t kSecondInventory = 0x52;
// The item ids appear again as the third column of safehouses.tsv, which ties each garage row to
// the item whose holder decides about its icon.
constexpr uint32_t kLockUpItem = 0x242f09fb;  // held by the second protagonist
constexpr uint32_t kBarnItem = 0x82398b06;    // held by nobody, priced
constexpr uint32_t kYardItem = 0xa5e222d4;    // not in the game's garage list
constexpr uint32_t kDepotItem = 0xbb1c2bf6;   // the game keeps its own defaults (flag 1)

// What the map shows of an icon.
struct Shown {
    // The label carries owner state, name and price together, so comparing it covers all three.
    std::string label;
    uint32_t style;
    uint32_t group;
    // Enough to tell the places apart, since the rows that get an icon each have their own x.
    float x;
    friend bool operator==(const Shown&, const Shown&) = default;
    // Lets GoogleTest print an icon when a comparison fails. Style and group are in hex like the
    // constants below, and the stream is back in decimal for x.
    friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
        return out << shown.label << " " << std::hex << shown.style << " " << shown.group << " "
                   << std::dec << shown.x;
    }
};

// Builds the tables so that each reason for an icon, and each reason against one, has its own row.
// Keys ending in 1, 2, 3, 4 and 8 get an icon at first; the other rows must stay off the map.
class MapIcons : public testing_support::WorldTest {
protected:
    // The data folder variable is set here, ahead of the loading in SetUp(), so that the settings
    // and the owned list are looked for in this test's own save folder.
    MapIcons() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        marrowick::claim_host(&game.host.table());
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kFirstInventory},
                                          {sim::kSecondProtagonist, kSecondInventory}};
        world.inventories.add(kSecondInventory, {sim::make_guid(3), kLockUpItem, 0, {}, 0, 1});
        tables.write("catalogue.tsv",
                     "# marrowick catalogue 2\n"
                     "1a2b0009\t3\t0000abcd\t90\t2\t3\t100\tDiner\n");
        // An empty price and a price of 0 are different cases: Unpriced gets no icon, while the
        // later Cottage row gets "For sale: Cottage, $0".
        tables.write("listings.tsv",
                     "# marrowick listings 1\n"
                     "1a2b0001\t5\t0\t10\t2\t3\t500\tRise\n"
                     // Two rows of one key, both for sale: the later one is shown.
                     "1a2b0002\t5\t0\t15\t2\t3\t9\tOld Cottage\n"
                     "1a2b0002\t5\t0\t20\t2\t3\t0\tCottage\n"
                     "1a2b0007\t5\t0\t30\t2\t3\t\tUnpriced\n"
                     "1a2b0008\t5\t0\t40\t2\t3\t1250000\tVilla\n"
                     "3bd46e8b\t5\t0\t50\t2\t3\t700\tWithheld\n");
        // One garage per case: held by a protagonist, held by nobody, missing from the game's
        // garage list, and in that list with flag 1. The last two get no icon even though they
        // have a price.
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n"
                     "1a2b0003\t4\t242f09fb\t100\t2\t3\t950\tLock-Up\n"
                     "1a2b0004\t4\t82398b06\t200\t2\t3\t960\tBarn\n"
                     "1a2b0005\t4\ta5e222d4\t300\t2\t3\t970\tYard\n"
                     "1a2b0006\t4\tbb1c2bf6\t400\t2\t3\t980\tDepot\n");
        tables.write("parking.tsv", "# marrowick parking 1\n");
        own("1767225600\t1a2b0001\t500\tRise\n");
        // The Yard's item is left out of the slots and the Depot's has flag 1; these two
        // differences are what keep them off the map.
        game.game->sites.set_property_slots(
            {sim::make_property_slot(kLockUpItem, 0), sim::make_property_slot(kBarnItem, 0),
             sim::make_property_slot(kDepotItem, 1)},
            3, 8);
    }
    // The environment belongs to the whole process, so the variable is taken back before another
    // test can pick up this test's folder.
    ~MapIcons() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    // The loading is done here and not in the constructor because ASSERT_TRUE returns from its
    // function when it fails, which a constructor does not allow.
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        // The game image that the garage list is read through.
        ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
    }

    // Replaces the whole list, so a home missing from the rows is no longer owned. The header is
    // written in any case; a test that wants an unreadable file passes a bad row beneath it.
    void own(const std::string& rows) const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n" + rows;
        // The temporary stream is closed at the end of the statement above, so the file is
        // complete before the keys that were read earlier are forgotten.
        marrowick::forget_owned_keys();
    }
    void tick() {
        run([] { marrowick::map_icons_tick(); });
    }
    // The next run, 5 s on.
    void next_run() {
        clock.advance(std::chrono::seconds(5));
        tick();
    }
    // Keeps the order of the map's live icons, which the first test uses to check the order in
    // which they were made.
    std::vector<Shown> shown() const {
        std::vector<Shown> icons;
        for (const sim::MapIconRecord& icon : world.map_icons.live()) {
            icons.push_back({icon.label, icon.style, icon.group, icon.at.x});
        }
        return icons;
    }
    // Answers 0 when no live icon stands at x. The exact comparison of floats works because the
    // tables use small whole numbers.
    uint64_t handle_at(float x) const {
        for (const sim::MapIconRecord& icon : world.map_icons.live()) {
            if (icon.at.x == x) return icon.handle;
        }
        return 0;
    }
    std::vector<std::string> map_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("map: ")) lines.push_back(line);
        }
        return lines;
    }
    // Starts from the settings in force and replaces just the flags, so the other settings stay as
    // they were loaded.
    void set_flags(uint32_t flags) {
        marrowick::Settings settings = *marrowick::read_settings();
        settings.feature_flags = flags;
        marrowick::replace_settings(settings);
    }

    testing_support::FakeClock clock;
    testing_support::TempDir tables;
};

// The style tells an owned home, an owned garage and a place for sale apart; a home and a garage
// for sale share one. The group follows the kind of place, whoever owns it.
const Shown kOwnRise{"Your home: Rise", 0xfa79d23f, 0x9386a142, 10};
const Shown kCottageForSale{"For sale: Cottage, $0", 0xe87fc040, 0x9386a142, 20};
const Shown kVillaForSale{"For sale: Villa, $1,250,000", 0xe87fc040, 0x9386a142, 40};
const Shown kOwnLockUp{"Your garage: Lock-Up", 0x493fe1fe, 0x79b23f08, 100};
const Shown kBarnForSale{"For sale: Barn, $960", 0xe87fc040, 0x79b23f08, 200};

// ---- 2. The wanted icons ---------------------------------------------------------------------

TEST_F(MapIcons, OwnedAndForSalePlacesGetTheirIconsOwnedOnesFirst) {
    tick();
    // Owned places come first and those for sale after them, each part by key: 1, 3 and then 2, 4,
    // 8. Distance plays no part, as the Barn at x = 200 stands before the Villa at x = 40.
    EXPECT_THAT(shown(),
                ElementsAre(kOwnRise, kOwnLockUp, kCottageForSale, kBarnForSale, kVillaForSale))
        << "no icon for the unpriced or withheld homes, the place, the garage the game's list "
           "lacks or the one it keeps";
    EXPECT_THAT(map_lines(), ElementsAre("map: blips off [], on [1a2b0001, 1a2b0003, 1a2b0002, "
                                         "1a2b0004, 1a2b0008]"));
    EXPECT_THAT(world.map_icons.removals, IsEmpty());
    // Each icon is made, grouped and labelled in that order.
    std::vector<uint64_t> first_icon;
    // Calls to other natives are skipped, and the loop ends after three matches, so the sequence
    // of the first icon alone is compared.
    for (const sim::NativeCallRecord& call : natives().calls()) {
        if (call.hash == native::kMapIconCreate.hash || call.hash == native::kMapIconGroup.hash ||
            call.hash == native::kMapIconLabel.hash) {
            first_icon.push_back(call.hash);
        }
        if (first_icon.size() == 3) break;
    }
    EXPECT_THAT(first_icon, ElementsAre(native::kMapIconCreate.hash, native::kMapIconGroup.hash,
                                        native::kMapIconLabel.hash));
}

TEST_F(MapIcons, TheFireDamagedHomeIsNotOwnedWhileItIsUnavailable) {
    // This replaces the fixture's row for Rise, so no home at all should be labelled as owned. The
    // Lock-Up is still held, but its label starts with "Your garage: ".
    own("1767225600\tffb7abc1\t75000\tKey Lento\n");
    marrowick::set_special_property_listing(true);
    ASSERT_FALSE(marrowick::special_property_available());
    tick();
    std::vector<std::string> labels;
    for (const Shown& icon : shown())
        labels.push_back(icon.label);
    EXPECT_THAT(labels, Not(testing::Contains(testing::StartsWith("Your home: "))));
    EXPECT_THAT(labels, testing::Contains(testing::StartsWith("For sale: Key Lento, ")));
}

// ---- 3. Runs that follow the map -------------------------------------------------------------

TEST_F(MapIcons, AStepRunsEveryFiveSecondsAndASteadyMapCostsOneQuestionPerIcon) {
    tick();
    // Drops the calls of the first run, which made the icons, so that the checks below see just
    // what the later ticks ask.
    natives().clear_calls();
    // One millisecond short of the interval, then exactly on it: at 4999 ms nothing may be called,
    // at 5000 ms the run is due.
    clock.advance(std::chrono::milliseconds(4999));
    tick();
    EXPECT_THAT(called(), IsEmpty()) << "not due";
    clock.advance(std::chrono::milliseconds(1));
    tick();
    std::vector<uint64_t> map_calls;
    for (uint64_t hash : called()) {
        // These two questions find out who holds the garages and are asked in a steady run too;
        // they are set aside to leave the calls about the map.
        if (hash != native::kItemHeld.hash && hash != native::kCharacterInventory.hash) {
            map_calls.push_back(hash);
        }
    }
    // Five icons, five existence questions and nothing else: no icon is made, labelled or removed
    // again.
    EXPECT_EQ(map_calls, std::vector<uint64_t>(5, native::kMapIconExists.hash));
    EXPECT_EQ(map_lines().size(), 1u) << "nothing switched";
}

TEST_F(MapIcons, AnIconTheGameDroppedIsForgottenWithoutARemovalAndMadeAgain) {
    tick();
    const uint64_t dropped = handle_at(20);
    world.map_icons.drop(dropped);
    next_run();
    EXPECT_THAT(world.map_icons.removals, IsEmpty());
    EXPECT_THAT(shown(), UnorderedElementsAre(kOwnRise, kOwnLockUp, kCottageForSale, kVillaForSale,
                                              kBarnForSale));
    EXPECT_NE(handle_at(20), dropped) << "a new icon";
    // The log reports the dropped icon as off although no removal was sent to the game for it.
    EXPECT_EQ(map_lines().back(), "map: blips off [1a2b0002], on [1a2b0002]");

    // After a load the game drops them all.
    world.map_icons.drop_all();
    next_run();
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_THAT(world.map_icons.removals, IsEmpty());
}

TEST_F(MapIcons, SwitchingIconsOffRemovesThemAllAtTheNextRunAndOnMakesThemAgain) {
    tick();
    std::vector<uint64_t> handles;
    // The handles are noted while the icons are live, because shown() and live() have nothing left
    // to compare with once they are gone.
    for (const sim::MapIconRecord& icon : world.map_icons.live())
        handles.push_back(icon.handle);
    // The kMapIcons bit switches the icons off when it is set. Leaving it out, as further down,
    // switches them on again.
    set_flags(marrowick::feature::kQuickWarp | marrowick::feature::kMapIcons);
    tick();
    EXPECT_EQ(shown().size(), 5u) << "within the 5 s";
    next_run();
    EXPECT_THAT(shown(), IsEmpty());
    EXPECT_THAT(world.map_icons.removals,
                UnorderedElementsAre(handles[0], handles[1], handles[2], handles[3], handles[4]));
    // Here the keys are listed in plain key order, unlike the order of making, where owned places
    // come first.
    EXPECT_EQ(map_lines().back(),
              "map: blips off [1a2b0001, 1a2b0002, 1a2b0003, 1a2b0004, 1a2b0008], on []");
    set_flags(marrowick::feature::kQuickWarp);
    next_run();
    EXPECT_EQ(shown().size(), 5u);
}

TEST_F(MapIcons, APlaceThatChangesHandsOrPriceChangesItsIconInTheSameRun) {
    tick();
    own("1767225600\t1a2b0001\t500\tRise\n1767225700\t1a2b0008\t1250000\tVilla\n");
    // With its item gone from the second inventory the Lock-Up is held by nobody, and since it has
    // a price, $950, it turns into a garage for sale.
    world.inventories.items[kSecondInventory].clear();
    next_run();
    const Shown own_villa{"Your home: Villa", 0xfa79d23f, 0x9386a142, 40};
    const Shown lock_up_for_sale{"For sale: Lock-Up, $950", 0xe87fc040, 0x79b23f08, 100};
    EXPECT_THAT(shown(), UnorderedElementsAre(kOwnRise, kCottageForSale, kBarnForSale, own_villa,
                                              lock_up_for_sale));
    // Two icons change, the Villa's and the Lock-Up's. Both old ones are removed and new ones made
    // in one run; the Villa, now owned, comes first in the "on" list.
    EXPECT_EQ(world.map_icons.removals.size(), 2u);
    EXPECT_EQ(map_lines().back(), "map: blips off [1a2b0003, 1a2b0008], on [1a2b0008, 1a2b0003]");

    // A garage that nobody holds is for sale only while it has a price.
    std::vector<marrowick::Property> rows = marrowick::copy_property_table();
    for (marrowick::Property& row : rows) {
        // Takes the price away altogether, which is not the same as a price of 0: the Barn then
        // has neither an owner nor an offer and loses its icon.
        if (row.key == 0x1a2b0004) row.price.reset();
    }
    marrowick::install_property_table(std::move(rows));
    next_run();
    EXPECT_THAT(shown(),
                UnorderedElementsAre(kOwnRise, kCottageForSale, own_villa, lock_up_for_sale));
    EXPECT_EQ(map_lines().back(), "map: blips off [1a2b0004], on []");
}

// A steady map costs no allocation, and every input the wanted icons follow is still followed:
// the owned keys, the table's rows, the language of the labels and the garages' holders.
TEST_F(MapIcons, ARunWhereNothingChangedAllocatesNothingAndEachChangeIsActedOn) {
    natives().set_recording(false);  // the double's records allocate
    // Makes one due run and returns how often it allocated. The counter lives inside the tick,
    // around map_icons_tick() alone, so the work of setting up the tick is not counted.
    auto counted_run = [&] {
        uint64_t allocations = 0;
        clock.advance(std::chrono::seconds(5));
        // The watcher's look, made here: an owned read that no look confirmed for a second is
        // looked at by its asker.
        marrowick::look_at_owned_file();
        run([&] {
            testing_support::AllocationCounter counter;
            marrowick::map_icons_tick();
            allocations = counter.count();
        });
        return allocations;
    };
    tick();
    ASSERT_EQ(shown().size(), 5u);

    // The changes add up: each expected list holds the results of the changes before it, so moving
    // an entry means rewriting the lists that follow.
    struct Change {
        const char* what;
        std::function<void()> make;
        std::vector<Shown> shown;
    };
    const Shown own_villa{"Your home: Villa", 0xfa79d23f, 0x9386a142, 40};
    const Shown cottage_at_5{"For sale: Cottage, $5", 0xe87fc040, 0x9386a142, 20};
    const std::vector<Change> changes{
        {"a home bought",
         [&] { own("1767225600\t1a2b0001\t500\tRise\n1767225700\t1a2b0008\t1250000\tVilla\n"); },
         {kOwnRise, kOwnLockUp, kCottageForSale, kBarnForSale, own_villa}},
        {"a price in the table",
         [&] {
             std::vector<marrowick::Property> rows = marrowick::copy_property_table();
             for (marrowick::Property& row : rows) {
                 if (row.key == 0x1a2b0002) row.price = 5;
             }
             marrowick::install_property_table(std::move(rows));
         },
         {kOwnRise, kOwnLockUp, cottage_at_5, kBarnForSale, own_villa}},
        {"the garage handed over",
         [&] { world.inventories.items[kSecondInventory].clear(); },
         {kOwnRise,
          {"For sale: Lock-Up, $950", 0xe87fc040, 0x79b23f08, 100},
          cottage_at_5,
          kBarnForSale,
          own_villa}},
        {"the language",
         [&] { marrowick::set_current_language(marrowick::UiLanguage::French); },
         {{"Votre maison : Rise", 0xfa79d23f, 0x9386a142, 10},
          {"\u00c0 vendre : Lock-Up, $950", 0xe87fc040, 0x79b23f08, 100},
          {"\u00c0 vendre : Cottage, $5", 0xe87fc040, 0x9386a142, 20},
          {"\u00c0 vendre : Barn, $960", 0xe87fc040, 0x79b23f08, 200},
          {"Votre maison : Villa", 0xfa79d23f, 0x9386a142, 40}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Noted before the quiet run, so that the checks after it measure this run and not the
        // earlier ones.
        const uint64_t questions = world.map_icons.existence_questions;
        const size_t removals = world.map_icons.removals.size();
        EXPECT_EQ(counted_run(), 0u) << "nothing changed";
        // Zero allocations alone would also come from a run that was skipped; five more existence
        // questions, one per icon, prove that it took place.
        EXPECT_EQ(world.map_icons.existence_questions, questions + 5) << "the run was made";
        EXPECT_EQ(world.map_icons.removals.size(), removals);
        // The run after the change may allocate, so its count is thrown away and just the icons
        // are compared.
        change.make();
        (void)counted_run();
        EXPECT_THAT(shown(), testing::UnorderedElementsAreArray(change.shown));
    }
    // The loop checks the quiet state before each change, so the state after the last one, the
    // language, needs this extra run.
    EXPECT_EQ(counted_run(), 0u) << "settled again";
}

// ---- 4. Failures -----------------------------------------------------------------------------

TEST_F(MapIcons, AFailureIsLoggedOncePerTextAndTheRunRetriedFiveSecondsLater) {
    // The double now makes no icon. Rise is the first one wanted, so both runs fail on 1a2b0001
    // with the same text and just one line is logged.
    world.map_icons.refuse = true;
    tick();
    next_run();
    EXPECT_THAT(map_lines(),
                ElementsAre("map: blips not refreshed: the game made no blip for 1a2b0001"));
    // Icons are still refused, yet a new line appears: the owned list fails with a text of its own
    // instead of the refusal already logged.
    own("not an owned file\n");
    next_run();
    EXPECT_EQ(map_lines().size(), 2u) << "another text";
    EXPECT_THAT(map_lines().back(), testing::StartsWith("map: blips not refreshed: "));
    own("1767225600\t1a2b0001\t500\tRise\n");
    world.map_icons.refuse = false;
    next_run();
    EXPECT_EQ(shown().size(), 5u);
    world.map_icons.refuse = true;
    // Without the drop the five icons would still stand, nothing would have to be made and the
    // refusal would not show.
    world.map_icons.drop_all();
    next_run();
    EXPECT_EQ(map_lines().back(), "map: blips not refreshed: the game made no blip for 1a2b0001")
        << "a good run in between: the same text is logged again";
}

// The same world with the grouping native broken from the start, so an icon can be made but not
// finished.
class MapIconsWithoutGroups : public MapIcons {
protected:
    MapIconsWithoutGroups() {
        break_native(native::kMapIconGroup.hash);
        expect_faults = true;
    }
};

TEST_F(MapIconsWithoutGroups, AnIconThatCannotBeGroupedIsRemovedAgainAndTheRunEnds) {
    tick();
    EXPECT_THAT(shown(), IsEmpty());
    // Checked before the next run, which tries again. The made list still holds the icon after its
    // removal, so its handle can be compared with the one removed.
    ASSERT_EQ(world.map_icons.made.size(), 1u) << "the run ends at the first icon";
    EXPECT_THAT(world.map_icons.removals, ElementsAre(world.map_icons.made[0].handle));
    ASSERT_EQ(map_lines().size(), 1u);
    EXPECT_THAT(map_lines()[0],
                testing::StartsWith("map: blips not refreshed: the blip for 1a2b0001: "));
    next_run();
    EXPECT_EQ(map_lines().size(), 1u) << "the same failure, not logged again";
    for (const std::string& fault : faults()) {
        EXPECT_THAT(fault, testing::StartsWith("broken ")) << "only the broken native's calls";
    }
}

// ---- 5. Places by distance -------------------------------------------------------------------

TEST(PlacesByDistance, NearestFirstWithEqualDistancesInTheirGivenOrder) {
    // Sets x and nothing else; measured from the origin, the distance is then the size of x.
    auto place = [](float x) {
        marrowick::Property row;
        row.x = x;
        return row;
    };
    // The distances are 5, 1, 5 and 3. a and c tie on opposite sides of the origin, and a has to
    // stay first because it is given first.
    const marrowick::Property a = place(5), b = place(1), c = place(-5), d = place(3);
    const std::vector<const marrowick::Property*> places{&a, &b, &c, &d};
    // Returns the places as pointers, so the comparison is by identity and can tell a from c in
    // spite of their equal distance.
    auto order = [&](size_t count) {
        std::vector<const marrowick::Property*> sorted;
        for (const marrowick::PlaceDistance& each :
             marrowick::sort_nearest_first(places, {0, 0, 0}, count)) {
            sorted.push_back(each.place);
        }
        return sorted;
    };
    // A count above the four places gives all of them. The count of 2 below must be applied after
    // sorting, since the first two given are a and b, not b and d.
    EXPECT_THAT(order(10), ElementsAre(&b, &d, &a, &c));
    EXPECT_THAT(order(2), ElementsAre(&b, &d));
    EXPECT_THAT(order(0), IsEmpty());
    EXPECT_EQ(marrowick::sort_nearest_first(places, {0, 0, 0}, 1)[0].distance, 1.0f);
}

}  // namespace
