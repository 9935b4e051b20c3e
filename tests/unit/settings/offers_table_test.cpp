// marrowick-offers.tsv: its format, the rules of `is_offered` before and after the load, and
// the one load.
#include <gtest/gtest.h>

#include "settings/offers_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::is_offered;
using marrowick::load_offers_table;
using marrowick::parse_offers;
using testing_support::TempDir;

constexpr uint32_t kWithheld = marrowick::kWithheldHomeKey;
// The same digits as the FFB7ABC1 row in the withdrawal test, which has to name this home for that
// test to mean anything.
constexpr uint32_t kLento = 0xFFB7ABC1;

// Stricter than it looks: a key is exactly eight hex digits, so `+1a2b001` fails although it has
// eight characters, and `01a2b0001` fails although its value fits. Blank lines are refused, and `#
// end` with its line feed must be the last line.
TEST(OffersTable, TheFormat) {
    const std::string header = "# marrowick offers 1\n";
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {header + "# end\n", true},
        {header + "1a2b0001\t0\n3BD46E8B\t1\n# end\n", true},
        {"# marrowick offers 1\r\n1a2b0001\t0\r\n# end\r\n", true},
        {header + "# end", false},
        {header + "1a2b0001\t0\n", false},
        {"# end\n", false},
        {"# marrowick offers 2\n# end\n", false},
        {header + "\n# end\n", false},
        {header + "1a2b001\t0\n# end\n", false},
        {header + "+1a2b001\t0\n# end\n", false},
        {header + "01a2b0001\t0\n# end\n", false},
        {header + "00000000\t1\n# end\n", false},
        {header + "1a2b0001\t2\n# end\n", false},
        {header + "1a2b0001\tyes\n# end\n", false},
        {header + "1a2b0001\t0\t1\n# end\n", false},
        {header + "1a2b0001 0\n# end\n", false},
        {header + "1a2b0001\t0\n1A2B0001\t1\n# end\n", false},
        {header + "# end\n# end\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_offers(c.text).has_value(), c.valid) << c.text;
    }
    // Keys are read in either case, and 0 and 1 become false and true.
    EXPECT_EQ(parse_offers(header + "1a2b0001\t0\n3BD46E8B\t1\n# end\n"),
              (std::map<uint32_t, bool>{{0x1a2b0001, false}, {kWithheld, true}}));
}

// A successful load, even of a missing file, uses up the one load of the process. The checks
// before it need a process in which no table has been loaded yet.
TEST(OffersTable, WithoutTheTableEveryHomeButTheWithheldOneIsOffered) {
    EXPECT_TRUE(is_offered(0x1a2b0001));
    EXPECT_TRUE(is_offered(kLento));
    EXPECT_FALSE(is_offered(kWithheld));

    TempDir profile;
    EXPECT_TRUE(load_offers_table(profile.path())) << "a missing file loads an empty table";
    EXPECT_TRUE(is_offered(0x1a2b0001));
    EXPECT_FALSE(is_offered(kWithheld));
}

TEST(OffersTable, TheTableWithdrawsAnyHomeButKeyLentoAndOffersTheWithheldOne) {
    TempDir profile;
    profile.write(
        "marrowick-offers.tsv",
        "# marrowick offers 1\n1a2b0001\t0\n3bd46e8b\t1\nFFB7ABC1\t0\n1a2b0002\t1\n# end\n");
    ASSERT_TRUE(load_offers_table(profile.path()));
    EXPECT_FALSE(is_offered(0x1a2b0001));
    EXPECT_TRUE(is_offered(0x1a2b0002));
    EXPECT_TRUE(is_offered(0x1a2b0003)) << "a key the table does not name";
    EXPECT_TRUE(is_offered(kWithheld));
    EXPECT_TRUE(is_offered(kLento)) << "the fire-damaged home cannot be withdrawn";

    // Loaded once: a second load keeps the first table.
    TempDir other;
    // `other` has no file, which would load as an empty table the first time; here it must not
    // replace the rows already held.
    EXPECT_EQ(load_offers_table(other.path()).error(), "offers already loaded");
    EXPECT_FALSE(is_offered(0x1a2b0001));
}

// The row for 1a2b0001 is well formed, but the missing last line feed spoils the whole file, so
// the home stays offered.
TEST(OffersTable, AFailedLoadLeavesTheTableUnloaded) {
    TempDir profile;
    profile.write("marrowick-offers.tsv", "# marrowick offers 1\n1a2b0001\t0\n# end");
    EXPECT_EQ(load_offers_table(profile.path()).error(), "invalid marrowick-offers.tsv");
    EXPECT_TRUE(is_offered(0x1a2b0001));

    TempDir unreadable;
    unreadable.mkdir("marrowick-offers.tsv");
    // This names the read failure and not "offers already loaded", which shows that the failed
    // load before it did not use up the one load.
    EXPECT_EQ(load_offers_table(unreadable.path()).error(), "marrowick-offers.tsv: Is a directory");
    EXPECT_FALSE(is_offered(kWithheld));
}

}  // namespace
