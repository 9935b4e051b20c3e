// marrowick-settings.tsv: its two versions, the reserved rows, the careful save, and two games
// saving at once.
//
// Sections:
//   1. Reading and writing the text
//   2. Reading the file
//   3. The careful save
//   4. Two games on one profile
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "language/ui_language.hpp"
#include "lib/files.hpp"
#include "lib/write_faults.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"
#include "support/allocation_counter.hpp"
#include "support/bad_files.hpp"
#include "support/child_run.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::format_settings;
using marrowick::parse_settings;
using marrowick::parse_settings_lines;
using marrowick::save_settings;
using marrowick::Settings;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;
using testing_support::folder_entries;
using testing_support::read_text;
using testing_support::TempDir;

// The values are home price percent, sale credit percent, entrance distance and flags. Version 1
// has no field for the editor key.
constexpr const char* kV1Defaults = "# marrowick settings 1\n100\t100\t6\t0\n# end\n";

// ---- 1. Reading and writing the text -----------------------------------------------------------

std::string v2(const std::string& values, const std::string& rows = "") {
    return "# marrowick settings 2\n" + values + "\n" + rows + "# end\n";
}

TEST(SettingsFile, TheDefaults) {
    Settings defaults = marrowick::make_default_settings();
    EXPECT_EQ(defaults.home_price_percent, 100u);
    EXPECT_EQ(defaults.sale_credit_percent, 100u);
    EXPECT_EQ(defaults.furniture_price_percent, 100u);
    EXPECT_EQ(defaults.entrance_distance, 6u);
    // The bit 0x1000 switches quick warp off, so the default has it set; the "quick warp on" case
    // further down clears it.
    EXPECT_EQ(defaults.feature_flags, 0x1000u);
    EXPECT_EQ(defaults.editor_key, 'H');
    EXPECT_TRUE(defaults.fixed_prices.empty());

    // A missing file is no failure but reads as the defaults. The first save depends on this when
    // it compares the disk with the settings it started from.
    TempDir folder;
    auto missing = parse_settings(folder.file("marrowick-settings.tsv"));
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_EQ(*missing, defaults);
    EXPECT_TRUE(folder_entries(folder.path()).empty()) << "reading creates nothing";
}

TEST(SettingsFile, Version1ReadsWithQuickWarpOffAndKeyHAndIsWrittenBackAsVersion1) {
    auto settings = parse_settings_lines(kV1Defaults);
    ASSERT_TRUE(settings);
    // The values line says 0, yet the bit 0x1000 is set: version 1 cannot express it, so reading
    // adds it and writing leaves it out again. That is why the text comes back byte for byte.
    EXPECT_EQ(settings->feature_flags, 0x1000u);
    EXPECT_EQ(settings->editor_key, 'H');
    EXPECT_EQ(*settings, marrowick::make_default_settings());
    EXPECT_EQ(format_settings(*settings), kV1Defaults);

    // Version 1 holds the bits up to 0x400 in its values line and the rest in reserved rows.
    const std::string text =
        "# marrowick settings 1\n500\t40\t3\t1025\n00000f03\t0\n0000abcd\t900\n# end\n";
    auto more = parse_settings_lines(text);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->home_price_percent, 500u);
    EXPECT_EQ(more->sale_credit_percent, 40u);
    EXPECT_EQ(more->entrance_distance, 3u);
    // 1025 is 0x400 + 0x1, the row 00000f03 adds 0x4000, and version 1 itself implies 0x1000,
    // which makes 0x5401.
    EXPECT_EQ(more->feature_flags, 0x1000u | 0x400u | 0x1u | 0x4000u);
    EXPECT_EQ(more->fixed_prices, (std::map<uint32_t, uint32_t>{{0xabcd, 900}}));
    EXPECT_EQ(format_settings(*more), text);
}

// Flags and editor key are in decimal: 8191 is 0x1fff, the largest flags value the line accepts.
// Editor key 328 is 256 + 72 and would turn into H if cut to 8 bits, so the range has to be
// checked before the value is narrowed.
TEST(SettingsFile, ValidAndInvalidFiles) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    // Default values with no closing line, for cases that need control over everything from the
    // first row to the end of the text.
    const std::string rows_start = "# marrowick settings 2\n100\t100\t6\t4096\t72\n";
    // Version 1 is narrower than version 2: home price stops at 500 instead of 10000, and flag
    // 0x800 is refused in its values line. Reserved rows accept few values: 00000000 takes 8192
    // but not 1, and 00000f02 refuses 100, since the default percent is expressed by having no
    // row. Ordinary prices end at 2147483647, and a key given twice is found by value, so 0000abcd
    // and 0000ABCD collide.
    const Case cases[] = {
        {"version 2 defaults", v2("100\t100\t6\t4096\t72"), true},
        {"editor key A", v2("100\t100\t6\t4096\t65"), true},
        {"editor key 0", v2("100\t100\t6\t4096\t48"), true},
        {"editor key a", v2("100\t100\t6\t4096\t97"), false},
        {"editor key blank", v2("100\t100\t6\t4096\t32"), false},
        {"editor key beyond 8 bits", v2("100\t100\t6\t4096\t328"), false},
        {"entrance distance 12", v2("100\t100\t12\t4096\t72"), true},
        {"entrance distance 0", v2("100\t100\t0\t4096\t72"), false},
        {"entrance distance 13", v2("100\t100\t13\t4096\t72"), false},
        {"home price 10000", v2("10000\t100\t6\t4096\t72"), true},
        {"home price 10001", v2("10001\t100\t6\t4096\t72"), false},
        {"sale credit 101", v2("100\t101\t6\t4096\t72"), false},
        {"flags 0x1fff", v2("100\t100\t6\t8191\t72"), true},
        {"flags 0x2000 in the values line", v2("100\t100\t6\t8192\t72"), false},
        {"a leading plus", v2("+100\t100\t6\t4096\t72"), true},
        {"a sign", v2("-100\t100\t6\t4096\t72"), false},
        {"an empty field", v2("100\t\t6\t4096\t72"), false},
        {"four values in version 2", v2("100\t100\t6\t4096"), false},
        {"six values in version 2", v2("100\t100\t6\t4096\t72\t1"), false},
        {"five values in version 1", "# marrowick settings 1\n100\t100\t6\t0\t72\n# end\n", false},
        {"version 1 home price 501", "# marrowick settings 1\n501\t100\t6\t0\n# end\n", false},
        {"version 1 flag 0x800", "# marrowick settings 1\n100\t100\t6\t2048\n# end\n", false},
        {"version 3", "# marrowick settings 3\n100\t100\t6\t0\n# end\n", false},
        {"no values line", "# marrowick settings 1\n# end\n", false},
        {"no closing line", "# marrowick settings 1\n100\t100\t6\t0\n", false},
        {"a closing line without its line feed", "# marrowick settings 1\n100\t100\t6\t0\n# end",
         false},
        {"a blank line after the closing line", std::string(kV1Defaults) + "\n", false},
        {"the closing text on the values line", "# marrowick settings 1\n100\t100\t6\t0# end\n",
         false},
        {"a blank row", rows_start + "0000abcd\t5\n\n# end\n", false},
        {"a comment row", rows_start + "# note\n# end\n", false},
        {"a row without a tab", rows_start + "0000abcd 5\n# end\n", false},
        {"a price row", rows_start + "0000abcd\t2147483647\n# end\n", true},
        {"upper-case key", rows_start + "0000ABCD\t5\n# end\n", true},
        {"a price of 2^31", rows_start + "0000abcd\t2147483648\n# end\n", false},
        {"a seven-digit key", rows_start + "000abcd\t5\n# end\n", false},
        {"a nine-digit key", rows_start + "00000abcd\t5\n# end\n", false},
        {"a signed key", rows_start + "+000abcd\t5\n# end\n", false},
        {"a key that is no number", rows_start + "0000abcg\t5\n# end\n", false},
        {"a second tab", rows_start + "0000abcd\t5\t6\n# end\n", false},
        {"a key twice", rows_start + "0000abcd\t5\n0000ABCD\t6\n# end\n", false},
        {"garages row", rows_start + "00000000\t8192\n# end\n", true},
        {"garages row of 1", rows_start + "00000000\t1\n# end\n", false},
        {"furniture prices row 0", rows_start + "00000f01\t0\n# end\n", true},
        {"furniture prices row 1", rows_start + "00000f01\t1\n# end\n", true},
        {"furniture prices row 2", rows_start + "00000f01\t2\n# end\n", false},
        {"furniture percent 0", rows_start + "00000f02\t0\n# end\n", true},
        {"furniture percent 100", rows_start + "00000f02\t100\n# end\n", false},
        {"furniture percent 10001", rows_start + "00000f02\t10001\n# end\n", false},
        {"lamps row 1", rows_start + "00000f03\t1\n# end\n", false},
        {"lamp controls row 1", rows_start + "00000f04\t1\n# end\n", false},
        {"ignored row", rows_start + "00000f07\t123\n# end\n", true},
        {"carriage returns inside", "# marrowick settings 1\r\n100\t100\t6\t0\r\n# end\n", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_settings_lines(c.text).has_value(), c.valid) << c.what;
    }
}

// The rows 00000000, 00000f01, 00000f03 and 00000f04 together add the four bits from 0x2000 to
// 0x10000, and 00000f02 sets the furniture percent. 00000f05 lies among them but is not reserved,
// so it becomes a fixed price, while 00000f07 is accepted and dropped.
TEST(SettingsFile, TheReservedRowsCarrySettingsAndNeverReachTheFixedPrices) {
    auto settings = parse_settings_lines(v2("100\t100\t6\t4096\t72",
                                            "00000000\t8192\n"
                                            "00000f01\t0\n"
                                            "00000f02\t250\n"
                                            "00000f03\t0\n"
                                            "00000f04\t0\n"
                                            "00000f05\t7\n"
                                            "00000f07\t9\n"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->feature_flags, 0x1000u | 0x2000u | 0x8000u | 0x4000u | 0x10000u);
    EXPECT_EQ(settings->furniture_price_percent, 250u);
    EXPECT_EQ(settings->fixed_prices, (std::map<uint32_t, uint32_t>{{0xf05, 7}}));

    // A value of 1 in this row states the default, so the result is the same as with no row at
    // all.
    auto nothing = parse_settings_lines(v2("100\t100\t6\t4096\t72", "00000f01\t1\n"));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, marrowick::make_default_settings());
}

TEST(SettingsFile, WritingChoosesTheVersionAndOrdersTheRows) {
    Settings settings;
    settings.home_price_percent = 250;
    settings.sale_credit_percent = 50;
    settings.furniture_price_percent = 80;
    settings.entrance_distance = 12;
    settings.editor_key = 'K';
    // Splits on writing: 0x1 + 0x800 + 0x1000 = 6145 goes into the values line, and the four
    // higher bits become reserved rows.
    settings.feature_flags = 0x1 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000;
    // Reserved rows and prices are merged into one order by key, so 00000010 lands between
    // 00000000 and 00000f01. A price of 0 is kept as a row and not taken for a missing one.
    settings.fixed_prices = {{0xabcdef01, 0}, {0x10, 2147483647}};
    const std::string text = format_settings(settings);
    EXPECT_EQ(text,
              "# marrowick settings 2\n"
              "250\t50\t12\t6145\t75\n"
              "00000000\t8192\n"
              "00000010\t2147483647\n"
              "00000f01\t0\n"
              "00000f02\t80\n"
              "00000f03\t0\n"
              "00000f04\t0\n"
              "abcdef01\t0\n"
              "# end\n");
    EXPECT_EQ(parse_settings_lines(text), settings);

    // Version 1 only while it can hold everything.
    struct Case {
        const char* what;
        void (*change)(Settings&);
        int version;
    };
    // Any single setting that version 1 cannot hold moves the whole file to version 2. Garages off
    // does so while lamps off does not, although both are written as reserved rows.
    const Case cases[] = {
        {"defaults", [](Settings&) {}, 1},
        {"home price 500", [](Settings& s) { s.home_price_percent = 500; }, 1},
        {"home price 501", [](Settings& s) { s.home_price_percent = 501; }, 2},
        {"editor key J", [](Settings& s) { s.editor_key = 'J'; }, 2},
        {"quick warp on", [](Settings& s) { s.feature_flags = 0; }, 2},
        {"controller shortcut off", [](Settings& s) { s.feature_flags |= 0x800; }, 2},
        {"garages off", [](Settings& s) { s.feature_flags |= 0x2000; }, 2},
        {"lamps off", [](Settings& s) { s.feature_flags |= 0x4000; }, 1},
        {"unused bit", [](Settings& s) { s.feature_flags |= 0x400; }, 1},
    };
    for (const Case& c : cases) {
        Settings changed;
        c.change(changed);
        const std::string written = format_settings(changed);
        EXPECT_TRUE(written.starts_with(fmt::format("# marrowick settings {}\n", c.version)))
            << c.what << ": " << written;
        // Reading back guards the choice of version: a version 1 file that silently dropped a
        // setting would pass the header check and fail here.
        EXPECT_EQ(parse_settings_lines(written), changed) << c.what;
    }
}

// The closing line with its line feed is what marks a file as complete. Without it, a file cut
// after a whole row would read as a valid but shorter list of prices.
TEST(SettingsFile, EveryPrefixOfAFileIsRefused) {
    Settings settings;
    settings.fixed_prices = {{0x1234, 5000}, {0x5678, 0}};
    settings.furniture_price_percent = 40;
    const std::string text = format_settings(settings);
    // The whole text must be valid first, or the refusals in the loop would prove nothing about
    // the cut.
    ASSERT_TRUE(parse_settings_lines(text));
    for (size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(parse_settings_lines(text.substr(0, length))) << "cut at " << length;
    }
}

// ---- 2. Reading the file -----------------------------------------------------------------------

TEST(SettingsFile, ReadingAFile) {
    TempDir folder;
    const std::string path = folder.file("marrowick-settings.tsv");

    // A file saved by an editor with CR LF endings reads like its LF form.
    folder.write("marrowick-settings.tsv",
                 "# marrowick settings 2\r\n120\t90\t6\t4096\t72\r\n0000abcd\t500\r\n# end\r\n");
    // The carriage return follows the editor key and the price, the last fields of their lines, so
    // it has to be dropped before they are read as numbers.
    auto crlf = parse_settings(path);
    ASSERT_TRUE(crlf) << crlf.error();
    EXPECT_EQ(crlf->home_price_percent, 120u);
    EXPECT_EQ(crlf->sale_credit_percent, 90u);
    EXPECT_EQ(crlf->fixed_prices, (std::map<uint32_t, uint32_t>{{0xabcd, 500}}));

    // A truncated file is refused by name and left as it is.
    const std::string truncated = "# marrowick settings 2\n120\t90\t6\t4096\t72\n0000ab";
    folder.write("marrowick-settings.tsv", truncated);
    auto refused = parse_settings(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "invalid marrowick-settings.tsv");
    EXPECT_EQ(read_text(path), truncated);
}

// A file that cannot be read: a folder in its place (unreadable as a file for every user,
// root too), and a file of mode 000 (unreadable unless the tests run as root).
TEST(SettingsFile, AnUnreadableFileIsRefusedWithTheSystemsError) {
    TempDir folder;
    const std::string path = folder.mkdir("marrowick-settings.tsv");
    auto refused = parse_settings(path);
    ASSERT_FALSE(refused);
    // The text is taken from `system_error_text` and not spelled out, so the check follows the
    // wording of the system it runs on.
    EXPECT_EQ(refused.error(), "marrowick-settings.tsv: " + marrowick::system_error_text(EISDIR));

    TempDir other;
    const std::string locked = other.write("marrowick-settings.tsv", kV1Defaults);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    auto read = parse_settings(locked);
    // The effective user decides, because that is the one the system checks file access against.
    if (::geteuid() != 0) {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "marrowick-settings.tsv: " + marrowick::system_error_text(EACCES));
    } else {
        // Root reads any file: the mode changes nothing.
        ASSERT_TRUE(read) << read.error();
    }
}

TEST(SettingsFile, BadFilesInPlaceOfTheFile) {
    TempDir folder;
    const std::string path = folder.file("marrowick-settings.tsv");
    const std::string invalid = "invalid marrowick-settings.tsv";
    const std::string not_regular = "marrowick-settings.tsv is not a regular file";
    // Opening a FIFO for reading normally waits for a writer, and a device may have no end, so
    // these two are refused by their type before any content counts. The empty and the NUL-filled
    // file are regular files and fail in the parser's terms instead.
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, not_regular},
        {BadFile::Folder, "marrowick-settings.tsv: " + marrowick::system_error_text(EISDIR)},
        {BadFile::Device, not_regular},
        {BadFile::Oversized, "marrowick-settings.tsv is larger than 1 MiB"},
        {BadFile::Empty, invalid},
        {BadFile::NulFilled, invalid},
    };
    // A successful read becomes "read", which no entry in `answers` expects, so a bad file that
    // was accepted shows up as a mismatch.
    auto read = [&] {
        auto settings = parse_settings(path);
        return settings ? std::string("read") : settings.error();
    };
    // The limit comes from the program's own table of sizes, while the expected message spells out
    // 1 MiB, so changing the limit means changing that text too.
    EXPECT_THAT(check_bad_files(path, marrowick::size_limit_of(marrowick::FileKind::StateFile),
                                read, answers),
                ::testing::IsEmpty());
}

TEST(SettingsFile, AFailedAllocationIsTheReadsFailure) {
    TempDir folder;
    std::string rows;
    // 80000 rows of 11 bytes make about 880 KB, below the 1 MiB file limit, so the refusal must
    // come from memory and not from size. The keys start at 0x10000, clear of the reserved rows.
    for (uint32_t key = 0x10000; key < 0x10000 + 80000; ++key)
        rows += fmt::format("{:08x}\t1\n", key);
    const std::string path = folder.write(
        "marrowick-settings.tsv", "# marrowick settings 1\n100\t100\t6\t0\n" + rows + "# end\n");
    // Set after the text has been built and written, since that work allocates as well.
    testing_support::AllocationLimit limit(1 << 20);
    auto read = parse_settings(path);
    ASSERT_FALSE(read);
    // The failed allocation comes back as an ordinary error that names the file; no exception may
    // leave `parse_settings`.
    EXPECT_EQ(read.error(), "not enough memory for marrowick-settings.tsv");
}

// ---- 3. The careful save -----------------------------------------------------------------------

class SettingsSave : public ::testing::Test {
protected:
    TempDir folder;
    // Built from `folder`, which must therefore stay declared above it: members are initialised in
    // the order of their declaration.
    std::string path = folder.file("marrowick-settings.tsv");
};

TEST_F(SettingsSave, WritesTheNewSettingsWhenTheFileStillHoldsTheOldOnes) {
    Settings old_settings;
    Settings new_settings;
    new_settings.sale_credit_percent = 75;
    new_settings.fixed_prices[0x42] = 1000;

    // No file yet: it reads as the defaults, which the page started from.
    ASSERT_TRUE(save_settings(path, old_settings, new_settings));
    EXPECT_EQ(read_text(path), format_settings(new_settings));

    Settings newer = new_settings;
    newer.feature_flags |= 0x8000;
    // The second argument has to be what the file holds now. Passing `old_settings` again would be
    // refused as a change on disk, because the first save has replaced the defaults.
    auto saved = save_settings(path, new_settings, newer);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(parse_settings(path), newer);
    // The lock file stays after a save, but no temporary file may be left beside the table.
    EXPECT_THAT(folder_entries(folder.path()),
                testing::UnorderedElementsAre("marrowick-settings.lock", "marrowick-settings.tsv"));
}

TEST_F(SettingsSave, AFileChangedOnDiskIsNeverOverwritten) {
    folder.write("marrowick-settings.tsv", kV1Defaults);
    // Read before the other process's text is written, so that `old_settings` holds 100 percent
    // while the disk holds 150.
    Settings old_settings = *parse_settings(path);
    // Another process saves in the meantime.
    const std::string theirs = "# marrowick settings 1\n150\t100\t6\t0\n# end\n";
    folder.write("marrowick-settings.tsv", theirs);

    Settings mine = old_settings;
    mine.home_price_percent = 50;
    auto saved = save_settings(path, old_settings, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Settings changed on disk. Restart to reload.");
    EXPECT_EQ(read_text(path), theirs);

    // A file removed since it was read counts as changed, too.
    std::filesystem::remove(path);
    // The missing file reads as the defaults with 100 percent, which differs from this 150. Had
    // the old settings been the defaults, the removal would go unnoticed and the save would
    // succeed, as in the first save of the test above.
    Settings customised;
    customised.home_price_percent = 150;
    saved = save_settings(path, customised, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Settings changed on disk. Restart to reload.");
    // The refused save took the lock, which leaves its file behind, but it did not create the
    // settings file anew.
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"marrowick-settings.lock"});

    // The refusal is in the player's language.
    folder.write("marrowick-settings.tsv", theirs);
    // Changes the language beyond this call, so the English refusals have to be checked before it.
    marrowick::set_current_language(marrowick::UiLanguage::French);
    saved = save_settings(path, old_settings, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(),
              "Les paramètres ont été modifiés sur le disque. Redémarrez pour les recharger.");
}

TEST_F(SettingsSave, SettingsThatDoNotReadBackTheSameAreRefused) {
    struct Case {
        const char* what;
        void (*change)(Settings&);
    };
    // The reserved keys would not survive a round trip as prices: 0xF01 with 1 and 0xF07 with 5
    // would vanish on reading, 0xF01 with 5 would make the file invalid, and key 0 with 8192 would
    // come back as garages off. With garages already off, key 0 would be wanted by both the flag
    // and the price. The other cases hold values outside the ranges the reader accepts.
    const Case cases[] = {
        {"a fixed price for key 0xF01", [](Settings& s) { s.fixed_prices[0xf01] = 1; }},
        {"a fixed price for key 0xF01 of 5", [](Settings& s) { s.fixed_prices[0xf01] = 5; }},
        {"a fixed price for key 0xF07", [](Settings& s) { s.fixed_prices[0xf07] = 5; }},
        {"a fixed price for key 0", [](Settings& s) { s.fixed_prices[0] = 8192; }},
        {"a fixed price for key 0 with garages off",
         [](Settings& s) {
             s.fixed_prices[0] = 8192;
             s.feature_flags |= 0x2000;
         }},
        {"a price of 2^31", [](Settings& s) { s.fixed_prices[0x77] = 2147483648u; }},
        {"editor key a", [](Settings& s) { s.editor_key = 'a'; }},
        {"entrance distance 0", [](Settings& s) { s.entrance_distance = 0; }},
        {"sale credit 101", [](Settings& s) { s.sale_credit_percent = 101; }},
        {"furniture percent 10001", [](Settings& s) { s.furniture_price_percent = 10001; }},
        {"an unknown flag", [](Settings& s) { s.feature_flags |= 0x20000; }},
    };
    for (const Case& c : cases) {
        Settings bad;
        c.change(bad);
        // The default old settings match the missing file, so the check for a change on disk
        // passes and the refusal can come only from `bad`.
        auto saved = save_settings(path, Settings{}, bad);
        ASSERT_FALSE(saved) << c.what;
        EXPECT_EQ(saved.error(), "Invalid settings") << c.what;
        // Not even the lock file exists, so the new settings are checked before the lock is taken.
        EXPECT_TRUE(folder_entries(folder.path()).empty()) << c.what;
    }
}

TEST_F(SettingsSave, AFileThatCannotBeReadIsNeitherOverwrittenNorLost) {
    Settings mine;
    mine.home_price_percent = 50;

    const std::string truncated = "# marrowick settings 1\n100\t100\t6\t0\n# e";
    folder.write("marrowick-settings.tsv", truncated);
    // The answer is the read failure and not "changed on disk", although the file does not match
    // the old settings either.
    auto saved = save_settings(path, Settings{}, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "invalid marrowick-settings.tsv");
    EXPECT_EQ(read_text(path), truncated);

    std::filesystem::remove(path);
    // Writing a file below the name turns the name itself into a folder with something in it,
    // which the save must neither replace nor empty.
    folder.write("marrowick-settings.tsv/kept", "x");
    saved = save_settings(path, Settings{}, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "marrowick-settings.tsv: " + marrowick::system_error_text(EISDIR));
    EXPECT_EQ(read_text(path + "/kept"), "x");
    EXPECT_THAT(folder_entries(folder.path()),
                testing::UnorderedElementsAre("marrowick-settings.lock", "marrowick-settings.tsv"));
}

// Fails every write of the bytes, as a full disk would.
class FullDisk : public marrowick::WriteFaults {
public:
    // Returns the error number the step is to fail with, or 0 to let it go on. Failing just the
    // Write step lets the save get past its lock file, so the error comes from the bytes
    // themselves.
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        return step == marrowick::WriteStep::Write ? ENOSPC : 0;
    }
};

TEST_F(SettingsSave, AFailedWriteNamesTheSystemsError) {
    Settings mine;
    mine.home_price_percent = 50;
    // A folder that is gone fails at the lock file beside the file.
    const std::string nowhere = folder.file("missing/marrowick-settings.tsv");
    // The lock is taken before the settings file is touched, so the error names
    // marrowick-settings.lock and not the table.
    auto saved = save_settings(nowhere, Settings{}, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Cannot save settings: marrowick-settings.lock: " +
                                 marrowick::system_error_text(ENOENT));

    FullDisk full;
    marrowick::replace_write_faults(&full);
    saved = save_settings(path, Settings{}, mine);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Cannot save settings: " + marrowick::system_error_text(ENOSPC));
    // Only the sentence in front is translated; the system's own text follows it unchanged.
    marrowick::set_current_language(marrowick::UiLanguage::German);
    saved = save_settings(path, Settings{}, mine);
    // Taken out before the next ASSERT, which can leave the function and end the life of `full`
    // while the program still points to it.
    marrowick::replace_write_faults(nullptr);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Die Einstellungen können nicht gespeichert werden: " +
                                 marrowick::system_error_text(ENOSPC));
    // The failed write must leave nothing under the real name, since a partial file there would be
    // refused at the next read.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- 4. Two games on one profile
// -----------------------------------------------------------------

constexpr std::string_view kSettingsBusy =
    "Cannot save settings: marrowick-settings.tsv is being written by another game";
// The two-game test retries on exactly this text and the one above, so both must match the English
// messages word for word, and English must be the current language.
constexpr std::string_view kSettingsChanged = "Settings changed on disk. Restart to reload.";

// While another game holds the settings file's lock, a save is refused and changes nothing.
TEST_F(SettingsSave, ASaveWhileAnotherGameWritesIsRefused) {
    folder.write("marrowick-settings.tsv", kV1Defaults);
    Settings mine;
    mine.home_price_percent = 50;
    {
        const testing_support::LockHeldElsewhere other(folder.file("marrowick-settings.lock"));
        // Without the lock really held elsewhere, the refusal below would not be tested.
        ASSERT_TRUE(other.held());
        // The lock is released only at the end of this block, so a save that waited for it would
        // never return; it has to refuse at once.
        EXPECT_EQ(save_settings(path, Settings{}, mine).error(), kSettingsBusy);
        EXPECT_EQ(read_text(path), kV1Defaults);
    }
    // The default old settings still match, because the refused save left the version 1 defaults
    // in the file.
    EXPECT_TRUE(save_settings(path, Settings{}, mine)) << "once it is released";
}

// Two games saving at once, each from the settings it read: a save refused for the other's
// lock or change is made again from the file, and every save that was answered is in the file.
TEST_F(SettingsSave, TwoGamesSavingAtOnceLoseNoSetting) {
    constexpr uint32_t kEach = 40;
    // Empty when every save was written, else the failure that was neither refusal.
    auto save_all = [&](uint32_t first_key) -> std::string {
        for (uint32_t i = 0; i < kEach; ++i) {
            for (int attempt = 0;; ++attempt) {
                // Read again on every attempt: after a refusal the other game may have changed the
                // file, and saving from the earlier copy would be refused again. Any read failure
                // ends the run, so a reader must never meet a half-written file.
                auto old_settings = parse_settings(path);
                if (!old_settings) return "read: " + old_settings.error();
                Settings mine = *old_settings;
                mine.fixed_prices[first_key + i] = 1000 + i;
                auto saved = save_settings(path, *old_settings, mine);
                if (saved) break;
                // Busy and changed are the expected refusals and lead to another attempt. The
                // limit on attempts turns an endless run of refusals into a reported failure
                // instead of a hang.
                if ((saved.error() != kSettingsBusy && saved.error() != kSettingsChanged) ||
                    attempt > 1000000) {
                    return "save: " + saved.error();
                }
            }
        }
        return {};
    };
    // One function serves both sides: the child writes from 0x20000000 up, this process from
    // 0x10000000 up, and each returns an empty text on success.
    const testing_support::TwoGames games = testing_support::run_here_and_in_a_child(
        [&](bool in_child) { return in_child ? save_all(0x20000000) : save_all(0x10000000); });
    EXPECT_EQ(games.here, "");
    EXPECT_TRUE(games.child_exited_cleanly) << games.child;
    auto saved = parse_settings(path);
    ASSERT_TRUE(saved) << saved.error();
    // 40 keys from each side make 80. Had one game written over the other's save from an older
    // copy, rows would be missing here although both sides reported success.
    EXPECT_EQ(saved->fixed_prices.size(), 2 * kEach) << "no save that was answered is lost";
}

}  // namespace
