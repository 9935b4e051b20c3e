// set-labels.tsv: the interior and set columns, the typed mark and which of two rows of a pair
// stays, the counts of the summary, and the loader's refusals with their prefixes.
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/game_image.hpp"
#include "styling/set_labels.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::SetLabel;
using marrowick::SetLabels;
using testing_support::TempDir;

const std::string kHeader = "# marrowick set labels 1\n";
const std::string kRowError = "not an interior, a set, entities and a label";

// The first two rows name the same pair, 1a2b and beef, because spaces, case, a plus sign and the
// 0x prefixes do not count. Neither is typed, so the later "Lounge" replaces "Kitchen" and three
// rows give two labels. In the last row "more" stands in the mark's column without being the mark,
// and the sixth column is ignored.
TEST(SetLabelsFile, TheIdColumnsAreTrimmedHexadecimalWithoutTheirPrefixes) {
    auto labels = marrowick::parse_set_labels_text(kHeader +
                                                   " 0x1A2B \t0x0xbeef\t3\t  Kitchen \n"
                                                   "1a2b\t+BEEF\t\tLounge\n"
                                                   "1a2b\t2\t\tHall\tmore\textra\n");
    ASSERT_TRUE(labels) << labels.error();
    EXPECT_EQ(*labels, (SetLabels{{{0x1a2b, 0xbeef}, SetLabel{"Lounge", false}},
                                  {{0x1a2b, 2}, SetLabel{"Hall", false}}}))
        << "0x1A2B and 1a2b name one interior, and a doubled 0x is dropped too";

    // A minus sign, an empty id and a bare "0x" are refused, and so is 100000000, which is one
    // more than 32 bits can hold.
    const char* bad_rows[] = {
        "1\t2\t3",           // three columns
        "0X1\t2\t3\tlabel",  // only "0x" is a prefix
        "1\t-2\t3\tlabel",  "1\t\t3\tlabel", "100000000\t2\t3\tlabel", "0x\t2\t3\tlabel",
    };
    for (const char* row : bad_rows) {
        auto parsed = marrowick::parse_set_labels_text(kHeader + "#\n" + row + "\n");
        EXPECT_EQ(parsed ? "loaded" : parsed.error(), "line 3: " + kRowError) << row;
    }
}

TEST(SetLabelsFile, ATypedLabelStaysInEitherOrder) {
    struct Case {
        const char* rows;
        SetLabel kept;
    };
    // A later row replaces an earlier one unless only the earlier one is typed. The mark is
    // trimmed but its case counts: "Typed" is no mark, yet "New" still wins there as the later of
    // two untyped rows.
    const Case cases[] = {
        {"1\t2\t\tOld\ttyped\n1\t2\t\tNew\n", {"Old", true}},
        {"1\t2\t\tOld\n1\t2\t\tNew\t typed \n", {"New", true}},
        {"1\t2\t\tOld\ttyped\n1\t2\t\tNew\ttyped\n", {"New", true}},
        {"1\t2\t\tOld\n1\t2\t\tNew\tTyped\n", {"New", false}},
    };
    for (const Case& c : cases) {
        auto labels = marrowick::parse_set_labels_text(kHeader + c.rows);
        ASSERT_TRUE(labels) << labels.error();
        EXPECT_EQ(*labels, (SetLabels{{{1, 2}, c.kept}})) << c.rows;
    }
}

class SetLabelsLoad : public ::testing::Test {
protected:
    TempDir folder;
};

TEST_F(SetLabelsLoad, TheSummaryCountsLabelsInteriorsAndTypedOnes) {
    // A missing file gives an empty table and not an error, and the image base passed with it is
    // kept for the styling code to read.
    EXPECT_EQ(marrowick::load_set_labels(folder.path(), 0x140000000).value(),
              "0 set labels for 0 interiors, 0 of them typed");
    ASSERT_NE(marrowick::styling_game_image().get(), nullptr);
    EXPECT_EQ(*marrowick::styling_game_image().get(), 0x140000000u);
    folder.write("set-labels.tsv", kHeader +
                                       "1\t2\t\tA\ttyped\n"
                                       "1\t3\t\tB\n"
                                       "0x1\t2\t\tC\n"
                                       "5\t2\t\tD\ttyped\n");
    // The third row names the pair of the first, 1 and 2, but is untyped and loses to it. That
    // leaves A, B and D, in the interiors 1 and 5, with A and D typed.
    EXPECT_EQ(marrowick::load_set_labels(folder.path(), 0).value(),
              "3 set labels for 2 interiors, 2 of them typed");
}

TEST_F(SetLabelsLoad, RefusalsNameTheFileOrItsPath) {
    folder.write("set-labels.tsv", kHeader + "1\t2\t3\n");
    EXPECT_EQ(marrowick::load_set_labels(folder.path(), 0).error(),
              "set-labels.tsv: line 2: " + kRowError);
    folder.write("set-labels.tsv", "# marrowick set labels 2\n");
    EXPECT_EQ(marrowick::load_set_labels(folder.path(), 0).error(),
              "set-labels.tsv: the first line is not `# marrowick set labels 1`");
    const std::string path = folder.file("set-labels.tsv");
    std::filesystem::remove(path);
    // A directory under the file's name exists but cannot be read as a file. Such a system error
    // is prefixed with the full path, while errors in the content carry only the file name.
    folder.mkdir("set-labels.tsv");
    EXPECT_EQ(marrowick::load_set_labels(folder.path(), 0).error(), path + ": Is a directory");
}

}  // namespace
