// furniture.tsv: its rows and refusals, the loader's summary and prefixes, the game image that
// the loader records whatever the table holds, and the names of models.
#include <gtest/gtest.h>

#include "lib/game_image.hpp"
#include "placing/furniture_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::FurnitureRow;
using testing_support::TempDir;

// Runs the parser on text held in memory, then the loader on files written to a temporary folder.
// Loads leave their results in state shared by the whole process, the recorded game image and the
// installed table, which the tests read back through `preset_objects_game_image` and
// `find_furniture_name`. The first load test therefore needs a process in which nothing has
// recorded an image yet.
const std::string kHeader = "# marrowick furniture 1\n";

TEST(FurnitureFile, RowsAndRefusals) {
    // The blank line and the `#` line are skipped. Hex digits may be upper case or follow a plus
    // sign, a column past the label is ignored, and kind and label may be empty.
    auto rows = marrowick::parse_furniture_text(kHeader +
                                                "\n#\tnote\nA1\tchair\tArm chair\tx\n"
                                                "+ff\t\t\n");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(*rows, (std::vector<FurnitureRow>{{0xa1, "chair", "Arm chair"}, {0xff, "", ""}}));

    struct Case {
        const char* row;
        const char* error;
    };
    const Case cases[] = {
        {"a1\tchair", "line 2: not a model, a kind and a label"},
        {"a1g\tchair\tArm chair", "line 2: `a1g` is not a model key"},
        {"\tchair\tArm chair", "line 2: `` is not a model key"},
        {"-1\tchair\tArm chair", "line 2: `-1` is not a model key"},
        {"10000000000000000\tchair\tArm chair", "line 2: `10000000000000000` is not a model key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::parse_furniture_text(kHeader + c.row + "\n").error(), c.error)
            << c.row;
    }
    EXPECT_EQ(marrowick::parse_furniture_text("# marrowick furniture 2\n").error(),
              "the first line is not `# marrowick furniture 1`");
}

class FurnitureLoad : public ::testing::Test {
protected:
    TempDir folder;
};

TEST_F(FurnitureLoad, AMissingTableStillRecordsTheImageAndNamesFallBack) {
    EXPECT_EQ(marrowick::preset_objects_game_image().get(), nullptr);
    EXPECT_EQ(marrowick::load_furniture_table(folder.path(), 0x140000000).value(),
              "0 models to place");
    ASSERT_NE(marrowick::preset_objects_game_image().get(), nullptr);
    EXPECT_EQ(*marrowick::preset_objects_game_image().get(), 0x140000000u);
    EXPECT_EQ(marrowick::find_furniture_name(0x1234567890000bcd), "piece 000bcd")
        << "six digits of the low 24 bits, leading zeros kept";
}

TEST_F(FurnitureLoad, TheFirstRowOfAModelNamesItAndAFailureKeepsTheTable) {
    // Both rows are counted, but a lookup stops at the first label.
    folder.write("furniture.tsv", kHeader + "a1\tchair\tArm chair\na1\tchair\tOther\n");
    EXPECT_EQ(marrowick::load_furniture_table(folder.path(), 1).value(), "2 models to place");
    EXPECT_EQ(marrowick::find_furniture_name(0xa1), "Arm chair");
    // Differs from a1 only above the low 32 bits, so lookups must compare the whole key, although
    // the fallback name shows just the low 24 bits.
    EXPECT_EQ(marrowick::find_furniture_name(0x1000000a1), "piece 0000a1");

    folder.write("furniture.tsv", kHeader + "zz\tchair\tArm chair\n");
    EXPECT_EQ(marrowick::load_furniture_table(folder.path(), 1).error(),
              "furniture.tsv: line 2: `zz` is not a model key");
    folder.write("furniture.tsv", "\n");
    EXPECT_EQ(marrowick::load_furniture_table(folder.path(), 1).error(),
              "furniture.tsv: the first line is not `# marrowick furniture 1`");
    folder.write("furniture.tsv", kHeader + "a2\tchair\t\xc3\n");
    EXPECT_EQ(marrowick::load_furniture_table(folder.path(), 1).error(),
              folder.file("furniture.tsv") + ": stream did not contain valid UTF-8");
    EXPECT_EQ(marrowick::find_furniture_name(0xa1), "Arm chair");
}

}  // namespace
