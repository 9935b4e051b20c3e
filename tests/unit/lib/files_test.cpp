// Whole-file reads that never wait and never take more than a file of their kind holds, and the
// atomic whole-file write: the target is either left as it was or replaced whole, only a
// regular file is ever replaced, and what killed writers left beside it is cleared away.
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

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "lib/write_faults.hpp"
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
        {BadFile::Oversized, marrowick::fail("table.tsv is larger than 16 MiB")},
        {BadFile::Empty, std::string()},
        {BadFile::NulFilled, std::string(4096, '\0')},
    };
    for (const Case& c : cases) {
        put_bad_file(path, c.kind, size_limit_of(FileKind::Table));
        EXPECT_EQ(read_file(path, FileKind::Table), c.answer) << name_of(c.kind);
        auto present = marrowick::read_file_if_present(path, FileKind::Table);
        EXPECT_EQ(present ? present->value_or("none") : present.error(),
                  c.answer ? *c.answer : c.answer.error())
            << name_of(c.kind);
    }
    EXPECT_EQ(marrowick::read_file_if_present(folder.file("missing"), FileKind::Table),
              Result<std::optional<std::string>>(std::nullopt));
}

TEST(ReadFile, EachKindHasItsOwnLimit) {
    TempDir folder;
    const std::string path = folder.file("big");
    // Refused from the size the system gives, before a byte is read.
    const std::pair<FileKind, const char*> refusals[] = {
        {FileKind::StateFile, "big is larger than 1 MiB"},
        {FileKind::Ledger, "big is larger than 16 MiB"},
        {FileKind::Layout, "big is larger than 32 MiB"},
        {FileKind::Table, "big is larger than 16 MiB"},
        {FileKind::SystemText, "big is larger than 64 MiB"},
        {FileKind::Picture, "big is larger than 256 MiB"},
        {FileKind::Ticket, "big is larger than 8 KiB"},
    };
    for (const auto& [kind, refusal] : refusals) {
        put_bad_file(path, BadFile::Oversized, size_limit_of(kind));
        auto read = read_file(path, kind);
        EXPECT_EQ(read ? "read" : read.error(), refusal);
    }

    const uint64_t state_limit = size_limit_of(FileKind::StateFile);
    ASSERT_EQ(::truncate(folder.write("big", "").c_str(), static_cast<off_t>(state_limit)), 0);
    auto at_limit = read_file(path, FileKind::StateFile);
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->size(), state_limit) << "a file of exactly the limit is read";

    put_bad_file(path, BadFile::Oversized, state_limit);
    auto table = read_file(path, FileKind::Table);
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->size(), state_limit + 1) << "a table may be larger than a state file";
}

// A refusal names the file already: the caller's name for it takes the name's place.
TEST(ReadFile, AFailureNamesTheFileOnce) {
    struct Case {
        std::string_view shown;
        std::string_view failure;
        std::string_view named;
    };
    const Case cases[] = {
        {"/s/marrowick-owned.tsv", "marrowick-owned.tsv is not a regular file",
         "/s/marrowick-owned.tsv is not a regular file"},
        {"/s/marrowick-owned.tsv", "marrowick-owned.tsv is larger than 1 MiB",
         "/s/marrowick-owned.tsv is larger than 1 MiB"},
        {"/s/marrowick-owned.tsv", "not enough memory for marrowick-owned.tsv",
         "not enough memory for marrowick-owned.tsv"},
        {"marrowick-settings.tsv", "marrowick-settings.tsv is being written by another game",
         "marrowick-settings.tsv is being written by another game"},
        {"/s/marrowick-owned.tsv", "Permission denied",
         "/s/marrowick-owned.tsv: Permission denied"},
        // Only this file's name is taken for a refusal of its own.
        {"/s/marrowick-owned.tsv", "marrowick-owned.bak is not a regular file",
         "/s/marrowick-owned.tsv: marrowick-owned.bak is not a regular file"},
        {"/s/owned", "owned.tsv is not a regular file",
         "/s/owned: owned.tsv is not a regular file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::name_file_in(c.shown, c.failure), c.named) << c.failure;
    }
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

// Only a regular file is replaced: a state file linked to a device or a FIFO, as a hostile run
// may leave it, keeps the node it leads to, and so does one that is itself no regular file.
TEST(AtomicWrite, ATargetThatIsNoRegularFileIsRefusedAndKept) {
    TempDir folder;
    const std::string save = folder.mkdir("save");
    const std::string node = folder.file("nodes/node");
    const std::string owned = save + "/marrowick-owned.tsv";
    struct Case {
        BadFile kind;
        std::string refusal;
    };
    const Case cases[] = {
        {BadFile::Device, "marrowick-owned.tsv is not a regular file"},
        {BadFile::Fifo, "marrowick-owned.tsv is not a regular file"},
        {BadFile::Folder, system_error_text(EISDIR)},
    };
    for (bool linked : {true, false}) {
        for (const Case& c : cases) {
            const std::string target = linked ? node : owned;
            put_bad_file(target, c.kind, 0);
            if (linked) {
                ASSERT_EQ(::symlink(node.c_str(), owned.c_str()), 0);
            }
            const fs::file_type type = fs::status(target).type();
            auto written = write_file_atomically(owned, bytes("new\n"));
            ASSERT_FALSE(written) << name_of(c.kind);
            EXPECT_EQ(written.error(), c.refusal) << name_of(c.kind) << (linked ? ", linked" : "");
            EXPECT_EQ(fs::status(target).type(), type) << name_of(c.kind);
            EXPECT_EQ(folder_entries(save), std::vector<std::string>{"marrowick-owned.tsv"})
                << name_of(c.kind) << ": nothing was left beside it";
            EXPECT_EQ(fs::is_symlink(owned), linked);
            fs::remove_all(target);
            fs::remove(owned);
        }
    }
}

// Fails the rename of every atomic write.
class FailingRename : public marrowick::WriteFaults {
public:
    FailingRename() { marrowick::replace_write_faults(this); }
    ~FailingRename() override { marrowick::replace_write_faults(nullptr); }
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        return step == marrowick::WriteStep::Rename ? EIO : 0;
    }
};

TEST(AtomicWrite, AFailedRenameLeavesTheOldTargetAndRemovesTheTemporary) {
    TempDir folder;
    const std::string target = folder.write("marrowick-owned.tsv", "old\n");
    {
        const FailingRename failing;
        auto written = write_file_atomically(target, bytes("new\n"));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), system_error_text(EIO));
    }
    EXPECT_EQ(read_text(target), "old\n");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"marrowick-owned.tsv"});
}

// Killed writers of other process ids leave their temporaries: the next write clears away
// those that no writer holds, and nothing else.
TEST(AtomicWrite, TemporariesThatNoWriterHoldsAreRemovedBeforeAWrite) {
    TempDir folder;
    const std::string target = folder.write("marrowick-owned.tsv", "old\n");
    for (const char* stale : {"marrowick-owned.123.tmp", "marrowick-owned.4294967296.tmp"}) {
        folder.write(stale, "left by a killed writer");
    }
    folder.write("marrowick-owned.555.tmp", "being written");
    const int writer = ::open(folder.file("marrowick-owned.555.tmp").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // Names of other files, and things that are no temporary file, stay.
    const std::vector<std::string> kept = {"marrowick-owned.tmp", "marrowick-owned.12a.tmp",
                                           "marrowick-owned.1.tmp.old", "marrowick-parked.5.tmp",
                                           "old-marrowick-owned.5.tmp"};
    for (const std::string& name : kept)
        folder.write(name, "kept");
    folder.write("elsewhere", "the end of a link");
    ASSERT_EQ(::symlink("elsewhere", folder.file("marrowick-owned.9.tmp").c_str()), 0);
    folder.mkdir("marrowick-owned.8.tmp");
    put_bad_file(folder.file("marrowick-owned.7.tmp"), BadFile::Fifo, 0);

    ASSERT_TRUE(write_file_atomically(target, bytes("new\n")));
    ::close(writer);
    EXPECT_EQ(read_text(target), "new\n");
    std::vector<std::string> expected = kept;
    for (const char* name :
         {"elsewhere", "marrowick-owned.555.tmp", "marrowick-owned.7.tmp", "marrowick-owned.8.tmp",
          "marrowick-owned.9.tmp", "marrowick-owned.tsv"}) {
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_entries(folder.path()), expected);
    EXPECT_EQ(read_text(folder.file("elsewhere")), "the end of a link");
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

// Stops a writer between writing its temporary and moving it over the target, after telling
// the test so: a kill there always lands inside a write.
class ParkBeforeRename : public marrowick::WriteFaults {
public:
    ParkBeforeRename(int report, int full_writes) : report_(report), full_writes_(full_writes) {}
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        if (step != marrowick::WriteStep::Rename || full_writes_-- > 0) return 0;
        const char parked = 'p';
        if (::write(report_, &parked, 1) != 1) _exit(1);
        for (;;)
            ::pause();
    }

private:
    int report_;
    int full_writes_;
};

struct WriterArguments {
    std::string target;
    int report;              // the pipe's end that the writer reports on
    std::optional<int> pid;  // a forced process id for the temporary's name
    uint32_t first_round;
    std::optional<int> park_after;  // full writes before the writer parks before a rename
};

// Writes the file again and again, reporting 'w' after each write, or 'E' and stopping when a
// write fails; told to park, it reports 'p' and stops before the rename of that write.
int run_writer(void* raw) {
    const auto& arguments = *static_cast<const WriterArguments*>(raw);
    std::optional<ParkBeforeRename> park;
    if (arguments.park_after) {
        park.emplace(arguments.report, *arguments.park_after);
        marrowick::replace_write_faults(&*park);
    }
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
    WriterArguments probe{target, -1, std::nullopt, 0, std::nullopt};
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
        // Let it finish one to three writes, then kill it: wherever it is, or, every other
        // round, parked inside its next write so that a kill surely lands there.
        seed = seed * 1103515245 + 12345;
        const int writes = 1 + static_cast<int>((seed >> 16) % 3);
        const bool parks = round % 2 == 1;
        WriterArguments arguments{target, reports[1], std::nullopt,
                                  static_cast<uint32_t>(round) * 1000,
                                  parks ? std::optional<int>(writes) : std::nullopt};
        const pid_t writer = start_writer(arguments, stack, own_namespace);
        ASSERT_GT(writer, 0);
        ::close(reports[1]);
        for (int i = 0; i < writes + (parks ? 1 : 0); ++i) {
            char report = 0;
            ASSERT_EQ(::read(reports[0], &report, 1), 1) << "round " << round;
            ASSERT_EQ(report, i < writes ? 'w' : 'p')
                << "round " << round << ": a write failed after a kill";
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ::close(reports[0]);
        ASSERT_TRUE(is_whole_version(read_text(target))) << "round " << round;
        const bool left = fs::exists(temporary_path_for(target, 1));
        if (parks) {
            EXPECT_TRUE(left) << "round " << round << ": a parked writer left nothing";
        }
        if (left) ++left_behind;
    }
    RecordProperty("temporaries_left_behind", left_behind);
    EXPECT_GT(left_behind, 0) << "no kill landed inside a write: the test proved nothing";
}

// Writers of other process ids killed in the middle of their writes: what they leave beside
// the file lasts only until the next write.
TEST(AtomicWrite, TemporariesOfKilledWritersGoAtTheNextWrite) {
    TempDir folder;
    const std::string target = folder.file("marrowick-layout.tsv");
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const int full_writes = 1 + round % 2;
        WriterArguments arguments{target, reports[1], 20000 + round,
                                  static_cast<uint32_t>(round) * 1000, full_writes};
        const pid_t writer = ::fork();
        if (writer == 0) _exit(run_writer(&arguments));
        ASSERT_GT(writer, 0);
        ::close(reports[1]);
        for (int i = 0; i < full_writes; ++i) {
            char report = 0;
            ASSERT_EQ(::read(reports[0], &report, 1), 1) << "round " << round;
            ASSERT_EQ(report, 'w') << "round " << round;
        }
        char parked = 0;
        ASSERT_EQ(::read(reports[0], &parked, 1), 1) << "round " << round;
        ASSERT_EQ(parked, 'p') << "round " << round;
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ::close(reports[0]);
        // Exactly the one the killed writer was writing: its own earlier writes and every
        // earlier writer's leftover were cleared by the writes of this round.
        const auto entries = folder_entries(folder.path());
        ASSERT_EQ(entries.size(), 2u) << "round " << round;
        const std::string own = fs::path(temporary_path_for(target, 20000 + round)).filename();
        EXPECT_EQ(std::ranges::count(entries, own), 1) << "round " << round;
        EXPECT_TRUE(is_whole_version(read_text(target))) << "round " << round;
    }
    ASSERT_TRUE(write_file_atomically(target, bytes(version_text(1))));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"marrowick-layout.tsv"});
}

}  // namespace
