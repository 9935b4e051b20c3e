// furnishings.tsv: the classifier of a row's label, the file's two headers and its rows, the
// loader with its summary and failures, the look-ups, and the shipped table against the
// double's world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "game/world/models.hpp"
#include "props/furnishings.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::classify_model_name;
using marrowick::Furnishing;
using marrowick::FurnitureKind;
using testing_support::TempDir;

const std::string kHeader = "# marrowick room pieces 1\n";
// Two headers are accepted, but the failure names only this one, whichever the file tried to use.
const std::string kHeaderError = "the first line is not `# marrowick room pieces 1`";

// Turns a kind into one string, such as "Towel, small" or "none", so the tables can compare the
// name and the small flag at once.
std::string kind_text(const std::optional<FurnitureKind>& kind) {
    if (!kind) return "none";
    return std::string(kind->name) + (kind->small ? ", small" : "");
}

// The column decides as much as the label. A gnome matches no named kind and falls back to
// "Clutter, small" under clutter and to "Object" under loose; a drawer is a small cabinet under
// clutter and nothing under furniture. The column is compared with its case, so "Furniture" gives
// none, and a label with the word "pu" gives none even under clutter.
TEST(FurnishingKinds, TheKindOfALabelByItsKindColumn) {
    struct Case {
        const char* column;
        const char* label;
        const char* kind;
    };
    const Case cases[] = {
        {"clutter", "some towels", "Towel, small"},
        {"clutter", "gnome", "Clutter, small"},
        {"loose", "boxes", "Box, small"},
        {"loose", "gnome", "Object"},
        {"loose", "old books", "Book"},
        {"furniture", "pu sofa", "none"},
        {"clutter", "pu towel", "none"},
        {"built", "sofa", "none"},
        {"Furniture", "sofa", "none"},
        {"furniture", "sofa", "Sofa"},
        {"item", "Sofa", "Sofa"},      // the whole label is the kind's name
        {"item", "red Sofa", "none"},  // as one word of a longer label it names nothing
        {"decor", "framed photo", "Picture, small"},
        {"furniture", "book", "Book, small"},
        {"clutter", "book", "Book, small"},
        {"furniture", "table lamp", "Lamp"},  // the lamps' row comes before the tables'
        {"light", "light floor", "Lamp"},
        {"light", "light floor lamp", "Lamp"},
        {"light", "floor light", "none"},               // the sequence is ordered
        {"light", "light  floor\xe2\x80\x83", "Lamp"},  // the words of the label, not its bytes
        {"furniture", "Refrigerator", "Refrigerator"},
        {"furniture", "fridge", "Refrigerator"},
        {"furniture", "big fridge", "none"},
        {"furniture", "drinks trolley", "Object"},
        {"clutter", "drawer", "Cabinet, small"},
        {"furniture", "drawer", "none"},
        {"furniture", "", "none"},
        {"clutter", "", "Clutter, small"},
    };
    // Words are matched whole and in order: "light floor" is a lamp and "floor light" is not. The
    // label with two spaces and a trailing U+2003 still matches, because it is split at blanks of
    // any width.
    for (const Case& c : cases) {
        EXPECT_EQ(kind_text(classify_model_name(c.column, c.label)), c.kind)
            << c.column << " / " << c.label;
    }
}

TEST(FurnishingsFile, BothHeadersAndWhatFollowsThem) {
    struct Case {
        std::string text;
        // Holding both results in one string lets good and bad texts share the table.
        std::string answer;  // the number of entries, or the error
    };
    const Case cases[] = {
        {"# marrowick room pieces 1", "0"},
        {"# marrowick furnishings 1\n1\tclutter\tcup\n", "1"},
        {"# marrowick room pieces 1 \t\r\n1\tclutter\tcup\r\n", "1"},
        {"# marrowick room pieces 2\n", kHeaderError},
        {"# marrowick furnishings 2\n", kHeaderError},
        {" # marrowick room pieces 1\n", kHeaderError},
        {"", kHeaderError},
        {kHeader + "\n  \n#\tnote\n1\tclutter\tcup\n2\t\t\n", "2"},
        {kHeader + "1\tclutter\n", "line 2: not a model, a kind and a label"},
        {kHeader + "\n# x\n1\tclutter\tcup\nzz\tclutter\tcup\n",
         "line 5: not a model, a kind and a label"},
        {kHeader + " 1\tclutter\tcup\n", "line 2: not a model, a kind and a label"},
        {kHeader + "10000000000000000\tclutter\tcup\n", "line 2: not a model, a kind and a label"},
        {kHeader + "+FFFFFFFFFFFFFFFF\tclutter\tcup\n", "1"},
        // The older header counts only as the first line.
        {"# marrowick rooms 1\n# marrowick furnishings 1\n", kHeaderError},
    };
    for (const Case& c : cases) {
        auto map = marrowick::parse_furnishings_text(c.text);
        EXPECT_EQ(map ? std::to_string(map->size()) : map.error(), c.answer) << c.text;
    }
}

// A label that holds the older header's text is read as it stands, under either header.
TEST(FurnishingsFile, ALabelThatHoldsTheOlderHeaderIsKept) {
    // The row starts with its model, so the number sign inside the label does not make it a
    // comment.
    for (const std::string& header : {std::string("# marrowick furnishings 1\n"), kHeader}) {
        auto map =
            marrowick::parse_furnishings_text(header + "1\tclutter\t# marrowick furnishings 1\n");
        ASSERT_TRUE(map) << map.error();
        EXPECT_EQ(map->at(1).label, "# marrowick furnishings 1") << header;
    }
}

TEST(FurnishingsFile, EachEntryKeepsItsLabelAndFlagsAndTheLaterRowOfAModelStays) {
    // Columns after the third do not make a row fail. Four rows give three entries, as a1 occurs
    // twice.
    auto map = marrowick::parse_furnishings_text(kHeader +
                                                 "a1\tfurniture\tsofa\tmore columns\n"
                                                 "b2\tclutter\t some towels\n"
                                                 "a1\tloose\tgnome\n"
                                                 "c3\tdecor\tthing\n");
    ASSERT_TRUE(map) << map.error();
    EXPECT_EQ(map->size(), 3u);
    // The later row replaces the earlier one completely: neither the label, the kind nor the
    // furniture flag of the sofa remains.
    EXPECT_EQ(map->at(0xa1), (Furnishing{"gnome", FurnitureKind{"Object", false}, false, false}));
    // The blank before the label is kept in the entry, although the classifier still finds the
    // word behind it.
    EXPECT_EQ(map->at(0xb2),
              (Furnishing{" some towels", FurnitureKind{"Towel", true}, true, false}));
    // A label without a kind is no failure; the entry stays, with an empty kind.
    EXPECT_EQ(map->at(0xc3), (Furnishing{"thing", std::nullopt, false, false}));
    auto furniture = marrowick::parse_furnishings_text(kHeader + "d4\tfurniture\tsofa\n");
    EXPECT_TRUE(furniture.value().at(0xd4).furniture);
}

// The folder is new for each test, but the loaded table is not part of the fixture: the look-ups
// take no folder and read what the last good load installed.
class FurnishingsLoad : public ::testing::Test {
protected:
    TempDir folder;
};

TEST_F(FurnishingsLoad, TheSummaryCountsTheModelsOnceAndTheLookUpsFindThem) {
    // A missing file is a success with both counts at zero.
    EXPECT_EQ(marrowick::load_furnishings(folder.path()).value(),
              "0 models of built pieces to offer, and 0 of clutter");
    folder.write("furnishings.tsv", kHeader +
                                        "1\tfurniture\tsofa\n"
                                        "2\tclutter\tcup\n"
                                        "3\tclutter\tgnome\n"
                                        "1\tfurniture\tarmchair\n"
                                        "4\tloose\tboxes\n"
                                        "5\tbuilt\tsofa\n");
    // Six rows name five models, since model 1 is counted once. Models 2 and 3 are clutter; the
    // other three are 1, 4 and 5, and 5 counts although it has no kind.
    EXPECT_EQ(marrowick::load_furnishings(folder.path()).value(),
              "3 models of built pieces to offer, and 2 of clutter");
    // The later row of model 1 wins here as in the parser: armchair, not sofa.
    EXPECT_EQ(kind_text(marrowick::find_furnishing_kind(1)), "Armchair");
    EXPECT_EQ(kind_text(marrowick::find_furnishing_kind(3)), "Clutter, small");
    EXPECT_EQ(kind_text(marrowick::find_furnishing_kind(5)), "none") << "an entry without a kind";
    EXPECT_EQ(kind_text(marrowick::find_furnishing_kind(6)), "none");
    // The low 32 bits of 0x100000001 are 1, so a look-up that cut the model short would find the
    // armchair.
    EXPECT_EQ(kind_text(marrowick::find_furnishing_kind(0x100000001)), "none")
        << "the whole cell is compared";
    // This look-up tells an entry without a kind from a model that is not in the table; the
    // look-up of the kind answers none for both.
    EXPECT_EQ(marrowick::find_furnishing(5), (Furnishing{"sofa", std::nullopt, false, false}));
    EXPECT_EQ(marrowick::find_furnishing(6), std::nullopt);
}

TEST_F(FurnishingsLoad, AFailureNamesThePathAndInstallsNothing) {
    folder.write("furnishings.tsv", kHeader + "1\tfurniture\tsofa\n");
    // A good table is installed first, so that the end of the test can show it survived the
    // failures.
    ASSERT_TRUE(marrowick::load_furnishings(folder.path()));
    const std::string path = folder.file("furnishings.tsv");
    folder.write("furnishings.tsv", kHeader + "2\tclutter\tcup\n2\tclutter\n");
    EXPECT_EQ(marrowick::load_furnishings(folder.path()).error(),
              path + ": line 3: not a model, a kind and a label");
    folder.write("furnishings.tsv", "# marrowick room pieces\n");
    EXPECT_EQ(marrowick::load_furnishings(folder.path()).error(), path + ": " + kHeaderError);
    folder.write("furnishings.tsv", kHeader + "2\tclutter\t\xff\n");
    EXPECT_EQ(marrowick::load_furnishings(folder.path()).error(),
              path + ": stream did not contain valid UTF-8");
    // The file has to go first, since a directory of the same name cannot be made while it exists.
    std::filesystem::remove(path);
    folder.mkdir("furnishings.tsv");
    EXPECT_EQ(marrowick::load_furnishings(folder.path()).error(), path + ": Is a directory");
    // After four failed loads the first table still answers, and model 2, which stood in a good
    // row of a failed file, is not found.
    EXPECT_EQ(kind_text(marrowick::find_furnishing_kind(1)), "Sofa");
    EXPECT_EQ(marrowick::find_furnishing(2), std::nullopt);
}

// data/furnishings.tsv names only models that the double's world knows.
TEST(ShippedFurnishings, EveryModelIsOneOfTheDoublesWorld) {
    auto map = marrowick::parse_furnishings_text(
        testing_support::read_text(MARROWICK_SOURCE_DIR "/data/furnishings.tsv"));
    ASSERT_TRUE(map) << map.error();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(map->empty());
    for (const auto& [model, entry] : *map) {
        EXPECT_TRUE(std::any_of(sim::furniture_models().begin(), sim::furniture_models().end(),
                                [&](const sim::FurnitureModel& m) { return m.model == model; }))
            << fmt::format("{:016x} {}", model, entry.label);
        // The parser lets an entry have no kind, but the shipped table may not contain one.
        EXPECT_TRUE(entry.kind) << entry.label;
    }
}

}  // namespace
