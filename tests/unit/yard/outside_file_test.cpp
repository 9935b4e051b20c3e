// The outside edits' file: the row parser's order and texts, the row's written form read back,
// the exact header, overlapping rows, the writer's comparison with the disk and its failures,
// a write killed at each step, and the change of the saved list by one object's edit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/write_faults.hpp"
#include "support/temp_dir.hpp"
#include "yard/outside/outside_state.hpp"
#include "yard/outside_file.hpp"

namespace {

using marrowick::OutsideEdit;
using testing_support::read_text;
using testing_support::TempDir;

// A hide's 13 fields and a move's 4 more.
const std::string kHide =
    "1a2b0001\t00000000abcd1234\t95\t45\t10\t90\t3\t95\t45\t10.5\t0\t0.6\t-0.8";
// The first 13 fields are the same as kHide's, so both rows name one object. The tests that swap a
// hide for a move, or remove one by the other, depend on that.
const std::string kMove =
    "1a2b0001\t00000000abcd1234\t95\t45\t10\t90\t3\t95\t45\t10.5\t0\t0.6\t-0.8"
    "\t99\t46\t10\t180";

// Gives the row written back or the parser's error text, so one table can hold accepted and
// refused lines alike.
std::string row(const std::string& line) {
    auto edit = marrowick::parse_outside_row(line);
    return edit ? marrowick::format_outside_row(*edit) : edit.error();
}

// The hide's row with field `index` (0-based) replaced.
std::string with_field(std::string line, size_t index, const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The push comes before the break so that the last field is kept. There tab is npos, and
    // substr cuts the huge count down to what is left of the line. An empty line gives one empty
    // field.
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    // at() throws when the index is past the end, so a wrong index in a test shows up: a hide
    // takes 0 to 12, a move 0 to 16.
    fields.at(index) = value;
    std::string joined;
    for (size_t k = 0; k < fields.size(); ++k)
        joined += (k ? "\t" : "") + fields[k];
    return joined;
}

TEST(ParseOutsideRow, AHideAndAMoveReadBackAsWritten) {
    EXPECT_EQ(row(kHide), kHide);
    EXPECT_EQ(row(kMove), kMove);
    auto move = marrowick::parse_outside_row(kMove);
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE(move->is_move());
    // The first four numbers are the row's fields 13 to 16. The 3 is field 6, because a move's
    // extra fields carry no tint.
    EXPECT_EQ(move->destination_pose(), (marrowick::YardPose{99, 46, 10, 180, 3}))
        << "the destination takes the site's tint";
    // Nine characters for the listing with its tab and sixteen for the model make 25, so the rest
    // starts at the tab after the model. A plus sign, capitals and missing leading zeros are
    // accepted on reading, but the written form is lower case and padded.
    EXPECT_EQ(row("+1A2B0001\t+ABCD1234" + kHide.substr(25)), kHide);
}

TEST(ParseOutsideRow, EachFailureInItsOrder) {
    // Rows with two faults pin the order. Listing 0 with 1e9 in the last field reports the
    // measurement, so the numbers are read before the identity is judged. Listing 0 with a
    // trailing tab reports the identity, so that is judged before the count of destination fields.
    // The index 16 - 4 is 12, the hide's last field.
    const std::pair<std::string, std::string_view> cases[] = {
        {"", "incomplete outside record"},
        {kHide.substr(0, kHide.rfind('\t')), "incomplete outside record"},
        {with_field(kHide, 0, "g"), "invalid listing"},
        {with_field(with_field(kHide, 0, "g"), 1, "x"), "invalid listing"},
        {with_field(kHide, 1, "-1"), "invalid model"},
        {with_field(kHide, 4, "nan"), "invalid measurement"},
        {with_field(kHide, 6, "-1"), "invalid tint"},
        {with_field(kHide, 9, "100000"), "invalid measurement"},
        {with_field(kHide, 12, ""), "invalid measurement"},
        {with_field(kHide, 0, "0"), "invalid outside identity or ray"},
        {with_field(kHide, 1, "0"), "invalid outside identity or ray"},
        {with_field(with_field(kHide, 11, "0"), 12, "1.0011"), "invalid outside identity or ray"},
        {with_field(with_field(kHide, 11, "0"), 12, "0"), "invalid outside identity or ray"},
        {with_field(with_field(kHide, 0, "0"), 16 - 4, "1e9"), "invalid measurement"},
        {with_field(kMove, 15, "inf"), "invalid measurement"},
        {with_field(kMove, 16, ""), "invalid measurement"},
        {kHide + "\t", "invalid outdoor destination"},
        {kHide + "\t1\t2", "invalid outdoor destination"},
        {kHide + "\t1\t2\t3", "invalid outdoor destination"},
        {kMove + "\t5", "invalid outdoor destination"},
        {with_field(kHide, 0, "0") + "\t", "invalid outside identity or ray"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(row(line), expected) << line;
    // The accepted side of the ray's length: with fields 10 and 11 at 0 the last field alone is
    // the length. 1.0009 passes and keeps its digits, while 1.0011 in the table above is refused.
    EXPECT_EQ(row(with_field(with_field(kHide, 11, "0"), 12, "1.0009")),
              with_field(with_field(kHide, 11, "0"), 12, "1.0009"));
}

// The folder is declared before the path because members are initialised in that order and the
// path's initialiser calls the folder. Each test gets a fixture object of its own.
class OutsideFile : public ::testing::Test {
protected:
    // Folds the result into one text, either the parser's error or the number of edits, for
    // comparison with a table.
    std::string read() {
        auto edits = marrowick::parse_outside_edits(path);
        if (!edits) return edits.error();
        return fmt::format("{} edits", edits->size());
    }
    // Dereferences without a check, so the file must hold a valid list when this is called. The
    // same goes for the row given to edit() below.
    std::vector<OutsideEdit> edits() { return *marrowick::parse_outside_edits(path); }
    static OutsideEdit edit(const std::string& line) { return *marrowick::parse_outside_row(line); }
    TempDir folder;
    std::string path = folder.file("marrowick-outside.tsv");
};

TEST_F(OutsideFile, TheHeaderAndTheLines) {
    // The second row of the two-edit case has position 20 changed, which turns the model abcd1234
    // into abc91234. Without that it would be the same object at the same place. The last newline
    // may be missing, but an empty line counts as a row with too few fields, and the header allows
    // no trailing space.
    const std::pair<std::string, std::string_view> cases[] = {
        {"# marrowick outside 1", "0 edits"},
        {"# marrowick outside 1\n", "0 edits"},
        {"# marrowick outside 1\r\n" + kHide + "\r\n", "1 edits"},
        {"# marrowick outside 1\n" + kHide + "\n" + kMove.substr(0, 20) + "9" + kMove.substr(21),
         "2 edits"},
        {"", "unknown outside record"},
        {"# marrowick outside 1 \n", "unknown outside record"},
        {"# marrowick outside 2\n", "unknown outside record"},
        {"# marrowick outside 1\n" + kHide + "\n\n", "incomplete outside record"},
        {"# marrowick outside 1\n\n" + kHide + "\n", "incomplete outside record"},
        {"\xff", "stream did not contain valid UTF-8"},
    };
    for (const auto& [text, expected] : cases) {
        folder.write("marrowick-outside.tsv", text);
        EXPECT_EQ(read(), expected) << text;
    }
    // A missing file is an empty list, whereas the empty file in the table above is an error
    // because it has no header.
    std::filesystem::remove(path);
    EXPECT_EQ(read(), "0 edits") << "a missing file";
}

TEST_F(OutsideFile, OverlappingRows) {
    auto site_x = [](const std::string& x) { return with_field(kHide, 2, x); };
    // The first row stands at x 95. A second one 0.15 away overlaps and one 0.25 away does not.
    // Another model, or a height of 11 instead of 10, makes it a separate object, but another
    // listing does not: 1a2b0002 at 95.1 is still refused.
    const std::pair<std::string, std::string_view> cases[] = {
        {site_x("95.15"), "overlapping outside records"},
        {site_x("95.25"), "2 edits"},
        {with_field(kHide, 1, "abcd1235"), "2 edits"},
        {with_field(kHide, 4, "11"), "2 edits"},
        {with_field(site_x("95.1"), 0, "1a2b0002"), "overlapping outside records"},
    };
    for (const auto& [second, expected] : cases) {
        folder.write("marrowick-outside.tsv", "# marrowick outside 1\n" + kHide + "\n" + second);
        EXPECT_EQ(read(), expected) << second;
    }
}

TEST_F(OutsideFile, TheWriterComparesTheDiskFirst) {
    // The writer takes the list the caller believes is on disk, then the list to write. An empty
    // first list agrees with a missing file, which is how the first save gets through.
    const OutsideEdit hide = edit(kHide);
    // The first edit creates the file.
    ASSERT_TRUE(marrowick::save_outside_edits(path, {}, {hide}));
    EXPECT_EQ(read_text(path), "# marrowick outside 1\n" + kHide + "\n");
    // Deleted meanwhile, or edited by hand into another valid list: refused, left as it is.
    std::filesystem::remove(path);
    EXPECT_EQ(marrowick::save_outside_edits(path, {hide}, {}).error(),
              "outside edits changed on disk, reload before editing");
    EXPECT_FALSE(std::filesystem::exists(path));
    // This row is for the same object as the hide, yet the refusal still comes: the lists are
    // compared by content, not by object.
    folder.write("marrowick-outside.tsv", "# marrowick outside 1\n" + kMove + "\n");
    EXPECT_EQ(marrowick::save_outside_edits(path, {hide}, {}).error(),
              "outside edits changed on disk, reload before editing");
    folder.write("marrowick-outside.tsv", "# marrowick outside 2\n");
    // A file that cannot be parsed gives the parser's own text rather than the message about a
    // change, and it is not overwritten.
    EXPECT_EQ(marrowick::save_outside_edits(path, {hide}, {}).error(), "unknown outside record");
    EXPECT_EQ(read_text(path), "# marrowick outside 2\n");
    // The lock file stays behind after a save and after refusals, but no temporary does.
    EXPECT_THAT(testing_support::folder_entries(folder.path()),
                testing::ElementsAre("marrowick-outside.lock", "marrowick-outside.tsv"));
}

class FailingStep : public marrowick::WriteFaults {
public:
    explicit FailingStep(marrowick::WriteStep step, bool kill) : step_(step), kill_(kill) {}
    // Returning 0 lets the step go ahead and an errno makes it fail. With kill_ set the return is
    // never reached, since SIGKILL cannot be caught.
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        if (step != step_) return 0;
        if (kill_) ::raise(SIGKILL);
        return EIO;
    }

private:
    marrowick::WriteStep step_;
    bool kill_;
};

constexpr marrowick::WriteStep kSteps[] = {marrowick::WriteStep::Create,
                                           marrowick::WriteStep::Write, marrowick::WriteStep::Flush,
                                           marrowick::WriteStep::Rename};

TEST_F(OutsideFile, AFailedWriteKeepsTheFile) {
    ASSERT_TRUE(marrowick::save_outside_edits(path, {}, {edit(kHide)}));
    for (auto step : kSteps) {
        FailingStep faults(step, false);
        // The hook is given a pointer to a local object, so it must be taken out again before the
        // scope ends. That is done before the expectations, which also keeps the fault away from
        // later saves.
        marrowick::replace_write_faults(&faults);
        const marrowick::Status saved = marrowick::save_outside_edits(path, {edit(kHide)}, {});
        marrowick::replace_write_faults(nullptr);
        EXPECT_EQ(saved.error(), "cannot save outside edits: Input/output error");
        // The refused save would have left 0 edits, so 1 shows that the old file is still in
        // place.
        EXPECT_EQ(read(), "1 edits");
    }
}

TEST_F(OutsideFile, TheFileIsReplacedThroughMarrowickOutsideTmp) {
    const std::string header = "# marrowick outside 1\n";
    ASSERT_TRUE(marrowick::save_outside_edits(path, {}, {edit(kHide)}));
    // A second name of the file keeps the old text: the file is replaced, never written in place.
    std::filesystem::create_hard_link(path, folder.file("kept.tsv"));
    // Both names refer to one inode after the link. Renaming a new file over the path leaves that
    // inode to kept.tsv, while writing in place would change both texts.
    ASSERT_TRUE(marrowick::save_outside_edits(path, {edit(kHide)}, {edit(kMove)}));
    EXPECT_EQ(read_text(path), header + kMove + "\n");
    EXPECT_EQ(read_text(folder.file("kept.tsv")), header + kHide + "\n");
    // A write that fails half-way leaves its bytes in the temporary of the fixed name.
    FailingStep faults(marrowick::WriteStep::Write, false);
    marrowick::replace_write_faults(&faults);
    const marrowick::Status failed = marrowick::save_outside_edits(path, {edit(kMove)}, {});
    marrowick::replace_write_faults(nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read_text(path), header + kMove + "\n");
    // The list being saved is empty, so the whole text is the 22 characters of the header. The
    // failed write leaves the first 11 of them, "# marrowick".
    EXPECT_EQ(read_text(folder.file("marrowick-outside.tmp")), header.substr(0, header.size() / 2));
    // The next save takes the temporary over and moves it into place.
    ASSERT_TRUE(marrowick::save_outside_edits(path, {edit(kMove)}, {}));
    // Saving an empty list writes the header alone and does not remove the file.
    EXPECT_EQ(read_text(path), header);
    EXPECT_THAT(
        testing_support::folder_entries(folder.path()),
        testing::ElementsAre("kept.tsv", "marrowick-outside.lock", "marrowick-outside.tsv"));
}

TEST_F(OutsideFile, AKillAtEachStepLeavesTheFileWholeOldOrNew) {
    ASSERT_TRUE(marrowick::save_outside_edits(path, {}, {edit(kHide)}));
    const std::string old_text = read_text(path);
    for (auto step : kSteps) {
        // The write runs in a child because the signal would otherwise end the test program. The
        // fault is installed after the fork, so the parent's hook stays untouched.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FailingStep faults(step, true);
            marrowick::replace_write_faults(&faults);
            (void)marrowick::save_outside_edits(path, {edit(kHide)}, {edit(kMove)});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that got through the save would leave by _exit(0) and fail here, so this also
        // proves that the writer reached the step.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(read_text(path), old_text);
    }
    // What the killed writers left behind, such as a lock file or a temporary, must not stop a
    // later save.
    ASSERT_TRUE(marrowick::save_outside_edits(path, {edit(kHide)}, {edit(kMove)}));
    EXPECT_EQ(read_text(path), "# marrowick outside 1\n" + kMove + "\n");
}

TEST_F(OutsideFile, AMoveReplacesTheHideOfTheSameObject) {
    marrowick::OutsideState state;
    state.path = path;
    // Moving the site from x 95 to 80 makes this a different object from kHide, so it has to
    // survive each edit of the other one.
    const OutsideEdit other = edit(with_field(kHide, 2, "80"));
    ASSERT_TRUE(marrowick::commit_outside_edit(state, edit(kHide), false));
    ASSERT_TRUE(marrowick::commit_outside_edit(state, other, false));
    ASSERT_TRUE(marrowick::commit_outside_edit(state, edit(kMove), false));
    // The hide's row is taken out and the move is added at the end, which is why the other object
    // now comes first.
    EXPECT_EQ(read_text(path),
              "# marrowick outside 1\n" + with_field(kHide, 2, "80") + "\n" + kMove + "\n");
    EXPECT_EQ(state.saved, edits());
    // The last argument true takes the object's row out. A hide is passed while the list holds a
    // move, so the match is made on the object and not on the whole row.
    ASSERT_TRUE(marrowick::commit_outside_edit(state, edit(kHide), true)) << "the same object";
    EXPECT_EQ(edits(), std::vector<OutsideEdit>{other});
    // A failed save leaves the state's list as it was.
    folder.write("marrowick-outside.tsv", "# marrowick outside 1\n");
    // The state still lists one edit but the disk now holds none, so the save is refused as
    // changed on disk.
    EXPECT_FALSE(marrowick::commit_outside_edit(state, other, true));
    EXPECT_EQ(state.saved, std::vector<OutsideEdit>{other});
}

}  // namespace
