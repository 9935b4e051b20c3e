// The game double's doors of the shipped homes are those of data/doors.tsv.
#include <gtest/gtest.h>

#include "doors/doors_table.hpp"
#include "game/world/shipped_homes.hpp"
#include "support/temp_dir.hpp"

namespace {

// Coordinates are compared exactly, not within a tolerance, so a door moved in the table must be
// moved by the same digits in the double.
TEST(ShippedDoors, TheDoublesDoorsAreThoseOfTheShippedTable) {
    auto records = marrowick::parse_doors_text(
        testing_support::read_text(MARROWICK_SOURCE_DIR "/data/doors.tsv"));
    ASSERT_TRUE(records) << records.error();
    const std::vector<sim::ShippedDoor>& doors = sim::shipped_doors();
    // The loop below pairs the two lists by index, so unequal sizes end the test here, and both
    // lists must keep their doors in the same order.
    ASSERT_EQ(records->size(), doors.size());
    for (size_t i = 0; i < doors.size(); ++i) {
        const marrowick::DoorRecord& record = (*records)[i];
        EXPECT_EQ(record.place_key, doors[i].key) << i;
        EXPECT_EQ(record.door_id, doors[i].id) << i;
        // The position is optional; a row without one stops the test before the reads below.
        ASSERT_TRUE(record.position) << i;
        EXPECT_EQ(record.position->x, doors[i].at.x) << i;
        EXPECT_EQ(record.position->y, doors[i].at.y) << i;
        EXPECT_EQ(record.position->z, doors[i].at.z) << i;
        EXPECT_FALSE(record.reach) << i << ": the doors open by their kinds' reaches";
    }
}

}  // namespace
