// The global settings: loading them (and the offers table before them) at start-up, the
// Settings page's save with the property table it prices, and the check that the profile is
// still the one they came from.
//
// Sections:
//   1. Loading
//   2. The Settings page's save
//   3. The profile
//   4. The property table that the settings price
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "host/host_double.hpp"
#include "language/ui_language.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "settings/offers_table.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"
#include "settings_apply/apply_settings.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/killed_writer.hpp"

namespace {

using marrowick::apply_settings;
using marrowick::check_settings_profile;
using marrowick::load_settings;
using marrowick::read_settings;
using marrowick::Settings;
using testing_support::read_text;
using testing_support::TempDir;

// ---- 1. Loading ----------------------------------------------------------------------------

// A profile folder named by the data-folder variable, with the host's log recorded.
class SettingsProfile : public ::testing::Test {
protected:
    // The members declared below exist before this body runs, so the host table and the profile
    // path are ready to hand over.
    SettingsProfile() {
        marrowick::claim_host(&host.table());
        use_folder(profile.path());
    }
    // The body runs before the members are destroyed, so the host is released while the double
    // that owns its table still exists. Removing the variable keeps the next test from finding the
    // path of a deleted folder.
    ~SettingsProfile() override {
        marrowick::release_host();
        ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    }

    // The last argument of setenv lets a new folder replace the old one, so a test can move the
    // profile after loading and see whether the code notices.
    static void use_folder(const std::string& folder) {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), folder.c_str(), 1);
    }
    // The profile's payment ledger as start-up opens it: prices change only while it holds no
    // unfinished purchase.
    void start_ledger() const {
        // A failed ASSERT returns from this helper only: the ledger path is then left unset, and
        // the test is marked as failed although its caller runs on.
        ASSERT_TRUE(marrowick::open_purchase_ledger(profile.path()));
        marrowick::set_ledger_path(profile.path());
    }
    std::string settings_path() const { return profile.file("marrowick-settings.tsv"); }
    // Returns a copy, so a value taken before a save still holds the old settings afterwards and
    // can be compared with the new ones.
    Settings current() const { return *read_settings(); }
    // Filters the recorded log by its prefix and keeps the order, so the expected lists below hold
    // whatever other modules log around these lines.
    std::vector<std::string> settings_lines() const {
        std::vector<std::string> lines;
        for (const std::string& text : host.log_texts()) {
            if (text.starts_with("settings")) lines.push_back(text);
        }
        return lines;
    }

    sim::HostDouble host;
    TempDir profile;
};

// Nothing is loaded here, so this describes the state the process starts with. The checks ask for
// features, not for raw flag values: the flags switch features off, as the next test shows for
// 0x1.
TEST(Settings, TheGlobalHoldsTheDefaultsUntilLoaded) {
    EXPECT_EQ(*read_settings(), marrowick::make_default_settings());
    EXPECT_FALSE(marrowick::is_feature_on(0x1000)) << "quick warp is off by default";
    EXPECT_TRUE(marrowick::is_feature_on(0x1));
    EXPECT_TRUE(marrowick::is_feature_on(0x8000));
}

// The tick's lock-free pair follows every replacement of the settings, key and flags as one.
TEST(Settings, TheEditorKeyAndFlagsReadWithoutTheLockFollowEachReplacement) {
    // The flag values reach both ends of the 32 bits. A set bit means off, so feature 0x1 is on
    // for 0x1000 and for 0, and off for 0xFFFFFFFF and 0x80000001.
    const std::vector<std::pair<uint8_t, uint32_t>> cases = {
        {'K', 0x1000}, {'0', 0xFFFFFFFF}, {'Z', 0}, {'H', 0x80000001}};
    for (const auto& [key, flags] : cases) {
        Settings settings;
        settings.editor_key = key;
        settings.feature_flags = flags;
        marrowick::replace_settings(settings);
        const marrowick::KeyAndFlags read = marrowick::read_key_and_flags();
        EXPECT_EQ(read.editor_key, key);
        EXPECT_EQ(read.feature_flags, flags) << key;
        EXPECT_EQ(marrowick::is_feature_on(0x1), (flags & 0x1) == 0) << key;
    }
    // The settings are global to the process and outlive this test, so the defaults are put back,
    // and the pair read without the lock has to follow that replacement too.
    marrowick::replace_settings(marrowick::make_default_settings());
    EXPECT_EQ(marrowick::read_key_and_flags().feature_flags,
              marrowick::make_default_settings().feature_flags);
}

// The two pairs listed in a different order are equal because a std::map sorts by key. In the last
// case the first map is a prefix of the second: a comparison that walked the first map only,
// without looking at the sizes, would call them equal.
TEST(Settings, FixedPricesAreEqualByKeysAndPrices) {
    using Prices = std::map<uint32_t, uint32_t>;
    EXPECT_TRUE(marrowick::are_fixed_prices_equal({}, {}));
    EXPECT_TRUE(marrowick::are_fixed_prices_equal(Prices{{1, 5}, {2, 6}}, Prices{{2, 6}, {1, 5}}));
    EXPECT_FALSE(marrowick::are_fixed_prices_equal(Prices{{1, 5}}, Prices{{1, 6}}));
    EXPECT_FALSE(marrowick::are_fixed_prices_equal(Prices{{1, 5}}, Prices{{2, 5}}));
    EXPECT_FALSE(marrowick::are_fixed_prices_equal(Prices{{1, 5}}, Prices{{1, 5}, {2, 5}}));
}

// Having no folder is a profile of its own that loading remembers. The check therefore fails
// before the load, passes while the variable stays unset, and fails again as soon as a folder is
// named.
TEST(Settings, WithoutASaveFolderTheDefaultsStay) {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    EXPECT_EQ(check_settings_profile().error(), "settings profile changed") << "not loaded yet";
    ASSERT_TRUE(load_settings());
    EXPECT_EQ(*read_settings(), marrowick::make_default_settings());
    EXPECT_TRUE(check_settings_profile()) << "no folder then, no folder now";

    TempDir later;
    ::setenv(marrowick::pick_data_dir_variable().c_str(), later.path().c_str(), 1);
    EXPECT_EQ(check_settings_profile().error(), "settings profile changed");
    Settings changed;
    changed.home_price_percent = 5;
    // The first argument equals the global defaults, so the page's starting point is not stale and
    // the profile alone can be the reason for the refusal. It comes before anything is written,
    // which the empty folder shows.
    EXPECT_EQ(apply_settings(Settings{}, changed).error(), "settings profile changed");
    EXPECT_TRUE(std::filesystem::is_empty(later.path()));
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

TEST_F(SettingsProfile, LoadingReadsTheFileAndLogsIt) {
    // The second line holds the home price percentage, the sale credit, the entrance distance and
    // the flags, and in this version 2 file also the editor key as a character code: 75 is 'K'.
    // The flags 4097 are 0x1001, so bit 0x1 is set and that feature is off. The rows after it are
    // a hexadecimal key and a decimal number.
    profile.write("marrowick-settings.tsv",
                  "# marrowick settings 2\n150\t100\t4\t4097\t75\n00000010\t5\n00000020\t6\n"
                  "00000f02\t30\n# end\n");
    ASSERT_TRUE(load_settings());
    Settings loaded = current();
    EXPECT_EQ(loaded.home_price_percent, 150u);
    EXPECT_EQ(loaded.entrance_distance, 4u);
    EXPECT_EQ(loaded.editor_key, 'K');
    // The row with key 00000f02 carries the furniture percentage and is not a fixed price, so
    // three rows give only two fixed prices, here and in the log line.
    EXPECT_EQ(loaded.furniture_price_percent, 30u);
    EXPECT_EQ(loaded.fixed_prices.size(), 2u);
    EXPECT_FALSE(marrowick::is_feature_on(0x1));
    EXPECT_EQ(settings_lines(), std::vector<std::string>{"settings: 150%, 2 fixed prices"});
    EXPECT_TRUE(check_settings_profile());
}

TEST_F(SettingsProfile, TheOffersTableIsLoadedFirstFromTheSameFolder) {
    // A 0 in the second column withdraws the property from the offers. The one load_settings()
    // call below has to pick up both files.
    profile.write("marrowick-offers.tsv", "# marrowick offers 1\n1a2b0001\t0\n# end\n");
    profile.write("marrowick-settings.tsv", "# marrowick settings 1\n80\t100\t6\t0\n# end\n");
    ASSERT_TRUE(load_settings());
    EXPECT_FALSE(marrowick::is_offered(0x1a2b0001));
    EXPECT_EQ(current().home_price_percent, 80u);
}

TEST_F(SettingsProfile, AnInvalidOffersFileStopsTheLoadBeforeTheSettings) {
    // The mark 2 is refused. The settings file beside it is valid and says 80, so if it were read
    // before the offers, the global would no longer equal the defaults and a log line would exist.
    profile.write("marrowick-offers.tsv", "# marrowick offers 1\n1a2b0001\t2\n# end\n");
    profile.write("marrowick-settings.tsv", "# marrowick settings 1\n80\t100\t6\t0\n# end\n");
    EXPECT_EQ(load_settings().error(), "invalid marrowick-offers.tsv");
    EXPECT_EQ(current(), marrowick::make_default_settings());
    EXPECT_TRUE(settings_lines().empty());
}

// A missing file is no error: the load succeeds and logs the defaults just as it logs a file's
// values.
TEST_F(SettingsProfile, AMissingFileLoadsTheDefaults) {
    ASSERT_TRUE(load_settings());
    EXPECT_EQ(current(), marrowick::make_default_settings());
    EXPECT_EQ(settings_lines(), std::vector<std::string>{"settings: 100%, 0 fixed prices"});
    EXPECT_FALSE(std::filesystem::exists(settings_path())) << "loading writes nothing";
}

TEST_F(SettingsProfile, AHandEditedFileThatIsInvalidStopsTheLoadAndStaysAsItIs) {
    // The price has a space in it. One bad row refuses the whole file, with no partial load of the
    // good lines above it, and the text stays byte for byte so that the player can correct the
    // slip.
    const std::string typo = "# marrowick settings 1\n100\t100\t6\t0\n0000abcd\t1 000\n# end\n";
    profile.write("marrowick-settings.tsv", typo);
    auto loaded = load_settings();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "invalid marrowick-settings.tsv");
    EXPECT_EQ(current(), marrowick::make_default_settings());
    EXPECT_EQ(read_text(settings_path()), typo);
    EXPECT_TRUE(settings_lines().empty());
}

// ---- 2. The Settings page's save -----------------------------------------------------------

TEST_F(SettingsProfile, ACrLfFileLoadsAndIsSavedOverOnlyWithTheChange) {
    profile.write("marrowick-settings.tsv",
                  "# marrowick settings 1\r\n80\t100\t6\t0\r\n0000abcd\t500\r\n# end\r\n");
    ASSERT_TRUE(load_settings());
    // The page passes back the settings it started from. apply_settings() compares them with the
    // global ones, so this copy must be taken before the change is made.
    Settings old_settings = current();
    EXPECT_EQ(old_settings.home_price_percent, 80u);

    Settings new_settings = old_settings;
    new_settings.sale_credit_percent = 60;
    // Only the sale credit changes, which is not a price, so this save succeeds without
    // start_ledger().
    ASSERT_TRUE(apply_settings(old_settings, new_settings));
    // The file is written anew with plain line feeds. The second number goes from 100 to 60, while
    // the other numbers and the fixed price come through unchanged.
    EXPECT_EQ(read_text(settings_path()),
              "# marrowick settings 1\n80\t60\t6\t0\n0000abcd\t500\n# end\n");
    EXPECT_EQ(current(), new_settings);
}

TEST_F(SettingsProfile, ApplyingSavesReplacesAndLogs) {
    // The home price changes in this test, so the ledger has to be open before the save.
    start_ledger();
    ASSERT_TRUE(load_settings());
    Settings new_settings;
    new_settings.home_price_percent = 120;
    new_settings.furniture_price_percent = 80;
    new_settings.fixed_prices[0x1234] = 90000;
    // No file exists, so the global settings are the defaults and Settings{} is a valid starting
    // point. The second save below has to start from new_settings, because by then those are the
    // global ones.
    ASSERT_TRUE(apply_settings(Settings{}, new_settings));
    EXPECT_EQ(current(), new_settings);
    // Parsing the saved file gives back an equal value, so the format loses none of the changed
    // fields.
    EXPECT_EQ(marrowick::parse_settings(settings_path()), new_settings);

    // With furniture prices switched off the log shows 0 % for furniture.
    Settings free_furniture = new_settings;
    // Setting this bit switches furniture prices off. The log then shows 0 %, but the stored 80 is
    // untouched and applies again once the bit is cleared.
    free_furniture.feature_flags |= 0x8000;
    ASSERT_TRUE(apply_settings(new_settings, free_furniture));
    EXPECT_EQ(settings_lines(), (std::vector<std::string>{
                                    "settings: 100%, 0 fixed prices",
                                    "settings: saved 120%, 1 fixed prices, furniture 80%",
                                    "settings: saved 120%, 1 fixed prices, furniture 0%",
                                }));
    EXPECT_EQ(current().furniture_price_percent, 80u) << "the percentage itself is kept";
}

TEST_F(SettingsProfile, ARefusedSaveChangesNeitherTheFileNorTheGlobal) {
    start_ledger();
    profile.write("marrowick-settings.tsv", "# marrowick settings 1\n100\t100\t6\t0\n# end\n");
    ASSERT_TRUE(load_settings());
    const Settings loaded = current();

    // The page started from settings that are no longer the global ones.
    Settings stale = loaded;
    stale.home_price_percent = 90;
    Settings wanted = loaded;
    wanted.sale_credit_percent = 10;
    EXPECT_EQ(apply_settings(stale, wanted).error(), "Reopen Settings and try again.");

    // Another process changed the file.
    const std::string theirs = "# marrowick settings 1\n300\t100\t6\t0\n# end\n";
    profile.write("marrowick-settings.tsv", theirs);
    // The starting point matches the global settings this time, so the save gets as far as
    // comparing the file with them. The file says 300 where 100 was loaded, and the other
    // process's text must survive.
    EXPECT_EQ(apply_settings(loaded, wanted).error(),
              "Settings changed on disk. Restart to reload.");
    EXPECT_EQ(read_text(settings_path()), theirs);

    // Settings that the file cannot carry.
    profile.write("marrowick-settings.tsv", "# marrowick settings 1\n100\t100\t6\t0\n# end\n");
    Settings reserved_key = loaded;
    // The file keeps settings of its own under such keys, as 00000f02 does for the furniture
    // percentage. A fixed price stored under one could not be told from a setting when read back,
    // so the save is refused.
    reserved_key.fixed_prices[0xf01] = 1;
    EXPECT_EQ(apply_settings(loaded, reserved_key).error(), "Invalid settings");

    // In the player's language.
    marrowick::set_current_language(marrowick::UiLanguage::Italian);
    EXPECT_EQ(apply_settings(stale, wanted).error(), "Riapri le impostazioni e riprova.");

    // After four refusals the global settings, the file and the log are as the load left them,
    // with no "saved" line.
    EXPECT_EQ(current(), loaded);
    EXPECT_EQ(read_text(settings_path()), "# marrowick settings 1\n100\t100\t6\t0\n# end\n");
    EXPECT_EQ(settings_lines(), std::vector<std::string>{"settings: 100%, 0 fixed prices"});
}

// ---- 3. The profile ------------------------------------------------------------------------

TEST_F(SettingsProfile, TheProfileIsTheSamePathComponentByComponent) {
    const std::string base = profile.path();
    ASSERT_TRUE(load_settings());
    struct Case {
        std::string folder;
        bool same;
    };
    // Paths are compared by their components, so repeated slashes and "." parts do not count: for
    // a base of /a/b, the spelling /a//./b is the same folder. The last case shares the whole text
    // of the base as a prefix but has a different last component, so comparing prefixes would not
    // do.
    const Case cases[] = {
        {base, true},
        {base + "/", true},
        {base + "//", true},
        {base + "/.", true},
        {base + "/./", true},
        {"/" + base, true},
        {std::filesystem::path(base).parent_path().string() + "//./" +
             std::filesystem::path(base).filename().string(),
         true},
        {base + "/other", false},
        {base + "/..", false},
        {base.substr(1), false},  // relative
        {base + "x", false},
    };
    for (const Case& c : cases) {
        use_folder(c.folder);
        EXPECT_EQ(check_settings_profile().has_value(), c.same) << c.folder;
    }

    // A profile that changed refuses the save and writes into neither folder.
    TempDir other;
    use_folder(other.path());
    Settings wanted;
    wanted.sale_credit_percent = 10;
    // The starting point is valid here as well, so the changed folder is what refuses the save.
    // The loaded folder is empty too, since neither the load nor the refusal wrote into it.
    EXPECT_EQ(apply_settings(Settings{}, wanted).error(), "settings profile changed");
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));
    EXPECT_TRUE(std::filesystem::is_empty(profile.path()));

    // With the loaded folder back under another spelling, the same call succeeds. Settings{} is
    // still a valid starting point because the refusal replaced nothing.
    use_folder(base + "/./");
    EXPECT_TRUE(apply_settings(Settings{}, wanted));
    EXPECT_EQ(current(), wanted);
}

// ---- 4. The property table that the settings price -----------------------------------------

// The property table that the settings price: rebuilt before the file is written, installed
// only after it was.
class SettingsAndCatalogue : public SettingsProfile {
protected:
    // The tables get a folder of their own, apart from the profile, so tests can still check that
    // no settings file was written. The two rows are a listing at 1000 and a safehouse at 950.
    SettingsAndCatalogue() {
        tables.write("listings.tsv",
                     "# marrowick listings 1\n1a2b0001\t5\t0\t1\t2\t3\t1000\tRise\n");
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n1a2b0003\t4\t242f09fb\t40\t2\t3\t950\tLock-Up\n");
    }
    // The order matters: the settings have to be loaded before the catalogue that they price, and
    // the change mark is taken last, so that a later take reports only what the test itself did.
    void SetUp() override {
        start_ledger();
        ASSERT_TRUE(load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        (void)marrowick::take_properties_changed();  // the load's own
    }
    // One line for each property, its key in eight hexadecimal digits and its price. A property
    // without a price shows as 0.
    std::vector<std::string> table() const {
        std::vector<std::string> rows;
        for (const marrowick::Property& row : marrowick::copy_property_table())
            rows.push_back(fmt::format("{:08x} {}", row.key, row.price.value_or(0)));
        return rows;
    }

    TempDir tables;
};

TEST_F(SettingsAndCatalogue, ApplyingRebuildsAndInstallsThePropertyTable) {
    Settings half;
    half.home_price_percent = 50;
    ASSERT_TRUE(apply_settings(Settings{}, half));
    // The home percentage applies to the listing, 1000 * 50 / 100 = 500, and leaves the safehouse
    // at 950.
    EXPECT_EQ(table(), (std::vector<std::string>{"1a2b0001 500", "1a2b0003 950"}));
    EXPECT_TRUE(marrowick::take_properties_changed());

    Settings no_garages = half;
    // This bit takes the garage out of the table, not just its price. The copy starts from half,
    // so the listing stays at 500.
    no_garages.feature_flags |= 0x2000;
    ASSERT_TRUE(apply_settings(half, no_garages));
    EXPECT_EQ(table(), std::vector<std::string>{"1a2b0001 500"});
    EXPECT_EQ(marrowick::parse_settings(settings_path()), no_garages);
}

TEST_F(SettingsAndCatalogue, ARefusedApplyChangesNeitherTheTableNorTheFile) {
    const std::vector<std::string> before = table();
    Settings half;
    half.home_price_percent = 50;

    // safehouses.tsv is read again at the change; its failure is the answer.
    tables.write("safehouses.tsv", "# marrowick safehouses 1\n1a2b0003\t4\t0\t40\t2\t3\t950\tX\n");
    EXPECT_EQ(apply_settings(Settings{}, half).error(),
              "safehouses.tsv: line 2: wrong property kind or item");
    EXPECT_FALSE(std::filesystem::exists(settings_path()));

    // A file that changed on disk: rebuilt, but not installed.
    tables.write("safehouses.tsv", "# marrowick safehouses 1\n");
    profile.write("marrowick-settings.tsv", "# marrowick settings 1\n300\t100\t6\t0\n# end\n");
    EXPECT_EQ(apply_settings(Settings{}, half).error(),
              "Settings changed on disk. Restart to reload.");

    EXPECT_EQ(table(), before);
    // A refused save must not announce a change either, or readers of the mark would refresh for
    // nothing.
    EXPECT_FALSE(marrowick::take_properties_changed());
    EXPECT_EQ(current(), Settings{});
}

// A game killed at any step of writing the settings file leaves the old settings or the new
// ones, whole, and the next save goes on from them.
TEST_F(SettingsAndCatalogue, KillingASaveLeavesTheOldOrTheNewFileWhole) {
    Settings half;
    half.home_price_percent = 50;
    half.fixed_prices = {{0x1a2b0001, 777}};
    // One cycle: the settings on disk become the other of the two, as the page saves them.
    const auto cycle = [&] {
        const marrowick::Result<Settings> on_disk = marrowick::parse_settings(settings_path());
        if (!on_disk) return false;
        // apply_settings() demands a starting point equal to both the global settings and the
        // file. A killed save may have left either version on disk, so the global is first brought
        // in line with what is there.
        marrowick::replace_settings(*on_disk);
        // Saving the one that is not on disk makes each cycle a real change, in turn from the
        // defaults to half and back.
        return static_cast<bool>(apply_settings(*on_disk, *on_disk == half ? Settings{} : half));
    };
    // The only contents allowed after a kill. "(none)" is for a kill before any save has reached
    // its rename, and a file cut short matches none of the three.
    const std::vector<std::string> texts = {"(none)", marrowick::format_settings(Settings{}),
                                            marrowick::format_settings(half)};
    const auto text = [&] {
        return std::filesystem::exists(settings_path()) ? read_text(settings_path()) : "(none)";
    };
    using marrowick::WriteStep;
    const std::optional<WriteStep> steps[] = {WriteStep::Write, WriteStep::Flush, WriteStep::Rename,
                                              std::nullopt};
    // Four steps and three values of the last argument have no common factor, so twelve rounds
    // meet each combination exactly once: round 5, for example, pairs Flush with 2.
    for (int round = 0; round < 12; ++round) {
        const std::optional<WriteStep> step = steps[round % 4];
        testing_support::kill_writer(cycle, {step, step ? settings_path() : ""}, round % 3);
        EXPECT_THAT(texts, ::testing::Contains(text())) << round;
        ASSERT_TRUE(marrowick::parse_settings(settings_path())) << round;
    }
    // A cycle that nobody kills must still succeed on whatever the last kill left, and the file
    // must then match the global settings it installed.
    ASSERT_TRUE(cycle());
    EXPECT_EQ(text(), marrowick::format_settings(current())) << "the next save took it up";
}

}  // namespace
