// presets.tsv: the columns of a row with their trimming and hexadecimal keys, interiors and
// set lists, every refusal with its line, and the loader's summary, prefixes and
// all-or-nothing install; and the text of a list of sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "presets/presets_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::Preset;
using testing::ElementsAre;
using testing_support::TempDir;

const std::string kHeader = "# marrowick presets 1\n";
const std::string kRowError = "not a key, an interior, a name, the sets on and the sets off";

std::string parsed_error(const std::string& rows) {
    auto parsed = marrowick::parse_presets_text(kHeader + "# a note\n\n" + rows);
    return parsed ? "loaded" : parsed.error();
}

TEST(PresetsFile, TheColumnsOfARow) {
    // Spaces around a key, a name and the items of a set list are dropped, a lone - is an empty
    // list, and a sixth column is ignored. Sets stay in the order they were written.
    auto rows =
        marrowick::parse_presets_text(kHeader +
                                      " 1A2B0001 \t0x0x1291\tWarm\tabcd, 12 ,FFFFFFFF\t-\textra\r\n"
                                      "+1a2b0001\t0x1291\t Cool \t-\t-\n"
                                      "1a2b0002\t00000001291\tWarm\t-\t5\n");
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_THAT(*rows,
                ElementsAre(Preset{"Warm", {0xabcd, 0x12, 0xffffffff}, {}, 0x1a2b0001, 0x1291},
                            Preset{"Cool", {}, {}, 0x1a2b0001, 0x1291},
                            Preset{"Warm", {}, {5}, 0x1a2b0002, 0x1291}))
        << "0x0x reads as 0x; a leading + and leading zeros are no more digits";
}

TEST(PresetsFile, EveryRefusalNamesItsLine) {
    struct Case {
        const char* row;
        std::string error;
    };
    // A 0x is refused on the place's key though an interior may carry one. An empty set list has
    // to be written as -, not as an empty column or a word, and a list may not have an empty item.
    // Sets are compared by value, so abcd on and ABCD off clash, and the message prints the set as
    // eight lower-case digits.
    const Case cases[] = {
        {"1\t2\tWarm\t-", kRowError},
        {"0x1\t2\tWarm\t-\t-", kRowError},
        {"100000000\t2\tWarm\t-\t-", kRowError},
        {"1\t2\tWarm\ta,,b\t-", kRowError},
        {"1\t2\tWarm\t-\t", kRowError},
        {"1\t2\tWarm\t-\tnone", kRowError},
        {"1\t2\t\t-\t-", "a preset's name is one word"},
        {"1\t2\tWarm look\t-\t-", "a preset's name is one word"},
        {"1\t2\tWarm\tabcd,1\t2,ABCD", "set 0000abcd is both on and off"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed_error(c.row + std::string("\n")), "line 4: " + c.error) << c.row;
    // 01 and 1 are the same key, so the third row repeats Warm for place 1 even though its
    // interior is 3 and not 2.
    EXPECT_EQ(parsed_error("1\t2\tWarm\t-\t-\n1\t3\tCool\t-\t-\n01\t3\tWarm\t1\t-\n"),
              "line 6: Warm is named twice for place 00000001")
        << "the second row, whatever its interior";
    EXPECT_EQ(parsed_error("1\t2\tWarm\t-\t-\n1\t2\twarm\t-\t-\n2\t2\tWarm\t-\t-\n"), "loaded")
        << "names are compared byte for byte, per place";
}

TEST(PresetsFile, TheLoaderInstallsAWholeTableOrNothing) {
    TempDir tables;
    // A missing file is an empty table and no error. The second argument is kept, and
    // presets_game_image gives it back below.
    EXPECT_EQ(marrowick::load_presets_table(tables.path(), 0x140000000).value(),
              "0 presets for 0 places")
        << "no file";
    ASSERT_NE(marrowick::presets_game_image().get(), nullptr);
    EXPECT_EQ(*marrowick::presets_game_image().get(), 0x140000000u);
    tables.write("presets.tsv", kHeader + "1\t2\tWarm\t-\t-\n1\t2\tCool\t-\t-\n3\t2\tWarm\t-\t-\n");
    EXPECT_EQ(marrowick::load_presets_table(tables.path(), 0).value(), "3 presets for 2 places");
    // The rows of a place come back in file order, Warm before Cool.
    EXPECT_THAT(marrowick::find_place_presets(1),
                ElementsAre(Preset{"Warm", {}, {}, 1, 2}, Preset{"Cool", {}, {}, 1, 2}));

    tables.write("presets.tsv", kHeader + "1\t2\tWarm\t-\t-\nbad\n");
    EXPECT_EQ(marrowick::load_presets_table(tables.path(), 0).error(),
              "presets.tsv: line 3: " + kRowError);
    tables.write("presets.tsv", "# marrowick presets 2\n");
    EXPECT_EQ(marrowick::load_presets_table(tables.path(), 0).error(),
              "presets.tsv: the first line is not `# marrowick presets 1`");
    // Place 3 has a row only in the table that loaded, so finding it shows that neither failed
    // load replaced or emptied the rows.
    EXPECT_EQ(marrowick::find_place_presets(3).size(), 1u) << "the table kept its rows";
}

TEST(PresetSets, GovernedSetsAndTheirText) {
    const std::vector<Preset> rows{{"Warm", {7, 3}, {1}, 1, 2},
                                   {"Cool", {1}, {9, 3}, 1, 2},
                                   {"Other", {4}, {}, 1, 5},
                                   {"Else", {6}, {}, 8, 2}};
    // Only the first two rows match both place 1 and interior 2. Their on and off lists, 7 3, 1, 1
    // and 9 3, merge into one ascending list without repeats.
    EXPECT_THAT(marrowick::find_governed_sets(rows, 1, 2), ElementsAre(1, 3, 7, 9));
    // This text is for reading, not for the table: in a row of presets.tsv the word none is
    // refused as a set list.
    EXPECT_EQ(marrowick::format_set_list(std::vector<uint32_t>{}), "none");
    EXPECT_EQ(marrowick::format_set_list(std::vector<uint32_t>{0xabcd, 0xffffffff}),
              "0000abcd ffffffff");
}

}  // namespace
