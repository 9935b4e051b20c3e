// Log lines: to the host at level 2, and to marrowick.log with the seconds since it opened.
#include <gtest/gtest.h>

#include "lib/host.hpp"
#include "lib/log.hpp"
#include "support/bad_files.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::format_log_file_line;
using testing_support::FakeClock;
using testing_support::GameFixture;
using testing_support::read_text;

// The seconds are right-aligned in nine characters and rounded to three decimals: 12.5 gets three
// spaces in front, .78951 rounds up to .790, and a longer number widens the field instead of being
// cut.
TEST(LogLine, FileForm) {
    EXPECT_EQ(format_log_file_line(12.5, "text"), "[   12.500] text\n");
    EXPECT_EQ(format_log_file_line(0.0004, "x"), "[    0.000] x\n");
    EXPECT_EQ(format_log_file_line(123456.78951, "y"), "[123456.790] y\n");
}

TEST(LogLine, GoesToTheHostAndThenToTheFile) {
    FakeClock clock;
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    marrowick::log_line("before the file");
    marrowick::open_log_file(game.mod_folder);
    // The stamp counts from the opening of the file, so 12500 ms on the fake clock give 12.500.
    // Both later lines carry the same stamp because nothing moves the clock between them.
    clock.advance(std::chrono::milliseconds(12500));
    marrowick::log_line("after 12.5 s");
    // Once the host is released, a line still reaches the file, while the host's log stays at two
    // entries.
    marrowick::release_host();
    marrowick::log_line("without a host");

    EXPECT_EQ(read_text(game.mod_folder + "/marrowick.log"),
              "[   12.500] after 12.5 s\n[   12.500] without a host\n");
    auto log = game.host.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "before the file");
    EXPECT_EQ(log[1].text, "after 12.5 s");
    EXPECT_EQ(log[1].level, 2u);
}

// No fake clock runs here, so the stamp can't be foretold and the text is checked by its start and
// end alone.
TEST(LogLine, TheFileIsAppendedAndASecondOpenKeepsTheFirst) {
    GameFixture game;
    const std::string first = game.root.write("one/marrowick.log", "earlier run\n");
    game.root.mkdir("two");
    marrowick::open_log_file(game.root.path() + "/one");
    marrowick::open_log_file(game.root.path() + "/two");
    marrowick::log_line("now");
    std::string text = read_text(first);
    EXPECT_TRUE(text.starts_with("earlier run\n[")) << text;
    EXPECT_TRUE(text.ends_with("] now\n")) << text;
    // A file in the second folder is allowed as long as it is empty; what counts is that no line
    // went there.
    EXPECT_FALSE(std::filesystem::exists(game.root.path() + "/two/marrowick.log") &&
                 !read_text(game.root.path() + "/two/marrowick.log").empty());
}

TEST(LogLine, AFailedOpenLeavesTheHostLogOnly) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    // The folder is never made, so the open has nowhere to put its file.
    marrowick::open_log_file(game.root.path() + "/missing/folder");
    marrowick::log_line("still told");
    EXPECT_TRUE(game.host.has_logged("still told"));
}

// A FIFO in place of the log would hold up its open for ever, and start-up with it: it leaves
// the host's log only.
TEST(LogLine, AFileThatIsNoRegularFileLeavesTheHostLogOnly) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    const std::string fifo = game.root.path() + "/fifo/marrowick.log";
    testing_support::put_bad_file(fifo, testing_support::BadFile::Fifo, 0);
    marrowick::open_log_file(game.root.path() + "/fifo");
    marrowick::log_line("still told");
    EXPECT_TRUE(game.host.has_logged("still told"));
    // Still a FIFO afterwards: the open neither removed it nor put a regular file in its place.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
