// The atomic whole-file write: the target is either left as it was or replaced whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "lib/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::temporary_path_for;
using marrowick::write_file_atomically;
using testing_support::folder_entries;
using testing_support::read_text;
using testing_support::TempDir;

std::span<const char> bytes(std::string_view text) {
    return {text.data(), text.size()};
}

TEST(AtomicWrite, TemporaryName) {
    EXPECT_EQ(temporary_path_for("/s/marrowick-owned.tsv", 4711), "/s/marrowick-owned.4711.tmp");
    EXPECT_EQ(temporary_path_for("/s/marrowick-settings", 7), "/s/marrowick-settings.7.tmp");
    EXPECT_EQ(temporary_path_for("/s/a.b.tsv", 7), "/s/a.b.7.tmp");
}

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporary) {
    TempDir folder;
    const std::string target = folder.write("marrowick-owned.tsv", "old\n");
    ASSERT_TRUE(write_file_atomically(target, bytes("new contents\n")));
    EXPECT_EQ(read_text(target), "new contents\n");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"marrowick-owned.tsv"});
}

TEST(AtomicWrite, AStaleTemporaryRefusesTheWriteAndStays) {
    TempDir folder;
    const std::string target = folder.write("marrowick-owned.tsv", "old\n");
    const std::string stale = temporary_path_for(target, getpid());
    folder.write(std::filesystem::path(stale).filename().string(), "stale");
    auto written = write_file_atomically(target, bytes("new\n"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), marrowick::system_error_text(EEXIST));
    EXPECT_EQ(read_text(target), "old\n");
    EXPECT_EQ(read_text(stale), "stale");
}

TEST(AtomicWrite, AFailedRenameLeavesTheOldTargetAndRemovesTheTemporary) {
    TempDir folder;
    // A folder with something in it cannot be replaced by a file.
    const std::string target = folder.mkdir("marrowick-owned.tsv");
    folder.write("marrowick-owned.tsv/inside", "kept");
    auto written = write_file_atomically(target, bytes("new\n"));
    ASSERT_FALSE(written);
    EXPECT_EQ(read_text(target + "/inside"), "kept");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"marrowick-owned.tsv"});
}

TEST(AtomicWrite, AMissingFolderLeavesNothing) {
    TempDir folder;
    auto written =
        write_file_atomically(folder.path() + "/missing/marrowick-owned.tsv", bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), marrowick::system_error_text(ENOENT));
    EXPECT_TRUE(folder_entries(folder.path()).empty());
}

}  // namespace
