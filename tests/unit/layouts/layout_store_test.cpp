// The layout store and its saver thread: opening under the lock file, the checks that keep a
// damaged, newer or missing file untouched, saves with their backup, the refusal to overwrite
// a file changed on disk, the retries, and a writer killed in the middle of its saves.
//
// Sections: the fixtures and waits; opening; saving; the start-up check; the killed writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "host/host_double.hpp"
#include "layouts/layout_store.hpp"
#include "lib/host.hpp"
#include "lib/write_faults.hpp"
#include "support/allocation_counter.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::format_layout;
using marrowick::HomeLayout;
using marrowick::LayoutError;
using marrowick::LayoutSaveStatus;
using marrowick::LayoutStore;
using marrowick::parse_layout;
using marrowick::poll_layout_store;
using marrowick::start_layout_store;
using marrowick::store_home_layout;
using testing_support::BadFile;
using testing_support::folder_entries;
using testing_support::put_bad_file;
using testing_support::read_text;
using testing_support::TempDir;
using Kind = marrowick::LayoutError::Kind;

// An upper bound for waits on real threads and processes. A passing wait returns as soon as its
// event comes; only a failing one uses up the time.
constexpr auto kPatience = std::chrono::seconds(20);

// ---- The fixtures and waits ----

// A home with `pieces` moved pieces; its key and receipt are `n`.
HomeLayout home(uint32_t n, int pieces = 1) {
    HomeLayout layout;
    layout.key = n;
    // The receipt is offset by 1000, so home(3) carries 1003. The killed writer test subtracts the
    // 1000 again to learn which revision it reads.
    layout.receipt_time = 1000 + n;
    for (int i = 0; i < pieces; ++i) {
        marrowick::PieceKey chair;
        // x repeats n, which ties each row to its revision. The step of 2.25 in y keeps the pieces
        // far enough apart to be separate rows.
        chair.position = {static_cast<float>(n), 2.25f * static_cast<float>(i), 3};
        chair.model = 0xabc;
        chair.room_point = {1, 1, 1};
        chair.tag = 7;
        // The shared target differs from the built positions used here, so set_layout_row keeps a
        // row for each piece.
        marrowick::set_layout_row(layout.rows, chair, 5, marrowick::Pose{{9, 9, 9}, 0.5f});
    }
    return layout;
}

std::vector<HomeLayout> homes(uint32_t count, int pieces = 1) {
    std::vector<HomeLayout> list;
    for (uint32_t n = 1; n <= count; ++n)
        list.push_back(home(n, pieces));
    // Keys run upwards from 1, the order in which a changed home is appended, so the formatted
    // list can be compared with the file after saving home 1, then home 2 and so on.
    return list;
}

// Waits (real time) for the saver's next report and takes it; false when none came.
bool take_report(LayoutStore& store, marrowick::Instant now = marrowick::Instant{}) {
    {
        // The inner block gives the mutex back before the poll, which takes the reports out of the
        // same channels.
        std::unique_lock lock(store.channels->mutex);
        // The condition is tested before sleeping and after each wake-up, so a report that is
        // already there is not missed and a stray wake-up does not count as one.
        if (!store.channels->changed.wait_for(lock, kPatience,
                                              [&] { return !store.channels->reports.empty(); })) {
            return false;
        }
    }
    poll_layout_store(store, now);
    return true;
}

// Polls until the report of the store's current revision came.
bool settle(LayoutStore& store, marrowick::Instant now = marrowick::Instant{}) {
    // A report about an older revision leaves the status at Saving, so one report may not be
    // enough. True means only that the outcome is known: Unsaved ends the loop as well, and
    // callers check the status themselves.
    while (store.status == LayoutSaveStatus::Saving) {
        if (!take_report(store, now)) return false;
    }
    return true;
}

// Waits (real time) until the descriptor can be read; false when the patience ran out first.
bool wait_readable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience);
    // A closed pipe counts as readable too, so true does not prove that data came; the read that
    // follows must tell the two apart. A timeout gives 0 and an error -1, and both come out as
    // false.
    return poll(&watched, 1, static_cast<int>(patience.count())) == 1;
}

// Waits (real time) until nothing holds the lock file any more.
bool wait_for_lock_release(const std::string& lock_path) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        // An flock belongs to the open file, not to the process, so a fresh open here collides
        // with a lock held by a store in this same process. A lock file that does not exist ends
        // the wait with false at once.
        int fd = open(lock_path.c_str(), O_WRONLY);
        if (fd < 0) return false;
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing drops the lock that the probe itself may just have taken; otherwise the next
        // store would find the file locked.
        close(fd);
        if (free) return true;
        std::this_thread::yield();
    }
    return false;
}

class LayoutStoreTest : public ::testing::Test {
protected:
    // The host is claimed before each test and released after it, so the log lines that home_lines
    // reads belong to one test alone.
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&host.table())); }
    void TearDown() override { marrowick::release_host(); }
    std::string path() const { return folder.file("marrowick-layout.tsv"); }
    std::string backup() const { return folder.file("marrowick-layout.bak"); }
    std::string lock() const { return folder.file("marrowick-layout.lock"); }
    std::vector<std::string> home_lines() const {
        std::vector<std::string> lines;
        // Other log lines are passed over, which lets the tests compare the whole list of save
        // messages exactly.
        for (const std::string& text : host.log_texts()) {
            if (text.starts_with("home: ")) lines.push_back(text);
        }
        return lines;
    }
    LayoutStore open() {
        auto store = start_layout_store(folder.path());
        // The streamed text is built only when the expectation fails, so the error is not asked
        // for on a store that opened. After a failure the test goes on with a default store.
        EXPECT_TRUE(store.has_value()) << marrowick::layout_error_log_text(store.error());
        return store ? std::move(*store) : LayoutStore{};
    }

    sim::HostDouble host;
    TempDir folder;
};

// ---- Opening ----

TEST_F(LayoutStoreTest, ANewFolderGetsAnEmptyFileAndNoBackup) {
    LayoutStore store = open();
    EXPECT_EQ(read_text(path()), "# marrowick layout 1\nend\n");
    // The exact listing also shows that neither a backup nor a temporary file was left behind by
    // writing the first file.
    EXPECT_EQ(folder_entries(folder.path()),
              (std::vector<std::string>{"marrowick-layout.lock", "marrowick-layout.tsv"}));
    EXPECT_TRUE(store.layouts.empty());
    // Writing the empty file at opening is not counted as a revision; the first stored change
    // becomes revision 1.
    EXPECT_EQ(store.revision, 0u);
    EXPECT_EQ(store.status, LayoutSaveStatus::Saved);
    EXPECT_EQ(store.save_folder, folder.path());
}

TEST_F(LayoutStoreTest, TheSaverThreadIsNamed) {
    LayoutStore store = open();
    // The thread names itself as it starts.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::vector<std::string> names;
    while (std::chrono::steady_clock::now() < deadline) {
        names.clear();
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            names.push_back(read_text(task.path() / "comm"));
        // The system's comm file ends in a line feed, which is why the compared name has one. If
        // the name does not turn up in time, the last list read is what the failure shows.
        if (std::find(names.begin(), names.end(), "Marrowick layou\n") != names.end()) break;
        std::this_thread::yield();
    }
    EXPECT_THAT(names, ::testing::Contains("Marrowick layou\n")) << "cut to the system's 15 bytes";
}

TEST_F(LayoutStoreTest, APollWithNothingToTakeAllocatesNothing) {
    LayoutStore store = open();
    store_home_layout(store, home(1));
    ASSERT_TRUE(settle(store));
    // Counting starts only after the save has settled, so neither the save nor the handling of its
    // report is included.
    testing_support::AllocationCounter allocations;
    for (int i = 0; i < 10; ++i)
        poll_layout_store(store, marrowick::Instant{} + std::chrono::seconds(i));
    EXPECT_EQ(allocations.count(), 0u);
}

TEST_F(LayoutStoreTest, AFileThatCannotBeUsedIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: no layout file
        std::optional<std::string> bak;
        Kind kind;
        std::string message;
    };
    const std::string newer = "# marrowick layout 3\nwhatever follows\n";
    // The version is judged before the rest: "whatever follows" is no valid line, yet the file is
    // called newer, not damaged. That needs a version which fits 32 bits; 4294967296 is 2^32 and
    // makes the file damaged. A missing layout file is an error only because a backup lies beside
    // it.
    const Case cases[] = {
        {"missing with a backup", std::nullopt, "old\n", Kind::Missing, ""},
        {"a newer version", newer, std::nullopt, Kind::Newer, ""},
        {"a newer version with a plus", "# marrowick layout +7\r\nend\r\n", std::nullopt,
         Kind::Newer, ""},
        {"a damaged row", "# marrowick layout 2\nhome\tzz\nend\n", std::nullopt, Kind::Damaged, ""},
        {"a version beyond 32 bits", "# marrowick layout 4294967296\nend\n", std::nullopt,
         Kind::Damaged, ""},
        {"a version with letters", "# marrowick layout 3a\nend\n", std::nullopt, Kind::Damaged, ""},
        {"a header without a version", "# marrowick layout \nend\n", std::nullopt, Kind::Damaged,
         ""},
        {"an empty file", "", std::nullopt, Kind::Damaged, ""},
        {"not UTF-8", "# marrowick layout 1\n\xff\nend\n", std::nullopt, Kind::Io,
         "stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        // The folder is shared by the cases, so what the last one wrote has to go first; a
        // leftover backup would turn a later case into another one.
        std::filesystem::remove(path());
        std::filesystem::remove(backup());
        if (c.text) folder.write("marrowick-layout.tsv", *c.text);
        if (c.bak) folder.write("marrowick-layout.bak", *c.bak);
        auto store = start_layout_store(folder.path());
        ASSERT_FALSE(store.has_value()) << c.what;
        EXPECT_EQ(store.error(), (LayoutError{c.kind, path(), c.message})) << c.what;
        // For the missing file this checks that opening did not create an empty one, as it does in
        // a new folder.
        EXPECT_EQ(std::filesystem::exists(path()), c.text.has_value()) << c.what;
        if (c.text) {
            EXPECT_EQ(read_text(path()), *c.text) << c.what;
        }
        if (c.bak) {
            EXPECT_EQ(read_text(backup()), *c.bak) << c.what;
        }
        EXPECT_TRUE(wait_for_lock_release(lock())) << c.what << ": the lock file was closed";
    }
}

TEST_F(LayoutStoreTest, TheErrorsTexts) {
    const std::string p = path();
    struct Case {
        LayoutError error;
        std::string log;
        std::string user;
    };
    // The errors are built by hand, so no store is opened. The log texts name the file at fault
    // where there is one, while the texts for the player give no path. The backup's path is worked
    // out from that of the layout file.
    const Case cases[] = {
        {{Kind::NoSaveFolder, "", ""},
         "the launcher names no save folder",
         "No save folder is known for your layouts"},
        {{Kind::Locked, lock(), ""},
         lock() + " is held by another game on these saves, or by this game's last save still "
                  "being written",
         "Your layout file is in use. Close other games and try again."},
        {{Kind::Io, p, "Permission denied"},
         p + ": Permission denied",
         "Marrowick cannot use your layout file. See marrowick.log."},
        {{Kind::Damaged, p, ""},
         p + " is damaged or incomplete; it is kept as it is, the previous save is " + backup(),
         "Your layout file is damaged. It was kept. See marrowick.log."},
        {{Kind::Newer, p, ""},
         p + " was written by a newer Marrowick; it is kept as it is",
         "Your layout file is from a newer Marrowick. Update Marrowick."},
        {{Kind::Missing, p, ""},
         p + " is missing and " + backup() +
             " is there; neither is touched: restore the backup with the game closed",
         "Your layout file is missing. See marrowick.log."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::layout_error_log_text(c.error), c.log);
        EXPECT_EQ(marrowick::layout_error_text(c.error), c.user);
    }
    // Two errors are equal only if their messages and kinds agree as well, which the comparisons
    // of whole errors in the other tests rely on.
    EXPECT_NE(marrowick::layout_io_error(p, "one"), marrowick::layout_io_error(p, "two"));
    EXPECT_NE((LayoutError{Kind::Damaged, p, ""}), (LayoutError{Kind::Newer, p, ""}));
}

TEST_F(LayoutStoreTest, TheFolderAndTheLockFileMustOpen) {
    // A folder stands where the lock file belongs, so opening fails before the layout file is
    // looked at.
    folder.mkdir("marrowick-layout.lock");
    auto store = start_layout_store(folder.path());
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), marrowick::layout_io_error(lock(), "Is a directory"));

    auto nowhere = start_layout_store(folder.file("missing"));
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().kind, Kind::Io);
    // A missing save folder is not created; it shows up as a failure to open the lock file inside
    // it.
    EXPECT_EQ(nowhere.error().path, folder.file("missing/marrowick-layout.lock"));

    // A FIFO or a device in the lock file's place fails at once instead of holding up the
    // store for ever, and the failure names the lock file once.
    for (BadFile kind : {BadFile::Fifo, BadFile::Device}) {
        put_bad_file(lock(), kind, 0);
        auto special = start_layout_store(folder.path());
        ASSERT_FALSE(special) << name_of(kind);
        // The message begins with the bare file name. The log text puts the full path in its place
        // instead of printing both.
        EXPECT_EQ(special.error(), marrowick::layout_io_error(
                                       lock(), "marrowick-layout.lock is not a regular file"));
        EXPECT_EQ(marrowick::layout_error_log_text(special.error()),
                  lock() + " is not a regular file");
    }

    // With the lock file's place cleared, opening gets past the lock and fails at the layout file,
    // so the error names the other path.
    std::filesystem::remove(lock());
    folder.mkdir("marrowick-layout.tsv");
    auto unreadable = start_layout_store(folder.path());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), marrowick::layout_io_error(path(), "Is a directory"));
}

TEST_F(LayoutStoreTest, ASecondStoreOnTheFolderIsLockedUntilTheFirstOnesSaverEnds) {
    // The optional lets the test drop the first store halfway through.
    std::optional<LayoutStore> first = open();
    auto second = start_layout_store(folder.path());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), (LayoutError{Kind::Locked, lock(), ""}));
    first.reset();
    // The lock goes when the saver thread ends, which can be after the store itself is gone, so
    // the third opening has to wait for it.
    ASSERT_TRUE(wait_for_lock_release(lock()));
    auto third = start_layout_store(folder.path());
    EXPECT_TRUE(third.has_value());
}

// ---- Saving ----

TEST_F(LayoutStoreTest, ASaveKeepsThePreviousTextInTheBackup) {
    LayoutStore store = open();
    store_home_layout(store, home(1));
    EXPECT_EQ(store.revision, 1u);
    // Storing only hands the change over. The status stays at Saving until a poll takes the
    // saver's report, even if the file is already written by then.
    EXPECT_EQ(store.status, LayoutSaveStatus::Saving);
    ASSERT_TRUE(settle(store));
    EXPECT_EQ(store.status, LayoutSaveStatus::Saved);
    EXPECT_EQ(read_text(path()), format_layout(homes(1)));
    // The backup holds the text that the save replaced, here the empty layout from opening. After
    // the second save it is the text with home 1.
    EXPECT_EQ(read_text(backup()), "# marrowick layout 1\nend\n");

    store_home_layout(store, home(2));
    ASSERT_TRUE(settle(store));
    EXPECT_EQ(read_text(path()), format_layout(homes(2)));
    EXPECT_EQ(read_text(backup()), format_layout(homes(1)));
    EXPECT_THAT(home_lines(), ::testing::ElementsAre("home: layout revision 1 saved",
                                                     "home: layout revision 2 saved"));

    // An empty layout forgets the home.
    store_home_layout(store, HomeLayout{{}, 0, {}, 2});
    // Home 2 was put in with no rows and default access, so only home 1 is left to write.
    ASSERT_TRUE(settle(store));
    EXPECT_EQ(read_text(path()), format_layout(homes(1)));
    // The temporary file carries the process id in its name and must not outlast the save.
    EXPECT_FALSE(
        std::filesystem::exists(folder.file(fmt::format("marrowick-layout.{}.tmp", getpid()))));
}

// Holds the saver inside its first write until the test lets it go on.
class HeldWrite : public marrowick::WriteFaults {
public:
    // Members are initialised in the order they are declared, not in the order written here, so
    // let_go_ must stay declared before go_on_, which takes its future from it.
    HeldWrite() : go_on_(let_go_.get_future().share()) {}
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        // The exchange lets only the first Create step through to the wait. Later ones pass
        // freely, and a second set_value on the same promise would throw.
        if (step == marrowick::WriteStep::Create && !entered_.exchange(true)) {
            inside_.set_value();
            go_on_.wait();
        }
        // 0 injects no fault: the write is delayed, never failed.
        return 0;
    }
    bool wait_inside() {
        // A promise hands out its future only once, so this may be called once per object.
        return inside_.get_future().wait_for(kPatience) == std::future_status::ready;
    }
    void let_go() { let_go_.set_value(); }

private:
    std::atomic<bool> entered_{false};
    std::promise<void> inside_;
    std::promise<void> let_go_;
    std::shared_future<void> go_on_;
};

TEST_F(LayoutStoreTest, ChangesStoredWhileTheSaverIsBusyCostOneSaveOfTheNewest) {
    LayoutStore store = open();
    HeldWrite held;
    // The hook has to be in place before the change is stored, or the saver could be past its
    // first step already.
    marrowick::replace_write_faults(&held);
    store_home_layout(store, home(1));
    ASSERT_TRUE(held.wait_inside()) << "the saver never wrote";

    // The saver is inside its save of revision 1; the script thread goes on without waiting.
    for (uint32_t n = 2; n <= 4; ++n)
        store_home_layout(store, home(n));
    EXPECT_EQ(store.revision, 4u);
    {
        // The saver takes its work from the same place, so the snapshot is looked at under the
        // mutex.
        std::lock_guard lock(store.pending->mutex);
        ASSERT_TRUE(store.pending->snapshot.has_value());
        EXPECT_EQ(store.pending->snapshot->revision, 4u) << "only the newest snapshot waits";
    }
    held.let_go();

    // The first report is about revision 1 while the store is at 4, so the status stays at Saving
    // and settle goes on to the next report.
    ASSERT_TRUE(settle(store));
    // The hook points at an object of this test, so it is taken out once the saver has reported
    // its last save.
    marrowick::replace_write_faults(nullptr);
    EXPECT_EQ(store.status, LayoutSaveStatus::Saved);
    EXPECT_EQ(read_text(path()), format_layout(homes(4)));
    EXPECT_EQ(read_text(backup()), format_layout(homes(1)))
        << "revision 4 was saved over revision 1: 2 and 3 were never written";
    // The save of revision 1 did reach the disk, as the backup shows, but its report was out of
    // date when taken and is not logged.
    EXPECT_THAT(home_lines(), ::testing::ElementsAre("home: layout revision 4 saved"));
}

TEST_F(LayoutStoreTest, AFileEditedByHandIsNeverOverwrittenAndTheSaveIsRetried) {
    LayoutStore store = open();
    store_home_layout(store, home(1));
    ASSERT_TRUE(settle(store));
    // The exact text last written is kept, as putting it back later is what lets the save go
    // through again.
    const std::string saved = read_text(path());
    const std::string edited = saved + "# a note\n";
    folder.write("marrowick-layout.tsv", edited);

    // Time is handed to the polls as an argument, so the two seconds between retries pass without
    // any waiting.
    const marrowick::Instant t0 = marrowick::Instant{} + std::chrono::hours(1);
    store_home_layout(store, home(2));
    ASSERT_TRUE(settle(store, t0));
    EXPECT_EQ(store.status, LayoutSaveStatus::Unsaved);
    EXPECT_EQ(store.retry_time, t0 + std::chrono::seconds(2));
    poll_layout_store(store, t0 + std::chrono::milliseconds(1999));
    EXPECT_TRUE(store.retry_time.has_value()) << "not yet";
    // Every retry fails the same way and logs nothing more.
    for (int retry = 1; retry <= 3; ++retry) {
        // The retries fall at 2, 4 and 6 seconds after t0, and each failure sets the next one 2
        // seconds on, so the last leaves it at 8, where the test goes on below.
        const marrowick::Instant at = t0 + std::chrono::seconds(2 * retry);
        poll_layout_store(store, at);
        // The poll that starts a retry clears its time, so further polls cannot start the same one
        // twice while it runs.
        EXPECT_FALSE(store.retry_time.has_value());
        ASSERT_TRUE(take_report(store, at));
        EXPECT_EQ(store.status, LayoutSaveStatus::Unsaved);
        EXPECT_EQ(store.retry_time, at + std::chrono::seconds(2));
    }
    EXPECT_EQ(read_text(path()), edited);
    // The backup still holds the text from before revision 1, so the check for a changed file
    // comes ahead of writing the backup.
    EXPECT_EQ(read_text(backup()), "# marrowick layout 1\nend\n");
    const std::string failure = "home: save failed: " + path() + " changed on disk";
    EXPECT_THAT(home_lines(), ::testing::ElementsAre("home: layout revision 1 saved", failure));

    // A file removed by hand is a change too.
    std::filesystem::remove(path());
    poll_layout_store(store, t0 + std::chrono::seconds(8));
    ASSERT_TRUE(take_report(store, t0 + std::chrono::seconds(8)));
    EXPECT_FALSE(std::filesystem::exists(path()));

    // Once the file is back as it was written, the next retry saves.
    folder.write("marrowick-layout.tsv", saved);
    poll_layout_store(store, t0 + std::chrono::seconds(10));
    ASSERT_TRUE(take_report(store, t0 + std::chrono::seconds(10)));
    EXPECT_EQ(store.status, LayoutSaveStatus::Saved);
    EXPECT_EQ(read_text(path()), format_layout(homes(2)));
    EXPECT_EQ(home_lines().back(), "home: layout revision 2 saved");
}

TEST_F(LayoutStoreTest, SavesThatCannotBeWrittenLeaveTheFileAsItWas) {
    LayoutStore store = open();
    // A layout that would not read back.
    HomeLayout wrong_gate = home(1);
    // The reader refuses a gate of 0.5. The saver finds this out before it writes, so a file that
    // could not be opened again does not reach the disk.
    wrong_gate.access.gate = 0.5f;
    store_home_layout(store, wrong_gate);
    ASSERT_TRUE(settle(store));
    EXPECT_EQ(store.status, LayoutSaveStatus::Unsaved);
    EXPECT_EQ(home_lines().back(), "home: save failed: invalid snapshot");
    EXPECT_EQ(read_text(path()), "# marrowick layout 1\nend\n");

    // A backup that cannot be written stops the save before the file.
    folder.mkdir("marrowick-layout.bak");
    // This valid home has the same key as the wrong one and replaces it; otherwise the snapshot
    // would still be refused and the backup never tried.
    store_home_layout(store, home(1));
    ASSERT_TRUE(settle(store));
    EXPECT_EQ(home_lines().back(), "home: save failed: " + backup() + ": Is a directory");
    EXPECT_EQ(read_text(path()), "# marrowick layout 1\nend\n");
}

TEST_F(LayoutStoreTest, ADroppedStoresSaverSavesWhatItWasWokenForAndReleasesTheLock) {
    std::optional<LayoutStore> store = open();
    store_home_layout(*store, home(1));
    // The store goes right after the change was handed over, with no poll in between. The saver
    // still has to finish that work before it ends.
    store.reset();
    // The freed lock is the sign that the saver is done, and only then is the file read.
    ASSERT_TRUE(wait_for_lock_release(lock()));
    EXPECT_EQ(read_text(path()), format_layout(homes(1)));
}

TEST_F(LayoutStoreTest, WithItsSaverGoneTheStoreIsUnsaved) {
    LayoutStore store = open();
    // An addition without a target breaks the formatter's invariant: the saver ends.
    HomeLayout broken = home(1);
    // An instance id other than 0 turns the built row into an addition.
    broken.rows[0].key.instance_id = 4;
    broken.rows[0].target.reset();
    store_home_layout(store, broken);
    // The store is still alive here, so the lock can only have been freed by the saver ending.
    ASSERT_TRUE(wait_for_lock_release(lock()));
    store_home_layout(store, home(2));
    // No saver is left to report, so the store must show Unsaved by itself at once rather than
    // stay at Saving.
    EXPECT_EQ(store.status, LayoutSaveStatus::Unsaved);
    EXPECT_EQ(read_text(path()), "# marrowick layout 1\nend\n");
}

// ---- The start-up check ----

TEST_F(LayoutStoreTest, TheStartUpCheck) {
    struct Case {
        const char* what;
        std::optional<std::string> text;
        std::string answer;
    };
    // The check takes only the path and opens no store. A missing file is fine, and the text for a
    // damaged file names the backup's path although no backup exists here.
    const Case cases[] = {
        {"no file", std::nullopt, "ok"},
        {"a good file", format_layout(homes(2)), "ok"},
        {"end without a line feed", "# marrowick layout 1\nend", "ok"},
        {"a file without end", "# marrowick layout 1\n",
         path() + " is damaged or incomplete; it is kept as it is, the previous save is " +
             backup()},
        {"a newer file", "# marrowick layout 3\n",
         path() + " was written by a newer Marrowick; it is kept as it is"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path());
        if (c.text) folder.write("marrowick-layout.tsv", *c.text);
        auto checked = marrowick::load_layouts(path());
        EXPECT_EQ(checked ? "ok" : checked.error(), c.answer) << c.what;
    }
    std::filesystem::remove(path());
    folder.mkdir("marrowick-layout.tsv");
    auto unreadable = marrowick::load_layouts(path());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error(), path() + ": Is a directory");
}

// ---- The killed writer ----

// A writer process killed at any moment of its saves leaves a layout file that is one of the
// texts it wrote, whole, and a backup that is one too.
TEST(LayoutStoreKill, AKilledWriterLeavesACompleteOldOrNewFile) {
    TempDir folder;
    const std::string path = folder.file("marrowick-layout.tsv");
    constexpr int kPieces = 400;  // texts of some size
    constexpr uint32_t kHomes = 3;
    // Revision n of the writer rewrites one of three homes whole: its receipt and every row's
    // x say n, so a file mixed of two texts shows.
    auto revision = [](uint32_t n) {
        // Take n as 4: the key becomes 4 % 3 + 1 = 2, the receipt 1004, and the 400 rows stand at
        // x 4.
        HomeLayout layout = home(n, kPieces);
        layout.key = n % kHomes + 1;
        return layout;
    };
    // The folder is kept from round to round, so each writer also has to open what the last killed
    // one left.
    for (int round = 0; round < 24; ++round) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            // The last writer was killed while holding the lock. The system drops an flock with
            // the process that held it, so this opening can succeed.
            auto store = start_layout_store(folder.path());
            // _exit leaves without running the destructors that the child inherited from the test.
            // The codes 3, 4 and 5 tell which step failed.
            if (!store) _exit(3);
            uint64_t n = 0;
            // The count goes on from the highest receipt on disk: with 1005, 1006 and 1007 there,
            // n becomes 7 and the next revision is 8. In a new folder it starts at 1.
            for (const HomeLayout& layout : store->layouts)
                n = std::max(n, layout.receipt_time - 1000);
            while (true) {
                store_home_layout(*store, revision(static_cast<uint32_t>(++n)));
                if (!settle(*store) || store->status != LayoutSaveStatus::Saved) _exit(4);
                const char saved = 1;
                // One byte is sent per finished save, so the parent knows that the file and its
                // backup both exist before it starts to count writes.
                if (write(progress[1], &saved, 1) != 1) _exit(5);
            }
        }
        // With its own copy of the write end open, the parent would never see the pipe end when
        // the writer dies.
        close(progress[1]);
        // A failed assertion below must not leave the writer running.
        struct Reaper {
            pid_t pid;
            ~Reaper() {
                // 0 marks a child that was already waited for. Without this test, kill with 0
                // would signal the whole process group, the test included.
                if (pid <= 0) return;
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        } reaper{child};
        // Let the writer save a revision, then kill it in the middle of a later one: right after
        // one of the writes in the folder.
        // Every wait is bounded: a writer that stalls, or ends, fails the round instead of
        // hanging it.
        char saved;
        ASSERT_TRUE(wait_readable(progress[0])) << "round " << round << ": no save came";
        // A read of 0 bytes means that the pipe was closed, so the writer ended before its first
        // save was reported.
        ASSERT_EQ(read(progress[0], &saved, 1), 1) << "round " << round << ": the writer ended";
        struct Watch {
            int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            ~Watch() {
                if (fd >= 0) close(fd);
            }
        } watch;
        ASSERT_GE(watch.fd, 0);
        // The watch starts after the first save was reported. It sees data being written to files
        // in the folder and files renamed into place.
        ASSERT_GE(inotify_add_watch(watch.fd, folder.path().c_str(), IN_MODIFY | IN_MOVED_TO), 0);
        // The buffer is read as inotify_event records below, so it needs their alignment.
        alignas(inotify_event) char events[4096];
        // The remainder moves the kill through the steps of a save: round 0 stops after at least 1
        // event, round 6 after at least 7, and round 7 begins again at 1. One read can bring
        // several events, so the count may overshoot.
        for (int seen = 0; seen <= round % 7;) {
            // The writer's later saves go on filling the pipe; its end shows as the pipe's end.
            pollfd waits[2] = {{watch.fd, POLLIN, 0}, {progress[0], POLLIN, 0}};
            const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience);
            ASSERT_GT(poll(waits, 2, static_cast<int>(patience.count())), 0)
                << "round " << round << ": the writer went quiet";
            // Taking the bytes out keeps the pipe from filling up and blocking the writer. A
            // hang-up also sets revents, and then the read gives 0 and fails the round.
            if (waits[1].revents != 0) {
                char drained[64];
                ASSERT_GT(read(progress[0], drained, sizeof drained), 0)
                    << "round " << round << ": the writer ended before it was killed";
            }
            if ((waits[0].revents & POLLIN) == 0) continue;
            const ssize_t n = read(watch.fd, events, sizeof events);
            ASSERT_GT(n, 0);
            // The records vary in length: a fixed head, then len bytes of name. Stepping by the
            // size of the head alone would land inside a name.
            for (ssize_t at = 0; at < n; ++seen)
                at += static_cast<ssize_t>(sizeof(inotify_event) +
                                           reinterpret_cast<inotify_event*>(events + at)->len);
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The child has been waited for, so its number may be given to another process; the Reaper
        // must not signal it.
        reaper.pid = 0;
        close(progress[0]);
        // This proves that the writer was still at work when the signal came and had not left by
        // one of its own exit codes.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        for (const std::string& file : {path, folder.file("marrowick-layout.bak")}) {
            const std::string text = read_text(file);
            auto read_back = parse_layout(text);
            ASSERT_TRUE(read_back.has_value()) << file << " after round " << round << ":\n"
                                               << text.substr(0, 200);
            // Writing the parsed text back must give the same bytes, so a stray difference that
            // the reader forgives would still show.
            EXPECT_EQ(format_layout(*read_back), text) << file << " after round " << round;
            for (const HomeLayout& layout : *read_back) {
                // The receipt tells which revision the home claims to be, and the whole home is
                // then compared with that revision built anew: the key and the 400 rows must all
                // belong to it.
                EXPECT_EQ(layout, revision(static_cast<uint32_t>(layout.receipt_time - 1000)))
                    << file << " after round " << round;
            }
        }
    }
}

}  // namespace
