// marrowick-layout.tsv: its exact text, the strict reading that refuses a whole file at the
// first fault, and the row operations of the editor.
//
// Sections: the fixtures; the text written and read; the row operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "layouts/layout_file.hpp"
#include "lib/numbers.hpp"

namespace {

using marrowick::Access;
using marrowick::find_layout_row;
using marrowick::find_unique_layout_row_at;
using marrowick::format_layout;
using marrowick::HomeLayout;
using marrowick::LayoutRow;
using marrowick::parse_layout;
using marrowick::PieceKey;
using marrowick::Pose;
using marrowick::put_home_layout;
using marrowick::set_layout_row;
using marrowick::Vector3;

// ---- The fixtures ----

const std::string kExample =
    "# marrowick layout 2\n"
    "home\t0001a2b3\t123\t0\t0\t12.5\n"
    "piece\t10\t-20\t5\tffffffff\t00000000a1b2c3d4\t11\t-21\t5\t90\t0\tmove\t12\t-21.5\t5\t180\n"
    "add\t7\t10\t-20\t5\t00000000e5f60718\t13\t-19\t5\t45\n"
    "end\n";

// A version-1 file of one home line and one piece line, with one field replaced.
std::string file_with(const std::string& home_line, const std::string& piece_line) {
    // The two lines come without line ends and get them here, so a case can put any text in either
    // place, or swap the two to get a piece line ahead of its home.
    return "# marrowick layout 1\n" + home_line + "\n" + piece_line + "\nend\n";
}
// After the word come key 0x1a, receipt time 5, locked 1 and gate 20; the closing 6 lands in the
// third member of Access. Gate 20 lies inside the range of 1 to 56 that the cases below accept.
const std::string kHome = "home\t0000001a\t5\t1\t20\t6";
// Twelve fields: the room point 1, 2, 3, the tag, the model, the built position 4, 5, 6, heading
// 0, attribute 9 and the edit. A move would add four more fields for its target.
const std::string kPiece = "piece\t1\t2\t3\t0000000a\t00000000000000bb\t4\t5\t6\t0\t9\tremove";

// The defaults repeat the room point, tag and model of kPiece, but the heading is 30, not 0. The
// instance id keeps its default of 0, which marks the piece as built rather than added.
PieceKey built(Vector3 at, uint32_t tag = 0xa, uint64_t model = 0xbb) {
    PieceKey key;
    key.position = at;
    key.heading_degrees = 30;
    key.model = model;
    key.room_point = {1, 2, 3};
    key.tag = tag;
    return key;
}

// Position and heading stay unset because set_layout_row takes them from the target; the tag stays
// 0, as an added piece carries none.
PieceKey added(uint64_t instance, uint64_t model = 0xcc) {
    PieceKey key;
    key.instance_id = instance;
    key.model = model;
    key.room_point = {1, 2, 3};
    return key;
}

// ---- The text written and read ----

TEST(LayoutFile, TheExampleReadsAndWritesBackByteForByte) {
    // The fields are checked one by one before the text is written back: a pair of fields swapped
    // alike in reader and writer would pass the round trip and fail only there.
    auto homes = parse_layout(kExample);
    ASSERT_TRUE(homes.has_value());
    ASSERT_EQ(homes->size(), 1u);
    const HomeLayout& home = homes->front();
    EXPECT_EQ(home.key, 0x1a2b3u);
    EXPECT_EQ(home.receipt_time, 123u);
    // The gate field of 0 reads as no gate, while the locked field of 0 reads as false.
    EXPECT_EQ(home.access, (Access{false, std::nullopt, 12.5f}));
    ASSERT_EQ(home.rows.size(), 2u);

    // The line holds two points: the room point 10, -20, 5 comes first and the built position 11,
    // -21, 5 only after tag and model. The target is a third one, after the word move.
    const LayoutRow& chair = home.rows[0];
    EXPECT_EQ(chair.key.room_point, (Vector3{10, -20, 5}));
    EXPECT_EQ(chair.key.tag, 0xffffffffu);
    EXPECT_EQ(chair.key.model, 0xa1b2c3d4u);
    EXPECT_EQ(chair.key.position, (Vector3{11, -21, 5}));
    EXPECT_EQ(chair.key.heading_degrees, 90);
    EXPECT_EQ(chair.key.instance_id, 0u);
    EXPECT_EQ(chair.target, (Pose{{12, -21.5f, 5}, 180}));

    // An add line has no tag, no attribute and only one pose. That pose fills both the key and the
    // target, which is why the same numbers are expected twice.
    const LayoutRow& lamp = home.rows[1];
    EXPECT_EQ(lamp.key.instance_id, 7u);
    EXPECT_EQ(lamp.key.model, 0xe5f60718u);
    EXPECT_EQ(lamp.key.position, (Vector3{13, -19, 5})) << "an addition stands at its target";
    EXPECT_EQ(lamp.key.heading_degrees, 45);
    EXPECT_EQ(lamp.key.tag, 0u);
    EXPECT_EQ(lamp.attribute, 0u);
    EXPECT_EQ(lamp.target, (Pose{{13, -19, 5}, 45}));

    EXPECT_EQ(format_layout(*homes), kExample);
}

TEST(LayoutFile, TheHeaderSaysWhetherAnyHomeHoldsAnAddedPiece) {
    EXPECT_EQ(format_layout({}), "# marrowick layout 1\nend\n");
    // The braces go rows, receipt time, access, key: 0xa is the key although it stands last here
    // and first on the home line.
    HomeLayout first{{}, 1, Access{true, 1, std::nullopt}, 0xa};
    HomeLayout second{{}, 2, {}, 0xb};
    // No target on a built piece means that it was removed, so its line ends in the word remove
    // and still shows the built heading of 30.
    set_layout_row(first.rows, built({4, 5, 6}), 9, std::nullopt);
    const std::vector<HomeLayout> without = {first, second};
    EXPECT_EQ(format_layout(without),
              "# marrowick layout 1\n"
              "home\t0000000a\t1\t1\t1\t0\n"
              "piece\t1\t2\t3\t0000000a\t00000000000000bb\t4\t5\t6\t30\t9\tremove\n"
              "home\t0000000b\t2\t0\t0\t0\n"
              "end\n");
    // Only the second home gets an added piece; that is enough to raise the version of the one
    // header for the whole file.
    std::vector<HomeLayout> with = without;
    // The heading of negative zero must come out as -0. The check of the text pins the sign, as a
    // comparison of floats takes -0 and 0 for equal.
    set_layout_row(with[1].rows, added(3), 0, Pose{{7, 8, 9}, -0.0f});
    const std::string text = format_layout(with);
    EXPECT_TRUE(text.starts_with("# marrowick layout 2\n")) << text;
    EXPECT_THAT(text, ::testing::HasSubstr("add\t3\t1\t2\t3\t00000000000000cc\t7\t8\t9\t-0\n"));
    // Comparing the result itself with the list also demands that the parse succeeded.
    EXPECT_EQ(parse_layout(text), with);
}

TEST(LayoutFile, LineEndsAndTheLastLine) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // The header has no line end here, so that each case can choose its own.
    const std::string header = "# marrowick layout 1";
    // One line end after the end line is optional; anything further refuses the file, be it an
    // empty line or a blank. A carriage return counts only together with a line feed, so "end\r"
    // at the close of the text is refused although "end" and "end\r\n" pass.
    const Case cases[] = {
        {"line feeds", header + "\n" + kHome + "\nend\n", true},
        {"carriage returns and line feeds", header + "\r\n" + kHome + "\r\nend\r\n", true},
        {"no terminator after end", header + "\n" + kHome + "\nend", true},
        {"no homes", header + "\nend\n", true},
        {"the header alone", header + "\n", false},
        {"no end", header + "\n" + kHome + "\n", false},
        {"text after end", header + "\n" + kHome + "\nend\nmore\n", false},
        {"an empty line after end", header + "\n" + kHome + "\nend\n\n", false},
        {"an empty line before end", header + "\n" + kHome + "\n\nend\n", false},
        {"a carriage return alone after end", header + "\nend\r", false},
        {"blanks after end", header + "\nend \n", false},
        {"a newer header", "# marrowick layout 3\nend\n", false},
        {"a header with a blank after it", header + " \nend\n", false},
        {"an empty text", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_layout(c.text).has_value(), c.accepted) << c.what;
    }
}

TEST(LayoutFile, RefusedFilesAndTheFieldsThatPass) {
    struct Case {
        const char* what;
        std::string home;
        std::string piece;
        bool accepted;
    };
    // The keys are given short, as 1a, so the accepted cases also show that the reader does not
    // ask for the eight digits the writer puts out.
    auto home = [](const std::string& key, const std::string& receipt, const std::string& locked,
                   const std::string& gate) {
        return "home\t" + key + "\t" + receipt + "\t" + locked + "\t" + gate + "\t6";
    };
    // The parameters are not in the order of the line: x is the first number of the built position
    // and stands after tag and model. Tabs inside the tail make further fields, which is how a
    // case changes the field count.
    auto piece = [](const std::string& x, const std::string& tag, const std::string& model,
                    const std::string& tail) {
        return "piece\t1\t2\t3\t" + tag + "\t" + model + "\t" + x + "\t5\t6\t0\t9\t" + tail;
    };
    const std::string kMove = "move\t1\t2\t3\t4";
    // The limits sit one step past what fits: 18446744073709551616 is 2^64, the hexadecimal key
    // 100000000 is 2^32 and the model 10000000000000000 is 2^64. A leading plus passes on a key or
    // receipt but not on the locked field, which takes 0 or 1 as a bare digit.
    const Case cases[] = {
        {"the plain file", kHome, kPiece, true},
        {"a gate of 0 is none", home("1a", "5", "1", "0"), kPiece, true},
        {"a gate of 1", home("1a", "5", "1", "1"), kPiece, true},
        {"a gate of 56", home("1a", "5", "1", "56"), kPiece, true},
        {"a gate of 0.5", home("1a", "5", "1", "0.5"), kPiece, false},
        {"a gate of 57", home("1a", "5", "1", "57"), kPiece, false},
        {"a gate of -3", home("1a", "5", "1", "-3"), kPiece, false},
        {"a gate of nan", home("1a", "5", "1", "nan"), kPiece, false},
        {"locked 2", home("1a", "5", "2", "0"), kPiece, false},
        {"locked with a plus", home("1a", "5", "+1", "0"), kPiece, false},
        {"a receipt with a plus", home("1a", "+5", "1", "0"), kPiece, true},
        {"a negative receipt", home("1a", "-5", "1", "0"), kPiece, false},
        {"a receipt beyond 64 bits", home("1a", "18446744073709551616", "1", "0"), kPiece, false},
        {"a key with a plus", home("+1a", "5", "1", "0"), kPiece, true},
        {"a key in upper case", home("1A", "5", "1", "0"), kPiece, true},
        {"a key with a minus", home("-1a", "5", "1", "0"), kPiece, false},
        {"a lone plus as key", home("+", "5", "1", "0"), kPiece, false},
        {"an empty key", home("", "5", "1", "0"), kPiece, false},
        {"a key of 33 bits", home("100000000", "5", "1", "0"), kPiece, false},
        {"a key of 0", home("0", "5", "1", "0"), kPiece, false},
        {"a coordinate of 99999.99", kHome, piece("99999.99", "a", "bb", "remove"), true},
        {"a coordinate of -99999.99", kHome, piece("-99999.99", "a", "bb", "remove"), true},
        {"a coordinate of 100000", kHome, piece("100000", "a", "bb", "remove"), false},
        {"a coordinate of inf", kHome, piece("inf", "a", "bb", "remove"), false},
        {"a coordinate of 1e6", kHome, piece("1e6", "a", "bb", "remove"), false},
        {"a coordinate with an exponent", kHome, piece("4e0", "a", "bb", "remove"), true},
        {"a tag of 0", kHome, piece("4", "0", "bb", "remove"), false},
        {"a model of 0", kHome, piece("4", "a", "0", "remove"), false},
        {"a model beyond 64 bits", kHome, piece("4", "a", "10000000000000000", "remove"), false},
        {"a moved piece", kHome, piece("4", "a", "bb", kMove), true},
        {"a move without its target", kHome, piece("4", "a", "bb", "move"), false},
        {"remove with a target", kHome, piece("4", "a", "bb", "remove\t1\t2\t3\t4"), false},
        {"another word", kHome, piece("4", "a", "bb", "stay\t1\t2\t3\t4"), false},
        {"eleven fields", kHome, "piece\t1\t2\t3\ta\tbb\t4\t5\t6\t0\t9", false},
        {"a piece before any home", kPiece, kHome, false},
        {"an unknown line", kHome, "note\tx", false},
    };
    for (const Case& c : cases) {
        // One bad field refuses the file as a whole, so whether a value came back is all that is
        // compared here.
        EXPECT_EQ(parse_layout(file_with(c.home, c.piece)).has_value(), c.accepted) << c.what;
    }
    // Passing is not enough for a plus sign: the key behind it must still read as 0x1a.
    auto plus = parse_layout(file_with(home("+1a", "5", "1", "0"), kPiece));
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->front().key, 0x1au);
    EXPECT_EQ(plus->front().access, (Access{true, std::nullopt, 6}));
}

TEST(LayoutFile, RowsThatNameOnePieceTwiceAreRefused) {
    // The add lines among these cases need version 2; built rows are read under it as well.
    const std::string header2 = "# marrowick layout 2\n";
    // This line ends in its own line feed, unlike kHome, so the bodies below add one after the
    // home line only.
    const std::string piece_at_4 =
        "piece\t1\t2\t3\t0000000a\t00000000000000bb\t4\t5\t6\t0\t9\tremove\n";
    auto piece_at = [](const std::string& x) {
        return "piece\t1\t2\t3\t0000000a\t00000000000000bb\t" + x + "\t5\t6\t0\t9\tremove\n";
    };
    const std::string add7 = "add\t7\t1\t2\t3\t00000000000000cc\t13\t-19\t5\t45\n";
    struct Case {
        const char* what;
        std::string body;
        // The count is that of the first home alone. 0 can stand for a refusal because no accepted
        // case here leaves the first home without rows.
        size_t rows;  // 0: refused
    };
    // Built rows at x 4 and 4.03 are taken for one piece and refused, while 4 and 4.05 stay two.
    // The check is made within one home: the same piece line under two homes passes, and the first
    // home then holds 1 row.
    const Case cases[] = {
        {"two built rows 0.03 apart", kHome + "\n" + piece_at_4 + piece_at("4.03"), 0},
        {"two built rows 0.05 apart", kHome + "\n" + piece_at_4 + piece_at("4.05"), 2},
        {"the same piece in two homes",
         kHome + "\n" + piece_at_4 + "home\t0000001b\t5\t0\t0\t0\n" + piece_at_4, 1},
        {"a repeated home key", kHome + "\n" + kHome + "\n", 0},
        {"an add of instance 0", kHome + "\nadd\t0\t1\t2\t3\t00000000000000cc\t13\t-19\t5\t45\n",
         0},
        {"an add of model 0", kHome + "\nadd\t7\t1\t2\t3\t0\t13\t-19\t5\t45\n", 0},
        {"an instance added twice", kHome + "\n" + add7 + add7, 0},
        {"an add before any home", add7 + kHome + "\n", 0},
    };
    for (const Case& c : cases) {
        auto homes = parse_layout(header2 + c.body + "end\n");
        if (c.rows == 0) {
            EXPECT_FALSE(homes.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(homes.has_value()) << c.what;
        EXPECT_EQ(homes->front().rows.size(), c.rows) << c.what;
    }
    // The same kind of line reads well in the example text under version 2, so here it is the
    // header that refuses it.
    EXPECT_FALSE(parse_layout("# marrowick layout 1\n" + kHome + "\n" + add7 + "end\n"))
        << "an add line under version 1";
}

// The rows of a home are looked up by where they lie: two built pieces are one wherever they
// lie exactly when the editor's own search (`find_layout_row`) takes one for the other.
TEST(LayoutFile, TwoBuiltRowsAreOneExactlyWhenTheSearchFindsOneForTheOther) {
    // Coordinates go through the formatter of plain floats, and the test leans on their reading
    // back unchanged: a rounded digit would shift a distance that lies 0.0001 from the limit and
    // make file and search disagree. Heading and attribute are the same on both lines.
    auto piece_line = [](const PieceKey& key) {
        return fmt::format("piece\t{}\t{}\t{}\t{:08x}\t{:016x}\t{}\t{}\t{}\t0\t9\tremove\n",
                           marrowick::format_plain_float(key.room_point.x),
                           marrowick::format_plain_float(key.room_point.y),
                           marrowick::format_plain_float(key.room_point.z), key.tag, key.model,
                           marrowick::format_plain_float(key.position.x),
                           marrowick::format_plain_float(key.position.y),
                           marrowick::format_plain_float(key.position.z));
    };
    // Near 100000 a float moves in steps of 1/128. 99999.95 is stored as 99999.953125, and adding
    // 0.0399 or 0.0401 gives 99999.9921875 both times, 0.0390625 away. The sums stay below 100000,
    // which the reader would refuse.
    const float places[] = {0.0f, -0.0f, 0.05f, -0.05f, 1.0f, 4.02f, -37.4f, 99999.95f, -99999.9f};
    // In a straight line these lie just inside or outside 0.04. The diagonals do so too: three
    // times 0.023 is 0.0398 away, three times 0.0231 is 0.0400 and a little more, and three times
    // 0.02 is 0.0346.
    const Vector3 offsets[] = {{0.0399f, 0, 0},          {0.0401f, 0, 0},
                               {0, -0.0399f, 0},         {0, 0, 0.0401f},
                               {0.023f, 0.023f, 0.023f}, {0.0231f, -0.0231f, 0.0231f},
                               {0.02f, 0.02f, 0.02f}};
    for (float place : places) {
        for (const Vector3& offset : offsets) {
            PieceKey first = built({place, place, place});
            PieceKey second = built({place + offset.x, place + offset.y, place + offset.z});
            if (place == 0.0f) second.room_point = {-0.0f, 2, 3};  // the same room
            LayoutRow row;
            row.key = first;
            // The search's own answer is the expected value, not a distance worked out here, so
            // rounding at the far places cannot upset the comparison.
            const bool one = find_layout_row(std::vector<LayoutRow>{row}, second).has_value();
            auto homes = parse_layout("# marrowick layout 1\n" + kHome + "\n" + piece_line(first) +
                                      piece_line(second) + "end\n");
            // Refused when the search finds one for the other, accepted when it does not: a reader
            // that is stricter or looser than the search fails.
            EXPECT_EQ(!homes.has_value(), one)
                << place << " and " << offset.x << ", " << offset.y << ", " << offset.z;
        }
    }
    // Another tag, model or room is another piece, however near.
    PieceKey other_tag = built({4, 5, 6}, 0xb);
    PieceKey other_model = built({4, 5, 6}, 0xa, 0xbc);
    PieceKey other_room = built({4, 5, 6});
    other_room.room_point.z = 3.5f;
    for (const PieceKey& other : {other_tag, other_model, other_room}) {
        auto homes = parse_layout("# marrowick layout 1\n" + kHome + "\n" +
                                  piece_line(built({4, 5, 6})) + piece_line(other) + "end\n");
        // These pairs share the exact position, so only the tag, the model or the room point can
        // be what keeps them as two rows.
        ASSERT_TRUE(homes.has_value());
        EXPECT_EQ(homes->front().rows.size(), 2u);
    }
}

// ---- The row operations ----

TEST(LayoutFile, APieceBackWhereItWasBuiltLeavesNoRow) {
    // The built heading is 30, so a move back needs both 4, 5, 6 and 30 to count as undone.
    const PieceKey chair = built({4, 5, 6});
    std::vector<LayoutRow> rows;
    set_layout_row(rows, chair, 9, Pose{{7, 5, 6}, 90});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].target, (Pose{{7, 5, 6}, 90}));
    EXPECT_EQ(rows[0].attribute, 9u);
    set_layout_row(rows, chair, 9, Pose{{8, 5, 6}, 90});
    ASSERT_EQ(rows.size(), 1u) << "a second move replaces the row";
    EXPECT_EQ(rows[0].target->at.x, 8);
    // The target equals the built pose in position and heading. There is no edit left to keep, so
    // the earlier row goes instead of being replaced.
    set_layout_row(rows, chair, 9, Pose{chair.position, chair.heading_degrees});
    EXPECT_TRUE(rows.empty());
    set_layout_row(rows, chair, 9, Pose{chair.position, chair.heading_degrees + 1});
    EXPECT_EQ(rows.size(), 1u) << "turned on the spot is an edit";
    // For a built piece, removal is itself an edit and needs a row without a target. An added
    // piece loses its row in the same call.
    set_layout_row(rows, chair, 9, std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].target.has_value()) << "removed";

    // A file's row whose target is the as-built pose stays as read.
    auto homes = parse_layout(file_with(
        kHome, "piece\t1\t2\t3\t0000000a\t00000000000000bb\t4\t5\t6\t30\t9\tmove\t4\t5\t6\t30"));
    ASSERT_TRUE(homes);
    // Reading does not tidy up as set_layout_row does: position 4, 5, 6 and heading 30 stand on
    // the line twice, and the row is still there.
    EXPECT_EQ(homes->front().rows.size(), 1u);
}

TEST(LayoutFile, AnAddedPieceStandsAtItsTargetAndLeavesNoRowWhenRemoved) {
    std::vector<LayoutRow> rows;
    PieceKey lamp = added(5);
    lamp.tag = 0x77;  // an added piece keeps no tag
    // Attribute 4 is passed on purpose and must come out as 0, since an add line has no field to
    // hold it.
    set_layout_row(rows, lamp, 4, Pose{{1, 1, 1}, 10});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key.position, (Vector3{1, 1, 1}));
    EXPECT_EQ(rows[0].key.heading_degrees, 10);
    EXPECT_EQ(rows[0].key.tag, 0u);
    EXPECT_EQ(rows[0].attribute, 0u);
    lamp.position = {9, 9, 9};  // found by its instance id wherever it stands
    set_layout_row(rows, lamp, 0, Pose{{2, 2, 2}, 10});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key.position, (Vector3{2, 2, 2}));
    // Without its row an added piece is nowhere, so nothing has to be remembered about the
    // removal.
    set_layout_row(rows, lamp, 0, std::nullopt);
    EXPECT_TRUE(rows.empty());
}

TEST(LayoutFile, FindingTheRowOfAPiece) {
    std::vector<LayoutRow> rows;
    set_layout_row(rows, built({4, 5, 6}), 0, std::nullopt);
    // This lamp stands exactly on the spot of the removed built piece, so a search that went by
    // position alone could return the wrong row.
    set_layout_row(rows, added(8), 0, Pose{{4, 5, 6}, 0});
    struct Case {
        const char* what;
        PieceKey key;
        // 0 and no value differ: 0 expects a built row to be found, no value expects that nothing
        // is found.
        std::optional<uint64_t> instance;  // of the row found
    };
    PieceKey other_room = built({4, 5, 6});
    // The room point gets no such leeway as the position: 0.0001 off is already another room,
    // though 0.039 off in position is still the same piece.
    other_room.room_point.z = 3.0001f;
    // For an added piece the id decides alone: instance 8 is found although the key asks for model
    // 0xdd and the row holds 0xcc.
    const Case cases[] = {
        {"the same built piece", built({4, 5, 6}), 0},
        {"0.039 away", built({4.039f, 5, 6}), 0},
        {"0.041 away", built({4.041f, 5, 6}), std::nullopt},
        {"another tag", built({4, 5, 6}, 0xb), std::nullopt},
        {"another model", built({4, 5, 6}, 0xa, 0xbc), std::nullopt},
        {"another room point", other_room, std::nullopt},
        {"the added piece by its id", added(8, 0xdd), 8},
        {"an unknown id", added(9), std::nullopt},
    };
    for (const Case& c : cases) {
        auto found = find_layout_row(rows, c.key);
        ASSERT_EQ(found.has_value(), c.instance.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->key.instance_id, *c.instance) << c.what;
        }
    }
}

TEST(LayoutFile, TheOneAddedPieceAtASpot) {
    std::vector<LayoutRow> rows;
    // One lamp stands alone at 10, two of the same model stand 0.05 apart at 20, and one of
    // another model stands at 30.
    set_layout_row(rows, added(1), 0, Pose{{10, 0, 0}, 0});
    set_layout_row(rows, added(2), 0, Pose{{20, 0, 0}, 0});
    set_layout_row(rows, added(3), 0, Pose{{20.05f, 0, 0}, 0});
    set_layout_row(rows, added(4, 0xee), 0, Pose{{30, 0, 0}, 0});
    const Vector3 room{1, 2, 3};
    // The reach is wider than that of find_layout_row: 0.05 away is found here and 0.07 is not,
    // while the other search already gives up at 0.041.
    EXPECT_EQ(find_unique_layout_row_at(rows, room, 0xcc, {10.05f, 0, 0})->key.instance_id, 1u);
    EXPECT_FALSE(find_unique_layout_row_at(rows, room, 0xcc, {10.07f, 0, 0}));
    // The point is 0.02 from one lamp and 0.03 from the other. With two in reach the answer is
    // none, not the nearer one.
    EXPECT_FALSE(find_unique_layout_row_at(rows, room, 0xcc, {20.02f, 0, 0}))
        << "two lamps of the model near the point";
    EXPECT_FALSE(find_unique_layout_row_at(rows, room, 0xcc, {30, 0, 0})) << "another model";
    EXPECT_FALSE(find_unique_layout_row_at(rows, {1, 2, 4}, 0xcc, {10, 0, 0})) << "another room";
}

TEST(LayoutFile, PuttingAHomesLayout) {
    const Access locked{true, std::nullopt, std::nullopt};
    // These homes have no rows. Being locked is what makes their layouts worth keeping, so an
    // empty row list alone does not count as an empty layout.
    std::vector<HomeLayout> homes = {HomeLayout{{}, 1, locked, 0xa}, HomeLayout{{}, 2, locked, 0xb},
                                     HomeLayout{{}, 3, locked, 0xc}};
    // The old entry of 0xa is taken out and the new one appended, so 0xb moves up to the front. A
    // gate of 20 keeps this home although it is unlocked and has no rows.
    put_home_layout(homes, HomeLayout{{}, 9, Access{false, 20, std::nullopt}, 0xa});
    ASSERT_EQ(homes.size(), 3u);
    EXPECT_EQ(homes[0].key, 0xbu);
    EXPECT_EQ(homes[2].key, 0xau) << "the changed home goes last";
    EXPECT_EQ(homes[2].receipt_time, 9u);
    // No rows and default access: nothing is left to store, and the receipt time of 2 does not
    // save the entry.
    put_home_layout(homes, HomeLayout{{}, 2, {}, 0xb});
    ASSERT_EQ(homes.size(), 2u) << "an empty layout forgets the home";
    EXPECT_EQ(homes[0].key, 0xcu);
}

}  // namespace
