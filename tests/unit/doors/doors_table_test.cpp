// doors.tsv with its rows, checks and messages, the built-in doors, the doors of one place with
// their reaches from the game's door objects, and the request for an early owner-doors pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "doors/doors_table.hpp"
#include "lib/host.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::DoorReach;
using marrowick::DoorRecord;
using marrowick::DoorSpot;
using marrowick::load_doors;
using marrowick::parse_doors_text;
using marrowick::Vector3;
using ::testing::ElementsAre;

// Feeds doors texts to parse_doors_text and load_doors, then asks find_place_doors what the loaded
// records come to in the game double's world. Parsing is checked on the records it returns,
// printed as one line each. Loading fills the shared doors_table and doors_image_base, and
// find_place_doors needs both, so the place tests load a file first, except where the lack of a
// load is the point. They also claim the host before any game memory is read. The last test works
// only on the owner-doors state, which has its own mutex.
constexpr uint64_t kSlidingDoor = 0xfd3dc3e68ae56d3f;
constexpr uint64_t kBurntDoor = 0xa6609124a31e7ae0;

const std::string kHeader = "# marrowick doors 1\n";

// The vector is copied while the shared lock is still held, so callers compare a snapshot and hold
// no lock themselves.
std::vector<DoorRecord> table_records() {
    auto& table = marrowick::doors_table();
    std::shared_lock lock(table.mutex);
    return table.records;
}

// The answer for a text of one row after the header: the record, or the error.
std::string parse_one(const std::string& row) {
    auto records = parse_doors_text(kHeader + row + "\n");
    if (!records) return records.error();
    // Keeps front() off an empty vector, and shows a wrongly skipped or split row as a count
    // instead of a record.
    if (records->size() != 1) return fmt::format("{} records", records->size());
    const DoorRecord& r = records->front();
    // Pads the key to 8 hex digits and the id to 16, so a row "+ff", "+ff" prints as 000000ff
    // 00000000000000ff whatever its spelling.
    std::string text = fmt::format("{:08x} {:016x}", r.place_key, r.door_id);
    // Position and reach are printed only when present: an answer without "at" or "reach"
    // therefore asserts that the optional is empty.
    if (r.position)
        text += fmt::format(" at {} {} {}", r.position->x, r.position->y, r.position->z);
    if (r.reach) text += fmt::format(" reach {} {}", r.reach->open_within, r.reach->shut_beyond);
    // The ratio is always printed, so a row without that column shows its default of 1.
    return text + fmt::format(" ratio {}", r.open_ratio);
}

TEST(DoorsFile, TheRowsAndTheirChecks) {
    struct Case {
        std::string row;
        std::string answer;
    };
    // The third column is a free note that no answer shows; the position follows in columns 4 to
    // 6, the reach in 7 and 8, the ratio in 9.
    const std::string door = "d320f240\tfd3dc3e68ae56d3f\tfront door";
    const std::string at = door + "\t1\t2\t3";
    // The rule is 0 < open < shut <= 60: 5 and 60 pass, while 2 and 2, 0 and 5, and 5 and 61 do
    // not. The refused numbers are printed in plain decimals, so 1e-7 comes back as 0.0000001.
    const std::string reach_text =
        "a door opens within more than 0 m and shuts beyond that, at most 60 m: not ";
    // Both ends are allowed, so -1 passes and 1.5 does not. Negative zero equals zero and is
    // refused too, but keeps its sign in the message.
    const std::string ratio_text = "a door opens to a ratio from -1 to 1 other than 0 (shut): not ";
    // Key and id are hex with at most one leading plus and no 0x or spaces. Their value is
    // limited, not their length: 00000000ffffffff fits a place key, 1ffffffff does not. Optional
    // columns count only as whole groups, so two coordinates of three give no position and a lone
    // 5 gives no reach, both without an error. What does fail is a group that lacks the one it
    // builds on: a reach without a position, or a ratio without a reach. A "-" or an empty column
    // stands for no value, and columns after the ninth are ignored.
    const Case cases[] = {
        {"d320f240\tfd3dc3e68ae56d3f", "d320f240 fd3dc3e68ae56d3f ratio 1"},
        {"+D320F240\t+FD3DC3E68AE56D3F", "d320f240 fd3dc3e68ae56d3f ratio 1"},
        {"0000001\t1", "00000001 0000000000000001 ratio 1"},
        {"+ff\t+ff", "000000ff 00000000000000ff ratio 1"},
        {"00000000ffffffff\t0000ffffffffffffffff", "ffffffff ffffffffffffffff ratio 1"},
        {"1ffffffff\t1", "line 2: not a place key and a door id"},
        {"1\t1ffffffffffffffff", "line 2: not a place key and a door id"},
        {"+\t1", "line 2: not a place key and a door id"},
        {"1\t", "line 2: not a place key and a door id"},
        {"\t1", "line 2: not a place key and a door id"},
        {"0x1\t1", "line 2: not a place key and a door id"},
        {"1\t0x1", "line 2: not a place key and a door id"},
        {"++1\t1", "line 2: not a place key and a door id"},
        {"bard\t1\tnote\t1\t2\t3\t0\t0\t0", "line 2: not a place key and a door id"},
        {"d320f240", "line 2: not a place key and a door id"},
        {" d320f240\t1", "line 2: not a place key and a door id"},
        {"d320f240\t1 ", "line 2: not a place key and a door id"},
        {"100000000\t1", "line 2: not a place key and a door id"},
        {"1\t10000000000000000", "line 2: not a place key and a door id"},
        {"-1\t1", "line 2: not a place key and a door id"},
        {" # a note", "line 2: not a place key and a door id"},
        {door + "\t1\t2", "d320f240 fd3dc3e68ae56d3f ratio 1"},
        {at, "d320f240 fd3dc3e68ae56d3f at 1 2 3 ratio 1"},
        {door + "\t 1.5 \t-2e1\t+3", "d320f240 fd3dc3e68ae56d3f at 1.5 -20 3 ratio 1"},
        {door + "\t1\t2\t-", "d320f240 fd3dc3e68ae56d3f ratio 1"},
        {at + "\t5", "d320f240 fd3dc3e68ae56d3f at 1 2 3 ratio 1"},
        {at + "\t5\t60", "d320f240 fd3dc3e68ae56d3f at 1 2 3 reach 5 60 ratio 1"},
        {at + "\t5\t60\t-1", "d320f240 fd3dc3e68ae56d3f at 1 2 3 reach 5 60 ratio -1"},
        {at + "\t5\t60\t1\tmore\tcolumns", "d320f240 fd3dc3e68ae56d3f at 1 2 3 reach 5 60 ratio 1"},
        {at + "\t5\t60\t-", "d320f240 fd3dc3e68ae56d3f at 1 2 3 reach 5 60 ratio 1"},
        {at + "\t5\t60\t0.25", "d320f240 fd3dc3e68ae56d3f at 1 2 3 reach 5 60 ratio 0.25"},
        {door + "\t1\t2\t-\t5\t8", "line 2: a reach without where the door stands"},
        {at + "\t5\t-\t0.5", "line 2: a ratio to open to without a reach"},
        {at + "\t\t\t0.5", "line 2: a ratio to open to without a reach"},
        {at + "\t-\t-\t-", "d320f240 fd3dc3e68ae56d3f at 1 2 3 ratio 1"},
        {at + "\t2\t2", "line 2: " + reach_text + "2 and 2"},
        {at + "\t0\t5", "line 2: " + reach_text + "0 and 5"},
        {at + "\t5\t61", "line 2: " + reach_text + "5 and 61"},
        {at + "\t0.5\t60.25", "line 2: " + reach_text + "0.5 and 60.25"},
        {at + "\tnan\t5", "line 2: " + reach_text + "NaN and 5"},
        {at + "\t1\tinf", "line 2: " + reach_text + "1 and inf"},
        {at + "\t1e-7\t2e7", "line 2: " + reach_text + "0.0000001 and 20000000"},
        {at + "\t5\t60\t0", "line 2: " + ratio_text + "0"},
        {at + "\t5\t60\t-0", "line 2: " + ratio_text + "-0"},
        {at + "\t5\t60\t1.5", "line 2: " + ratio_text + "1.5"},
        {at + "\t5\t60\tinf", "line 2: " + ratio_text + "inf"},
        {at + "\t5\t60\tNaN", "line 2: " + ratio_text + "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_one(c.row), c.answer) << c.row;
    }
}

TEST(DoorsFile, TheHeaderAndTheLinesThatAreSkipped) {
    const std::string expected_header = "the first line is not `# marrowick doors 1`";
    struct Case {
        std::string text;
        std::string answer;  // the number of records or the error
    };
    const Case cases[] = {
        {"# marrowick doors 1", "0"},
        {"# marrowick doors 1 \t\r\n1\t2\r\n", "1"},
        {" # marrowick doors 1\n", expected_header},
        {"# marrowick doors 2\n", expected_header},
        {"", expected_header},
        {"\n# marrowick doors 1\n", expected_header},
        {kHeader + "\n   \n\t\n#\tcomment\n#\n1\t2\n3\t4", "2"},
        {kHeader + "1\t2\n\n# note\n  \nbad\n", "line 6: not a place key and a door id"},
        {kHeader + "1\t2\r\nbad\r\n", "line 3: not a place key and a door id"},
        {kHeader + "# one\n# two\nbad\n", "line 4: not a place key and a door id"},
        {kHeader + " \t \n#x\n\t\nbad", "line 5: not a place key and a door id"},
    };
    for (const Case& c : cases) {
        auto records = parse_doors_text(c.text);
        // Count and error are both strings here, so one column of expected answers serves good and
        // refused texts.
        EXPECT_EQ(records ? std::to_string(records->size()) : records.error(), c.answer) << c.text;
    }
}

// A text with carriage returns before its line feeds reads exactly as the same text without.
TEST(DoorsFile, CarriageReturnsBeforeLineFeedsChangeNothing) {
    // The three rows end in a ratio, a coordinate and a door id, so a carriage return left on the
    // line would spoil a different kind of last column in each.
    const std::string rows = "# note\n1\t2\tnote\t1\t2\t3\t4\t5\t-0.5\n3\t4\tnote\t1\t2\t3\n5\t6\n";
    std::string with_returns;
    for (char c : kHeader + rows) {
        // Goes in before the line feed itself is appended, and covers the header line as well.
        if (c == '\n') with_returns += '\r';
        with_returns += c;
    }
    auto plain = parse_doors_text(kHeader + rows);
    auto returned = parse_doors_text(with_returns);
    ASSERT_TRUE(plain) << plain.error();
    ASSERT_TRUE(returned) << returned.error();
    // Without this count, two equally empty results would pass the comparison below.
    EXPECT_EQ(plain->size(), 3u);
    EXPECT_EQ(*returned, *plain);
    EXPECT_EQ(returned->front().open_ratio, -0.5f);
}

// write() puts doors.tsv under the fixture's root, in the folder that folder() hands to
// load_doors. The outcome is then read back from the shared table rather than from the return
// value, which holds only a summary or an error.
class DoorsLoad : public ::testing::Test {
protected:
    std::string folder() const { return game.mod_folder; }
    void write(const std::string& text) const { game.root.write("mods/doors.tsv", text); }
    static std::vector<uint64_t> door_ids() {
        std::vector<uint64_t> ids;
        for (const DoorRecord& record : table_records())
            ids.push_back(record.door_id);
        return ids;
    }

    testing_support::GameFixture game;
};

TEST_F(DoorsLoad, WithoutAFileTheFiveBuiltInDoors) {
    // The base is only stored by the load, so any number will do; this one is compared again
    // below.
    auto loaded = load_doors(folder(), 0x140000000);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, "5 doors");
    ASSERT_NE(marrowick::doors_image_base().get(), nullptr);
    EXPECT_EQ(*marrowick::doors_image_base().get(), 0x140000000u);
    std::vector<DoorRecord> built_in;
    // The built-in list gives only place and door, so the expected records have no position, no
    // reach and the ratio 1. Comparing whole vectors checks their order too.
    for (const auto& [place, door] : marrowick::built_in_doors())
        built_in.push_back(DoorRecord{place, door, std::nullopt, std::nullopt, 1});
    EXPECT_EQ(table_records(), built_in);
    EXPECT_EQ(built_in.front(),
              (DoorRecord{0xffb7abc1, kBurntDoor, std::nullopt, std::nullopt, 1}));
}

// Records are matched by door id, not by place: the file puts the burnt door in place 1, the
// built-in record in 0xffb7abc1. The file's rows come first, then the built-in doors it does not
// name, so 2 + 5 - 1 = 6.
TEST_F(DoorsLoad, ARowOfABuiltInDoorKeepsItsOwnRecord) {
    write(kHeader + "00000001\ta6609124a31e7ae0\tthe burnt house's door\t1\t2\t3\n" +
          "00000002\t77\n");
    auto loaded = load_doors(folder(), 1);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, "6 doors");
    EXPECT_THAT(door_ids(), ElementsAre(kBurntDoor, 0x77, kSlidingDoor, 0xfe93a716cf5c1a28,
                                        0x4f4f3b795cf8e13e, 0xea1bac2643f44fcf));
    EXPECT_EQ(table_records().front().place_key, 1u) << "the file's record, not the built-in one";
}

TEST_F(DoorsLoad, ARefusedFileLeavesTheTableEmpty) {
    write(kHeader + "1\t2\n1\t2\tnote\t1\t2\t3\t4\t4\n");
    EXPECT_EQ(load_doors(folder(), 0x1234).error(),
              "doors.tsv: line 3: a door opens within more than 0 m and shuts beyond that, at "
              "most 60 m: not 4 and 4");
    EXPECT_TRUE(table_records().empty()) << "no built-in doors either";
    EXPECT_EQ(*marrowick::doors_image_base().get(), 0x1234u) << "the doors count as loaded";
}

TEST_F(DoorsLoad, TheHeadersAndTheReadsFailures) {
    write("# marrowick doors one\n");
    EXPECT_EQ(load_doors(folder(), 1).error(),
              "doors.tsv: the first line is not `# marrowick doors 1`");
    // The file has to go before a directory can take its name, which makes the path exist but fail
    // to read.
    std::filesystem::remove(game.mod_folder + "/doors.tsv");
    game.root.mkdir("mods/doors.tsv");
    EXPECT_EQ(load_doors(folder(), 1).error(), game.mod_folder + "/doors.tsv: Is a directory");
    // A folder that does not exist counts as a missing file, not as a failed read, and gives the
    // built-in doors.
    EXPECT_EQ(load_doors(game.root.path() + "/nowhere", 1).value(), "5 doors");
}

// The doors of a place, with the reaches that their objects in the double's door table give.
class PlaceDoors : public ::testing::Test {
protected:
    // A failed claim is fatal here, so the test body is skipped, while TearDown still runs.
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    void TearDown() override { marrowick::release_host(); }
    sim::DoorTable& doors() { return game.game->doors; }
    // Loads with the double's own image address, since find_place_doors looks for the game's
    // instructions relative to that base. A failed assertion in this helper returns only from the
    // helper, not from the calling test.
    void load(const std::string& rows) {
        game.root.write("mods/doors.tsv", kHeader + rows);
        auto loaded = load_doors(game.mod_folder, game.image->address());
        ASSERT_TRUE(loaded) << loaded.error();
    }

    testing_support::GameFixture game;
};

// Without a reach in its row, a gate gets 12 and a garage door 6, while a hinged door gets none. A
// row's own reach replaces that, but not for a door of another kind or one the game's table lacks:
// a7 and a8 both give 1 and 2 and still end with no reach.
TEST_F(PlaceDoors, TheReachOfEachKindOfDoor) {
    doors().reset(2);
    doors().add_door(0xa1, sim::kHingedDoor);
    doors().add_door(0xa2, sim::kHingedDoor);
    doors().add_door(0xa3, sim::kGate);
    doors().add_door(0xa4, sim::kGate);
    doors().add_door(0xa5, sim::kGarageDoor);
    doors().add_door(0xa6, sim::kGarageDoor);
    doors().add_door(0xa7, 2);  // a kind that is not worked
    // Added as a gate, yet expected without the gate's 12 m: for this door the id decides, not
    // just the kind.
    doors().add_door(kSlidingDoor, sim::kGate);
    doors().add_door(0xfe93a716cf5c1a28, sim::kGate);
    load(
        "0000000a\ta1\thinged\t1\t0\t0\n"
        "0000000a\ta2\thinged, own reach\t2\t0\t0\t3\t4\n"
        "0000000a\ta3\tgate\t3\t0\t0\n"
        "0000000b\ta9\tanother place\t9\t0\t0\n"
        "0000000a\ta4\tgate, own reach\t4\t0\t0\t2.5\t9\n"
        "0000000a\ta5\tgarage\t5\t0\t0\n"
        "0000000a\ta6\tgarage, own reach\t6\t0\t0\t20\t30\n"
        "0000000a\ta7\tother kind\t7\t0\t0\t1\t2\n"
        "0000000a\ta8\tnot in the game's table\t8\t0\t0\t1\t2\n"
        "0000000a\tb0\twithout a position\n"
        "0000000a\tfd3dc3e68ae56d3f\tsliding door\t10\t0\t0\n"
        "0000000a\tfe93a716cf5c1a28\tsliding door, own reach\t11\t0\t0\t1.5\t3\n");
    auto spots = marrowick::find_place_doors(0xa);
    ASSERT_TRUE(spots) << spots.error();
    // Each row has its own x, so x tells which row a spot came from. A spot carries only the
    // opening distance, 3 for the row with 3 and 4.
    auto spot = [](float x, std::optional<float> reach) {
        return DoorSpot{Vector3{x, 0, 0}, reach};
    };
    // The spots keep the file's order. 9 is missing because its row belongs to another place, and
    // b0 because it has no position.
    EXPECT_THAT(*spots, ElementsAre(spot(1, std::nullopt), spot(2, 3), spot(3, 12), spot(4, 2.5f),
                                    spot(5, 6), spot(6, 20), spot(7, std::nullopt),
                                    spot(8, std::nullopt), spot(10, std::nullopt), spot(11, 1.5f)));
}

TEST_F(PlaceDoors, APlaceWithoutPositionedDoorsReadsNoGameMemory) {
    load("0000000c\tc1\tno position\n");
    // Acts as a tripwire: with this opcode changed, reading the game's table fails, so a good
    // answer shows that it was not read.
    doors().change_count_opcode();
    auto none = marrowick::find_place_doors(0xc);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
    auto unknown = marrowick::find_place_doors(0x12345);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->empty());

    // The same door, now with a position, needs the game's table and runs into the changed opcode.
    load("0000000c\tc1\tat\t1\t2\t3\n");
    EXPECT_EQ(marrowick::find_place_doors(0xc).error(),
              fmt::format("the code at {:#x} is not the instruction this build has",
                          game.image->address() + sim::kDoorCountSite));
}

TEST_F(PlaceDoors, AnUnreadableDoorObject) {
    doors().reset(1);
    const uint64_t object = doors().add_door(0xd1, sim::kGate);
    load("0000000d\td1\tgate\t1\t2\t3\n");
    // Only the object is cut off. The table still leads to it, so the error names the object's
    // address and not the table's.
    doors().make_object_unreadable(object);
    EXPECT_EQ(marrowick::find_place_doors(0xd).error(),
              fmt::format("the doors' record at {:#x} cannot be read", object));
}

// Uses no fixture and expects to start with no records and no image base.
TEST(PlaceDoorsUnloaded, RecordsWithoutTheImageBase) {
    EXPECT_TRUE(marrowick::find_place_doors(0xd)->empty()) << "nothing loaded: no doors";
    {
        auto& table = marrowick::doors_table();
        // The record goes in directly, because load_doors would set the image base as well. The
        // block ends the exclusive lock before find_place_doors is called again, as a lock taken
        // there on the same mutex would wait for this thread.
        std::unique_lock lock(table.mutex);
        table.records.push_back(DoorRecord{0xd, 0xd1, Vector3{1, 2, 3}, std::nullopt, 1});
    }
    EXPECT_EQ(marrowick::find_place_doors(0xd).error(), "the doors are not loaded");
}

TEST(OwnerDoors, InvalidatingMakesThePassDueAtOnce) {
    auto& state = marrowick::owner_doors_state();
    {
        std::lock_guard lock(state.mutex);
        // Any set time will do; what counts is that invalidate_doors empties it, an empty next_due
        // being how a pass is due at once.
        state.next_due = marrowick::Instant{} + std::chrono::hours(5);
        state.last_error = "kept";
    }
    marrowick::invalidate_doors();
    std::lock_guard lock(state.mutex);
    EXPECT_FALSE(state.next_due.has_value());
    // The last error has to outlive the invalidation; only the time is cleared.
    EXPECT_EQ(state.last_error, "kept");
}

}  // namespace
