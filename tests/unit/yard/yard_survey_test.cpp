// The yard survey yard.tsv and its parser's texts in their order, the saved move
// marrowick-yard.tsv (its text byte for byte, the reader that refuses any other text, the writer
// through marrowick-yard.tmp), and the clearance check of a move's target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/files.hpp"
#include "lib/write_faults.hpp"
#include "support/child_run.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"
#include "yard/yard_survey.hpp"

namespace {

using marrowick::DoorSpot;
using marrowick::LotEntries;
using marrowick::ParkingSpace;
using marrowick::YardMove;
using marrowick::YardSurvey;
using testing_support::read_text;
using testing_support::TempDir;

// A survey whose source stands at height 5 beside its neighbour, the pad south of them, and
// one path.
constexpr std::string_view kStatic = "static\t1A2B0001\t+00000000ABCD1234\t10\t20\t5\t90\t3\n";
// Two units from the source along x, with the same height, heading and tint, so the default survey
// keeps well clear of the limit on the distance between the two.
constexpr std::string_view kNeighbour = "neighbour\t12\t20\t5\t90\t3\n";
constexpr std::string_view kPad = "pad\t100.5\t-20\t5\n";
// Two points and a width: from 0, 0 to 0, 10, and 0.75 wide.
constexpr std::string_view kPath = "path\t0\t0\t0\t10\t0.75\n";

// Puts the records in the order the parser expects. A test replaces the one it wants to break and
// keeps good defaults for the others. An argument may hold several lines or none.
std::string survey_text(std::string_view statics = kStatic, std::string_view neighbour = kNeighbour,
                        std::string_view pad = kPad, std::string_view paths = kPath) {
    return fmt::format("# marrowick yard 1\n{}{}{}{}", statics, neighbour, pad, paths);
}

// Only tells whether the text was accepted or why not; the values read are checked in the test
// below.
std::string parsed(const std::string& text) {
    auto survey = marrowick::parse_yard_survey(text);
    return survey ? "ok" : survey.error();
}

// Dereferences without a check, so the default records above must remain a valid survey. Most
// tests of the saved move build on it.
YardSurvey survey() {
    return *marrowick::parse_yard_survey(survey_text());
}

TEST(ParseYardSurvey, ASurveyAndItsFields) {
    // The header with its newline is 19 characters, so substr(19) leaves the records alone and a
    // header ending in CRLF can go before them. Comments, empty lines and a line of two spaces are
    // skipped.
    const std::string text =
        "# marrowick yard 1\r\n# a comment\n\n" + survey_text().substr(19) + "  \n# end\n";
    auto read = marrowick::parse_yard_survey(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    // The listing was written in capitals and the model with a plus sign and leading zeros; both
    // are read as plain hexadecimal numbers.
    EXPECT_EQ(read->listing, 0x1a2b0001u);
    EXPECT_EQ(read->model, 0xabcd1234u);
    EXPECT_EQ(read->source, (marrowick::YardPose{10, 20, 5, 90, 3}));
    EXPECT_EQ(read->neighbour, (marrowick::YardPose{12, 20, 5, 90, 3}));
    EXPECT_EQ(read->landing, (marrowick::Vector3{100.5f, -20, 5}));
    ASSERT_EQ(read->paths.size(), 1u);
    EXPECT_EQ(read->paths[0], (marrowick::YardPath{0, 0, 0, 10, 0.75f}));
}

TEST(ParseYardSurvey, EachFailureInItsOrder) {
    // A wrong record kind or a wrong number of fields is reported before the field values. A
    // neighbour without its tint field is a missing neighbour, but one with an empty tint has an
    // invalid tint. A heading of nan beside a tint of -1 reports the measurement. 100000000 in
    // hexadecimal is 2 to the power 32, one too many for a listing. A listing or model of 0 passes
    // the field parsing and is refused only as an incomplete survey.
    const std::pair<std::string, std::string_view> cases[] = {
        {"", "unknown yard survey"},
        {"# marrowick yard 1 \n" + survey_text().substr(19), "unknown yard survey"},
        {"# marrowick yard 2\n", "unknown yard survey"},
        {"# marrowick yard 1\n# only comments\n  \n", "missing source"},
        {survey_text("static\t1a2b0001\tabcd\t10\t20\t5\t90\n"),
         "expected one surveyed static furniture source"},
        {survey_text(kNeighbour, kStatic), "expected one surveyed static furniture source"},
        {survey_text("static\t1a2b0001g\tabcd\t10\t20\t5\t90\t3\n"), "invalid listing"},
        {survey_text("static\t100000000\tabcd\t10\t20\t5\t90\t3\n"), "invalid listing"},
        {survey_text("static\t1\t-abcd\t10\t20\t5\t90\t3\n"), "invalid model"},
        {survey_text("static\t1\tabcd\t10\t20\t5\tnan\t-1\n"), "invalid measurement"},
        {survey_text("static\t1\tabcd\t10\t20\t5\t90\t-1\n"), "invalid tint"},
        {survey_text(kStatic, ""), "missing same-model neighbour"},
        {survey_text(kStatic, "neighbour\t12\t20\t5\t90\n"), "missing same-model neighbour"},
        {survey_text(kStatic, "neighbour\t12\t20\t5\t90\t\n"), "invalid tint"},
        {survey_text(kStatic, "neighbour\t12\t20 \t5\t90\t3\n"), "invalid measurement"},
        {survey_text(kStatic, kNeighbour, kPath), "missing approved landing area"},
        {survey_text(kStatic, kNeighbour, "pad\t1\t2\n"), "missing approved landing area"},
        {survey_text(kStatic, kNeighbour, "pad\t1\t2\tinf\n"), "invalid measurement"},
        {survey_text(kStatic, kNeighbour, kPad, "path\t0\t0\t0\t10\n"),
         "expected a protected path"},
        {survey_text(kStatic, kNeighbour, kPad, std::string(kPath) + std::string(kStatic)),
         "expected a protected path"},
        {survey_text(kStatic, kNeighbour, kPad, "path\t0\t0\t0\t10\t1e9\n"), "invalid measurement"},
        {survey_text(kStatic, kNeighbour, kPad, "path\t0\t0\t0\t10\t0.49\n"),
         "invalid access corridor"},
        {survey_text(kStatic, kNeighbour, kPad, "path\t1\t1\t1\t1.09\t0.5\n"),
         "invalid access corridor"},
        {survey_text(kStatic, kNeighbour, kPad, ""), "incomplete or ambiguous survey"},
        {survey_text("static\t0\tabcd\t10\t20\t5\t90\t3\n"), "incomplete or ambiguous survey"},
        {survey_text("static\t1\t0\t10\t20\t5\t90\t3\n"), "incomplete or ambiguous survey"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsed(text), expected) << text;
}

TEST(ParseYardSurvey, TheBoundariesAreAccepted) {
    // A corridor exactly 0.5 wide and 0.1 long, a neighbour exactly 0.5 away, a pad 0.05 above.
    EXPECT_EQ(parsed(survey_text(kStatic, kNeighbour, kPad, "path\t0\t0\t0.1\t0\t0.5\n")), "ok");
    // The source stands at 0 with height 0, so the differences are exactly the numbers written and
    // no rounding blurs the limit.
    EXPECT_EQ(parsed(survey_text("static\t1\tabcd\t0\t0\t0\t0\t0\n", "neighbour\t0.5\t0\t0\t0\t0\n",
                                 "pad\t9\t9\t0.05\n")),
              "ok");
    // Here the pad is level with the source, so only the distance of 0.49 can be the reason. The
    // next case puts the neighbour back at 0.5 and raises the pad to 0.06 instead.
    EXPECT_EQ(parsed(survey_text("static\t1\tabcd\t0\t0\t0\t0\t0\n",
                                 "neighbour\t0.49\t0\t0\t0\t0\n", "pad\t9\t9\t0\n")),
              "incomplete or ambiguous survey");
    EXPECT_EQ(parsed(survey_text("static\t1\tabcd\t0\t0\t0\t0\t0\n", "neighbour\t0.5\t0\t0\t0\t0\n",
                                 "pad\t9\t9\t0.06\n")),
              "incomplete or ambiguous survey");
}

TEST(FormatYardMove, TheWholeTextInSinglePrecision) {
    // Offsets are whole steps of 0.1 from the pad: 12 gives 100.5 + 1.2 = 101.7 and -3 gives -20 -
    // 0.3 = -20.3. The record also carries the identity, the source, the neighbour and the paths,
    // which ties it to the survey it was made from.
    EXPECT_EQ(marrowick::format_yard_move(survey(), 12, -3),
              "# marrowick yard move 1\n"
              "12 -3\n"
              "1a2b0001\t00000000abcd1234\n"
              "10\t20\t5\t90\t3\n"
              "12\t20\t5\t90\t3\n"
              "101.7\t-20.3\t5\t90\t3\n"
              "0\t0\t0\t10\t0.75\n");
    const marrowick::YardPose target = marrowick::yard_target_pose(survey(), 12, -3);
    // Compared exactly and not within a tolerance. The sum is spelled out in float because working
    // in double and rounding at the end could differ in the last bit, and the file is compared
    // byte for byte.
    EXPECT_EQ(target.x, 12.0f * 0.1f + 100.5f);
    EXPECT_EQ(target.y, -3.0f * 0.1f + -20.0f);
}

class YardMoveFile : public ::testing::Test {
protected:
    // Three outcomes become one text: an error, no file, or the two offsets. The outer check is
    // for the error and the inner one for the missing file.
    std::string read() {
        auto move = marrowick::read_yard_move(survey(), path);
        if (!move) return move.error();
        if (!*move) return "no move";
        return fmt::format("{} {}", (*move)->x_offset, (*move)->y_offset);
    }
    TempDir folder;
    std::string path = folder.file("marrowick-yard.tsv");
};

TEST_F(YardMoveFile, WrittenAndReadBack) {
    // A missing file is a normal answer and not an error.
    EXPECT_EQ(read(), "no move");
    // nullopt says that the caller expects no file yet. Later writes must name the move they
    // expect to replace, as the next one does with 12, -3.
    ASSERT_TRUE(marrowick::write_yard_move(survey(), path, std::nullopt, 12, -3));
    EXPECT_EQ(read_text(path), marrowick::format_yard_move(survey(), 12, -3));
    EXPECT_EQ(read(), "12 -3");
    ASSERT_TRUE(marrowick::write_yard_move(survey(), path, YardMove{12, -3}, -40, 7));
    EXPECT_EQ(read(), "-40 7");
    // The lock file remains after the writes, but the temporary has been renamed away.
    EXPECT_THAT(testing_support::folder_entries(folder.path()),
                testing::UnorderedElementsAre("marrowick-yard.lock", "marrowick-yard.tsv"));
}

TEST_F(YardMoveFile, AnyOtherTextIsRefused) {
    const std::string text = marrowick::format_yard_move(survey(), 12, -3);
    // Puts a carriage return before each newline, as an editor on another system might when saving
    // the file.
    auto crlf = [](std::string t) {
        std::string out;
        for (char c : t)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    // The offsets are the same but the survey has one path more, so the record has an extra line
    // and no longer fits the survey it is read with.
    const std::string other_survey = marrowick::format_yard_move(
        *marrowick::parse_yard_survey(survey_text() + "path\t5\t5\t6\t6\t1\n"), 12, -3);
    std::string one_byte = text;
    // The last 3 in the text is the tint of the target's line, since the path line after it holds
    // none. The record still looks well formed but does not agree with the survey.
    one_byte[text.rfind('3')] = '4';
    // The empty file is refused here although a missing one is accepted. The text without its
    // final newline is refused too, so a record cut short by a single byte is noticed.
    for (const std::string& written :
         {text + "\n", crlf(text), other_survey, one_byte, text.substr(0, text.size() - 1),
          std::string("# marrowick yard move 1\n12\n"), std::string(), std::string("\xff\n")}) {
        folder.write("marrowick-yard.tsv", written);
        // Two texts are allowed because the case with the byte ff fails as UTF-8 before the record
        // is compared. The check after the loop pins that message down.
        EXPECT_THAT(read(), testing::AnyOf("yard record damaged or survey changed",
                                           "stream did not contain valid UTF-8"))
            << written;
    }
    folder.write("marrowick-yard.tsv", "\xff\n");
    EXPECT_EQ(read(), "stream did not contain valid UTF-8");
    // Header and offsets take 24 + 6 = 30 characters, so the rest of the record is intact. The
    // offsets would still read as 12 and -3, and only the spacing differs from what the writer
    // produces.
    folder.write("marrowick-yard.tsv", "# marrowick yard move 1\n12   -3  \n" + text.substr(30));
    EXPECT_EQ(read(), "yard record damaged or survey changed") << "only the written form";
}

// Fails the write's steps one at a time, as a full disk or a failing device would.
class FailingStep : public marrowick::WriteFaults {
public:
    explicit FailingStep(marrowick::WriteStep step) : step_(step) {}
    // 0 lets the step go ahead. ENOSPC is the errno whose text, "No space left on device", the
    // test below expects as the whole error.
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        return step == step_ ? ENOSPC : 0;
    }

private:
    marrowick::WriteStep step_;
};

TEST_F(YardMoveFile, AFailedWriteKeepsTheTargetAndLeavesTheTemporary) {
    ASSERT_TRUE(marrowick::write_yard_move(survey(), path, std::nullopt, 1, 2));
    const std::string before = read_text(path);
    // After a failure at any of these three steps the temporary must still exist, which is checked
    // at the end of each round. Later rounds therefore start with one left by the round before.
    for (auto step :
         {marrowick::WriteStep::Write, marrowick::WriteStep::Flush, marrowick::WriteStep::Rename}) {
        FailingStep faults(step);
        // Points at a local object, so it has to be reset before the end of the loop body. It is
        // reset ahead of the expectations for the same reason.
        marrowick::replace_write_faults(&faults);
        const marrowick::Status written =
            marrowick::write_yard_move(survey(), path, YardMove{1, 2}, 5, 6);
        marrowick::replace_write_faults(nullptr);
        EXPECT_EQ(written.error(), "No space left on device");
        EXPECT_EQ(read_text(path), before);
        EXPECT_TRUE(std::filesystem::exists(folder.file("marrowick-yard.tmp")));
    }
    // A stale temporary is truncated and written over, not refused.
    folder.write("marrowick-yard.tmp", std::string(5000, 'x'));
    // The 5000 characters are longer than the record. If the temporary were not cut to length, a
    // tail of x would follow the new text and read() would report a damaged record.
    ASSERT_TRUE(marrowick::write_yard_move(survey(), path, YardMove{1, 2}, 5, 6));
    EXPECT_EQ(read(), "5 6");
    EXPECT_FALSE(std::filesystem::exists(folder.file("marrowick-yard.tmp")));
}

TEST_F(YardMoveFile, NeitherALinkNorAFifoIsWrittenThrough) {
    const std::string elsewhere = folder.write("elsewhere.txt", "keep");
    // A link waits under the temporary's fixed name. Opening it in the ordinary way would truncate
    // and overwrite the file it points to, so the write has to fail instead.
    std::filesystem::create_symlink(elsewhere, folder.file("marrowick-yard.tmp"));
    EXPECT_FALSE(marrowick::write_yard_move(survey(), path, std::nullopt, 1, 2));
    EXPECT_EQ(read_text(elsewhere), "keep");
    // Removes the link itself and not the file behind it, so that the next case fails for the FIFO
    // alone.
    std::filesystem::remove(folder.file("marrowick-yard.tmp"));
    // Opening a FIFO for reading normally blocks until a writer comes, so a writer that read the
    // old record without looking at the file type could hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(marrowick::write_yard_move(survey(), path, std::nullopt, 1, 2).error(),
              "marrowick-yard.tsv is not a regular file");
}

// Kills its own process at one step of the write, as a kill -9 of the game would.
class KilledAtStep : public marrowick::WriteFaults {
public:
    explicit KilledAtStep(marrowick::WriteStep step) : step_(step) {}
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        // The process ends inside this call, so no destructor or cleanup of the writer runs. That
        // is what separates this from a step that merely fails.
        if (step == step_) ::raise(SIGKILL);
        return 0;
    }

private:
    marrowick::WriteStep step_;
};

TEST_F(YardMoveFile, AKillAtEachStepLeavesTheFileWholeOldOrNew) {
    ASSERT_TRUE(marrowick::write_yard_move(survey(), path, std::nullopt, 1, 2));
    const std::string old_text = read_text(path);
    const std::string new_text = marrowick::format_yard_move(survey(), -30, 40);
    for (auto step : {marrowick::WriteStep::Create, marrowick::WriteStep::Write,
                      marrowick::WriteStep::Flush, marrowick::WriteStep::Rename}) {
        // The signal must hit a child, or it would end the test program. The hook is set after the
        // fork and exists only in the child's copy of the memory.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KilledAtStep faults(step);
            marrowick::replace_write_faults(&faults);
            (void)marrowick::write_yard_move(survey(), path, YardMove{1, 2}, -30, 40);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that finished its write would have left through _exit(0), so this makes sure
        // that the step was really reached. _exit also keeps a child from running the parent's
        // exit handlers.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The old text is expected for the rename step as well, because the hook is called before
        // the rename is done.
        EXPECT_EQ(read_text(path), old_text) << "killed before the rename";
        // Whatever temporary the killed child left is ignored by the reader.
        EXPECT_EQ(read(), "1 2");
    }
    // A writer that got past the rename left the new text whole, the temporary gone.
    ASSERT_TRUE(marrowick::write_yard_move(survey(), path, YardMove{1, 2}, -30, 40));
    // This save follows four killed ones, so neither their lock file nor a stale temporary may
    // block it.
    EXPECT_EQ(read_text(path), new_text);
    EXPECT_EQ(read(), "-30 40");
}

// ---- Two games on one profile ----------------------------------------------------------------

constexpr std::string_view kMoveBusy = "marrowick-yard.tsv is being written by another game";
// This text and the one above are the two refusals after which a game may read again and retry.
// The test with two games compares them literally.
constexpr std::string_view kMoveChanged =
    "marrowick-yard.tsv changed on disk since it was read: not overwritten";

// A write is refused, and the file left as it is, unless it still holds the move expected.
TEST_F(YardMoveFile, AWriteIsRefusedUnlessTheFileHoldsTheMoveExpected) {
    const std::string one_two = marrowick::format_yard_move(survey(), 1, 2);
    // One newline too many makes the record invalid, although the move in it is the one expected.
    const std::string damaged = one_two + "\n";
    struct Case {
        std::optional<std::string> on_disk;  // none: no file
        std::optional<YardMove> expected;
        std::string_view refusal;  // empty: written
    };
    // The first two cases agree with the disk and are written. The next three differ: a file where
    // none was expected, one offset off by one, and no file where a move was expected. The last
    // gives the reader's error, because a damaged record cannot be compared at all.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {one_two, YardMove{1, 2}, ""},
        {one_two, std::nullopt, kMoveChanged},
        {one_two, YardMove{1, 3}, kMoveChanged},
        {std::nullopt, YardMove{1, 2}, kMoveChanged},
        {damaged, YardMove{1, 2}, "yard record damaged or survey changed"},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, so that a case without on_disk really starts with no
        // file. Removing a file that is not there is no error.
        std::filesystem::remove(path);
        if (c.on_disk) folder.write("marrowick-yard.tsv", *c.on_disk);
        const std::string label = c.on_disk.value_or("(no file)");
        const marrowick::Status written =
            marrowick::write_yard_move(survey(), path, c.expected, 7, 8);
        if (c.refusal.empty()) {
            EXPECT_TRUE(written) << label << written.error();
            EXPECT_EQ(read(), "7 8") << label;
        } else {
            EXPECT_EQ(written.error(), c.refusal) << label;
            // A refused write must not create the file either, which matters for the case that
            // starts without one.
            EXPECT_EQ(c.on_disk.has_value(), std::filesystem::exists(path)) << label;
            if (c.on_disk) {
                EXPECT_EQ(read_text(path), *c.on_disk) << label;
            }
        }
    }

    // While another game holds the lock, nothing is written, not even the temporary.
    folder.write("marrowick-yard.tsv", one_two);
    {
        // Holds the lock until the end of this block, which is why the same write succeeds right
        // after it.
        const testing_support::LockHeldElsewhere other(folder.file("marrowick-yard.lock"));
        // If the lock had not been taken, the refusal expected below would prove nothing.
        ASSERT_TRUE(other.held());
        EXPECT_EQ(marrowick::write_yard_move(survey(), path, YardMove{1, 2}, 7, 8).error(),
                  kMoveBusy);
        EXPECT_EQ(read_text(path), one_two);
        EXPECT_FALSE(std::filesystem::exists(folder.file("marrowick-yard.tmp")));
    }
    EXPECT_TRUE(marrowick::write_yard_move(survey(), path, YardMove{1, 2}, 7, 8));
}

// Two games moving at once, each from the move it read: every write either lands on the move it
// read or is refused for the lock or the change, no reader ever sees a torn record, and no move
// that was answered is lost.
TEST_F(YardMoveFile, TwoGamesMovingAtOnceLoseNoMoveAndTearNoRecord) {
    // One game adds 1 to x this many times and the other adds 1 to y, so each lost move would show
    // as a final offset below 60.
    constexpr int64_t kEach = 60;
    // Empty when every step was written, else the failure that was neither of the two refusals.
    auto move_all = [&](bool along_x) -> std::string {
        for (int64_t i = 0; i < kEach; ++i) {
            for (int attempt = 0;; ++attempt) {
                // Reads again on each attempt. After a refusal the step has to start from the
                // other game's move, or it would be refused for the same reason for ever.
                auto read = marrowick::read_yard_move(survey(), path);
                if (!read) return "read: " + read.error();
                const YardMove now = read->value_or(YardMove{});
                // Passes what was read and not now, because before the first write there is no
                // file and the writer must be told so. now only supplies the starting offsets for
                // that case. Say both games read 3 4: one writes 4 4, the other's 3 5 is refused,
                // and after reading 4 4 it writes 4 5.
                auto written = marrowick::write_yard_move(survey(), path, *read,
                                                          now.x_offset + (along_x ? 1 : 0),
                                                          now.y_offset + (along_x ? 0 : 1));
                if (written) break;
                // Being refused for the lock or for a change is part of the game and leads to
                // another attempt. Any other error ends the run at once, and so does passing a
                // million attempts, so the test cannot spin for ever.
                if ((written.error() != kMoveBusy && written.error() != kMoveChanged) ||
                    attempt > 1000000) {
                    return "write: " + written.error();
                }
            }
        }
        return {};
    };
    // This process makes the moves along x and the child those along y. The text from each side is
    // empty on success.
    const testing_support::TwoGames games = testing_support::run_here_and_in_a_child(
        [&](bool in_child) { return in_child ? move_all(false) : move_all(true); });
    EXPECT_EQ(games.here, "");
    EXPECT_TRUE(games.child_exited_cleanly) << games.child;
    // Each side changes its own offset and carries the other's along, so 60 60 is reached only if
    // no write was based on an outdated record.
    EXPECT_EQ(read(), fmt::format("{} {}", kEach, kEach)) << "every answered move is kept";
    EXPECT_FALSE(std::filesystem::exists(folder.file("marrowick-yard.tmp")));
}

// A square lot 40 m across around the origin at height 0, and a survey on it.
class YardClearance : public ::testing::Test {
protected:
    YardClearance() {
        // The corners are listed in order around the square, so that neighbouring entries form its
        // sides.
        lot.corners = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
        yard.source = {0, 0, 0, 0, 0};
        // Five away from the source along y, which lets a test come close to one piece without
        // being near the other.
        yard.neighbour = {0, 5, 0, 0, 0};
        // Runs along y = -15 from x -19 to 19 and is 1 wide. The distances in the tests below are
        // measured from this line.
        yard.paths = {{-19, -15, 19, -15, 1}};
        yard.model = 1;
        yard.listing = 1;
    }
    // The check returns a refusal text, or nothing when the target is allowed. The parking spaces
    // and doors come from the fixture's lists, which are empty until a test fills them.
    std::string check(marrowick::Vector3 target, float radius) {
        return marrowick::check_yard_clearance(yard, lot, target, spaces, radius, doors)
            .value_or("accepted");
    }
    LotEntries lot;
    YardSurvey yard;
    std::vector<ParkingSpace> spaces;
    std::vector<DoorSpot> doors;
};

TEST_F(YardClearance, TheRadiusAndTheDistanceFromBothPieces) {
    EXPECT_EQ(check({8, 0, 0}, 0.5f), "accepted");
    // The allowed radius runs from 0.05 to 3 with both ends included; 0.04 and 3.1 below are
    // refused with the same text as an overlap.
    EXPECT_EQ(check({8, 0, 0}, 0.05f), "accepted");
    EXPECT_EQ(check({8, 0, 0}, 3), "accepted");
    EXPECT_EQ(check({8, 0, 0}, 0.04f), "overlapping or ambiguous pieces");
    EXPECT_EQ(check({8, 0, 0}, 3.1f), "overlapping or ambiguous pieces");
    EXPECT_EQ(check({1.1f, 0, 0}, 0.5f), "overlapping or ambiguous pieces") << "exactly 1.1";
    EXPECT_EQ(check({1.2f, 0, 0}, 0.5f), "accepted");
    // Only 1 from the neighbour at y 5 but 6 from the source, so the refusal can only come from
    // the neighbour.
    EXPECT_EQ(check({0, 6.0f, 0}, 0.5f), "overlapping or ambiguous pieces") << "the neighbour";
    // 19.5 plus the radius of 0.5 reaches the lot's edge at 20, so touching the edge already
    // counts as outside.
    EXPECT_EQ(check({19.5f, 0, 0}, 0.5f), "footprint outside the surveyed lot");
}

TEST_F(YardClearance, DoorsPathsAndBaysAtTheSourceAndTheTarget) {
    // The target is 1 from the path's line, and width plus radius ask for 1 + 0.5. The next one,
    // at 1.6, is far enough.
    EXPECT_EQ(check({8, -14, 0}, 0.5f), "keep doors, paths and parking clear") << "the path";
    EXPECT_EQ(check({8, -13.4f, 0}, 0.5f), "accepted");
    // A door's reach below 2 keeps 2 + radius clear; a longer one its own.
    doors = {{{10, 0, 0}, 1.5f}};
    // The door is 2 away and 2.5 is needed; at 7.4 the gap is 2.6.
    EXPECT_EQ(check({8, 0, 0}, 0.5f), "keep doors, paths and parking clear");
    EXPECT_EQ(check({7.4f, 0, 0}, 0.5f), "accepted");
    doors = {{{10, 0, 0}, 3.0f}};
    // With a reach of 3 the door needs 3.5, so the 2.6 that was enough for the shorter reach no
    // longer is. At 6.4 the gap is 3.6.
    EXPECT_EQ(check({7.4f, 0, 0}, 0.5f), "keep doors, paths and parking clear");
    EXPECT_EQ(check({6.4f, 0, 0}, 0.5f), "accepted");
    doors = {{{10, 0, 0}, std::nullopt}};
    // A door without a stated reach is treated like a short one: 2.4 away is less than 2.5.
    EXPECT_EQ(check({7.6f, 0, 0}, 0.5f), "keep doors, paths and parking clear");
    // A bay 6 by 4 keeps about 3.61 + 0.5 + radius clear of its centre.
    doors.clear();
    ParkingSpace bay;
    bay.x = 12;
    bay.width = 4;
    bay.length = 6;
    spaces = {bay};
    // The bay's centre is 4 away and about 4.61 is needed. At 7.3 the gap is 4.7.
    EXPECT_EQ(check({8, 0, 0}, 0.5f), "keep doors, paths and parking clear");
    EXPECT_EQ(check({7.3f, 0, 0}, 0.5f), "accepted");
    // The source is looked at before the target.
    spaces.clear();
    // The door is 1 from the source and far from the target. The target at 19.5 would be refused
    // as outside the lot, so getting the other text shows which place is checked first.
    doors = {{{1, 0, 0}, std::nullopt}};
    EXPECT_EQ(check({19.5f, 0, 0}, 0.5f), "keep doors, paths and parking clear");
}

// Each limit with the radius 0.5 in it: a target on the limit and one between the limit and
// what it would be without one of its terms are refused, one just beyond it is accepted.
TEST_F(YardClearance, EachLimitOnItsLineAndShortOfIt) {
    // Sides of 6 and 8 give a half diagonal of exactly 5, so the limit of 5 + 0.5 + 0.5 = 6 falls
    // on x = 12 - 6 = 6 with no rounding.
    ParkingSpace bay;  // 6 by 8: half its diagonal is 5
    bay.x = 12;
    bay.width = 6;
    bay.length = 8;
    struct Case {
        std::vector<DoorSpot> doors;
        std::vector<ParkingSpace> spaces;
        marrowick::Vector3 target;
        std::string_view expected;
        const char* what;
    };
    constexpr std::string_view kClear = "keep doors, paths and parking clear";
    // The middle case of each group catches a forgotten term. On the path, 1.2 away is more than
    // the width of 1 but less than 1.5. For the door, 2.2 is more than 2 but less than 2.5. For
    // the bay, 5.7 is more than the 5.5 that would do without the margin. A target exactly on the
    // limit is refused, so the comparison includes equality.
    const Case cases[] = {
        // The path along y = -15, 1 wide: 1 + 0.5 clear of it.
        {{}, {}, {8, -13.5f, 0}, kClear, "on the path's limit"},
        {{}, {}, {8, -13.8f, 0}, kClear, "within its width and the radius"},
        {{}, {}, {8, -13.4f, 0}, "accepted", "beyond the path's limit"},
        // A door at x 10 with a reach of 1.5 keeps 2 + 0.5 clear.
        {{{{10, 0, 0}, 1.5f}}, {}, {7.5f, 0, 0}, kClear, "on a short door's limit"},
        {{{{10, 0, 0}, 1.5f}}, {}, {7.8f, 0, 0}, kClear, "within 2 and the radius"},
        {{{{10, 0, 0}, 1.5f}}, {}, {7.4f, 0, 0}, "accepted", "beyond a short door's limit"},
        {{{{10, 0, 0}, 0.1f}}, {}, {7.8f, 0, 0}, kClear, "a tiny reach keeps 2 too"},
        // The bay keeps 5 + 0.5 + 0.5 clear of its centre.
        {{}, {bay}, {6, 0, 0}, kClear, "on the bay's limit"},
        {{}, {bay}, {6.3f, 0, 0}, kClear, "within its margin"},
        {{}, {bay}, {5.9f, 0, 0}, "accepted", "beyond the bay's limit"},
    };
    for (const Case& c : cases) {
        // Both lists are replaced in each round, so no door or bay of an earlier case can affect
        // the next one.
        doors = c.doors;
        spaces = c.spaces;
        EXPECT_EQ(check(c.target, 0.5f), c.expected) << c.what;
    }
}

}  // namespace
