// The watched state files: what a look hands out, when it reads again, the program's own
// writes, the watcher thread, and the script thread's cost of asking.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/folders.hpp"
#include "lib/watched_files.hpp"
#include "support/allocation_counter.hpp"
#include "support/syscall_counter.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::WatchedFile;
using marrowick::WatchedRead;
using testing_support::TempDir;

// Each test watches a file of its own: the files live for the process, as the program's do.
WatchedFile& watch(const std::string& name) {
    return *new WatchedFile(name);
}

class WatchedFiles : public ::testing::Test {
protected:
    // The folder is passed through the environment variable, which look() follows. The member save
    // is built before this body runs, so its path is ready here.
    WatchedFiles() { use_folder(save.path()); }
    // This body runs before save is destroyed, so the variable is gone before the folder it names.
    ~WatchedFiles() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    static void use_folder(const std::string& folder) {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), folder.c_str(), 1);
    }

    TempDir save;
};

// The generation counts the reads that differ: 1 for no file, 2 for "one", 3 for the two lines, 4
// for the removed file. The looks in between hand out the same pointer and leave the count alone.
TEST_F(WatchedFiles, ALookHandsOutANewReadOnlyWhenTheFileChanged) {
    WatchedFile& file = watch("marrowick-watched-a.tsv");
    EXPECT_EQ(file.current(), nullptr) << "nothing before the first look";

    file.look();
    std::shared_ptr<const WatchedRead> missing = file.current();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->path, save.file("marrowick-watched-a.tsv"));
    EXPECT_FALSE(missing->exists);
    EXPECT_EQ(missing->failure, "");
    EXPECT_EQ(missing->generation, 1u);
    file.look();
    // Pointers are compared, not contents: a holder can tell that nothing changed without
    // comparing the text.
    EXPECT_EQ(file.current(), missing) << "still no file: the same read";

    save.write("marrowick-watched-a.tsv", "one\n");
    file.look();
    std::shared_ptr<const WatchedRead> first = file.current();
    EXPECT_TRUE(first->exists);
    EXPECT_EQ(first->text, "one\n");
    EXPECT_EQ(first->generation, 2u);
    file.look();
    EXPECT_EQ(file.current(), first) << "an unchanged stamp is not read again";

    // Writing the file again may change its stamp and cause a second read, but equal text must not
    // replace the read handed out. The next real change is therefore generation 3, not 4.
    save.write("marrowick-watched-a.tsv", "one\n");
    file.look();
    EXPECT_EQ(file.current(), first) << "the same text written again is the same read";

    save.write("marrowick-watched-a.tsv", "two lines\nhere\n");
    file.look();
    EXPECT_EQ(file.current()->text, "two lines\nhere\n");
    EXPECT_EQ(file.current()->generation, 3u);
    // The old read is still held here through its shared pointer; a look puts a new object in
    // place and does not write into the old one.
    EXPECT_EQ(first->text, "one\n") << "a read handed out never changes";

    // A file that goes away is a change like any other: a new read with no text, not a null
    // pointer and not the last text kept.
    std::filesystem::remove(save.file("marrowick-watched-a.tsv"));
    file.look();
    EXPECT_FALSE(file.current()->exists);
    EXPECT_EQ(file.current()->text, "");
    EXPECT_EQ(file.current()->generation, 4u);
}

TEST_F(WatchedFiles, AFailureIsHandedOutOnceAndReadAgainUntilTheFileReads) {
    WatchedFile& file = watch("marrowick-watched-b.tsv");
    const std::string path = save.file("marrowick-watched-b.tsv");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a look
    // that did not refuse it would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    file.look();
    std::shared_ptr<const WatchedRead> refused = file.current();
    EXPECT_EQ(refused->failure, path + " is not a regular file");
    EXPECT_FALSE(refused->exists);
    file.look();
    EXPECT_EQ(file.current(), refused) << "the same failure again is no new read";

    // The FIFO has to go first, since writing to its path would open the pipe and not make a
    // regular file.
    std::filesystem::remove(path);
    save.write("marrowick-watched-b.tsv", "mended\n");
    file.look();
    EXPECT_EQ(file.current()->failure, "");
    EXPECT_EQ(file.current()->text, "mended\n");

    // 1 MiB is 1048576 bytes, and the text is one byte longer, the smallest size that is refused.
    save.write("marrowick-watched-b.tsv", std::string((1u << 20) + 1, 'x'));
    file.look();
    EXPECT_EQ(file.current()->failure, path + " is larger than 1 MiB");
    EXPECT_EQ(file.current()->text, "") << "no part of a refused file is handed out";

    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    // With the variable unset there is no folder to look in, so the path is empty and the earlier
    // path does not linger in the read.
    file.look();
    EXPECT_EQ(file.current()->path, "");
    EXPECT_EQ(file.current()->failure,
              "the launcher names no save folder: what the owner has is not known");
}

TEST_F(WatchedFiles, AnotherSaveFolderIsReadAtTheNextLook) {
    WatchedFile& file = watch("marrowick-watched-c.tsv");
    save.write("marrowick-watched-c.tsv", "first profile\n");
    file.look();
    TempDir other;
    other.write("marrowick-watched-c.tsv", "other profile\n");
    // The WatchedFile keeps only its name across the change; the same object must work out its
    // path again from the variable at the next look.
    use_folder(other.path());
    file.look();
    EXPECT_EQ(file.current()->path, other.file("marrowick-watched-c.tsv"));
    EXPECT_EQ(file.current()->text, "other profile\n");
}

TEST_F(WatchedFiles, TheProgramsOwnWriteIsHandedOutAtOnceAndNotReadAgain) {
    WatchedFile& file = watch("marrowick-watched-d.tsv");
    // This look finds no file and makes generation 1, so the noted write below is generation 2.
    file.look();
    const std::string path = save.write("marrowick-watched-d.tsv", "written\n");
    // The file is on disk before the write is noted, and the text is handed in, so current()
    // answers with it although no look came between. The look that follows must find nothing new
    // and keep the same pointer.
    file.note_written(path, "written\n");
    std::shared_ptr<const WatchedRead> written = file.current();
    EXPECT_TRUE(written->exists);
    EXPECT_EQ(written->text, "written\n");
    EXPECT_EQ(written->generation, 2u);
    file.look();
    EXPECT_EQ(file.current(), written);

    save.write("marrowick-watched-d.tsv", "edited outside\n");
    file.look();
    EXPECT_EQ(file.current()->text, "edited outside\n") << "the stamp kept is the write's";
}

TEST_F(WatchedFiles, TheWatcherSeesAnEditFromOutside) {
    WatchedFile& file = watch("marrowick-watched-e.tsv");
    // This test never calls look() itself, so whatever current() hands out was read by the watcher
    // thread.
    ASSERT_TRUE(marrowick::start_files_watcher());
    ASSERT_TRUE(marrowick::start_files_watcher()) << "a second start changes nothing";
    save.write("marrowick-watched-e.tsv", "seen\n");
    // The minute is only an upper bound for a slow machine; the loop ends at the first read that
    // holds the text.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // The pointer may still be null, or the read may date from before the file was written, so
        // both are checked before the loop ends.
        if (auto read = file.current(); read && read->text == "seen\n") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(file.current(), nullptr);
    EXPECT_EQ(file.current()->text, "seen\n");
}

TEST_F(WatchedFiles, AskingForTheReadCostsNoSystemCallAndNoAllocation) {
    WatchedFile& file = watch("marrowick-watched-f.tsv");
    save.write("marrowick-watched-f.tsv", "kept\n");
    // Without this look current() would be null, and the rounds below, which dereference it
    // unchecked, would crash.
    file.look();
    uint64_t calls = 0;
    uint64_t allocations = 0;
    bool answered = true;
    std::string refused;
    std::vector<long> numbers;
    // The counter watches the thread that calls it, so the asking is done on a separate thread,
    // and the results are read only after the join.
    std::thread asker([&] {
        testing_support::SyscallCounter counter;
        if (!counter.watch_calling_thread()) {
            // The reason is carried out of the thread as text because GTEST_SKIP returns only from
            // the function it stands in, here the lambda and not the test.
            refused = counter.failure();
            return;
        }
        // The thread's first call sets up what a sanitizer keeps for it; the rounds counted
        // come after.
        answered = file.current() != nullptr;
        testing_support::AllocationCounter allocated;
        counter.start();
        // The result is joined with the earlier rounds, so a single wrong answer among the hundred
        // stays visible.
        for (int i = 0; i < 100; ++i)
            answered = file.current()->exists && answered;
        counter.stop();
        calls = counter.count();
        numbers = counter.numbers();
        allocations = allocated.count();
    });
    asker.join();
    if (!refused.empty()) GTEST_SKIP() << refused;
    EXPECT_TRUE(answered);
    EXPECT_EQ(calls, 0u) << "system calls " << testing::PrintToString(numbers);
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
