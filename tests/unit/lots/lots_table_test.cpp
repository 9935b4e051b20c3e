// lots.tsv: its header, the rows with every detail of a bad one, the loader that replaces the
// table only whole, the lot of one key, and the shipped lots against their homes and bays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "parking/parking_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::LotEntries;
using marrowick::LotRow;
using marrowick::LotRowKind;
using marrowick::Vector3;
using ::testing::ElementsAre;
using testing_support::TempDir;

const std::string kHeader = "# marrowick lots 1\n";
const std::string kNotAPointRow = "not a place key, `room`, `corner` or `neighbourhood`, and x y z";

// Turns a whole row into text, so that one string in a case table can check the key, the kind and
// the values at once. Point rows print their kind as a number: 0 for a room, 1 for a corner, 2 for
// a neighbourhood corner. Reordering the enum therefore breaks the expected strings.
std::string describe(const LotRow& row) {
    switch (row.kind) {
        // These rows carry a word and no position, so `at` is left out here, just as `stays` is
        // left out for the point rows below.
        case LotRowKind::People:
        case LotRowKind::Cars:
            return fmt::format("{:08x} {} {}", row.key,
                               row.kind == LotRowKind::Cars ? "cars" : "people",
                               row.stays ? "stay" : "away");
        default:
            return fmt::format("{:08x} {} {} {} {}", row.key, static_cast<int>(row.kind), row.at.x,
                               row.at.y, row.at.z);
    }
}

// One row after the header: the row, or the error.
std::string parse_one(const std::string& line) {
    auto rows = marrowick::parse_lots_text(kHeader + line + "\n");
    if (!rows) return rows.error();
    // A skipped line gives no rows. The count is returned then, because `front()` on an empty
    // vector is undefined.
    if (rows->size() != 1) return fmt::format("{} rows", rows->size());
    return describe(rows->front());
}

// Replaces all rows of the process-wide table. Nothing puts the old rows back after a test, so a
// test that reads the table must first install or load what it expects.
void install(std::vector<LotRow> rows) {
    auto& table = marrowick::lots_table();
    std::unique_lock lock(table.lock);
    table.rows = std::move(rows);
}

LotRow point(uint32_t key, LotRowKind kind, Vector3 at) {
    return LotRow{key, kind, false, at};
}

LotRow word(uint32_t key, LotRowKind kind, bool stays) {
    return LotRow{key, kind, stays, {}};
}

TEST(LotsFile, TheRowsAndTheDetailOfEachBadOne) {
    struct Case {
        std::string line;
        std::string answer;
    };
    // Numbers may have spaces around them, a plus sign or an exponent, and fields past the needed
    // ones are ignored. An empty field still counts as a field: in the second case y is empty, so
    // the position fails though two more numbers follow. 1e39 is held at the largest float and
    // 1e-50 becomes 0, while `inf` and `nan` are refused. A key is hexadecimal and must fit 32
    // bits: leading zeros are fine, a ninth significant digit or a leading space is not.
    const Case cases[] = {
        {"1a2b0001\troom\t1\t2\t3", "1a2b0001 0 1 2 3"},
        {"1a2b0001\tcorner\t -1.5 \t\t2e1\t3", "line 2: position"},
        {"1a2b0001\tcorner\t -1.5 \t+2e1\t.5 \tmore", "1a2b0001 1 -1.5 20 0.5"},
        {"+A\tneighbourhood\t1e39\t1e-50\t-0", "0000000a 2 3.4028235e+38 0 -0"},
        {"+A\tneighbourhood\tinf\t1\t-0", "line 2: position"},
        {"+A\tneighbourhood\t1\tnan\t-0", "line 2: position"},
        {"00000000000a\troom\t1\t2\t3", "0000000a 0 1 2 3"},
        {"100000000\troom\t1\t2\t3", "line 2: not a place key"},
        {" 1\troom\t1\t2\t3", "line 2: not a place key"},
        {"zz\troom\t1\t2\t3", "line 2: not a place key"},
        {"1\tcars\t stay ", "00000001 cars stay"},
        {"1\tpeople\taway\tmore", "00000001 people away"},
        {"1\tcars\tgo", "line 2: its cars neither `stay` nor are `away`"},
        {"1\tpeople\t", "line 2: its people neither `stay` nor are `away`"},
        {"zz\tcars\tstay", "line 2: not a place key"},
        // The words are exact: "Cars" is no stay-or-away row, and three fields are too few for
        // a point.
        {"1\tCars\tstay", "line 2: " + kNotAPointRow},
        {"1\troom", "line 2: " + kNotAPointRow},
        {"1\troom\t1\t2", "line 2: " + kNotAPointRow},
        {"1\tkitchen\t1\t2\t3", "line 2: neither `room`, `corner` nor `neighbourhood`"},
        {"1\tRoom\t1\t2\t3", "line 2: neither `room`, `corner` nor `neighbourhood`"},
        // The checks' order: the key, then the position, then the word.
        {"zz\tkitchen\tx\t2\t3", "line 2: not a place key"},
        {"1\tkitchen\t1\t2\tz", "line 2: position"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_one(c.line), c.answer) << c.line;
    }
}

TEST(LotsFile, TheHeaderAndTheLinesThatAreSkipped) {
    const std::string header_error = "the first line is not `# marrowick lots 1`";
    struct Case {
        std::string text;
        std::string answer;  // the number of rows, or the error
    };
    const Case cases[] = {
        {"# marrowick lots 1", "0"},
        {"# marrowick lots 1\r\n1\troom\t1\t2\t3\r\n", "1"},
        {"# marrowick lots 1 \n", header_error},
        {"\xef\xbb\xbf# marrowick lots 1\n", header_error},
        {"# marrowick lots 2\n", header_error},
        {"", header_error},
        {kHeader + "\n \t\n#\tnote\n# x\n1\tcars\tstay\n2\troom\t1\t2\t3", "2"},
        {kHeader + "1\troom\t1\t2\t3\n\n# note\n  \n1\tkitchen\t1\t2\t3\n",
         "line 6: neither `room`, `corner` nor `neighbourhood`"},
        {kHeader + "1\tcars\tstay\r\n1\troom\t1\r\n", "line 3: " + kNotAPointRow},
    };
    for (const Case& c : cases) {
        auto rows = marrowick::parse_lots_text(c.text);
        EXPECT_EQ(rows ? std::to_string(rows->size()) : rows.error(), c.answer) << c.text;
    }
}

class LotsLoad : public ::testing::Test {
protected:
    // Returns a copy made under the shared lock, so the expectations run after the lock is
    // released.
    static std::vector<LotRow> rows() {
        auto& table = marrowick::lots_table();
        std::shared_lock lock(table.lock);
        return table.rows;
    }
    // GoogleTest builds the fixture anew for each test, so a `lots.tsv` written by one test is not
    // found by the next.
    TempDir folder;
};

TEST_F(LotsLoad, AMissingFileLeavesNoRows) {
    // Without this row the test would also pass if the load never touched the table. A missing
    // file is a success that empties it.
    install({point(1, LotRowKind::Room, {})});
    EXPECT_EQ(marrowick::load_lots_table(folder.path()).value(),
              "0 rooms, 0 lot corners, 0 neighbourhood corners, owned homes clear residents and "
              "their parked cars");
    EXPECT_TRUE(rows().empty());
}

TEST_F(LotsLoad, TheSummaryCountsThePointRows) {
    // Six rows, of which four are points: one room, two corners that belong to different keys, and
    // one neighbourhood corner. The two word rows are stored but not counted in the summary.
    folder.write("lots.tsv", kHeader +
                                 "1\troom\t1\t2\t3\n1\tcorner\t0\t0\t0\n2\tcorner\t0\t0\t0\n"
                                 "1\tneighbourhood\t0\t0\t0\n1\tpeople\taway\n1\tcars\tstay\n");
    EXPECT_EQ(marrowick::load_lots_table(folder.path()).value(),
              "1 rooms, 2 lot corners, 1 neighbourhood corners, owned homes clear residents and "
              "their parked cars")
        << "the tail stays whatever the people and cars rows say";
    EXPECT_EQ(rows().size(), 6u);
}

TEST_F(LotsLoad, AFailureNamesTheFileAndLeavesTheTableAsItWas) {
    const std::vector<LotRow> before{point(7, LotRowKind::Corner, {1, 2, 3})};
    install(before);
    // The bad row comes after a good one, so a loader that stored rows while parsing would leave
    // the room of key 1 in the table.
    folder.write("lots.tsv", kHeader + "1\troom\t1\t2\t3\n7\tcars\tmaybe\n");
    EXPECT_EQ(marrowick::load_lots_table(folder.path()).error(),
              "lots.tsv: line 3: its cars neither `stay` nor are `away`");
    folder.write("lots.tsv", "# marrowick lots\n");
    EXPECT_EQ(marrowick::load_lots_table(folder.path()).error(),
              "lots.tsv: the first line is not `# marrowick lots 1`");
    // The file must go before a folder can take its name. A path that exists but can't be read as
    // a file is an error, unlike a missing one.
    std::filesystem::remove(folder.file("lots.tsv"));
    folder.mkdir("lots.tsv");
    EXPECT_EQ(marrowick::load_lots_table(folder.path()).error(),
              folder.file("lots.tsv") + ": Is a directory");
    // Checked once after all three failures: a change made by any of them would show here, since
    // nothing reinstalls the rows in between.
    EXPECT_EQ(rows(), before);
}

TEST(LotEntriesOfAKey, EachKindInFileOrderAndTheLastWordOfEach) {
    // The rows of keys 1 and 2 are interleaved, and key 1 has two people rows that disagree.
    // Filtering by key, file order and the last word are thus all tested by one table.
    install({
        point(1, LotRowKind::Corner, {0, 0, 0}),
        word(1, LotRowKind::People, true),
        point(2, LotRowKind::Corner, {9, 9, 9}),
        point(1, LotRowKind::Room, {5, 5, 1}),
        word(1, LotRowKind::Cars, true),
        point(1, LotRowKind::Corner, {10, 0, 0}),
        point(1, LotRowKind::Neighbourhood, {-50, -50, 0}),
        word(1, LotRowKind::People, false),
        word(2, LotRowKind::Cars, false),
        point(1, LotRowKind::Corner, {10, 10, 0}),
    });
    const LotEntries lot = marrowick::lot_entries(1);
    EXPECT_THAT(lot.rooms, ElementsAre(Vector3{5, 5, 1}));
    EXPECT_THAT(lot.corners, ElementsAre(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{10, 10, 0}));
    EXPECT_THAT(lot.neighbourhood, ElementsAre(Vector3{-50, -50, 0}));
    EXPECT_FALSE(lot.people_stay) << "the later people row";
    // The flag is the reverse of the row's `stays`: true for key 1 gives false here, and false for
    // key 2 gives true below.
    EXPECT_FALSE(lot.cars_away) << "the cars stay";
    EXPECT_TRUE(marrowick::lot_entries(2).cars_away);
    EXPECT_EQ(marrowick::lot_entries(3), LotEntries{});

    // One record read again for other keys holds each time only the key's own lot: no point
    // and no word of the key read before it.
    LotEntries reused;
    // The order goes from a full lot to a smaller one, then to a key without rows, then back, and
    // last straight from the full lot to the empty one. Points or flags left over from the
    // previous read would make the comparison fail.
    for (uint32_t key : {1u, 2u, 3u, 1u, 3u}) {
        SCOPED_TRACE(key);
        marrowick::read_lot_entries(key, reused);
        EXPECT_EQ(reused, marrowick::lot_entries(key));
    }
}

TEST(LotEntriesOfAKey, KeyLentoHasItsRoomUnlessTheFileNamesOne) {
    constexpr uint32_t kLento = marrowick::kSpecialPropertyKey;
    // A corner row does not count as naming a room, so the built-in room is still expected.
    install({point(kLento, LotRowKind::Corner, {0, 0, 0})});
    EXPECT_THAT(marrowick::lot_entries(kLento).rooms,
                ElementsAre(Vector3{-2353.32f, -5531.1f, 7.0f}));
    EXPECT_TRUE(marrowick::lot_entries(1).rooms.empty()) << "only Key Lento's";
    // Exactly these two rooms are expected: rows in the file replace the built-in room and are not
    // added to it.
    install(
        {point(kLento, LotRowKind::Room, {1, 2, 3}), point(kLento, LotRowKind::Room, {4, 5, 6})});
    EXPECT_THAT(marrowick::lot_entries(kLento).rooms,
                ElementsAre(Vector3{1, 2, 3}, Vector3{4, 5, 6}));
}

// The shipped lots.tsv: every lot is a valid outline around its home's or garage's entrance
// and holds the bays that parking.tsv gives its place; every row's key is in the catalogue.
TEST(ShippedLots, EachLotHoldsItsEntranceAndItsBays) {
    const std::string data = MARROWICK_SOURCE_DIR "/data";
    // These loads are asserted, not just expected, because the loops below mean nothing without
    // the data.
    ASSERT_EQ(marrowick::load_catalogue(data, data),
              "1 places, 3 listings, pack homes: 2, safehouses: 2");
    ASSERT_TRUE(marrowick::load_parking_table(data, 0x140000000));
    ASSERT_EQ(marrowick::load_lots_table(data).value(),
              "7 rooms, 26 lot corners, 4 neighbourhood corners, owned homes clear residents and "
              "their parked cars");
    const std::vector<marrowick::Property> table = marrowick::copy_property_table();
    const std::vector<marrowick::ParkingSpace> spaces = marrowick::snapshot_parking_spaces();
    size_t lots = 0;
    for (const marrowick::Property& place : table) {
        const LotEntries lot = marrowick::lot_entries(place.key);
        // Places without corners are passed over in silence. The count after the loop catches the
        // case where too many are skipped and the checks pass without testing anything.
        if (lot.corners.empty()) continue;
        ++lots;
        EXPECT_TRUE(marrowick::is_lot_outline_valid(lot.corners)) << place.name;
        // With a margin of 0 the entrance must be strictly inside the line, and its height no more
        // than 3 m below the lowest corner or 30 m above the highest.
        EXPECT_TRUE(marrowick::point_in_lot(lot, {place.x, place.y, place.z}, 0)) << place.name;
        for (const Vector3& room : lot.rooms)
            EXPECT_TRUE(marrowick::point_in_lot(lot, room, 0)) << place.name << " room";
        for (const marrowick::ParkingSpace& space : spaces) {
            if (space.place != place.key) continue;
            // The bay is checked as a turned rectangle, not by its centre. A bay whose four
            // corners are on the lot still fails if one of its edges crosses the lot line, as over
            // the notch of an L.
            EXPECT_TRUE(marrowick::is_footprint_in_lot(
                lot, marrowick::spot_outline(space.width, space.length, space.heading_degrees,
                                             {space.x, space.y, space.z})))
                << place.name << " bay at " << space.x << " " << space.y;
        }
    }
    EXPECT_EQ(lots, 6u) << "the homes but the apartment, and both garages";
    auto& lots_table = marrowick::lots_table();
    // The rows are read in place here, not copied, so the lock is held through the whole loop.
    std::shared_lock lock(lots_table.lock);
    // The loop above starts from the properties and can't see a row whose key matches none of
    // them; this one goes from the rows back to the catalogue. A match whose source is `Place` is
    // not enough.
    for (const LotRow& row : lots_table.rows) {
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const marrowick::Property& p) {
            return p.key == row.key && p.source != marrowick::PropertySource::Place;
        })) << fmt::format("{:08x}", row.key);
    }
}

}  // namespace
