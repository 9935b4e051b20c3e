// marrowick-parked.tsv: the four headers, the columns of each version, the GUID rule, the
// version 4 text, and the writer that never replaces a file it cannot parse or that changed
// on disk since this program last read or wrote it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "lib/files.hpp"
#include "lib/write_faults.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_tick_state.hpp"
#include "support/bad_files.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::ParkedVehicle;
using marrowick::Uint128;
using marrowick::WriteStep;
using ::testing::ElementsAre;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;
using testing_support::read_text;
using testing_support::TempDir;

// The index is the version minus one. The last two entries are two literals each, joined into one
// line; a comma between the halves would add an entry and shift the ones after it.
const std::string kHeaders[] = {
    "# marrowick parked 1: time, place, model, x, y, z, heading",
    "# marrowick parked 2: time, place, model, x, y, z, heading, mod items",
    "# marrowick parked 3: time, place, model, x, y, z, heading, mod items, optional personal "
    "GUID",
    "# marrowick parked 4: time, place, model, x, y, z, heading, mod items or personal GUID and "
    "items",
};
constexpr char kGuid[] = "0123456789abcdef0000000000000001";
// The seven columns shared by the four versions, with no tab or line feed at the end, so that a
// case can append its own eighth column.
constexpr char kSeven[] = "1767225600\t1a2b0001\t2b\t-1.5\t2\t3.25\t90";

// No line feed is added after the rows, so a caller can leave the last line unfinished. version
// must be 1 to 4, as it indexes kHeaders.
std::string file_of(int version, const std::string& rows) {
    return kHeaders[version - 1] + "\n" + rows;
}

std::string parse_error(const std::string& text) {
    auto parsed = marrowick::parse_parked_header(text);
    return parsed ? "parsed" : parsed.error();
}

// The values show the writer's rounding and padding: place 1 becomes 00000001, model 43 is 2b in
// hex, and y 3.14159 is written as 3.14. The heading of 90 is written as it stands, without
// conversion.
ParkedVehicle plain_vehicle() {
    ParkedVehicle vehicle;
    vehicle.time = 1767225600;
    vehicle.place = 1;
    vehicle.model = 43;
    vehicle.x = -1204.5f;
    vehicle.y = 3.14159f;
    vehicle.z = 0;
    vehicle.heading_radians = 90;
    return vehicle;
}

ParkedVehicle personal_vehicle() {
    ParkedVehicle vehicle = plain_vehicle();
    vehicle.personal = Uint128{0x0123456789abcdef, 1};
    vehicle.mod_items = {0xa, 0xdeadbeef};
    return vehicle;
}

TEST(ParkedFile, TheHeadersAreTheFourWholeLines) {
    EXPECT_EQ(kHeaders[0].size(), 58u);
    EXPECT_EQ(kHeaders[3].size(), 96u);
    for (const std::string& header : kHeaders) {
        EXPECT_EQ(parse_error(header + "\n"), "parsed") << header;
        EXPECT_EQ(parse_error(header + "\r\n"), "parsed") << header;
        EXPECT_EQ(parse_error(header), "unknown or incomplete parking file") << "no line feed";
        EXPECT_EQ(parse_error(header + " \n"), "unknown or incomplete parking file");
    }
    // A last row without its line feed fails the whole file, so a file cut short in its last row
    // is not taken as complete.
    EXPECT_EQ(parse_error(file_of(1, std::string(kSeven))), "unknown or incomplete parking file");
    EXPECT_EQ(parse_error("# marrowick parked 5: time, place, model, x, y, z, heading\n"),
              "unknown or incomplete parking file");
    EXPECT_EQ(parse_error(""), "unknown or incomplete parking file");
}

TEST(ParkedFile, TheColumnsOfEachVersion) {
    const std::string seven = kSeven;
    const std::string personal = seven + "\tpersonal\t" + kGuid;
    struct Case {
        int version;
        std::string row;
        std::string outcome;  // "plain", "personal", or the failure
    };
    const std::string not_a_car = "line 2: not a parked car";
    // Version 1 ends at the seventh column, so even a trailing tab is too much; the later versions
    // need an eighth, which may be empty. A personal row has nine columns in version 3 and ten in
    // version 4, where the items follow the GUID. A row with fewer than seven gets its own
    // message. The hex 100000000 is one past 32 bits, and 1 with sixteen zeros is one past 64
    // bits.
    const Case cases[] = {
        {1, seven, "plain"},
        {1, seven + "\t", not_a_car},
        {2, seven, not_a_car},
        {2, seven + "\t", "plain"},
        {3, seven + "\ta", "plain"},
        {4, seven + "\t0000000a,deadbeef", "plain"},
        {2, personal, not_a_car},
        {3, personal, "personal"},
        {4, personal, not_a_car},
        {4, personal + "\t0000000a,deadbeef", "personal"},
        {3, personal + "\t0000000a", not_a_car},
        {4, seven + "\tpersonal\t" + kGuid + "\ta\tb", not_a_car},
        {4, seven + "\tPersonal\t" + kGuid + "\ta", not_a_car},
        {4, "1767225600\t1a2b0001\t2b\t-1.5\t2\t3.25", "line 2: missing parking columns"},
        {4, "x\t1a2b0001\t2b\t-1.5\t2\t3.25\t90\t", not_a_car},
        {4, "1767225600\t100000000\t2b\t-1.5\t2\t3.25\t90\t", not_a_car},
        {4, "1767225600\t1a2b0001\t10000000000000000\t-1.5\t2\t3.25\t90\t", not_a_car},
        {4, "1767225600\t1a2b0001\t2b\tnan\t2\t3.25\t90\t", not_a_car},
        {4, "1767225600\t1a2b0001\t2b\t-1.5\t2\t3.25\tinf\t", not_a_car},
        {4, seven + "\tg", not_a_car},
        {4, seven + "\t100000000", not_a_car},
    };
    for (const Case& c : cases) {
        auto parsed = marrowick::parse_parked_header(file_of(c.version, c.row + "\n"));
        std::string outcome = !parsed                 ? parsed.error()
                              : parsed->size() != 1   ? "not one row"
                              : (*parsed)[0].personal ? "personal"
                                                      : "plain";
        EXPECT_EQ(outcome, c.outcome) << c.version << ": " << c.row;
    }
}

TEST(ParkedFile, TheValuesOfARow) {
    // Numbers may carry a plus and leading zeros, hex digits may be upper case, a row may end in
    // CRLF, and empty lines are skipped.
    auto parsed = marrowick::parse_parked_header(
        file_of(3,
                "\n+1767225600\t+1A2B0001\t0000000000000002B\t-1.5\t2\t3.25\t90\t"
                "personal\t+123456789ABCDEF0000000000000001\r\n\n" +
                    std::string(kSeven) + "\t,a,,DEADBEEF,\n"));
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->size(), 2u);
    const ParkedVehicle& first = (*parsed)[0];
    EXPECT_EQ(first.time, 1767225600u);
    EXPECT_EQ(first.place, 0x1a2b0001u);
    EXPECT_EQ(first.model, 0x2bu);
    EXPECT_EQ(first.x, -1.5f);
    EXPECT_EQ(first.z, 3.25f);
    EXPECT_EQ(first.heading_radians, 90.0f);
    EXPECT_EQ(first.personal, (Uint128{0x0123456789abcdef, 1})) << "the plus counts as a digit";
    EXPECT_TRUE(first.mod_items.empty());
    EXPECT_THAT((*parsed)[1].mod_items, ElementsAre(0xau, 0xdeadbeefu)) << "empty pieces skipped";
    // The line numbers count the empty lines.
    EXPECT_EQ(parse_error(file_of(4, "\n\n" + std::string(kSeven) + "\n")),
              "line 4: not a parked car");
}

TEST(ParkedFile, TheGuidRule) {
    // A GUID is 32 characters, two halves of 16 that must both be non-zero hex. The unlabelled
    // ones fail for 33 characters, the letter g, a minus and a second plus.
    for (const std::string guid :
         {"0000000000000000ffffffffffffffff",  // upper half zero
          "ffffffffffffffff0000000000000000",  // lower half zero
          "123456789abcdef0000000000000001",   // 31 characters
          "00123456789abcdef0000000000000001", "0123456789abcdef000000000000000g",
          "-123456789abcdef0000000000000001", "++23456789abcdef0000000000000001"}) {
        EXPECT_EQ(parse_error(file_of(3, std::string(kSeven) + "\tpersonal\t" + guid + "\n")),
                  "line 2: not a parked car")
            << guid;
    }
}

TEST(ParkedFile, TheWrittenForm) {
    EXPECT_EQ(marrowick::format_parked_file({}), kHeaders[3] + "\n");
    const std::vector<ParkedVehicle> vehicles{plain_vehicle(), personal_vehicle()};
    const std::string text = marrowick::format_parked_file(vehicles);
    // The plain row ends in a tab: that is the empty eighth column, without which version 4 would
    // refuse the row when it is read again.
    EXPECT_EQ(text, kHeaders[3] +
                        "\n"
                        "1767225600\t00000001\t000000000000002b\t-1204.50\t3.14\t0.00\t90.000\t\n"
                        "1767225600\t00000001\t000000000000002b\t-1204.50\t3.14\t0.00\t90.000\t"
                        "personal\t0123456789abcdef0000000000000001\t0000000a,deadbeef\n");
    auto back = marrowick::parse_parked_header(text);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 2u);
    // The GUID and the items come back exactly; y would not, since 3.14159 was written as 3.14.
    EXPECT_EQ((*back)[1].personal, personal_vehicle().personal);
    EXPECT_EQ((*back)[1].mod_items, personal_vehicle().mod_items);
    EXPECT_EQ(marrowick::format_hex8_list(std::vector<uint32_t>{1, 0xffffffff}),
              "00000001,ffffffff");
}

class ParkedFileWrites : public ::testing::Test {
protected:
    std::string path() const { return save.file("marrowick-parked.tsv"); }
    std::string backup() const { return save.file("marrowick-parked.bak"); }
    std::string read(const std::string& file) const {
        return std::filesystem::exists(file) ? read_text(file) : "(none)";
    }
    TempDir save;
};

TEST_F(ParkedFileWrites, AMissingFileIsAnEmptyListAndTheFirstWriteKeepsNoBackup) {
    EXPECT_TRUE(marrowick::read_parked_file(path()).value().empty());
    const std::vector<ParkedVehicle> one{plain_vehicle()};
    ASSERT_TRUE(marrowick::write_parked_file(path(), one));
    EXPECT_EQ(read(path()), marrowick::format_parked_file(one));
    EXPECT_EQ(read(backup()), "(none)");
    // The next write keeps what was there.
    const std::vector<ParkedVehicle> two{plain_vehicle(), personal_vehicle()};
    ASSERT_TRUE(marrowick::write_parked_file(path(), two));
    EXPECT_EQ(read(path()), marrowick::format_parked_file(two));
    EXPECT_EQ(read(backup()), marrowick::format_parked_file(one));
    EXPECT_EQ(marrowick::read_parked_file(path()).value().size(), 2u);
}

TEST_F(ParkedFileWrites, BadFilesInPlaceOfTheFileAreRefusedAndNeverReplaced) {
    const std::string damaged = path() + ": " + parse_error("");
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, path() + " is not a regular file"},
        {BadFile::Folder, path() + ": Is a directory"},
        {BadFile::Device, path() + " is not a regular file"},
        {BadFile::Oversized, path() + " is larger than 1 MiB"},
        {BadFile::Empty, damaged},
        {BadFile::NulFilled, path() + ": " + parse_error(std::string(4096, '\0'))},
    };
    const std::vector<ParkedVehicle> one{plain_vehicle()};
    // The answer of the read, and whether a write after it went through.
    auto read_and_write = [&] {
        // The write is tried even after a failed read, and one that went through adds "
        // (replaced)", so an answer that matches proves both the error and the refusal.
        auto read = marrowick::read_parked_file(path());
        const bool written = static_cast<bool>(marrowick::write_parked_file(path(), one));
        return (read ? std::string("read") : read.error()) + (written ? " (replaced)" : "");
    };
    EXPECT_THAT(check_bad_files(path(), marrowick::size_limit_of(marrowick::FileKind::StateFile),
                                read_and_write, answers),
                ::testing::IsEmpty());
    // If empty text ever parsed, the expected answer above would quietly become "parsed"; this
    // stops that.
    EXPECT_NE(parse_error(""), "parsed");
}

TEST_F(ParkedFileWrites, AFileThatDoesNotParseIsNeverReplaced) {
    const std::string damaged = file_of(4, "1767225600\t1a2b0001\n");
    save.write("marrowick-parked.tsv", damaged);
    save.write("marrowick-parked.bak", "the last good text\n");
    EXPECT_EQ(marrowick::read_parked_file(path()).error(),
              path() + ": line 2: missing parking columns");
    const std::vector<ParkedVehicle> one{plain_vehicle()};
    // The writer parses what is on disk before it replaces it. Its error lacks the path that the
    // read's error begins with.
    EXPECT_EQ(marrowick::write_parked_file(path(), one).error(), "line 2: missing parking columns");
    EXPECT_EQ(read(path()), damaged);
    EXPECT_EQ(read(backup()), "the last good text\n");
}

TEST_F(ParkedFileWrites, AFileChangedSinceItWasReadIsNotOverwritten) {
    const std::vector<ParkedVehicle> one{plain_vehicle()};
    save.write("marrowick-parked.tsv", marrowick::format_parked_file(one));
    ASSERT_TRUE(marrowick::read_parked_file(path()));
    // Another program (or the player) saves a valid file in between.
    const std::string theirs = file_of(1, std::string(kSeven) + "\n");
    save.write("marrowick-parked.tsv", theirs);
    save.write("marrowick-parked.bak", "older\n");
    const std::vector<ParkedVehicle> ours{plain_vehicle(), personal_vehicle()};
    EXPECT_EQ(marrowick::write_parked_file(path(), ours).error(),
              path() + " changed on disk since it was read: not overwritten");
    EXPECT_EQ(read(path()), theirs);
    EXPECT_EQ(read(backup()), "older\n");
    // A file that appeared since it was read missing counts as changed too.
    TempDir other;
    const std::string fresh = other.file("marrowick-parked.tsv");
    ASSERT_TRUE(marrowick::read_parked_file(fresh).value().empty());
    other.write("marrowick-parked.tsv", theirs);
    EXPECT_FALSE(marrowick::write_parked_file(fresh, ours));
    EXPECT_EQ(read(fresh), theirs);
    // Once read again, the file may be rewritten.
    ASSERT_TRUE(marrowick::read_parked_file(path()));
    ASSERT_TRUE(marrowick::write_parked_file(path(), ours));
    EXPECT_EQ(read(backup()), theirs);
    // What this program wrote last is what it compares with.
    ASSERT_TRUE(marrowick::write_parked_file(path(), one));
    EXPECT_EQ(read(path()), marrowick::format_parked_file(one));
}

TEST_F(ParkedFileWrites, AFileDeletedSinceItWasReadIsNotWrittenAgain) {
    const std::vector<ParkedVehicle> one{plain_vehicle()};
    save.write("marrowick-parked.tsv", marrowick::format_parked_file(one));
    ASSERT_TRUE(marrowick::read_parked_file(path()));
    std::filesystem::remove(path());
    // No file on disk is also a change from what was read. Without that check the write would
    // bring back a file that had been removed.
    EXPECT_FALSE(marrowick::write_parked_file(path(), one));
    EXPECT_EQ(read(path()), "(none)");
}

// Stops the process at one step of a write of one file, once armed: it says so on the pipe
// and waits there to be killed.
class StopInsideAWrite : public marrowick::WriteFaults {
public:
    StopInsideAWrite(WriteStep step, std::string target, int report)
        : step_(step), target_(std::move(target)), report_(report) {}
    void arm() { armed_ = true; }
    // A return of 0 lets the write go on. Writes before arm(), at other steps or of other files
    // take that way, so one chosen write is the one that hangs.
    int fault_at(WriteStep step, const std::string& target) override {
        if (!armed_ || step != step_ || target != target_) return 0;
        const char stopped = 's';
        // _exit skips the exit handlers and stream buffers that fork() copied from the parent.
        if (::write(report_, &stopped, 1) != 1) ::_exit(5);
        // pause() returns after a handled signal, so the loop is what keeps the process here until
        // SIGKILL.
        while (true)
            ::pause();
    }

private:
    WriteStep step_;
    std::string target_;
    int report_;
    bool armed_ = false;
};

// A writer killed at any point of its rewrites leaves the file and its backup each one of the
// texts it wrote, whole, and the next writer reads and rewrites them. The rounds kill the writer
// at each step of writing the backup and the file (after the temporary is made, after its bytes,
// after the flush), and wherever it happens to be after some whole rewrites.
TEST_F(ParkedFileWrites, KillingTheWriterLeavesAWholeFile) {
    std::vector<std::string> texts;
    std::vector<ParkedVehicle> vehicles;
    for (int count = 0; count < 8; ++count) {
        // The text is stored before the vehicle is added, so texts[n] holds n vehicles, 0 to 7.
        // The eighth vehicle is in none of them and is used by the last write.
        texts.push_back(marrowick::format_parked_file(vehicles));
        ParkedVehicle vehicle = personal_vehicle();
        // 200 items or more of eight digits and a comma make each row over 1,700 bytes, and the
        // lengths differ, so a cut or mixed text equals none of the eight.
        vehicle.mod_items.assign(200 + count, 0x1234abcd);
        vehicle.time = static_cast<uint64_t>(count);
        vehicles.push_back(vehicle);
    }
    struct Stop {
        std::optional<WriteStep> step;  // none: wherever the writer is
        bool backup;                    // in the write of the backup, not of the file
    };
    const Stop stops[] = {
        {WriteStep::Write, true},  {WriteStep::Flush, true},  {WriteStep::Rename, true},
        {WriteStep::Write, false}, {WriteStep::Flush, false}, {WriteStep::Rename, false},
        {std::nullopt, false},
    };
    // Once a backup was seen, a missing one fails too: "(none)" is then looked up in texts and not
    // found.
    bool backup_seen = false;
    // 21 rounds pair each of the seven stops with each of 1, 2 and 3 rewrites once, as 7 and 3
    // share no factor. Round 8, for one, is the stop at index 1 with 3 rewrites.
    for (int round = 0; round < 21; ++round) {
        const Stop& stop = stops[round % std::size(stops)];
        // At least one rewrite goes first, since the first write finds no file and makes no
        // backup, so a stop inside the backup would not be reached.
        const int rewrites = 1 + round % 3;  // whole rewrites before the writer is stopped
        // Each side closes the end it does not use. If the parent kept the write end open, its
        // read would wait forever on a writer that had died.
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves this block through _exit or SIGKILL alone, so it never runs the rest of
        // the test on its copy of the fixture.
        if (child == 0) {
            ::close(reports[0]);
            // WriteStep::Create is a filler for the rounds without a step; there arm() is not
            // called, so nothing stops at it.
            StopInsideAWrite faults(stop.step.value_or(WriteStep::Create),
                                    stop.backup ? backup() : path(), reports[1]);
            marrowick::replace_write_faults(&faults);
            // Rewrites until it is killed, telling of each whole rewrite; each write begins from
            // what the last one left.
            std::vector<ParkedVehicle> written;
            for (int step = 0;; ++step) {
                written.assign(vehicles.begin(), vehicles.begin() + (step % 8));
                // The exit codes 2 to 5 say which call failed: read, write, report of a rewrite,
                // report of a stop. The parent prints them when the writer was not killed.
                if (!marrowick::read_parked_file(path())) ::_exit(2);
                if (!marrowick::write_parked_file(path(), written)) ::_exit(3);
                const char rewritten = 'w';
                if (::write(reports[1], &rewritten, 1) != 1) ::_exit(4);
                // Arming after the report means the next rewrite is the one that stops: with
                // rewrites 2, the third.
                if (step + 1 == rewrites && stop.step) faults.arm();
            }
        }
        ::close(reports[1]);
        // Until the writer has stopped where it was told, or has rewritten the file as often.
        for (int seen = 0; seen < rewrites + (stop.step ? 1 : 0);) {
            char report = 0;
            if (::read(reports[0], &report, 1) != 1) break;  // the writer failed: see below
            ++seen;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(reports[0]);
        // A writer that had exited by itself is not changed by the kill: its status is an exit
        // code, and the test stops here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped with " << WEXITSTATUS(status);
        // Equality with a whole text is stricter than parsing: a file cut between two rows would
        // still parse.
        EXPECT_THAT(texts, ::testing::Contains(read(path()))) << "after round " << round;
        // The backup is missing only until the first one is in place.
        const std::string kept = read(backup());
        if (kept != "(none)" || backup_seen) {
            EXPECT_THAT(texts, ::testing::Contains(kept)) << "the backup after round " << round;
            backup_seen = true;
        }
        EXPECT_TRUE(marrowick::read_parked_file(path())) << "round " << round;
    }
    // What the killed writers left beside the file goes with the next write.
    ASSERT_TRUE(marrowick::read_parked_file(path()));
    ASSERT_TRUE(marrowick::write_parked_file(path(), vehicles));
    for (const std::string& name : testing_support::folder_entries(save.path())) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}

// While another game on this profile writes the file, a write is refused and changes nothing.
TEST_F(ParkedFileWrites, AWriteWhileAnotherGameWritesIsRefused) {
    const std::vector<ParkedVehicle> one{plain_vehicle()};
    save.write("marrowick-parked.tsv", marrowick::format_parked_file(one));
    ASSERT_TRUE(marrowick::read_parked_file(path()));
    const std::vector<ParkedVehicle> two{plain_vehicle(), personal_vehicle()};
    {
        const testing_support::LockHeldElsewhere other(save.file("marrowick-parked.lock"));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(marrowick::write_parked_file(path(), two).error(),
                  "marrowick-parked.tsv is being written by another game");
        EXPECT_EQ(read(path()), marrowick::format_parked_file(one));
        EXPECT_FALSE(std::filesystem::exists(backup()));
    }
    // The refused write left the remembered text as it was, so the same write goes through without
    // another read.
    EXPECT_TRUE(marrowick::write_parked_file(path(), two));
}

class ParkedForCars : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VUNT_DATA_DIR", save.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("VUNT_DATA_DIR"); }
    TempDir save;
};

TEST_F(ParkedForCars, TheTicksVehiclesThenThoseNearASavedOneOfTheirModel) {
    ParkedVehicle saved = plain_vehicle();
    saved.x = 100;
    saved.y = 200;
    saved.model = 0x2b;
    save.write("marrowick-parked.tsv", marrowick::format_parked_file(std::vector{saved}));
    auto& state = marrowick::parking_tick_state();
    {
        std::lock_guard lock(state.mutex);
        // Watch 4 is set before watch 2, but the answer lists them by key, 2 then 4. Watch 3 has
        // no vehicle and adds nothing.
        state.watches[4].watched_vehicle = marrowick::EntityHandle{40, 41};
        state.watches[2].watched_vehicle = marrowick::EntityHandle{20, 21};
        state.watches[3] = {};
        state.first_drives = {{50, 51}};
    }
    using marrowick::NearbyVehicle;
    // Distances are from the saved car at (100, 200): 2.9 m is near enough, 3.01 m is not.
    const std::vector<NearbyVehicle> near{
        {{1, 1}, 0x2b, 102.9f, 200, 50, 0},  // within 3 m in the plane, whatever its height
        {{2, 2}, 0x2c, 100, 200, 0, 0},      // another model
        {{3, 3}, 0x2b, 100, 203.01f, 0, 0},  // too far
        {{20, 21}, 0x2b, 100, 200, 0, 0},    // also watched: kept twice
    };
    auto handles = marrowick::read_parked_for_cars(near);
    ASSERT_TRUE(handles) << handles.error();
    using H = marrowick::EntityHandle;
    // The order is watches, first drives, then near vehicles. Nothing removes duplicates, so a
    // caller can meet {20, 21} twice.
    EXPECT_THAT(*handles, ElementsAre(H{20, 21}, H{40, 41}, H{50, 51}, H{1, 1}, H{20, 21}));
}

TEST_F(ParkedForCars, AFileThatDoesNotReadIsTheAnswer) {
    save.write("marrowick-parked.tsv", "# marrowick parked 9\n");
    EXPECT_EQ(marrowick::read_parked_for_cars({}).error(),
              save.file("marrowick-parked.tsv") + ": unknown or incomplete parking file");
    EXPECT_EQ(marrowick::check_parked_file().error(),
              save.file("marrowick-parked.tsv") + ": unknown or incomplete parking file");
    save.write("marrowick-parked.tsv", kHeaders[1] + "\n");
    EXPECT_TRUE(marrowick::check_parked_file());
    ::unsetenv("VUNT_DATA_DIR");
    // Without the variable the check fails; it does not count as an empty list.
    EXPECT_EQ(marrowick::check_parked_file().error(),
              "the launcher names no save folder: what the owner has is not known");
}

}  // namespace
