// The lamps' modes and their file: night by the hour, the row that names a lamp, the cycle of a
// lamp's mode and the file's version, a room's row, a damaged or unreadable file, two games on
// one profile, and a writer killed in the middle of its writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/host_double.hpp"
#include "lamps/lamp_modes.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/write_faults.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::LampIdentity;
using marrowick::LampMode;
using marrowick::LampModeRow;
using marrowick::LampRow;
using marrowick::RoomModeRow;
using marrowick::Vector3;

// Checks how a lamp's mode is chosen from rows and how the rows are kept in a tab-separated file.
// The first tests call the choosing functions with plain values. The fixture then points the data
// folder variable at a temporary folder and claims a host double, so that a press goes through the
// file on disk and the log. Rows stay in memory once read or written, and a press is refused when
// the file has changed since. The last test forks writers, kills them and parses what they leave.
constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint64_t kLamp = 0x00000000a1000001;
const std::string kIdentity = "6955b900.5";  // 1767225600 and 5
// The same receipt as kIdentity, whose first part is 1767225600 in hexadecimal. Rows written by
// hand with kIdentity therefore name the lamp that a LampIdentity with this receipt asks for.
const marrowick::ListingOwnership kReceipt{marrowick::PropertySource::Home, 1767225600, 5};

TEST(LampModes, NightLightsALampFromSixInTheEveningToSixInTheMorning) {
    struct Case {
        uint32_t hour;
        bool lit;
    };
    // The hour is a whole number, so 6 still counts as night and 7 is the first hour of day; 17 is
    // the last one and 18 is night again.
    const Case cases[] = {{0, true},   {5, true},  {6, true},  {7, false}, {12, false},
                          {17, false}, {18, true}, {19, true}, {23, true}};
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::is_night_hour(c.hour), c.lit) << c.hour;
}

TEST(LampModes, TheLastRowThatNamesALampGivesItsMode) {
    const Vector3 at{1, 2, 3};
    // The defaults name the tested lamp, so a case spells out just the field it changes.
    auto lamp_row = [&](Vector3 position, LampMode mode, uint32_t place = kHome,
                        const std::string& identity = kIdentity, uint64_t model = kLamp) {
        return LampRow{LampModeRow{place, identity, model, position, mode}};
    };
    const LampRow room_on = RoomModeRow{kHome, kIdentity, 0x100, LampMode::On};
    struct Case {
        std::vector<LampRow> rows;
        bool built;
        uint32_t room;
        LampMode mode;
    };
    // A row matches a position that is 0.05 off (1.05 for 1, 2.95 for 3) but not one that is 0.11
    // off. Place, identity and model have to be equal. Without a matching row the mode is Night.
    // When a lamp's row and its room's row both match, the later one wins, whichever kind it is.
    const Case cases[] = {
        {{}, false, 0, LampMode::Night},
        {{lamp_row({1.05f, 2, 3}, LampMode::On)}, false, 0, LampMode::On},
        {{lamp_row({1, 2, 2.95f}, LampMode::Off)}, false, 0, LampMode::Off},
        {{lamp_row({1.11f, 2, 3}, LampMode::On)}, false, 0, LampMode::Night},
        {{lamp_row({1, 2.11f, 3}, LampMode::On)}, false, 0, LampMode::Night},
        {{lamp_row(at, LampMode::On, kHome + 1)}, false, 0, LampMode::Night},
        {{lamp_row(at, LampMode::On, kHome, "6955b900.6")}, false, 0, LampMode::Night},
        {{lamp_row(at, LampMode::On, kHome, kIdentity, kLamp + 1)}, false, 0, LampMode::Night},
        {{lamp_row(at, LampMode::On), lamp_row(at, LampMode::Off)}, false, 0, LampMode::Off},
        // A room's row names the built lamps of its room, and only those.
        {{room_on}, true, 0x100, LampMode::On},
        {{room_on}, false, 0x100, LampMode::Night},
        {{room_on}, true, 0x101, LampMode::Night},
        {{lamp_row(at, LampMode::Off), room_on}, true, 0x100, LampMode::On},
        {{room_on, lamp_row(at, LampMode::Off)}, true, 0x100, LampMode::Off},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(marrowick::mode_of_rows(c.rows, kHome, kIdentity, kLamp, at, c.built, c.room),
                  c.mode)
            << "case " << i;
    }
}

class LampsFile : public ::testing::Test {
protected:
    LampsFile() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(marrowick::claim_host(&host.table()));
    }
    // Runs before the members are destroyed, so the host is released while the double still
    // exists. Removing the variable here also lets a test point it elsewhere without putting it
    // back.
    ~LampsFile() override {
        marrowick::release_host();
        ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    }
    // Reads from the fixture's own folder, whatever the variable says at the time. Tests that
    // switch folders read the other file by its path.
    std::string file() const {
        return testing_support::read_text(save.file("marrowick-lamps.tsv"));
    }
    // A built lamp of the surveyed place, in a room.
    void survey_built_lamp(Vector3 at, uint32_t room) {
        marrowick::LampRecord lamp;
        lamp.model = kLamp;
        lamp.position = at;
        lamp.found_by = "its model";
        lamp.room = room;
        // A press is given neither a built flag nor a room, so this surveyed record is where it
        // can learn both. A room's row counts for built lamps of that room alone.
        marrowick::lamps_state().state.lamps.push_back(lamp);
    }
    std::string press(const LampIdentity& lamp) {
        auto mode = marrowick::set_lamp_mode(lamp);
        return mode ? std::string(marrowick::lamp_mode_word(*mode)) : "error: " + mode.error();
    }
    std::vector<std::string> lamp_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : host.log_texts()) {
            // Other log lines are left out, so a test can compare the whole list and not just look
            // for one line.
            if (line.starts_with("lamps: ")) lines.push_back(line);
        }
        return lines;
    }

    testing_support::TempDir save;
    sim::HostDouble host;
};

TEST_F(LampsFile, ThreePressesBringALampBackToItsModeAndTheFileKeepsVersionOne) {
    // Three decimals on purpose: the row below has them rounded to hundredths, -2.345 as -2.35 and
    // 3.005 as 3.01.
    const LampIdentity lamp{kHome, kReceipt, kLamp, {1.234f, -2.345f, 3.005f}};
    EXPECT_EQ(press(lamp), "on");
    const std::string row = fmt::format("1a2b0001\t{}\t{:016x}\t1.23\t-2.35\t3.01\t", kIdentity,
                                        kLamp);  // kept to hundredths
    EXPECT_EQ(file(), "# marrowick lamps 1\n" + row + "on\n");
    EXPECT_EQ(press(lamp), "off");
    EXPECT_EQ(file(), "# marrowick lamps 1\n" + row + "off\n");
    // Night is what a lamp without a row gets, so the third press removes the row and leaves the
    // header alone.
    EXPECT_EQ(press(lamp), "night");
    EXPECT_EQ(file(), "# marrowick lamps 1\n");
    EXPECT_EQ(marrowick::lamp_mode_of(lamp, false, 0), LampMode::Night);
    EXPECT_EQ(press(lamp), "on");
    EXPECT_EQ(marrowick::lamp_mode_of(lamp, false, 0), LampMode::On);
    EXPECT_THAT(lamp_lines(),
                ::testing::Contains(fmt::format(
                    "lamps: {:016x} at [1.23, -2.35, 3.01] in 1a2b0001 is off now", kLamp)));
}

TEST_F(LampsFile, ARoomsRowMakesVersionTwoAndItsModeTakesNoRowOfItsOwn) {
    const Vector3 at{1, 2, 3};
    survey_built_lamp(at, 0x100);
    // Written before the first press, while no rows are kept yet; after that the press would be
    // refused because the file had changed.
    save.write("marrowick-lamps.tsv",
               fmt::format("# marrowick lamps 2\nroom\t1a2b0001\t{}\t00000100\ton\n", kIdentity));
    const LampIdentity lamp{kHome, kReceipt, kLamp, at};
    const std::string room = fmt::format("room\t1a2b0001\t{}\t00000100\ton\n", kIdentity);
    const std::string own =
        fmt::format("1a2b0001\t{}\t{:016x}\t1.00\t2.00\t3.00\t", kIdentity, kLamp);
    // The cycle goes on from the mode in force. The room's row already gives on, so the first
    // press answers off, where a lamp without any row would answer on.
    EXPECT_EQ(press(lamp), "off");
    EXPECT_EQ(file(), "# marrowick lamps 2\n" + room + own + "off\n");
    EXPECT_EQ(press(lamp), "night");
    // Here night needs a row of its own: without it the room's row would turn the lamp on.
    EXPECT_EQ(file(), "# marrowick lamps 2\n" + room + own + "night\n");
    // On is what the room's row gives it: its own row goes, and none comes.
    EXPECT_EQ(press(lamp), "on");
    EXPECT_EQ(file(), "# marrowick lamps 2\n" + room);
    EXPECT_THAT(lamp_lines(),
                ::testing::Contains(fmt::format(
                    "lamps: built {:016x} at [1.00, 2.00, 3.00] in 1a2b0001 is on now", kLamp)));
}

TEST_F(LampsFile, ADamagedOrUnreadableFileLeavesEveryLampAtNightAndIsNotWrittenOver) {
    // Under version 1 a room's row and a lamp's row that says night; under version 2 a room's row
    // that says night and a mode in capitals; then an unknown version. A file is judged as a
    // whole, and no row of a damaged one is used.
    const std::vector<std::string> damaged = {
        fmt::format("# marrowick lamps 1\nroom\t1a2b0001\t{}\t00000100\ton\n", kIdentity),
        fmt::format("# marrowick lamps 2\nroom\t1a2b0001\t{}\t00000100\tnight\n", kIdentity),
        fmt::format("# marrowick lamps 1\n1a2b0001\t{}\t{:x}\t1\t2\t3\tnight\n", kIdentity, kLamp),
        fmt::format("# marrowick lamps 2\n1a2b0001\t{}\t{:x}\t1\t2\t3\tON\n", kIdentity, kLamp),
        "# marrowick lamps 3\n",
        "",
    };
    const LampIdentity lamp{kHome, kReceipt, kLamp, {1, 2, 3}};
    for (const std::string& text : damaged) {
        // A new folder for every text, so that the file is read again and not answered from the
        // rows kept for the text before.
        testing_support::TempDir other;
        ::setenv(marrowick::pick_data_dir_variable().c_str(), other.path().c_str(), 1);
        other.write("marrowick-lamps.tsv", text);
        // Asked as a built lamp of room 0x100, which the first text's row turns on. Night shows
        // that this row was not used in spite of the damage.
        EXPECT_EQ(marrowick::lamp_mode_of(lamp, true, 0x100), LampMode::Night) << text;
        EXPECT_EQ(press(lamp), "error: marrowick-lamps.tsv is damaged") << text;
        EXPECT_EQ(testing_support::read_text(other.file("marrowick-lamps.tsv")), text);
    }
    // Compared before the next part adds its own line. The mode was asked for and a press tried on
    // every text, yet one line each is expected: the failed reading is kept as well.
    EXPECT_EQ(lamp_lines(),
              std::vector<std::string>(
                  damaged.size(), "lamps: every lamp on at night (marrowick-lamps.tsv is damaged)"))
        << "each file's failure logged once, when it is read";

    // A folder under the file's name cannot be read as a file, which gives a failed reading and
    // not a damaged file. The rest of the message comes after the colon and is left open.
    std::filesystem::create_directory(save.path() + "/marrowick-lamps.tsv");
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    EXPECT_EQ(marrowick::lamp_mode_of(lamp, false, 0), LampMode::Night);
    EXPECT_THAT(lamp_lines().back(),
                ::testing::StartsWith("lamps: every lamp on at night (marrowick-lamps.tsv: "));
    EXPECT_THAT(press(lamp), ::testing::StartsWith("error: marrowick-lamps.tsv: "));
}

TEST_F(LampsFile, WithoutASaveFolderEveryLampIsAtNightAndNoModeChanges) {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    // Asking for the mode falls back to night without an error; the press is what tells the
    // reason. A relative folder is refused too, with a message of its own.
    const LampIdentity lamp{kHome, kReceipt, kLamp, {1, 2, 3}};
    EXPECT_EQ(marrowick::lamp_mode_of(lamp, false, 0), LampMode::Night);
    EXPECT_EQ(press(lamp),
              "error: the launcher names no save folder: what the owner has is not known");
    ::setenv(marrowick::pick_data_dir_variable().c_str(), "relative/folder", 1);
    EXPECT_EQ(press(lamp), "error: no launcher profile");
}

// ---- Two games on one profile ----------------------------------------------------------------

constexpr std::string_view kLampsChanged =
    "error: marrowick-lamps.tsv changed on disk since it was read: not overwritten";

// A change made to the file since the kept rows were read (or written) is never written over:
// another game's press, a hand edit, the file removed.
TEST_F(LampsFile, AFileChangedSinceItWasReadIsNotWrittenOver) {
    const LampIdentity mine{kHome, kReceipt, kLamp, {1, 2, 3}};
    const LampIdentity theirs{kHome, kReceipt, kLamp + 1, {5, 6, 7}};
    // The rows are read; the other game then presses its lamp, from the same rows.
    EXPECT_EQ(marrowick::lamp_mode_of(mine, false, 0), LampMode::Night);
    // The child starts with a copy of this process's memory, the rows just read included, and so
    // plays a second game. Forking before the reading would let the parent read the child's row
    // first, and its press would then find nothing changed.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // _exit skips the destructors and the test reporting of the copied process. The exit status is
    // all that comes back from the child, so it carries the result of the press.
    if (other == 0) _exit(press(theirs) == "on" ? 0 : 1);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string their_file = file();
    EXPECT_THAT(their_file, ::testing::HasSubstr(fmt::format("{:016x}", kLamp + 1)));
    EXPECT_EQ(press(mine), kLampsChanged);
    EXPECT_EQ(file(), their_file) << "the other game's mode is kept";
    // A refused press must not leave its mode in the kept rows either.
    EXPECT_EQ(marrowick::lamp_mode_of(mine, false, 0), LampMode::Night) << "nor taken as set";

    // Against its own last write, in another save folder: a hand edit, then a removal.
    testing_support::TempDir other_save;
    ::setenv(marrowick::pick_data_dir_variable().c_str(), other_save.path().c_str(), 1);
    // In the new folder the press creates the file, and what it wrote is now what later presses
    // compare the disk with.
    EXPECT_EQ(press(mine), "on");
    const std::string edited =
        fmt::format("# marrowick lamps 2\nroom\t1a2b0001\t{}\t00000100\toff\n", kIdentity);
    // The edit is a well-formed version 2 file, so the refusal below comes from the change and not
    // from damage.
    other_save.write("marrowick-lamps.tsv", edited);
    EXPECT_EQ(press(mine), kLampsChanged);
    EXPECT_EQ(testing_support::read_text(other_save.file("marrowick-lamps.tsv")), edited);
    std::filesystem::remove(other_save.file("marrowick-lamps.tsv"));
    // A missing file is fine for a first press, as above, but here it was there at the last write:
    // its removal counts as a change and the press does not bring it back.
    EXPECT_EQ(press(mine), kLampsChanged);
    EXPECT_FALSE(std::filesystem::exists(other_save.file("marrowick-lamps.tsv")));
}

// While another game holds the lamps file's lock, a press is refused and changes nothing.
TEST_F(LampsFile, APressWhileAnotherGameWritesIsRefused) {
    const LampIdentity lamp{kHome, kReceipt, kLamp, {1, 2, 3}};
    EXPECT_EQ(press(lamp), "on");
    const std::string before = file();
    {
        // The lock is a file of its own beside the rows, so replacing the rows' file does not
        // touch it. It is held until the end of this block.
        const testing_support::LockHeldElsewhere other(save.file("marrowick-lamps.lock"));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(press(lamp), "error: marrowick-lamps.tsv is being written by another game");
        EXPECT_EQ(file(), before);
    }
    EXPECT_EQ(marrowick::lamp_mode_of(lamp, false, 0), LampMode::On) << "the kept rows stay";
    // Off is the step after on. Had the refused press counted, this one would answer night.
    EXPECT_EQ(press(lamp), "off") << "once it is released";
}

// ---- A writer killed in the middle of its writes --------------------------------------------

// Rows of a revision: every row says its revision, so that a file mixed of two shows.
std::vector<LampRow> revision(uint32_t n) {
    std::vector<LampRow> rows;
    for (uint32_t i = 0; i < 2000; ++i) {
        // The revision goes into the place and into y, the row's number into the model and x.
        // Coordinates are whole numbers, so writing them to hundredths loses nothing and the
        // parsed rows can be compared for equality.
        rows.push_back(LampModeRow{n, kIdentity, kLamp + i,
                                   Vector3{static_cast<float>(i), static_cast<float>(n % 1000), 0},
                                   i % 2 == 0 ? LampMode::On : LampMode::Night});
    }
    return rows;
}

// Stops a writer before it moves its temporary over the file, after telling the test so.
class ParkBeforeRename : public marrowick::WriteFaults {
public:
    explicit ParkBeforeRename(int report) : report_(report) {}
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        // Counts renames alone: other steps return before the increment. 0 means no fault, so the
        // first two writes finish and the third stops with its temporary still beside the file.
        if (step != marrowick::WriteStep::Rename || ++renames_ < 3) return 0;
        const char parked = 'p';
        if (::write(report_, &parked, 1) != 1) _exit(1);
        // pause() returns after a handled signal, hence the loop; SIGKILL ends the process here.
        for (;;)
            ::pause();
    }

private:
    int report_;
    int renames_ = 0;
};

TEST(LampsFileKill, AWriterKilledMidWriteLeavesTheFileWhole) {
    testing_support::TempDir folder;
    const std::string path = folder.file("marrowick-lamps.tsv");
    // The rounds share one path, so from the second on a writer replaces the file that a killed
    // one left. Even rounds are killed wherever they happen to be, odd ones while parked.
    for (int round = 0; round < 12; ++round) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const bool parks = round % 2 == 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            std::optional<ParkBeforeRename> park;
            if (parks) {
                park.emplace(reports[1]);
                // Set after the fork, so the parent's own writes are not affected. The loop below
                // does not end normally, so park outlives its use.
                marrowick::replace_write_faults(&*park);
            }
            marrowick::LampModes modes;
            // Round 0 counts from 1, round 1 from 101, round 2 from 201.
            for (uint32_t n = static_cast<uint32_t>(round) * 100 + 1;; ++n) {
                if (!marrowick::write_lamps(path, modes, revision(n))) _exit(2);
                const char written = 'w';
                if (::write(reports[1], &written, 1) != 1) _exit(3);
            }
        }
        ::close(reports[1]);
        // Two writes at least, then the kill: wherever the writer is, or parked inside its third.
        char report = 0;
        for (int i = 0; i < 2; ++i) {
            // The parent has closed its copy of the writing end. If the child exits early, read
            // returns 0 and the check fails instead of waiting forever.
            ASSERT_EQ(::read(reports[0], &report, 1), 1) << "round " << round;
            ASSERT_EQ(report, 'w') << "round " << round;
        }
        if (parks) {
            ASSERT_EQ(::read(reports[0], &report, 1), 1) << "round " << round;
            ASSERT_EQ(report, 'p') << "round " << round;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(reports[0]);
        auto rows = marrowick::parse_lamps_file(testing_support::read_text(path));
        ASSERT_TRUE(rows) << "round " << round;
        ASSERT_FALSE(rows->empty());
        // The parent cannot know how far a writer killed at random got, so the first row tells the
        // revision and the whole file has to equal it. In round 1 the writer finishes 101 and 102
        // and parks inside 103, so the file should hold 102.
        const uint32_t n = std::get<LampModeRow>(rows->front()).place;
        EXPECT_EQ(*rows, revision(n)) << "round " << round;
        if (parks) {
            // Checked in the parked rounds alone, since a kill at a random moment may fall between
            // two writes, when no temporary is due.
            EXPECT_TRUE(std::filesystem::exists(marrowick::temporary_path_for(path, child)))
                << "round " << round << ": the kill landed inside a write";
        }
    }
}

}  // namespace
