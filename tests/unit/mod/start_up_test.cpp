// Start-up: the transcript of a good run over the shipped tables, every stop, the wait for the
// supported build and the tables folder.
//
// Sections:
//   1. A good run and its folders
//   2. The stops before the wait
//   3. The native table, the install of the tick and the settings
//   4. The wait for the supported build
//   5. The tables folder
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "catalogue/catalogue.hpp"
#include "home/browser/design_catalogue.hpp"
#include "lib/files.hpp"
#include "lib/host.hpp"
#include "lib/known_image.hpp"
#include "lib/version.hpp"
#include "mod/start_up.hpp"
#include "notices/notice_banner.hpp"
#include "owned/owned_keys.hpp"
#include "support/allocation_counter.hpp"
#include "support/bad_files.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/single_copy.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;
using testing_support::FakeClock;
using testing_support::GameFixture;
using testing_support::put_bad_file;
using testing_support::read_text;

// ---- 1. A good run and its folders -------------------------------------------------------------

class StartUp : public ::testing::Test {
protected:
    // Passes the image options on to the game fixture; TEST_F builds the class without arguments,
    // so tests that use it directly get the default image.
    explicit StartUp(const sim::ImageOptions& options = {}) : game(options) {}
    // A fatal failure in SetUp keeps the test body from running, so no test starts up without a
    // claimed host.
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    void run() { marrowick::start_up(game.mod_folder); }
    // Returns a new vector on each call. A test that works with iterators or positions has to keep
    // one copy in a local, because iterators from two calls belong to different vectors.
    std::vector<std::string> lines() const { return game.host.log_texts(); }
    // Looks at every line, not only the last, and goes by the prefix that each stop shares. The
    // give-up after the wait for the image has no such prefix and does not count as a stop.
    bool logged_stop() const {
        for (const auto& line : lines()) {
            if (line.starts_with("Marrowick stopped")) return true;
        }
        return false;
    }

    // Declared before the game so that it is constructed first and destroyed last: the fake time
    // is in place for the fixture's whole life.
    FakeClock clock;
    GameFixture game;
};

// The shipped tables of the simulated world (data/) in the mod folder, and a profile that
// already owns one of its homes.
TEST_F(StartUp, TranscriptOfAGoodRunOverTheShippedData) {
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                          std::filesystem::copy_options::recursive);
    // Needed for the "natives: 2" line below; a mod folder without natives.tsv logs "natives:
    // none" instead, as WithoutNativesTheTickIsStillInstalled shows.
    game.write_natives();
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n"
                    "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n");
    // Format 1 with four numbers in its second line, the first of them the price percentage, then
    // one row for each fixed price: here 150000 for e0010002.
    game.root.write("profile/marrowick-settings.tsv",
                    "# marrowick settings 1\n80\t100\t6\t0\ne0010002\t150000\n# end\n");
    run();
    const std::string base = fmt::format("{:#x}", game.image->address());
    // ElementsAre checks order and count as well as text, so a line that is added, dropped or
    // moved in start-up fails here. The process id and the image's address differ from run to run
    // and are therefore formatted from the live values.
    EXPECT_THAT(
        lines(),
        ElementsAre(fmt::format("marrowick {} (the player's build) loaded into process {}",
                                marrowick::kVersionText, getpid()),
                    "owners' records in " + game.save_folder, "game image (PE 6af783d4) at " + base,
                    "natives: 2 from natives.tsv",
                    "tables (listings, signs, doors, presets, parking) in " + game.mod_folder,
                    "settings: 80%, 1 fixed prices", "packs: # marrowick homes 1 e001 1 core=1",
                    "catalogue: 1 places, 3 listings, pack homes: 2, safehouses: 2",
                    "signs: 2 custom sign positions", "doors kept open for owners: 7 doors",
                    "rooms' built pieces: 7 models of built pieces to offer, and 2 of clutter",
                    "homes' rooms and lots: 7 rooms, 26 lot corners, 4 neighbourhood corners, "
                    "owned homes clear residents and their parked cars",
                    "interior presets: 2 presets for 1 places", "parking at kept places: 4 spots",
                    "marking: 2 paints to line a spot's bounds with", "placing: 1 models to place",
                    "pieces: 2 pieces changed by looks", "outside: 0 saved outdoor edits",
                    "yard: survey for 1a2b0001, saved move false",
                    "styling: 2 set labels for 1 interiors, 1 of them typed",
                    "pets: 6 coats in " + game.mod_folder + "/pets/coats.tsv",
                    "gym: placed equipment unavailable (missing script identity natives)",
                    "home: 44 designs, 60 furniture models",
                    "home: 0 saved layouts in " + game.save_folder + ", home editor ready",
                    "fixtures: 0 models, 0 dresser assignments, 0 clothing labels",
                    "directory: native menu installed",
                    "handset: no phone app on Wyndrel: use the pause browser or the editor "
                    "key",
                    "script tick installed: runs after the game's script update"));
    // The same lines reach marrowick.log in the data folder, and the profile lock is taken.
    std::string file = read_text(game.mod_folder + "/marrowick.log");
    EXPECT_THAT(file, HasSubstr("] owners' records in " + game.save_folder + "\n"));
    // The first line has to open the log file and carry a time of zero, padded to nine characters.
    EXPECT_TRUE(
        file.starts_with(fmt::format("[    0.000] marrowick {} (", marrowick::kVersionText)))
        << file;
    EXPECT_TRUE(std::filesystem::exists(game.save_folder + "/marrowick-profile.lock"));
    // The comparison covers the whole file: the home that the profile already owns gets no
    // purchase row of its own.
    EXPECT_EQ(read_text(game.save_folder + "/marrowick-ledger.tsv"),
              "# marrowick ledger 2: time, save set, key, item, price, paying inventory, event, "
              "transaction\n")
        << "the profile's first start writes the ledger's header";
    EXPECT_EQ(marrowick::key_icons_path(), game.mod_folder + "/marrowick-keys.png");
    EXPECT_LT(clock.seconds(), 0.001) << "the image was there: no wait";

    // The tables hold the shipped rows, the homes priced by the settings: 80 %, or the fixed
    // price of the pack's second home.
    std::vector<std::string> rows;
    // Each row is flattened to key, source number, price and name, so that one matcher covers the
    // table. A row without a price would show as 0.
    for (const marrowick::Property& row : marrowick::copy_property_table()) {
        rows.push_back(fmt::format("{:08x} {} {} {}", row.key, static_cast<int>(row.source),
                                   row.price.value_or(0), row.name));
    }
    // The order of the rows is checked too, and it is not the order of the keys. For 1a2b0001, 80
    // % of 385000 gives 308000, while e0010002 shows its fixed 150000 with no percentage applied.
    EXPECT_THAT(
        rows,
        ElementsAre("1a2b0005 2 150000 Harbour Boathouse", "1a2b0001 0 308000 14 Larkspur Rise",
                    "1a2b0002 0 169600 Dunmore Lane Bungalow",
                    "1a2b0006 0 512000 Apartment 5C, Marlow Tower",
                    "e0010001 0 238400 Cliffside Cottage", "e0010002 0 150000 Old Mill House",
                    "1a2b0003 1 95000 Ridgeview Lock-Up", "1a2b0004 1 60000 Pier Nine Garage"));
    // Eight rows less the two garages, which are the rows with source 1, leave six.
    EXPECT_EQ(marrowick::copy_listing_table().size(), 6u) << "the garages are not listed";
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u));
}

// natives.tsv is written only to mods/Marrowick, so the line that counts two natives can come from
// nowhere else. The log, the tables and the key icons have to follow it there, while the designs
// stay with the mod folder.
TEST_F(StartUp, TheNestedDataFolderHoldsTheLogTheNativesAndTheKeyIcons) {
    const std::string data_folder = game.root.mkdir("mods/Marrowick");
    game.game->natives.write_table(data_folder);
    // Another file beside the nested folder does not change which folder is chosen.
    game.root.write("mods/own-file.txt", "x");
    // The designs lie in the mod folder itself; those beside natives.tsv are not read.
    game.root.write("mods/designs.tsv", "# marrowick designs 1\n00000000000000a1\tVase\n");
    game.root.write("mods/Marrowick/designs.tsv",
                    "# marrowick designs 1\n00000000000000b2\tVase\n");
    run();
    // Both files give the label Vase, so it is the key that tells which of them was read: a1 from
    // the mod folder, b2 from the nested one.
    EXPECT_EQ(marrowick::find_design_label(0xa1), "Vase");
    EXPECT_EQ(marrowick::find_design_label(0xb2), std::nullopt);
    // The picture's name is the key written as sixteen hex digits, and its folder is the mod
    // folder's even when the data folder is nested.
    EXPECT_EQ(marrowick::design_picture_path(0xa1),
              game.mod_folder + "/pictures/00000000000000a1.png");
    EXPECT_TRUE(std::filesystem::exists(data_folder + "/marrowick.log"));
    EXPECT_FALSE(std::filesystem::exists(game.mod_folder + "/marrowick.log"));
    EXPECT_TRUE(game.host.has_logged("natives: 2 from natives.tsv"))
        << "the mod folder itself holds no natives.tsv";
    EXPECT_TRUE(game.host.has_logged("tables (listings, signs, doors, presets, parking) in " +
                                     data_folder));
    EXPECT_EQ(marrowick::key_icons_path(), data_folder + "/marrowick-keys.png");
}

// There is no nested folder here, so the data folder is the mod folder itself. The profile lock
// has to move along with the owners' records.
TEST_F(StartUp, WithoutAHostSaveFolderTheDataFolderIsUsed) {
    game.host.set_save_folder(std::nullopt);
    run();
    EXPECT_TRUE(game.host.has_logged("owners' records in " + game.mod_folder));
    EXPECT_TRUE(std::filesystem::exists(game.mod_folder + "/marrowick-profile.lock"));
}

// ---- 2. The stops before the wait --------------------------------------------------------------

TEST_F(StartUp, AnOlderSetupStops) {
    game.root.mkdir("mods/MarrowickStart.dll");  // an entry of any kind
    run();
    EXPECT_EQ(lines().back(),
              "Marrowick stopped: an older Marrowick setup starts Marrowick in this game too. Open "
              "the Marrowick app and choose Update, or delete MarrowickStart.dll from " +
                  game.mod_folder + ".");
    // The check for the older setup comes before the lock file is opened, so a start that stops
    // here leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-profile.lock"));
}

// Runs start-up while another process holds a lock of the given kind on the profile lock file.
void run_while_another_process_locks(const std::function<void()>& run_start_up,
                                     const std::string& save_folder, int lock_kind) {
    // O_CREAT in the child makes the lock file but not the folders above it.
    std::filesystem::create_directories(save_folder);
    const std::string lock_path = save_folder + "/marrowick-profile.lock";
    // Two pipes order the two processes: the child reports over from_child once it has tried the
    // lock, then keeps it until a byte arrives over to_child. Start-up therefore runs entirely
    // while the lock is held, without any sleeping or guessing at times.
    int to_child[2], from_child[2];
    // The ASSERT macros return from the function they stand in, which is why this helper has to
    // return void.
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child makes only system calls and leaves through _exit, so it runs no destructors of the
    // copied fixture, flushes no copied output buffers and never goes on into the test runner.
    if (child == 0) {
        // A flock lock belongs to the open file description. The child opens the file after the
        // fork, so it is the lock's only holder and its exit releases it.
        int fd = open(lock_path.c_str(), O_RDWR | O_CREAT, 0666);
        // A failed open gives -1, on which flock fails too, so either failure reaches the parent
        // as 'n' and ends at the assertion on 'y'.
        char byte = flock(fd, lock_kind) == 0 ? 'y' : 'n';
        (void)!write(from_child[1], &byte, 1);
        (void)!read(to_child[0], &byte, 1);
        _exit(0);
    }
    char locked = 0;
    // Blocks until the child has answered; without this start-up could run before the lock is
    // taken.
    ASSERT_EQ(read(from_child[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    run_start_up();
    char go = 'x';
    // Sent only after start-up has returned; it lets the child exit, and waitpid then collects it
    // so that no zombie process is left.
    ASSERT_EQ(write(to_child[1], &go, 1), 1);
    waitpid(child, nullptr, 0);
}

TEST_F(StartUp, TheInstallersLockStops) {
    // The helper process is no installer: start-up calls any exclusive holder that. It must also
    // try the lock without waiting, because the child lets go only after run() returns and a
    // blocking request would hang the test.
    run_while_another_process_locks([this] { run(); }, game.save_folder, LOCK_EX);
    EXPECT_EQ(lines().back(), "Marrowick stopped: installer is editing this profile.");
}

// Another game's Marrowick on the same profile holds a shared lock, as this one does.
TEST_F(StartUp, AnotherSharedHolderDoesNotStop) {
    run_while_another_process_locks([this] { run(); }, game.save_folder, LOCK_SH);
    EXPECT_FALSE(logged_stop());
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
}

TEST_F(StartUp, AnUnopenableLockFileStopsWithTheSystemsText) {
    // Opening a directory for writing fails with EISDIR, and the stop carries the system's text
    // for that error with a full stop added.
    game.root.mkdir("profile/marrowick-profile.lock");
    run();
    EXPECT_EQ(lines().back(), "Marrowick stopped: Is a directory.");
}

// A FIFO in place of the lock file is refused as every file's open refuses it, and start-up
// stops: such a file holds no lock that the installer would see.
TEST_F(StartUp, AFifoInPlaceOfTheLockFileStopsAtOnce) {
    put_bad_file(game.save_folder + "/marrowick-profile.lock", BadFile::Fifo, 0);
    run();
    EXPECT_EQ(lines().back(), "Marrowick stopped: marrowick-profile.lock is not a regular file.");
}

TEST_F(StartUp, AMissingStateFileWithItsBackupStops) {
    // Two state files are missing beside their backups, but one stop names one file: parked is
    // looked at ahead of layout.
    game.root.write("profile/marrowick-parked.bak", "x");
    game.root.write("profile/marrowick-layout.bak", "x");
    run();
    EXPECT_EQ(lines().back(), "Marrowick stopped: " + game.save_folder +
                                  "/marrowick-parked.tsv missing with backup present.");
}

TEST_F(StartUp, ADamagedParkedFileStopsBeforeTheWait) {
    game.root.write("profile/marrowick-parked.tsv", "# marrowick parked 9\n");
    run();
    const std::string last = lines().back();
    // Only the frame of the message is checked here; its full wording is pinned by the case
    // TheParkedFileBeforeTheLayouts.
    EXPECT_TRUE(last.starts_with("Marrowick stopped: ") && last.ends_with(".")) << last;
    EXPECT_FALSE(game.host.has_logged("game image (PE 6af783d4) at " +
                                      fmt::format("{:#x}", game.image->address())));
}

TEST_F(StartUp, ADamagedOwnedFileStopsBeforeTheWait) {
    // The right header, but without its line end, which makes the file incomplete. The same header
    // with a line end is accepted as an empty list in AStateFileWithItsBackupGoesOn.
    game.root.write("profile/marrowick-owned.tsv", "# marrowick owned 1: time, key, price, name");
    run();
    EXPECT_EQ(lines().back(), "Marrowick stopped: " + game.save_folder +
                                  "/marrowick-owned.tsv: unknown or incomplete owner file.");
    EXPECT_FALSE(game.host.has_logged("game image (PE 6af783d4) at " +
                                      fmt::format("{:#x}", game.image->address())));
}

// The ledger is opened before the profile lock; what does not replay stops start-up for the
// owner to look at, and the file stays as it was.
TEST_F(StartUp, ALedgerThatDoesNotReplayStopsBeforeTheLock) {
    // The header names eight columns and the row has seven fields: it breaks off after "paid". The
    // row in the next test ends in "paid" and a tab, which gives it an empty eighth field, and
    // that one is accepted.
    const std::string damaged =
        "# marrowick ledger 2: time, save set, key, item, price, paying inventory, event, "
        "transaction\n1\t/g\t1a2b0001\t0\t5\t1\tpaid\n";
    game.root.write("profile/marrowick-ledger.tsv", damaged);
    run();
    EXPECT_EQ(lines().back(), "Marrowick stopped: incomplete purchase record.");
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-profile.lock"));
    EXPECT_EQ(read_text(game.save_folder + "/marrowick-ledger.tsv"), damaged);
}

// A home written as owned whose purchase was cut short before its "added" line is recorded as
// complete once the ledger's path is set, after the catalogue and the tables.
TEST_F(StartUp, AnOwnedHomesUnfinishedPurchaseIsRecordedAsComplete) {
    // The save set column holds the folder of the running program. On Linux /proc/self/exe links
    // to that program, so the row can be written to match this process wherever the tests were
    // built.
    const std::string set = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    game.root.write("profile/marrowick-ledger.tsv",
                    "# marrowick ledger 2: time, save set, key, item, price, paying inventory, "
                    "event, transaction\n1\t" +
                        set + "\t1a2b0001\t00000000\t500\t1100\tpaid\t\n");
    // Same key and price as the ledger's "paid" row. The two files together say that the home was
    // handed over while the ledger still lacks its closing line.
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n5\t1a2b0001\t500\tRise\n");
    run();
    EXPECT_FALSE(logged_stop());
    const std::vector<std::string> all = lines();
    const auto closed =
        std::find(all.begin(), all.end(),
                  "buy: 1a2b0001 was written as owned before its purchase was recorded as "
                  "complete: it is recorded now");
    ASSERT_NE(closed, all.end());
    // Compares positions in one copy of the log. If the settings line were missing, find would
    // return the end, whose position no line can exceed, and the check would fail rather than pass
    // unnoticed. Without a settings file the line reads 100 % and no fixed prices.
    EXPECT_GT(closed - all.begin(),
              std::find(all.begin(), all.end(), "settings: 100%, 0 fixed prices") - all.begin());
    // The new row repeats the key, item, price and paying inventory of the "paid" row with the
    // event "added" and an empty transaction. The time and save set in front of them are not
    // compared.
    EXPECT_TRUE(read_text(game.save_folder + "/marrowick-ledger.tsv")
                    .ends_with("\t1a2b0001\t00000000\t500\t1100\tadded\t\n"));
}

TEST_F(StartUp, AStateFileWithItsBackupGoesOn) {
    game.root.write("profile/marrowick-owned.tsv", "# marrowick owned 1: time, key, price, name\n");
    // A backup is no fault in itself; it stops start-up only when its state file is missing.
    game.root.write("profile/marrowick-owned.bak", "x");
    run();
    EXPECT_FALSE(logged_stop());
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
}

// Two or three faults at once, each of which stops start-up: the first in the steps' order
// stops it, and the whole transcript shows that nothing after it ran and nothing before it was
// passed over. "{save}", "{mod}" and "{base}" stand for the fixture's save folder, mod folder
// and image base; the version line comes first in every transcript.
struct StopCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // A plain function pointer: the lambdas in the table can capture nothing and get the fixture
    // as their argument. It runs before start-up.
    void (*spoil)(GameFixture&);
    bool installer_locks;  // another process holds the profile lock exclusively
    std::vector<std::string> transcript;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const StopCase& value, std::ostream* out) {
    *out << value.name;
}

const char kDamagedLedger[] =
    "# marrowick ledger 2: time, save set, key, item, price, paying inventory, event, "
    "transaction\n1\t/g\t1a2b0001\t0\t5\t1\tpaid\n";
const char kDamagedOwned[] = "# marrowick owned 1: time, key, price, name";
const char kDamagedParked[] = "# marrowick parked 9\n";
// A layout file with a higher format number is reported as written by a newer Marrowick and kept,
// unlike the parked file, whose unknown header is reported as unknown or incomplete.
const char kDamagedLayout[] = "# marrowick layout 99\n";
const char kInvalidSettings[] = "# marrowick settings 2\n100\t100\t13\t4096\t72\n# end\n";

class StartUpStops : public StartUp, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StartUpStops, TheFirstFaultInTheOrderStopsAndTheTranscriptShowsIt) {
    GetParam().spoil(game);
    if (GetParam().installer_locks) {
        run_while_another_process_locks([this] { run(); }, game.save_folder, LOCK_EX);
    } else {
        run();
    }
    // Start-up runs in the parent even when a child holds the lock, so getpid() here is the id
    // that was logged.
    std::vector<std::string> expected{
        fmt::format("marrowick {} (the player's build) loaded into process {}",
                    marrowick::kVersionText, getpid())};
    // Taken by copy, because the placeholders are replaced in place and the parameter itself is
    // const.
    for (std::string line : GetParam().transcript) {
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>{"{save}", game.save_folder},
              {"{mod}", game.mod_folder},
              {"{base}", fmt::format("{:#x}", game.image->address())}}) {
            // Searches from the start again after each replacement until none is left. This ends
            // only as long as no value contains its own placeholder.
            for (size_t at = line.find(name); at != std::string::npos; at = line.find(name))
                line.replace(at, name.size(), value);
        }
        expected.push_back(line);
    }
    EXPECT_EQ(lines(), expected);
    const auto& transcript = GetParam().transcript;
    // A transcript with the image line got past the wait and is exempt. For the others the fake
    // clock must not have moved at all, hence the exact comparison with 0.0.
    if (std::none_of(transcript.begin(), transcript.end(),
                     [](const std::string& line) { return line.starts_with("game image"); })) {
        EXPECT_EQ(clock.seconds(), 0.0) << "a stop before the wait waits for nothing";
    }
}

// Read in order, the cases pin the sequence of steps: copy marker, save folder, older setup,
// ledger, lock, backups, owned file, parked file, layouts, wait, settings, catalogue. Each case
// plants a fault for the step it names and at least one for a later step, so swapping those two
// steps changes the transcript. A new step that can stop start-up needs a case on either side of
// it.
INSTANTIATE_TEST_SUITE_P(
    Faults, StartUpStops,
    ::testing::Values(
        StopCase{"ASecondCopyBeforeTheSaveFolder",
                 [](GameFixture& g) {
                     // What a copy that started before this one holds.
                     ASSERT_EQ(marrowick::claim_copy_marker(marrowick::copy_marker_name()),
                               marrowick::CopyMarker::Claimed);
                     // The later fault. The expected transcript also lacks the "owners' records"
                     // line, which shows that the copy check comes before the save folder is
                     // settled.
                     g.root.mkdir("mods/MarrowickStart.dll");
                 },
                 false,
                 {"Marrowick stopped: another copy of Marrowick already runs in this game. Keep "
                  "one copy: look in every mods folder your launcher loads."}},
        StopCase{"AnOlderSetupAfterTheSaveFolder",
                 [](GameFixture& g) {
                     g.root.mkdir("mods/MarrowickStart.dll");
                     // With the exclusive lock this makes three faults; the older setup is
                     // reported before the ledger is replayed or the lock tried.
                     g.root.write("profile/marrowick-ledger.tsv", kDamagedLedger);
                 },
                 true,
                 {"owners' records in {save}",
                  "Marrowick stopped: an older Marrowick setup starts Marrowick in this game too. "
                  "Open the Marrowick app and choose Update, or delete MarrowickStart.dll from "
                  "{mod}."}},
        StopCase{"TheLedgerBeforeTheLock",
                 [](GameFixture& g) {
                     g.root.write("profile/marrowick-ledger.tsv", kDamagedLedger);
                     g.root.write("profile/marrowick-owned.bak", "x");
                 },
                 true,
                 {"owners' records in {save}", "Marrowick stopped: incomplete purchase record."}},
        StopCase{
            "TheLockBeforeTheBackups",
            [](GameFixture& g) { g.root.write("profile/marrowick-owned.bak", "x"); },
            true,
            {"owners' records in {save}", "Marrowick stopped: installer is editing this profile."}},
        StopCase{"TheBackupsBeforeTheOwnedFile",
                 [](GameFixture& g) {
                     g.root.write("profile/marrowick-owned.bak", "x");
                     // This backup has its state file beside it, so the check of the backups
                     // passes it. The damage in that file would show only when it is read, which
                     // is a later step.
                     g.root.write("profile/marrowick-parked.bak", "x");
                     g.root.write("profile/marrowick-parked.tsv", kDamagedParked);
                 },
                 false,
                 {"owners' records in {save}",
                  "Marrowick stopped: {save}/marrowick-owned.tsv missing with backup present."}},
        StopCase{"TheOwnedFileBeforeTheParkedFile",
                 [](GameFixture& g) {
                     g.root.write("profile/marrowick-owned.tsv", kDamagedOwned);
                     g.root.write("profile/marrowick-parked.tsv", kDamagedParked);
                 },
                 false,
                 {"owners' records in {save}",
                  "Marrowick stopped: {save}/marrowick-owned.tsv: unknown or incomplete owner "
                  "file."}},
        StopCase{"TheParkedFileBeforeTheLayouts",
                 [](GameFixture& g) {
                     g.root.write("profile/marrowick-parked.tsv", kDamagedParked);
                     g.root.write("profile/marrowick-layout.tsv", kDamagedLayout);
                 },
                 false,
                 {"owners' records in {save}",
                  "Marrowick stopped: {save}/marrowick-parked.tsv: unknown or incomplete parking "
                  "file."}},
        StopCase{
            "TheLayoutsBeforeTheWait",
            [](GameFixture& g) {
                g.root.write("profile/marrowick-layout.tsv", kDamagedLayout);
                // With no image the wait would run to its give-up, so a stop with the clock still
                // at zero shows that the layouts were read first.
                g.host.set_image_base(0);
            },
            false,
            {"owners' records in {save}",
             "Marrowick stopped: {save}/marrowick-layout.tsv was written by a newer Marrowick; "
             "it is kept as it is."}},
        StopCase{"TheSettingsBeforeTheCatalogue",
                 [](GameFixture& g) {
                     g.root.write("profile/marrowick-settings.tsv", kInvalidSettings);
                     // The name in this row is a single space. ABadCatalogueStopsBeforeTheTables
                     // uses the same file and shows the message it would give if the settings were
                     // valid.
                     g.root.write("mods/listings.tsv",
                                  "# marrowick listings 1\n1a2b0001\t5\t0\t1\t2\t3\t100\t \n");
                 },
                 false,
                 {"owners' records in {save}", "game image (PE 6af783d4) at {base}",
                  "natives: none ({mod}/natives.tsv: No such file or directory); the tick runs, "
                  "natives are not found",
                  "tables (listings, signs, doors, presets, parking) in {mod}",
                  "Marrowick stopped: invalid marrowick-settings.tsv. Check "
                  "marrowick-settings.tsv in the save folder."}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- 3. The native table, the install of the tick and the settings -----------------------------

TEST_F(StartUp, WithoutNativesTheTickIsStillInstalled) {
    run();
    EXPECT_TRUE(game.host.has_logged(
        "natives: none (" + game.mod_folder +
        "/natives.tsv: No such file or directory); the tick runs, natives are not found"));
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
}

TEST_F(StartUp, TheInstallIsRetriedAndEachNewFailureLoggedOnce) {
    uint8_t& frame_task_byte = *game.image->at(sim::kFrameTaskSite);
    // Flipping every bit gives a byte that is sure to differ from the one before, so the check of
    // the frame task fails.
    frame_task_byte ^= 0xFF;
    // The hook moves the fault along with the fake time: up to 5 s the frame task does not match,
    // from 5 s it matches but there is no memory near the game, and from 10 s both are in order.
    clock.on_sleep([&] {
        if (clock.seconds() >= 5 && clock.seconds() < 10) {
            frame_task_byte = 0x8A;
            game.host.set_near_region(nullptr, 0);
        } else if (clock.seconds() >= 10) {
            game.host.set_near_region(game.image->near_region(), game.image->near_region_size());
        }
    });
    run();
    auto all = lines();
    // Start-up goes on retrying through both stages, yet each failure appears once: a line is
    // written when the reason changes, not at each try.
    std::vector<std::string> tail(all.end() - 3, all.end());
    EXPECT_THAT(tail, ElementsAre("script tick not installed: the frame task does not match",
                                  "script tick not installed: Wyndrel gave no memory near the game",
                                  "script tick installed: runs after the game's script update"));
    EXPECT_NEAR(clock.seconds(), 10.0, 0.01);
}

TEST_F(StartUp, TheInstallGivesUpAfter60Seconds) {
    *game.image->at(sim::kFrameTaskSite) ^= 0xFF;
    run();
    auto all = lines();
    std::vector<std::string> tail(all.end() - 2, all.end());
    EXPECT_THAT(tail, ElementsAre("script tick not installed: the frame task does not match",
                                  "script tick: gave up after 60 s"));
    // The end has to fall within 0.6 s after the limit, so the retrying neither stops early nor
    // runs on.
    EXPECT_GE(clock.seconds(), 60.0);
    EXPECT_LT(clock.seconds(), 60.6);
}

TEST_F(StartUp, InvalidSettingsStopAndTheFileStays) {
    const std::string text = "# marrowick settings 2\n100\t100\t13\t4096\t72\n# end\n";
    const std::string path = game.root.write("profile/marrowick-settings.tsv", text);
    run();
    EXPECT_EQ(lines().back(),
              "Marrowick stopped: invalid marrowick-settings.tsv. Check "
              "marrowick-settings.tsv in the save folder.");
    // Start-up must not rewrite or replace a settings file that it refuses; the text is compared
    // in full.
    EXPECT_EQ(read_text(path), text);
}

TEST_F(StartUp, ABadCatalogueStopsBeforeTheTables) {
    game.root.write("mods/listings.tsv",
                    "# marrowick listings 1\n1a2b0001\t5\t0\t1\t2\t3\t100\t \n");
    run();
    EXPECT_EQ(lines().back(),
              "Marrowick stopped: catalogue: listings.tsv: line 2: name. Check listings and "
              "optional packs.");
    EXPECT_FALSE(game.host.has_logged("parking at kept places: 0 spots"));
    // A refused catalogue leaves no partial table behind.
    EXPECT_TRUE(marrowick::copy_property_table().empty());
}

TEST_F(StartUp, AnInvalidOffersFileStopsWithTheSettings) {
    // This file is read in the settings step: the first half of the message names the file, and
    // the advice after it is the same as for the settings.
    game.root.write("profile/marrowick-offers.tsv", "# marrowick offers 1\n# end");
    run();
    EXPECT_EQ(lines().back(),
              "Marrowick stopped: invalid marrowick-offers.tsv. Check marrowick-settings.tsv in "
              "the save folder.");
}

TEST_F(StartUp, SettingsAreLoadedFromTheSaveFolder) {
    // Format 2 has five numbers in its second line where format 1 has four; start-up reads both.
    // The first is still the percentage, here 150, and the single row below it is the one fixed
    // price.
    game.root.write("profile/marrowick-settings.tsv",
                    "# marrowick settings 2\n150\t50\t6\t4096\t74\n000001ab\t9000\n# end\n");
    run();
    EXPECT_TRUE(game.host.has_logged("settings: 150%, 1 fixed prices"));
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
}

// A FIFO never gives an end: in place of a file that start-up reads or appends to, it is that
// file's failure, and start-up goes on as it does after that failure.
TEST_F(StartUp, FilesThatNeverEndHoldUpNothing) {
    for (const char* name : {"natives.tsv", "marrowick-tables.txt", "marrowick.log"})
        put_bad_file(game.mod_folder + "/" + name, BadFile::Fifo, 0);
    run();
    EXPECT_TRUE(game.host.has_logged("natives: none (" + game.mod_folder +
                                     "/natives.tsv is not a regular file); the tick runs, "
                                     "natives are not found"));
    EXPECT_TRUE(game.host.has_logged("tables: none read (" + game.mod_folder +
                                     "/marrowick-tables.txt is not a regular file)"));
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
    // The log file that could not be used is left in place and not replaced; the lines checked
    // above come from the host's own log.
    EXPECT_TRUE(std::filesystem::is_fifo(game.mod_folder + "/marrowick.log"));
}

TEST_F(StartUp, ASettingsFileThatNeverEndsStops) {
    // The same kind of file that natives.tsv survives in the test above is a stop here: settings
    // that cannot be read are not replaced by the defaults.
    put_bad_file(game.save_folder + "/marrowick-settings.tsv", BadFile::Fifo, 0);
    run();
    EXPECT_EQ(lines().back(),
              "Marrowick stopped: marrowick-settings.tsv is not a regular file. Check "
              "marrowick-settings.tsv in the save folder.");
}

// Under a memory limit a step that may fail without stopping start-up fails alone.
TEST_F(StartUp, AFailedAllocationFailsOnlyItsStep) {
    // More than the limit lets one allocation hold.
    std::string many_lines;
    // 100000 lines of 17 bytes make 1.7 million bytes, above the limit of 1 << 20, which is
    // 1048576. The text of the file cannot be held in one block.
    for (int i = 0; i < 100000; ++i)
        many_lines += "# a comment line\n";
    // 1794606036 is 6af783d4 in decimal, the PE number that the log gives for the supported build.
    game.root.write("mods/natives.tsv", "# build 1794606036\n" + many_lines);
    std::string spaces = "# marrowick parking 1\n";
    // 40000 rows of 19 bytes make 760000 bytes, so the text itself fits under the limit. What
    // fails is the table made from it: in one block it passes 1048576 bytes once a row takes more
    // than 26.
    for (int i = 0; i < 40000; ++i)
        spaces += "1a2b0001\t1\t2\t3\tn\t-\n";
    game.root.write("mods/parking.tsv", spaces);
    game.root.write("mods/pets/coats.tsv", many_lines);
    {
        // The inner block confines the limit to start-up; the checks below build strings of their
        // own and must not run under it.
        testing_support::AllocationLimit limit(1 << 20);
        run();
    }
    EXPECT_TRUE(game.host.has_logged(
        "natives: none (not enough memory for natives.tsv); the tick runs, natives are not found"));
    EXPECT_TRUE(
        game.host.has_logged("parking at kept places: none (not enough memory for its table)"));
    EXPECT_TRUE(game.host.has_logged("pets: missing or unrecognised coat catalogue in " +
                                     game.mod_folder + "/pets/coats.tsv. Native coats only"));
    EXPECT_FALSE(logged_stop());
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
}

// ---- 4. The wait for the supported build -------------------------------------------------------

// The image appears at 30.5 s: a look every 0.5 s sees it then, after 61 sleeps.
TEST_F(StartUp, AnImageMappedLaterIsWaitedFor) {
    game.host.set_image_base(0);
    int sleeps = 0;
    // The hook sees the time after the sleep has been added: the 61st sleep brings the clock to
    // 30.5 s and maps the image, and the next look finds it without another sleep.
    clock.on_sleep([&] {
        ++sleeps;
        if (clock.seconds() >= 30.5) game.host.set_image_base(game.image->address());
    });
    run();
    EXPECT_TRUE(game.host.has_logged(
        fmt::format("game image (PE 6af783d4) at {:#x}", game.image->address())));
    EXPECT_NEAR(clock.seconds(), 30.5, 0.01);
    EXPECT_EQ(sleeps, 61);
}

struct ImageVariant {
    const char* name;
    sim::ImageOptions options;
    bool accepted;
};

void PrintTo(const ImageVariant& value, std::ostream* out) {
    *out << value.name;
}

// Has no fixture members: the test builds its own clock and game, in that order, from the
// parameter's options, and claims the host itself.
class StartUpImage : public ::testing::TestWithParam<ImageVariant> {};

TEST_P(StartUpImage, IsAcceptedOrWaitedForUntilTheGiveUp) {
    FakeClock clock;
    GameFixture game(GetParam().options);
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    marrowick::start_up(game.mod_folder);
    auto lines = game.host.log_texts();
    const std::string give_up =
        "no image of the game's build PE 6af783d4 with a matching script update was mapped in "
        "600 s: nothing is done";
    if (GetParam().accepted) {
        EXPECT_TRUE(game.host.has_logged(
            fmt::format("game image (PE 6af783d4) at {:#x}", game.image->address())));
        EXPECT_LT(clock.seconds(), 0.001);
    } else {
        // An image of another build is treated like no image at all: it is waited on for the full
        // 600 s, since the right one may still be mapped, and the one closing line does not say
        // what differed.
        EXPECT_EQ(lines.back(), give_up);
        EXPECT_GE(clock.seconds(), 600.0);
        EXPECT_LT(clock.seconds(), 600.6);
        for (const auto& line : lines)
            EXPECT_FALSE(line.starts_with("Marrowick stopped")) << line;
    }
}

// Starts from the default options, those of the supported image, and applies one change, so that a
// variant differs only in what its name says. The lambdas capture nothing and so convert to the
// plain function pointer.
sim::ImageOptions with(void (*change)(sim::ImageOptions&)) {
    sim::ImageOptions options;
    change(options);
    return options;
}

// The CodeView fields, GUID and age, count only where the record exists: an image without it is
// accepted if the rest matches. A matching header is not enough either, since PatternChanged
// alters only the script update and is refused.
INSTANTIATE_TEST_SUITE_P(
    Variants, StartUpImage,
    ::testing::Values(
        ImageVariant{"Supported", {}, true},
        ImageVariant{"WithoutCodeView", with([](auto& o) { o.codeview = false; }), true},
        ImageVariant{"OtherSize", with([](auto& o) { o.header_image_size = 0x0B06E000; }), false},
        ImageVariant{"OtherStamp", with([](auto& o) { o.time_stamp = 0x6AF783D5; }), false},
        ImageVariant{"OtherGuid", with([](auto& o) { o.guid[15] = 0x2F; }), false},
        ImageVariant{"OtherAge", with([](auto& o) { o.age = 2; }), false},
        // Equal, not merely no larger or no smaller; and the size counts without a CodeView too.
        ImageVariant{"SmallerSize", with([](auto& o) { o.header_image_size = 0x0B06C000; }), false},
        ImageVariant{"OlderAge", with([](auto& o) { o.age = 0; }), false},
        ImageVariant{"WithoutCodeViewOtherSize", with([](auto& o) {
                         o.codeview = false;
                         o.header_image_size = 0x0B06E000;
                     }),
                     false},
        ImageVariant{"PatternChanged", with([](auto& o) { o.script_update_pattern = false; }),
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUpWait, NoImageAtAllGivesUpAfter600Seconds) {
    FakeClock clock;
    GameFixture game;
    game.host.set_image_base(0);
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    // The look itself finds nothing at base 0, so the give-up below comes from the wait and not
    // from a later step.
    EXPECT_EQ(marrowick::find_known_image(), std::nullopt);
    marrowick::start_up(game.mod_folder);
    EXPECT_THAT(game.host.log_texts().back(), HasSubstr("was mapped in 600 s: nothing is done"));
}

// ---- 5. The tables folder ----------------------------------------------------------------------

TEST_F(StartUp, AnUnusableTablesFileLeavesNoTablesFolder) {
    // A byte order mark, spaces and a line end: nothing is left as a folder name once they are set
    // aside. This is logged and is no stop.
    game.root.write("mods/marrowick-tables.txt", "\xEF\xBB\xBF   \n");
    run();
    EXPECT_TRUE(game.host.has_logged("tables: none read (marrowick-tables.txt names no folder)"));
    EXPECT_FALSE(logged_stop());
}

// A refused table only leaves its feature without it: the furnishings' failure names the path,
// the lots' the file.
TEST_F(StartUp, RefusedFurnishingsAndLotsAreLoggedAndStartUpGoesOn) {
    game.root.write("mods/furnishings.tsv", "# marrowick room pieces 1\nzz\tclutter\tcup\n");
    // The space after the 1 is enough for a refusal: the first line has to match exactly. In the
    // furnishings file the header is right and the row fails, because zz is not a model.
    game.root.write("mods/lots.tsv", "# marrowick lots 1 \n");
    run();
    EXPECT_TRUE(game.host.has_logged("rooms' built pieces: none offered (" + game.mod_folder +
                                     "/furnishings.tsv: line 2: not a model, a kind and a label)"));
    EXPECT_TRUE(game.host.has_logged(
        "homes' rooms and lots: none (lots.tsv: the first line is not `# marrowick lots 1`)"));
    EXPECT_FALSE(logged_stop());
    EXPECT_EQ(lines().back(), "script tick installed: runs after the game's script update");
}

}  // namespace
