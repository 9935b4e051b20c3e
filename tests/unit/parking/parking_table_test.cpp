// parking.tsv: its header, rows and flag words, the loader that replaces the shared list only
// whole, the bay test and the choice of a place's best space for a point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "lib/game_image.hpp"
#include "parking/parking_table.hpp"
#include "parking/parking_tick_state.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::ParkingSpace;
using testing_support::TempDir;

constexpr char kHeader[] = "# marrowick parking 1\n";
constexpr char kFlagMessageEnd[] =
    "` is not a spot's flag (`clear`, `bay=<width>x<length>@<heading>`, sizes from 1 to 30 m)";

std::string flag_message(const std::string& word) {
    return "`" + word + kFlagMessageEnd;
}

marrowick::Result<std::vector<ParkingSpace>> parse(const std::string& rows) {
    return marrowick::parse_parking_table(kHeader + rows);
}

TEST(ParkingTable, TheHeaderMustBeExact) {
    // A last line without a line feed is accepted here, unlike in the parked file.
    EXPECT_TRUE(marrowick::parse_parking_table("# marrowick parking 1"));
    EXPECT_TRUE(marrowick::parse_parking_table("# marrowick parking 1\r\n1\t0\t0\t0\n"));
    for (const char* text : {"# marrowick parking 1 \n", "# marrowick parking 2\n", "",
                             "\n# marrowick parking 1\n", "# Marrowick parking 1\n"}) {
        auto parsed = marrowick::parse_parking_table(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), "parking.tsv: the first line is not `# marrowick parking 1`");
    }
}

TEST(ParkingTable, RowsAndTheirFlags) {
    // The fifth column is free text and the sixth holds the flags, split at spaces that include
    // U+2003; a seventh is ignored. Of two bay flags the last counts, so place 3 gets 30 by 1 m at
    // -720.5 degrees, kept unreduced. A lone - sets nothing. Without flags a bay is 6 by 6 m at 0
    // degrees and not clear.
    auto spaces = parse(
        "# a comment\n"
        "+1A2B0001\t-1204.5\t-340.25\t37.8\n"
        "  \t \r\n"
        "0001a2b0002\t1\t2\t3\tthe carport\tclear bay=3x5.5@90\textra\r\n"
        "3\t1e1\t.5\t-0\tx\t\xe2\x80\x83 bay=4x4@1 bay=30x1@-720.5\xe2\x80\x83-\n");
    ASSERT_TRUE(spaces) << spaces.error();
    EXPECT_THAT(*spaces,
                ::testing::ElementsAre(
                    ParkingSpace{0x1a2b0001, -1204.5f, -340.25f, 37.8f, 6.0f, 6.0f, 0.0f, false},
                    ParkingSpace{0x1a2b0002, 1, 2, 3, 3.0f, 5.5f, 90.0f, true},
                    ParkingSpace{3, 10, 0.5f, -0.0f, 30.0f, 1.0f, -720.5f, false}));
}

TEST(ParkingTable, ABadRowNamesItsLineAndItsFault) {
    struct Case {
        std::string rows;
        std::string error;
    };
    const std::string not_a_row = "not a place key and x, y, z";
    // Sizes below 1 or above 30 m and values that are not finite fail, the heading is required,
    // and flags are case-sensitive and not split at commas. A faulty flag is named with its word;
    // the other faults share one message, even the space after the last number.
    const Case cases[] = {
        {"1\t0\t0\t0\t\tbay=0.5x6@0\n", flag_message("bay=0.5x6@0")},
        {"1\t0\t0\t0\t\tbay=6x30.01@0\n", flag_message("bay=6x30.01@0")},
        {"1\t0\t0\t0\t\tbay=6x6@inf\n", flag_message("bay=6x6@inf")},
        {"1\t0\t0\t0\t\tbay=nanx6@0\n", flag_message("bay=nanx6@0")},
        {"1\t0\t0\t0\t\tbay=6x6\n", flag_message("bay=6x6")},
        {"1\t0\t0\t0\t\tbay=6@6x6\n", flag_message("bay=6@6x6")},
        {"1\t0\t0\t0\t\tclear Clear\n", flag_message("Clear")},
        {"1\t0\t0\t0\t\tclear,bay=6x6@0\n", flag_message("clear,bay=6x6@0")},
        // The flag word is reported before the key.
        {"zz\t0\t0\t0\t\tbig\n", flag_message("big")},
        {"zz\t0\t0\t0\n", not_a_row},
        {"\t0\t0\t0\n", not_a_row},
        {"100000000\t0\t0\t0\n", not_a_row},
        {"-1\t0\t0\t0\n", not_a_row},
        {"1\t0\t0\n", not_a_row},
        {"1\t0\tone\t0\n", not_a_row},
        {"1\t0\t0\t0 \n", not_a_row},
    };
    for (const Case& c : cases) {
        auto parsed = parse("1\t0\t0\t0\n" + c.rows);
        ASSERT_FALSE(parsed) << c.rows;
        EXPECT_EQ(parsed.error(), "parking.tsv: line 3: " + c.error) << c.rows;
    }
}

class LoadParkingTable : public ::testing::Test {
protected:
    std::vector<ParkingSpace> spaces() const { return marrowick::snapshot_parking_spaces(); }
    TempDir tables;
};

TEST_F(LoadParkingTable, AMissingTableIsNoSpotsAndTheImageIsRecorded) {
    // This holds only while no load has run in this process, since the first base stays recorded.
    EXPECT_EQ(marrowick::parking_game_image().get(), nullptr);
    // A missing file is a table without spots, not an error, and the base is recorded all the
    // same.
    EXPECT_EQ(marrowick::load_parking_table(tables.path(), 0x140000000).value(), "0 spots");
    ASSERT_NE(marrowick::parking_game_image().get(), nullptr);
    EXPECT_EQ(*marrowick::parking_game_image().get(), 0x140000000u);
    EXPECT_TRUE(spaces().empty());
    // Only the first base is kept, even when the load fails.
    tables.write("parking.tsv", "# marrowick parking\n");
    EXPECT_FALSE(marrowick::load_parking_table(tables.path(), 0x7000));
    EXPECT_EQ(*marrowick::parking_game_image().get(), 0x140000000u);
}

TEST_F(LoadParkingTable, AFailedLoadLeavesTheListAndTheTicksMaps) {
    tables.write("parking.tsv", std::string(kHeader) + "1\t0\t0\t0\n2\t5\t5\t5\tx\tclear\n");
    EXPECT_EQ(marrowick::load_parking_table(tables.path(), 1).value(), "2 spots");
    auto& state = marrowick::parking_tick_state();
    {
        std::lock_guard lock(state.mutex);
        // The keys of both maps are indexes into the list of spaces, so they would point at other
        // spaces after a new list is loaded.
        state.watches[1].watched_vehicle = marrowick::EntityHandle{1, 2};
        state.clearings[0].deleted = 3;
        state.first_drives.push_back({3, 4});
    }
    // The good row for place 3 comes before the short one, so a loader that stored rows as it went
    // would leave a mixed list.
    tables.write("parking.tsv", std::string(kHeader) + "3\t0\t0\t0\n4\t0\t0\n");
    auto failed = marrowick::load_parking_table(tables.path(), 1);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "parking.tsv: line 3: not a place key and x, y, z");
    ASSERT_EQ(spaces().size(), 2u);
    EXPECT_EQ(spaces()[1].place, 2u);
    {
        std::lock_guard lock(state.mutex);
        EXPECT_EQ(state.watches.size(), 1u);
        EXPECT_EQ(state.clearings.size(), 1u);
    }
    // A good load replaces the list and drops the maps built against the old one.
    tables.write("parking.tsv", std::string(kHeader) + "3\t0\t0\t0\n");
    EXPECT_EQ(marrowick::load_parking_table(tables.path(), 1).value(), "1 spots");
    EXPECT_EQ(spaces().size(), 1u);
    std::lock_guard lock(state.mutex);
    EXPECT_TRUE(state.watches.empty());
    EXPECT_TRUE(state.clearings.empty());
    // First drives hold vehicle handles, not indexes of spaces, so a new list does not make them
    // wrong.
    EXPECT_EQ(state.first_drives.size(), 1u) << "the player's first drives stay";
}

TEST_F(LoadParkingTable, AnUnreadableTableNamesItsPath) {
    // The byte e9 begins a longer UTF-8 sequence, but a line feed follows it. Faults of the file
    // as a whole name its path, where faults of a row name a line.
    tables.write("parking.tsv", std::string(kHeader) + "1\t0\t0\t0\tcaf\xe9\n");
    EXPECT_EQ(marrowick::load_parking_table(tables.path(), 1).error(),
              tables.file("parking.tsv") + ": not UTF-8 text");
    tables.mkdir("elsewhere/parking.tsv");
    EXPECT_EQ(marrowick::load_parking_table(tables.file("elsewhere"), 1).error(),
              tables.file("elsewhere/parking.tsv") + ": Is a directory");
}

TEST_F(LoadParkingTable, TheShippedTableLoads) {
    auto loaded =
        marrowick::load_parking_table(std::string(MARROWICK_SOURCE_DIR) + "/data", 0x140000000);
    ASSERT_TRUE(loaded) << loaded.error();
    // A row added to or taken from the table in data needs this count changed.
    EXPECT_EQ(*loaded, "4 spots");
}

TEST(ParkingBays, TheEdgeIsInsideAndTwoMetresIsTheHeight) {
    // At heading 0 the width of 4 lies along x and the length of 8 along y, so the bay reaches
    // from 8 to 12 and from 16 to 24, and in height from 3 to 7.
    const ParkingSpace bay{1, 10, 20, 5, 4, 8, 0, false};
    struct Case {
        float x, y, z;
        bool inside;
    };
    // Ordered comparisons with NaN are false, so the bay test must treat a comparison that does
    // not hold as outside.
    const Case cases[] = {
        {10, 20, 5, true},      {12, 24, 5, true},      {8, 16, 5, true},
        {12.01f, 20, 5, false}, {10, 24.01f, 5, false}, {10, 20, 7, true},
        {10, 20, 7.01f, false}, {10, 20, 2.99f, false}, {NAN, 20, 5, false},
        {10, 20, NAN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_point_in_bay(bay, c.x, c.y, c.z), c.inside)
            << c.x << " " << c.y << " " << c.z;
    }
    // Turned by 90 degrees, the length lies along x.
    const ParkingSpace turned{1, 10, 20, 5, 4, 8, 90, false};
    // Now x may be up to 4 m from the centre and y up to 2 m: 13.9 is 3.9 m away, 22.1 is 2.1 m.
    EXPECT_TRUE(marrowick::is_point_in_bay(turned, 13.9f, 20, 5));
    EXPECT_FALSE(marrowick::is_point_in_bay(turned, 10, 22.1f, 5));
    EXPECT_TRUE(marrowick::is_point_in_bay(turned, 10, 21.9f, 5));
}

TEST(ParkingBays, TheNearestSpaceOfThePlaceAndTheEarlierOfEquals) {
    const std::vector<ParkingSpace> spaces{
        {2, 0, 0, 0, 30, 30, 0, false},  // another place, nearest of all
        {1, -2, 0, 0, 30, 30, 0, false},
        {1, 2, 0, 0, 30, 30, 0, false},   // as near as the one before
        {1, 0, 50, 0, 30, 30, 0, false},  // does not hold the point
    };
    using Index = std::optional<size_t>;
    // Both spaces are 2 m away; a later one must be strictly nearer to win. At x 0.5 the distances
    // are 2.5 and 1.5 m, so index 2 wins.
    EXPECT_EQ(marrowick::find_space_at(spaces, 1, 0, 0, 0), Index(1));
    EXPECT_EQ(marrowick::find_space_at(spaces, 1, 0.5f, 0, 0), Index(2));
    EXPECT_EQ(marrowick::find_space_at(spaces, 2, 0, 0, 0), Index(0));
    // The point is 3 m up, past the 2 m of height, so no space of the place holds it.
    EXPECT_EQ(marrowick::find_space_at(spaces, 1, 0, 0, 3), Index());
    EXPECT_EQ(marrowick::find_space_at(spaces, 3, 0, 0, 0), Index());
    EXPECT_EQ(marrowick::find_space_at({}, 1, 0, 0, 0), Index());
}

}  // namespace
