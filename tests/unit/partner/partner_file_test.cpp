// The partner's visit preference: "off", or one purchase of one home; every other form is a
// damaged file. The companion page reads it beside the owned homes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "partner/partner_file.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::PartnerPreference;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;

// Folds the three outcomes into one string, so that a table row needs a single comparison. A
// failure keeps its message behind "error: ", a preference without a home is "off", and a home
// gives its key as eight lower-case hex digits, then time and price in decimal. The key 1A2B00FF
// in a file thus comes back as "1a2b00ff".
std::string read(const std::string& bytes) {
    testing_support::TempDir save;
    auto preference =
        marrowick::read_partner_preference(save.write("marrowick-partner.tsv", bytes));
    if (!preference) return "error: " + preference.error();
    if (!preference->home) return "off";
    return fmt::format("{:08x} {} {}", preference->home->key, preference->home->time,
                       preference->home->price);
}

TEST(PartnerFile, TheFormsThatRead) {
    struct Case {
        std::string bytes;
        std::string read;
    };
    // Line ends may be CR LF or LF, and the last one may be left out. The largest numbers are 2^64
    // - 1 for the time and 2^32 - 1 for the price; the table of damaged files has the next number
    // up for each.
    const Case cases[] = {
        {"# marrowick partner 1\noff\n", "off"},
        {"# marrowick partner 1\r\noff\r\n", "off"},
        {"# marrowick partner 1\noff", "off"},
        {"# marrowick partner 1\n1a2b0001\t1767225600\t250000\n", "1a2b0001 1767225600 250000"},
        {"# marrowick partner 1\n1A2B00FF\t0\t0", "1a2b00ff 0 0"},
        {"# marrowick partner 1\n1a2b0001\t18446744073709551615\t4294967295\n",
         "1a2b0001 18446744073709551615 4294967295"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.bytes), c.read) << c.bytes;
}

TEST(PartnerFile, EveryOtherFormIsDamaged) {
    const std::string damaged = "error: damaged visit preference";
    // The header alone is no choice, and a space after it spoils it. Blank lines are not skipped,
    // at the start or at the end. The key has exactly eight digits, so seven and nine both fail,
    // and only single tabs separate the three fields: a tab after the price already makes a
    // fourth.
    for (const char* bytes : {
             "",
             "# marrowick partner 1",
             "# marrowick partner 1\n",
             "# marrowick partner 2\noff\n",
             "# marrowick partner 1 \noff\n",
             "# marrowick partner 1\n\n1a2b0001\t1\t2\n",
             "# marrowick partner 1\noff\n\n",
             "# marrowick partner 1\noff\noff\n",
             "# marrowick partner 1\nOff\n",
             "# marrowick partner 1\n1a2b001\t1\t2\n",
             "# marrowick partner 1\n1a2b00011\t1\t2\n",
             "# marrowick partner 1\n1a2b0001\t1\t2\t\n",
             "# marrowick partner 1\n1a2b0001\t\t2\n",
             "# marrowick partner 1\n1a2b0001 1 2\n",
             "# marrowick partner 1\n1a2b0001\t18446744073709551616\t2\n",
             "# marrowick partner 1\n1a2b0001\t-1\t2\n",
             "# marrowick partner 1\n1a2b0001\t1\t4294967296\n",
         }) {
        // The case is a C string, so a NUL byte inside one would cut it short before it reached
        // the file.
        EXPECT_EQ(read(bytes), damaged) << bytes;
    }
}

TEST(PartnerFile, NoFileIsNoVisits) {
    testing_support::TempDir save;
    // A missing file is an answer and not an error: it equals the default preference.
    EXPECT_EQ(marrowick::read_partner_preference(save.file("marrowick-partner.tsv")).value(),
              PartnerPreference{});
    // The path is the temporary folder itself. It exists but cannot be read as a file, so it fails
    // where a missing file does not.
    EXPECT_EQ(marrowick::read_partner_preference(save.path()).error(), "Is a directory");
    // The byte 0xFF occurs nowhere in UTF-8. The answer is the text error and not "damaged visit
    // preference", although the line is no valid form either.
    EXPECT_EQ(read("# marrowick partner 1\n\xff\n"), "error: stream did not contain valid UTF-8");
}

// The companion page's read: the preference beside the owned homes, or the first failure in
// the order save folder, preference, owned file.
TEST(PartnerFile, ThePreferenceIsReadWithTheOwnedHomes) {
    testing_support::TempDir save;
    // The name comes from the program, so the test sets the same variable that the read looks at.
    // The environment belongs to the whole process, which is why the test also clears it at its
    // end.
    const std::string variable = marrowick::pick_data_dir_variable();
    ::unsetenv(variable.c_str());
    EXPECT_EQ(marrowick::read_partner_file().error(),
              "the launcher names no save folder: what the owner has is not known");

    ::setenv(variable.c_str(), save.path().c_str(), 1);
    // The folder is known but empty: both files are missing, and the read still succeeds. The path
    // already names the place where the preference would be.
    auto none = marrowick::read_partner_file();
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(none->path, save.file("marrowick-partner.tsv"));
    EXPECT_EQ(none->preference, PartnerPreference{});
    EXPECT_TRUE(none->owned.empty());

    save.write("marrowick-partner.tsv", "# marrowick partner 1\n1a2b0001\t1767225600\t385000\n");
    // The columns differ between the two files: the preference starts with the key, the owned file
    // with the time. Both expected values below give key, time, price.
    save.write("marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t385000\tRise\n");
    auto read = marrowick::read_partner_file();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->preference.home, (marrowick::PartnerHome{0x1a2b0001, 1767225600, 385000}));
    EXPECT_EQ(read->owned, (std::vector<marrowick::OwnedRecord>{{0x1a2b0001, 1767225600, 385000}}));

    // The owned file is read strictly: a last line without its line feed fails.
    save.write("marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t385000\tRise");
    EXPECT_EQ(marrowick::read_partner_file().error(), "unknown or incomplete owner file");
    // The owned file is still the incomplete one from the step before, so both files are bad now
    // and the message shows which failure is given.
    save.write("marrowick-partner.tsv", "# marrowick partner 1\n");
    EXPECT_EQ(marrowick::read_partner_file().error(), "damaged visit preference")
        << "the preference's failure comes first";
    ::unsetenv(variable.c_str());
}

TEST(PartnerFile, BadFilesInPlaceOfTheFile) {
    testing_support::TempDir save;
    const std::string path = save.file("marrowick-partner.tsv");
    const std::string damaged = "damaged visit preference";
    // Messages about the kind or size name the file without its folder. The empty and the
    // NUL-filled file get past those checks and fail on their form instead.
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, "marrowick-partner.tsv is not a regular file"},
        {BadFile::Folder, "Is a directory"},
        {BadFile::Device, "marrowick-partner.tsv is not a regular file"},
        {BadFile::Oversized, "marrowick-partner.tsv is larger than 1 MiB"},
        {BadFile::Empty, damaged},
        {BadFile::NulFilled, damaged},
    };
    // The limit is the program's own for state files, so the oversized case follows it if it
    // changes. The lambda reads the path afresh at each call.
    EXPECT_THAT(check_bad_files(
                    path, marrowick::size_limit_of(marrowick::FileKind::StateFile),
                    [&] { return marrowick::read_partner_preference(path).error(); }, answers),
                ::testing::IsEmpty());
}

}  // namespace
