// Whole-file reads that never wait and never take more than a file of their kind holds, and the
// atomic whole-file write: the target is either left as it was or replaced whole.
//
// Sections:
//   1. Reads and opens of files that are no regular file or too large
//   2. The atomic write
//   3. Writers killed in the middle of a write
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::FileKind;
using marrowick::read_file;
using marrowick::Result;
using marrowick::size_limit_of;
using marrowick::system_error_text;
using marrowick::temporary_path_for;
using marrowick::write_file_atomically;
using testing_support::BadFile;
using testing_support::folder_entries;
using testing_support::name_of;
using testing_support::put_bad_file;
using testing_support::read_text;
using testing_support::TempDir;

namespace fs = std::filesystem;

std::span<const char> bytes(std::string_view text) {
    return {text.data(), text.size()};
}

// ---- 1. Reads and opens of files that are no regular file or too large -----------------------

TEST(ReadFile, BadFilesAreRefusedWithoutWaiting) {
    TempDir folder;
    const std::string path = folder.file("table.tsv");
    struct Case {
        BadFile kind;
        Result<std::string> answer;
    };
    const Case cases[] = {
        {BadFile::Fifo, marrowick::fail("table.tsv is not a regular file")},
        {BadFile::Folder, marrowick::fail(system_error_text(EISDIR))},
        {BadFile::Device, marrowick::fail("table.tsv is not a regular file")},
        {BadFile::Oversized, marrowick::fail("table.tsv is larger than 64 MiB")},
        {BadFile::Empty, std::string()},
        {BadFile::NulFilled, std::string(4096, '\0')},
    };
    for (const Case& c : cases) {
        put_bad_file(path, c.kind, size_limit_of(FileKind::Table));
        EXPECT_EQ(read_file(path), c.answer) << name_of(c.kind);
        auto present = marrowick::read_file_if_present(path);
        EXPECT_EQ(present ? present->value_or("none") : present.error(),
                  c.answer ? *c.answer : c.answer.error())
            << name_of(c.kind);
    }
    EXPECT_EQ(marrowick::read_file_if_present(folder.file("missing")),
              Result<std::optional<std::string>>(std::nullopt));
}

TEST(ReadFile, EachKindHasItsOwnLimit) {
    TempDir folder;
    const std::string path = folder.file("big");
    const uint64_t table_limit = size_limit_of(FileKind::Table);
    EXPECT_EQ(table_limit, uint64_t{64} << 20);
    EXPECT_EQ(size_limit_of(FileKind::Picture), uint64_t{256} << 20);

    ASSERT_EQ(::truncate(folder.write("big", "").c_str(), static_cast<off_t>(table_limit)), 0);
    auto at_limit = read_file(path);
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->size(), table_limit) << "a file of exactly the limit is read";

    put_bad_file(path, BadFile::Oversized, table_limit);
    auto picture = read_file(path, FileKind::Picture);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->size(), table_limit + 1) << "a picture may be larger than a table";
    put_bad_file(path, BadFile::Oversized, size_limit_of(FileKind::Picture));
    EXPECT_EQ(read_file(path, FileKind::Picture).error(), "big is larger than 256 MiB");
}

TEST(OpenRegularFile, AppendingToAFileThatIsNoRegularFileFailsWithoutWaiting) {
    TempDir folder;
    const std::string path = folder.file("marrowick.log");
    for (BadFile kind : {BadFile::Fifo, BadFile::Folder, BadFile::Device}) {
        put_bad_file(path, kind, 0);
        auto opened = marrowick::open_regular_file(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
        ASSERT_FALSE(opened) << name_of(kind);
        EXPECT_EQ(opened.error(), kind == BadFile::Folder ? system_error_text(EISDIR)
                                                          : "marrowick.log is not a regular file")
            << name_of(kind);
    }
    // A FIFO that has a reader opens at once for writing; it is refused all the same.
    put_bad_file(path, BadFile::Fifo, 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto opened = marrowick::open_regular_file(path, O_WRONLY | O_APPEND, 0);
    ::close(reader);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "marrowick.log is not a regular file");

    fs::remove(path);
    auto created = marrowick::open_regular_file(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(::write(*created, "line\n", 5), 5) << "the descriptor blocks as usual";
    EXPECT_EQ(::fcntl(*created, F_GETFL) & O_NONBLOCK, 0);
    ::close(*created);
    EXPECT_EQ(read_text(path), "line\n");
}

// ---- 2. The atomic write -----------------------------------------------------------------------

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

// An earlier run with the same process id was killed in the middle of its write.
TEST(AtomicWrite, AStaleTemporaryIsRemovedAndTheWriteGoesOn) {
    TempDir folder;
    const std::string target = folder.write("marrowick-owned.tsv", "old\n");
    const std::string stale = temporary_path_for(target, getpid());
    folder.write(fs::path(stale).filename().string(), "stale and longer than the new text");
    auto written = write_file_atomically(target, bytes("new\n"));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_text(target), "new\n");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"marrowick-owned.tsv"});
}

TEST(AtomicWrite, ATemporaryThatAnotherWriterHoldsRefusesTheWriteAndStays) {
    TempDir folder;
    const std::string target = folder.write("marrowick-owned.tsv", "old\n");
    const std::string held = temporary_path_for(target, 4711);
    folder.write(fs::path(held).filename().string(), "being written");
    // A lock of its own open file, as another writer's would be.
    const int writer = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    auto written = write_file_atomically(target, bytes("new\n"), 4711);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), system_error_text(EEXIST));
    EXPECT_EQ(read_text(target), "old\n");
    EXPECT_EQ(read_text(held), "being written");
    ::close(writer);
    EXPECT_TRUE(write_file_atomically(target, bytes("new\n"), 4711)) << "once the writer is gone";
    EXPECT_EQ(read_text(target), "new\n");
}

TEST(AtomicWrite, ALinkedTargetHasTheFileItLeadsToReplaced) {
    TempDir folder;
    const std::string synced = folder.write("synced/marrowick-owned.tsv", "old\n");
    const std::string save = folder.mkdir("save");
    ASSERT_EQ(::symlink("../synced/marrowick-owned.tsv", (save + "/marrowick-owned.tsv").c_str()),
              0);
    ASSERT_TRUE(write_file_atomically(save + "/marrowick-owned.tsv", bytes("new\n")));
    EXPECT_TRUE(fs::is_symlink(save + "/marrowick-owned.tsv")) << "the link stays a link";
    EXPECT_EQ(read_text(synced), "new\n");
    EXPECT_EQ(folder_entries(save), std::vector<std::string>{"marrowick-owned.tsv"});
    EXPECT_EQ(folder_entries(folder.path() + "/synced"),
              std::vector<std::string>{"marrowick-owned.tsv"});

    // A chain of links that ends nowhere yet: the file at its end is made.
    ASSERT_EQ(::symlink("parked-link", (save + "/marrowick-parked.tsv").c_str()), 0);
    ASSERT_EQ(
        ::symlink((folder.path() + "/synced/parked.tsv").c_str(), (save + "/parked-link").c_str()),
        0);
    ASSERT_TRUE(write_file_atomically(save + "/marrowick-parked.tsv", bytes("parked\n")));
    EXPECT_EQ(read_text(folder.path() + "/synced/parked.tsv"), "parked\n");
    EXPECT_TRUE(fs::is_symlink(save + "/marrowick-parked.tsv"));

    // Links that lead round in a circle name no file.
    ASSERT_EQ(::symlink("loop-b", (save + "/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (save + "/loop-b").c_str()), 0);
    auto looped = write_file_atomically(save + "/loop-a", bytes("x"));
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.error(), system_error_text(ELOOP));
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
    EXPECT_EQ(written.error(), system_error_text(ENOENT));
    EXPECT_TRUE(folder_entries(folder.path()).empty());
}

// ---- 3. Writers killed in the middle of a write -----------------------------------------------

// The text of write number `round`: large enough that most kills land inside a write.
std::string version_text(uint32_t round) {
    std::string text(256 * 1024, static_cast<char>('a' + round % 26));
    text.replace(0, 10, fmt::format("{:010}", round));
    return text;
}

bool is_whole_version(const std::string& text) {
    if (text.size() != 256 * 1024) return false;
    const uint32_t round = static_cast<uint32_t>(std::stoul(text.substr(0, 10)));
    return text == version_text(round);
}

struct WriterArguments {
    std::string target;
    int report;              // the pipe's end that the writer reports on
    std::optional<int> pid;  // a forced process id for the temporary's name
    uint32_t first_round;
};

// Writes the file again and again, reporting 'w' after each write, or 'E' and stopping when a
// write fails.
int run_writer(void* raw) {
    const auto& arguments = *static_cast<const WriterArguments*>(raw);
    for (uint32_t round = arguments.first_round;; ++round) {
        const std::string text = version_text(round);
        const auto written =
            arguments.pid ? write_file_atomically(arguments.target, bytes(text), *arguments.pid)
                          : write_file_atomically(arguments.target, bytes(text));
        const char report = written ? 'w' : 'E';
        if (::write(arguments.report, &report, 1) != 1 || !written) _exit(1);
    }
}

// The writer as process 1 of a pid namespace of its own, as sandboxed games often run; where
// the machine allows no namespace, an ordinary child that names its temporary for process 1.
pid_t start_writer(WriterArguments& arguments, std::vector<char>& stack, bool own_namespace) {
    if (own_namespace) {
        return ::clone(run_writer, stack.data() + stack.size(), CLONE_NEWPID | SIGCHLD, &arguments);
    }
    arguments.pid = 1;
    const pid_t child = ::fork();
    if (child == 0) _exit(run_writer(&arguments));
    return child;
}

TEST(AtomicWrite, WritersKilledMidWriteWithARepeatedProcessIdNeverStopLaterWrites) {
    TempDir folder;
    const std::string target = folder.file("marrowick-owned.tsv");
    std::vector<char> stack(1 << 20);
    WriterArguments probe{target, -1, std::nullopt, 0};
    const pid_t tried = ::clone([](void*) { return 0; }, stack.data() + stack.size(),
                                CLONE_NEWPID | SIGCHLD, &probe);
    const bool own_namespace = tried > 0;
    if (tried > 0) ::waitpid(tried, nullptr, 0);
    RecordProperty("own_pid_namespace", own_namespace ? "yes" : "no");

    constexpr int kRounds = 150;
    int left_behind = 0;
    uint32_t seed = 12345;
    for (int round = 0; round < kRounds; ++round) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        WriterArguments arguments{target, reports[1], std::nullopt,
                                  static_cast<uint32_t>(round) * 1000};
        const pid_t writer = start_writer(arguments, stack, own_namespace);
        ASSERT_GT(writer, 0);
        ::close(reports[1]);
        // Let it finish one to three writes, then kill it wherever it is.
        seed = seed * 1103515245 + 12345;
        const int writes = 1 + static_cast<int>((seed >> 16) % 3);
        for (int i = 0; i < writes; ++i) {
            char report = 0;
            ASSERT_EQ(::read(reports[0], &report, 1), 1) << "round " << round;
            ASSERT_EQ(report, 'w') << "round " << round << ": a write failed after a kill";
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ::close(reports[0]);
        ASSERT_TRUE(is_whole_version(read_text(target))) << "round " << round;
        if (fs::exists(temporary_path_for(target, 1))) ++left_behind;
    }
    RecordProperty("temporaries_left_behind", left_behind);
    EXPECT_GT(left_behind, 0) << "no kill landed inside a write: the test proved nothing";
}

}  // namespace
