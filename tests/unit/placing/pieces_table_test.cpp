// pieces.tsv: the columns of a row and its action, the strict numbers, the line numbers of the
// refusals, and the loader's summary, prefixes and all-or-nothing install.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>

#include "placing/pieces_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::PieceAdd;
using marrowick::PieceChange;
using marrowick::PieceHide;
using marrowick::PieceMove;
using marrowick::PresetPiece;
using testing_support::TempDir;

// Feeds text to the pieces parser and compares the rows or the exact refusal, then loads files
// from a temporary folder and reads the shared table back. Parsing is all or nothing: one bad row
// refuses the text, and a refused load leaves the rows of the last good one installed. The load
// test depends on its order of steps, since its final check looks for rows installed several loads
// earlier.
const std::string kHeader = "# marrowick pieces 1\n";
// One message serves for every kind of bad row, so the line number in front of it is all that
// tells two refusals apart.
const std::string kRowError = "not a key, a look, a set, a model, x y z and hide or move";

// Copies the rows while holding the shared lock, so that the caller can compare them after the
// lock is released.
std::vector<PresetPiece> table_rows() {
    marrowick::PiecesTable& table = marrowick::pieces_table();
    std::shared_lock lock(table.lock);
    return table.rows;
}

TEST(PiecesFile, EachActionWithItsValues) {
    // The columns are key, look, set, model, x, y, z and action, then the action's own values:
    // three offsets and two headings for a move, a heading and an optional tint for an add. Key,
    // set and model are hexadecimal, the tint is decimal. A hide takes no values, and the ninth
    // column after it is ignored.
    auto rows = marrowick::parse_pieces_text(
        kHeader +
        "1a2b0001\tModern\tffffffff\ta70d57cbc99e2931\t1.5\t-2\t3e1\thide\textra\n"
        "1a2b0001\tModern look\t0000beef\t+10\t0\t0\t0\tmove\t0.5\t-0.25\t0\t90\t180.5\n"
        "1A2B0001\t\tBEEF\tF\t1\t2\t3\tadd\t45\n"
        "1a2b0001\tModern\tbeef\tf\t1\t2\t3\tadd\t45\t4294967295\n");
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 4u);
    // `PieceChange` holds the model before the set, the reverse of the columns in the text. 3e1 is
    // read as 30.
    EXPECT_EQ(
        (*rows)[0],
        (PresetPiece{0x1a2b0001, "Modern",
                     PieceChange{PieceHide{}, 0xa70d57cbc99e2931, 0xffffffff, {1.5f, -2, 30}}}));
    EXPECT_EQ((*rows)[1].look, "Modern look") << "the look as it stands";
    EXPECT_EQ((*rows)[1].change,
              (PieceChange{PieceMove{{0.5f, -0.25f, 0}, 90, 180.5f}, 0x10, 0xbeef, {}}));
    EXPECT_EQ((*rows)[2].change, (PieceChange{PieceAdd{45, 0}, 0xf, 0xbeef, {1, 2, 3}}))
        << "no tenth column: tint 0";
    EXPECT_EQ(std::get<PieceAdd>((*rows)[3].change.action).tint, 4294967295u);
}

TEST(PiecesFile, ABadRowNamesItsLine) {
    // Ends with the tab before the action, so appending a word such as `hide` completes a valid
    // row.
    const std::string good = "1\tlook\t2\t3\t0\t0\t0\t";
    const char* bad_rows[] = {
        "1\tlook\t2\t3\t0\t0\t0",                      // seven columns
        "1\tlook\t2\t3\t0\t0\t0\tmove\t0\t0\t0\t0",    // move with twelve
        "1\tlook\t2\t3\t0\t0\t0\tadd",                 // add with eight
        "1\tlook\t2\t3\t0\t0\t0\tadd\t0\t-1",          // a negative tint
        "1\tlook\t2\t3\t0\t0\t0\tadd\t0\t",            // an empty tint
        "1\tlook\t2\t3\t0\t0\t0\tadd\t0\t4294967296",  // a tint beyond 32 bits
        "1\tlook\t2\t3\t0\t0\t0\tHide",                // the word as it stands
        "1\tlook\t2\t3\t0\t0\t0\tturn",
        "100000000\tlook\t2\t3\t0\t0\t0\thide",  // nine significant digits
        "-1\tlook\t2\t3\t0\t0\t0\thide",
        "+\tlook\t2\t3\t0\t0\t0\thide",
        "0x1\tlook\t2\t3\t0\t0\t0\thide",
        " 1\tlook\t2\t3\t0\t0\t0\thide",
        "1\tlook\t2\t10000000000000000\t0\t0\t0\thide",  // a model beyond 64 bits
        "1\tlook\t2\t3\t0\tone\t0\thide",
        "1\tlook\t2\t3\t0\t0\t0\tmove\t0\t0\t0\t0\tx",
    };
    for (const char* row : bad_rows) {
        auto rows =
            marrowick::parse_pieces_text(kHeader + "\n# a note\r\n" + good + "hide\n" + row + "\n");
        EXPECT_EQ(rows ? "loaded" : rows.error(), "line 5: " + kRowError) << row;
    }
    // The value would be zero, which is in range; it is the minus sign itself that a tint may not
    // have.
    EXPECT_TRUE(marrowick::parse_pieces_text(kHeader + "1\tlook\t2\t3\t0\t0\t0\tadd\t0\t-0"
                                                       "\n")
                    .error()
                    .starts_with("line 2: "));
}

TEST(PiecesFile, NoNumberOfARowIsLeftNotFinite) {
    // Each float column in turn: the position, the move's offset and headings, the add's heading.
    const std::string columns[] = {"1",    "look", "2", "3", "0", "0", "0",
                                   "move", "0",    "0", "0", "0", "0"};
    // Columns 0 to 3 are the key, look, set and model, and 7 is the action word, so these eight
    // are all the floats of a move row.
    for (size_t column : {4, 5, 6, 8, 9, 10, 11, 12}) {
        for (const char* value : {"nan", "inf", "-Infinity"}) {
            std::string row;
            for (size_t i = 0; i < std::size(columns); ++i)
                row += (i == 0 ? "" : "\t") + (i == column ? std::string(value) : columns[i]);
            auto rows = marrowick::parse_pieces_text(kHeader + row + "\n");
            EXPECT_EQ(rows ? "loaded" : rows.error(), "line 2: " + kRowError)
                << value << " in column " << column;
        }
    }
    // In an add row, column 8 is the heading, where a move has its first offset, so the loop above
    // does not cover it.
    auto add = marrowick::parse_pieces_text(kHeader + "1\tlook\t2\t3\t0\t0\t0\tadd\tnan\n");
    EXPECT_FALSE(add) << "an add's heading";

    // A magnitude beyond a float's is no reason to refuse the table.
    auto rows = marrowick::parse_pieces_text(kHeader + "1\tlook\t2\t3\t1e39\t-1e39\t1e-50\thide\n");
    ASSERT_TRUE(rows) << rows.error();
    // 1e39 is above the largest float, about 3.4e38, and is clamped to it with its sign kept;
    // 1e-50 is too small for a float and becomes 0.
    EXPECT_EQ(rows->at(0).change.at, (marrowick::Vector3{std::numeric_limits<float>::max(),
                                                         -std::numeric_limits<float>::max(), 0}));
}

TEST(PiecesFile, TheHeaderIsTheFirstLine) {
    // Trailing spaces and a carriage return after the header are tolerated, and a table without
    // rows is valid.
    EXPECT_TRUE(marrowick::parse_pieces_text("# marrowick pieces 1  \r\n").value().empty());
    // Blank lines are skipped only after the header: one in front of it is refused, as is an empty
    // text.
    for (const char* text : {"", "# marrowick pieces 2\n", "\n# marrowick pieces 1\n"}) {
        EXPECT_EQ(marrowick::parse_pieces_text(text).error(),
                  "the first line is not `# marrowick pieces 1`")
            << text;
    }
}

class PiecesLoad : public ::testing::Test {
protected:
    TempDir folder;
};

TEST_F(PiecesLoad, TheSummaryAndTheRefusalsWithTheirPrefixes) {
    // No file has been written yet: a missing table loads as an empty one, not as an error.
    EXPECT_EQ(marrowick::load_pieces_table(folder.path()).value(), "0 pieces changed by looks");
    folder.write("pieces.tsv", kHeader + "1\ta\t2\t3\t0\t0\t0\thide\n1\tb\t2\t3\t0\t0\t0\thide\n");
    EXPECT_EQ(marrowick::load_pieces_table(folder.path()).value(), "2 pieces changed by looks");

    folder.write("pieces.tsv", kHeader + "1\tc\t2\t3\t0\t0\t0\thide\n1\tc\n");
    EXPECT_EQ(marrowick::load_pieces_table(folder.path()).error(),
              "pieces.tsv: line 3: " + kRowError);
    folder.write("pieces.tsv", "# marrowick pieces\n");
    EXPECT_EQ(marrowick::load_pieces_table(folder.path()).error(),
              "pieces.tsv: the first line is not `# marrowick pieces 1`");
    const std::string path = folder.file("pieces.tsv");
    // The byte ff occurs in no valid UTF-8. Errors of reading the file carry its full path, while
    // refusals of its content carry only its name.
    folder.write("pieces.tsv", kHeader + "1\t\xff\t2\t3\t0\t0\t0\thide\n");
    EXPECT_EQ(marrowick::load_pieces_table(folder.path()).error(),
              path + ": stream did not contain valid UTF-8");
    // The file has to go first, because the directory takes the same name.
    std::filesystem::remove(path);
    folder.mkdir("pieces.tsv");
    EXPECT_EQ(marrowick::load_pieces_table(folder.path()).error(), path + ": Is a directory");

    const std::vector<PresetPiece> rows = table_rows();
    ASSERT_EQ(rows.size(), 2u) << "no failed load replaced the table";
    EXPECT_EQ(rows[1].look, "b");
}

}  // namespace
