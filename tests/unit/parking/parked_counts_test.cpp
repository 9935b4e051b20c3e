// The directory's parking counts: spaces, saved vehicles and, near the player, occupied bays and
// personal vehicles in their spaces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "parking/inventory_link.hpp"
#include "parking/parked_counts.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_table.hpp"
#include "parking/parking_tick_state.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::CountPair;
using marrowick::ParkedCounts;
using marrowick::ParkedVehicle;

constexpr uint64_t kNearbyVehicles = sim::native::kNearbyVehicles.hash;
// The place column of the table is hex, so the rows "a", "b" and "c" below are these keys.
constexpr uint32_t kFar = 0xa, kHome = 0xb, kGarage = 0xc;
constexpr uint64_t kInventory = 0x1111;

// A GUID makes the saved vehicle a personal one; with nullopt it is an ordinary one. Height, time
// and heading keep their defaults.
ParkedVehicle saved_at(uint32_t place, float x, float y, std::optional<marrowick::Uint128> guid) {
    ParkedVehicle vehicle;
    vehicle.place = place;
    vehicle.x = x;
    vehicle.y = y;
    vehicle.model = 0x2b;
    vehicle.personal = guid;
    return vehicle;
}

class ParkedCountsTest : public testing_support::WorldTest {
protected:
    ParkedCountsTest() {
        ::setenv("VUNT_DATA_DIR", game.save_folder.c_str(), 1);
        // Place A: one space 39 m and one 41 m from the player; B: three spaces near him; C: one.
        game.root.write("tables/parking.tsv",
                        "# marrowick parking 1\n"
                        "a\t39\t0\t0\n"
                        "a\t-41\t0\t0\n"
                        "b\t10\t0\t0\n"
                        "b\t20\t0\t0\n"
                        "b\t30\t0\t0\n"
                        "c\t0\t30\t0\n");
        // The loaded list is shared by the whole process, so each test loads its own. EXPECT is
        // used because a fatal ASSERT returns from a void function and does not compile in a
        // constructor.
        EXPECT_TRUE(marrowick::load_parking_table(game.root.file("tables"), 1));
        // With the player at the origin, the coordinates in the table are the distances from him.
        world.entities.player().position = {0, 0, 0};
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kInventory},
                                          {sim::kSecondProtagonist, 0x2222}};
        world.inventories.add(kInventory, {sim::make_guid(5), 0x77, 0, sim::make_guid(6), 0, 1});
        world.inventories.add(kInventory, {sim::make_guid(6), 0xab5bbf65, 0, {}, 0, 1});
    }
    ~ParkedCountsTest() override { ::unsetenv("VUNT_DATA_DIR"); }

    sim::Entity& vehicle_at(float x, float y) {
        sim::Entity vehicle;
        vehicle.type = sim::kVehicleType;
        vehicle.model = 0x2b;
        vehicle.position = {x, y, 0.5f};
        return world.entities.add(vehicle);
    }
    void write_saved(const std::vector<ParkedVehicle>& saved) {
        game.root.write("profile/marrowick-parked.tsv", marrowick::format_parked_file(saved));
    }
    std::map<uint32_t, ParkedCounts> count() {
        std::map<uint32_t, ParkedCounts> counts;
        run([&] { counts = marrowick::count_parked_by_place(); });
        return counts;
    }

    const marrowick::Uint128 personal = marrowick::guid_number(sim::make_guid(5));
};

TEST_F(ParkedCountsTest, SavedAndPresentCountsByPlace) {
    write_saved({saved_at(kHome, 10, 0, std::nullopt), saved_at(kHome, 20, 0, personal),
                 saved_at(kHome, 30, 0, marrowick::Uint128{7, 7}),
                 saved_at(kGarage, 0, 30, marrowick::Uint128{8, 8})});
    vehicle_at(10, 1);
    sim::Entity& linked = vehicle_at(20, -1);
    // A vehicle is tied to an inventory entry by two values: the low 32 bits of the inventory's
    // number and the entry's GUID. The other two vehicles in B's bays carry neither.
    linked.script_number = static_cast<uint32_t>(kInventory);
    linked.script_name = sim::make_guid(5);
    vehicle_at(29, 0);
    const sim::Entity& made = vehicle_at(0, 31);
    vehicle_at(39, 0);
    {
        auto& state = marrowick::parking_tick_state();
        // The braces release the mutex before count() runs, so the counting code can take it.
        std::lock_guard lock(state.mutex);
        // Watches are keyed by the row's index from 0: A's rows are 0 and 1, B's are 2 to 4, so 5
        // is the space of C.
        state.watches[5].made_vehicle = made.handle;
    }
    const auto counts = count();
    ASSERT_EQ(counts.size(), 3u);
    // Saved pairs are personal then ordinary; present pairs are occupied bays then personal
    // vehicles. A's space at 39 m holds a vehicle, but its other one at 41 m makes the present
    // pair nullopt for the whole place.
    EXPECT_EQ(counts.at(kFar), (ParkedCounts{CountPair{0, 0}, std::nullopt, 2}))
        << "41 m is too far for the present counts";
    // Three saved cars, two with a GUID, give {2, 1}; the three bays are all filled, one by the
    // linked vehicle, giving {3, 1}.
    EXPECT_EQ(counts.at(kHome), (ParkedCounts{CountPair{2, 1}, CountPair{3, 1}, 3}))
        << "only the linked vehicle is the personal one";
    EXPECT_EQ(counts.at(kGarage), (ParkedCounts{CountPair{1, 0}, CountPair{1, 1}, 1}))
        << "the vehicle made for the space is the personal one";
}

TEST_F(ParkedCountsTest, AParkedFileThatDoesNotReadLeavesTheSavedCountsOut) {
    // This text has no valid header. The saved pair becomes nullopt, meaning unknown, while the
    // vehicle in the bay at 10 m is still counted.
    game.root.write("profile/marrowick-parked.tsv", "damaged\n");
    vehicle_at(10, 0);
    const auto counts = count();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts.at(kHome), (ParkedCounts{std::nullopt, CountPair{1, 0}, 3}));
    EXPECT_EQ(counts.at(kFar).saved, std::nullopt);
}

TEST_F(ParkedCountsTest, WithoutTheNearbyVehiclesThePresentCountsAreLeftOut) {
    break_native(kNearbyVehicles);
    write_saved({saved_at(kHome, 10, 0, std::nullopt)});
    const auto counts = count();
    EXPECT_EQ(counts.at(kHome), (ParkedCounts{CountPair{0, 1}, std::nullopt, 3}));
    // C has no row in a file that did read, so its saved pair is {0, 0}, not nullopt.
    EXPECT_EQ(counts.at(kGarage), (ParkedCounts{CountPair{0, 0}, std::nullopt, 1}));
}

}  // namespace
