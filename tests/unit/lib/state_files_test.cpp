// The lock file beside a state file: one writer at a time, in this process or another, taken
// without waiting or asked again for a bounded moment through the clock, and a FIFO or a device
// in its place a failure at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "lib/state_files.hpp"
#include "support/bad_files.hpp"
#include "support/fake_clock.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::lock_state_file;
using testing_support::BadFile;
using testing_support::TempDir;

constexpr std::string_view kBusy = "marrowick-owned.tsv is being written by another game";

TEST(StateFileLock, OneWriterAtATimeInThisProcessOrAnother) {
    TempDir folder;
    const std::string owned = folder.file("marrowick-owned.tsv");
    EXPECT_EQ(marrowick::lock_path_for(owned), folder.file("marrowick-owned.lock"));
    {
        auto first = lock_state_file(owned);
        ASSERT_TRUE(first) << first.error();
        EXPECT_EQ(lock_state_file(owned).error(), kBusy) << "another writer of this process";
        auto tried = marrowick::try_lock_state_file(owned);
        ASSERT_TRUE(tried) << tried.error();
        EXPECT_FALSE(*tried);
        EXPECT_TRUE(lock_state_file(folder.file("marrowick-parked.tsv")))
            << "another file has a lock of its own";
    }
    // Created for everyone, as the other lock files are; it stays when the lock goes.
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("marrowick-owned.lock").c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    auto released = lock_state_file(owned);
    ASSERT_TRUE(released) << "the lock went with its holder";
    const int fd = released->release();
    EXPECT_EQ(lock_state_file(owned).error(), kBusy) << "held by the descriptor given up";
    ::close(fd);
    {
        const testing_support::LockHeldElsewhere other(folder.file("marrowick-owned.lock"));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(lock_state_file(owned).error(), kBusy) << "another process";
    }
    EXPECT_TRUE(lock_state_file(owned));
}

TEST(StateFileLock, ALockFileThatCannotBeOpenedFailsAtOnce) {
    TempDir folder;
    const std::string owned = folder.file("marrowick-owned.tsv");
    struct Case {
        BadFile kind;
        std::string failure;  // of `lock_state_file`, which names the lock file
        std::string bare;     // of `try_lock_state_file`
    };
    const Case cases[] = {
        {BadFile::Fifo, "marrowick-owned.lock is not a regular file",
         "marrowick-owned.lock is not a regular file"},
        {BadFile::Device, "marrowick-owned.lock is not a regular file",
         "marrowick-owned.lock is not a regular file"},
        {BadFile::Folder, "marrowick-owned.lock: Is a directory", "Is a directory"},
    };
    for (const Case& c : cases) {
        testing_support::put_bad_file(folder.file("marrowick-owned.lock"), c.kind, 0);
        auto lock = lock_state_file(owned);
        ASSERT_FALSE(lock) << name_of(c.kind);
        EXPECT_EQ(lock.error(), c.failure) << name_of(c.kind);
        EXPECT_EQ(marrowick::try_lock_state_file(owned).error(), c.bare) << name_of(c.kind);
    }
    EXPECT_EQ(lock_state_file(folder.file("missing/marrowick-owned.tsv")).error(),
              "marrowick-owned.lock: No such file or directory");
}

// Asked again while another game holds the lock: taken once the other lets go, the failure of
// a busy lock only after the patience has passed on the clock (and no later), and a lock file
// that cannot be opened a failure at once, without a wait.
TEST(StateFileLock, WithPatienceTheLockIsAskedAgainUntilTheMomentHasPassed) {
    testing_support::FakeClock clock;
    TempDir folder;
    const std::string owned = folder.file("marrowick-owned.tsv");
    constexpr auto kPatience = std::chrono::seconds(3);

    auto other =
        std::make_unique<testing_support::LockHeldElsewhere>(folder.file("marrowick-owned.lock"));
    ASSERT_TRUE(other->held());
    double start = clock.seconds();
    clock.on_sleep([&] {
        if (clock.seconds() - start >= 1.0) other.reset();
    });
    auto taken = marrowick::lock_state_file_within(owned, kPatience);
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_GE(clock.seconds() - start, 1.0);
    EXPECT_LT(clock.seconds() - start, 1.1) << "asked again a few times a second";
    clock.on_sleep({});
    *taken = marrowick::StateFileLock(-1);

    {
        const testing_support::LockHeldElsewhere held(folder.file("marrowick-owned.lock"));
        ASSERT_TRUE(held.held());
        start = clock.seconds();
        EXPECT_EQ(marrowick::lock_state_file_within(owned, kPatience).error(), kBusy);
        EXPECT_DOUBLE_EQ(clock.seconds() - start, 3.0) << "the patience, and no longer";
        start = clock.seconds();
        EXPECT_EQ(lock_state_file(owned).error(), kBusy);
        EXPECT_EQ(clock.seconds(), start) << "without patience, no wait";
    }

    testing_support::put_bad_file(folder.file("marrowick-owned.lock"), BadFile::Fifo, 0);
    start = clock.seconds();
    EXPECT_EQ(marrowick::lock_state_file_within(owned, kPatience).error(),
              "marrowick-owned.lock is not a regular file");
    EXPECT_EQ(clock.seconds(), start);
}

}  // namespace
