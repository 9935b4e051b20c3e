// The rows of the lamps file: lamp rows and room rows by version, the mode words, the writer's
// rows read back, the version the writer picks, the identity texts and the comparison of places.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lamps/lamp_rows.hpp"

namespace {

using marrowick::LampMode;
using marrowick::LampModeRow;
using marrowick::LampPlace;
using marrowick::LampRow;
using marrowick::RoomModeRow;
using marrowick::Vector3;

// A row as text, or "bad".
std::string parse_one(std::string_view line, int version) {
    // The parser hands back an optional holding a variant of the two row types. A refused line
    // becomes the plain text "bad", so a refusal and an accepted row can stand in the same table
    // column.
    auto row = marrowick::parse_lamps_row(line, version);
    if (!row) return "bad";
    // The expression reaches through the optional to the variant inside it. get_if gives null when
    // the row is not a lamp row, and the code then falls through to the room row.
    if (const auto* lamp = std::get_if<LampModeRow>(&*row)) {
        // Keys are padded to eight digits and printed in lower case, so "+ABCD" and "0000abcd"
        // give the same answer. The model is not padded, and a plain {} prints a float in its
        // shortest form: 1e2 comes out as 100.
        return fmt::format("lamp {:08x} [{}] {:x} {} {} {} {}", lamp->place, lamp->identity,
                           lamp->model, lamp->position.x, lamp->position.y, lamp->position.z,
                           marrowick::lamp_mode_word(lamp->mode));
    }
    // std::get throws when the variant holds another type, so a third kind of row would fail the
    // test here instead of being printed as a room.
    const auto& room = std::get<RoomModeRow>(*row);
    return fmt::format("room {:08x} [{}] {:x} {}", room.place, room.identity, room.room,
                       marrowick::lamp_mode_word(room.mode));
}

TEST(LampRows, LinesByVersion) {
    struct Case {
        std::string line;
        int version;
        std::string answer;
    };
    // Six fields and the last tab, so that a case adds only the mode word. The same text then runs
    // under both versions, and what changes between those cases is the word or the version alone.
    const std::string lamp = "0000abcd\t65f1a.5000\t00000000000000ff\t1.5\t-2\t3.25\t";
    const Case cases[] = {
        {lamp + "on", 1, "lamp 0000abcd [65f1a.5000] ff 1.5 -2 3.25 on"},
        {lamp + "off", 1, "lamp 0000abcd [65f1a.5000] ff 1.5 -2 3.25 off"},
        {lamp + "night", 1, "bad"},
        {lamp + "night", 2, "lamp 0000abcd [65f1a.5000] ff 1.5 -2 3.25 night"},
        {lamp + "ON", 2, "bad"},
        {lamp + "Off", 2, "bad"},
        // Keys: a leading plus sign, either case, leading zeros; no lone sign, no minus, no more
        // than 32 or 64 bits.
        {"+ABCD\tx\t+FF\t0\t0\t0\ton", 1, "lamp 0000abcd [x] ff 0 0 0 on"},
        {"000000001\tx\t1\t0\t0\t0\ton", 1, "lamp 00000001 [x] 1 0 0 0 on"},
        {"+\tx\t1\t0\t0\t0\ton", 1, "bad"},
        {"-1\tx\t1\t0\t0\t0\ton", 1, "bad"},
        {"100000000\tx\t1\t0\t0\t0\ton", 1, "bad"},
        {"1\tx\t10000000000000000\t0\t0\t0\ton", 1, "bad"},
        {"\tx\t1\t0\t0\t0\ton", 1, "bad"},
        // The identity is taken whole, blanks included; a blank in a number field fails.
        {"1\t a b \t1\t0\t0\t0\ton", 1, "lamp 00000001 [ a b ] 1 0 0 0 on"},
        {"1\tx\t1\t 0\t0\t0\ton", 1, "bad"},
        {"1\tx\t1\t0\t0\t0 \ton", 1, "bad"},
        {"1\tx\t1\t1e2\tinf\tnan\ton", 1, "lamp 00000001 [x] 1 100 inf nan on"},
        {"1\tx\t1\t0\t0\ton", 1, "bad"},
        {"1\tx\t1\t0\t0\t0\ton\t", 2, "bad"},
        // Room rows: version 2 only, on or off only, "room" exactly.
        {"room\t+d320F240\t65f1a.5000\t3a\ton", 2, "room d320f240 [65f1a.5000] 3a on"},
        {"room\t1\tx\t2\toff", 2, "room 00000001 [x] 2 off"},
        {"room\t1\tx\t2\ton", 1, "bad"},
        {"room\t1\tx\t2\tnight", 2, "bad"},
        {"Room\t1\tx\t2\ton", 2, "bad"},
        {"room\t1\tx\t100000000\ton", 2, "bad"},
    };
    // The expectation does not stop the loop, so one run shows every case that fails. The message
    // carries the line and the version because the same line may appear under both.
    for (const Case& c : cases) {
        EXPECT_EQ(parse_one(c.line, c.version), c.answer) << c.line << " in version " << c.version;
    }
}

TEST(LampRows, ModeWordsAreExact) {
    EXPECT_EQ(marrowick::parse_lamp_mode_word("night"), LampMode::Night);
    EXPECT_EQ(marrowick::parse_lamp_mode_word("on"), LampMode::On);
    EXPECT_EQ(marrowick::parse_lamp_mode_word("off"), LampMode::Off);
    // Night is the zero value, so a value-initialised LampMode means night. Reordering the
    // enumerators would change that meaning without any compile error.
    EXPECT_EQ(static_cast<int>(LampMode::Night), 0);
    // Near misses: a capital, all capitals, a leading blank, nothing at all, and "of", which is
    // the start of "off" and must not pass as a shortened form.
    for (std::string_view word : {"Night", "ON", " on", "", "of"})
        EXPECT_EQ(marrowick::parse_lamp_mode_word(word), std::nullopt) << word;
}

TEST(LampRows, TheLinesOfAFile) {
    // Carriage returns before line feeds go; the empty lines are skipped.
    auto rows =
        marrowick::parse_lamps_rows("1\tx\t1\t0\t0\t0\ton\r\n\n\n1\tx\t2\t0\t0\t0\toff\n\r\n", 1);
    // The assertion must come before the dereference below, since a refused text holds no rows.
    ASSERT_TRUE(rows);
    // The two rows share their place and identity and differ in model and mode; both are kept. The
    // last "\r\n" is an empty line once its carriage return is gone.
    EXPECT_EQ(rows->size(), 2u);
    // A carriage return without a line feed after it is no empty line.
    EXPECT_EQ(marrowick::parse_lamps_rows("1\tx\t1\t0\t0\t0\ton\n\r", 1), std::nullopt);
    // One bad row refuses the whole text. The good row before it is not handed back, so a caller
    // cannot take half a file for a full one.
    EXPECT_EQ(marrowick::parse_lamps_rows("1\tx\t1\t0\t0\t0\ton\nbad\n", 1), std::nullopt);

    // The header names the version; nothing else stands for a header.
    EXPECT_EQ(marrowick::parse_lamps_file("# marrowick lamps 2\r\nroom\t1\tx\t2\ton\n")->size(),
              1u);
    // The row that passed under header 2 fails here: the header's version governs the rows below
    // it, and version 1 has no room rows.
    EXPECT_EQ(marrowick::parse_lamps_file("# marrowick lamps 1\nroom\t1\tx\t2\ton\n"),
              std::nullopt);
    // A header alone, even without a line feed, is a valid file with no rows. That answer is an
    // empty list, not the nullopt that a refused file gives.
    EXPECT_EQ(marrowick::parse_lamps_file("# marrowick lamps 1")->size(), 0u);
    // An empty text, an empty first line, an unknown version, and a blank before or after the
    // header. The header is matched exactly, with no trimming.
    for (std::string_view bad :
         {"", "\n", "# marrowick lamps 3\n", " # marrowick lamps 1\n", "# marrowick lamps 1 \n"}) {
        EXPECT_EQ(marrowick::parse_lamps_file(bad), std::nullopt) << bad;
    }
}

TEST(LampRows, TheWritersRowsReadBackAndPickTheVersion) {
    // The model has a high bit set in its upper half, so a writer or reader that kept only 32 bits
    // would fail the round trip.
    const LampModeRow on{0xabcd, "65f1a.5000", 0x00ff00ff00ff00ff, Vector3{-1.25f, 2.5f, 10},
                         LampMode::On};
    // Positions are written with two decimals, so the values here have no more than two. A finer
    // value such as 0.014 would be written as 0.01 and not compare equal when read back.
    const LampModeRow off{0x1, "x", 0x2, Vector3{0.01f, -0.99f, 123.45f}, LampMode::Off};
    LampModeRow night = on;
    night.mode = LampMode::Night;
    const RoomModeRow room{0xd320f240, "0aff", 0x3a, LampMode::Off};

    // The writer's fixed form: the place in eight hex digits, the model in sixteen, two decimals
    // for each coordinate, tabs between the fields and one line feed at the end. 10 becomes 10.00.
    EXPECT_EQ(marrowick::format_lamps_row(on),
              "0000abcd\t65f1a.5000\t00ff00ff00ff00ff\t-1.25\t2.50\t10.00\ton\n");
    EXPECT_EQ(marrowick::format_lamps_row(room), "room\td320f240\t0aff\t0000003a\toff\n");

    struct Case {
        std::vector<LampRow> rows;
        std::string header;
    };
    // The writer picks the lowest version that can hold the rows. No rows, or lamps that are on or
    // off, need version 1; a single night lamp or room row raises the file to version 2.
    const Case cases[] = {
        {{}, "# marrowick lamps 1\n"},
        {{on, off}, "# marrowick lamps 1\n"},
        {{on, night}, "# marrowick lamps 2\n"},
        {{room}, "# marrowick lamps 2\n"},
    };
    for (const Case& c : cases) {
        // The text goes through the full file reader, so this also proves that the chosen header
        // admits the rows under it. A night row under header 1 would be refused on reading.
        const std::string text = marrowick::format_lamps_file(c.rows);
        EXPECT_TRUE(text.starts_with(c.header)) << text;
        auto back = marrowick::parse_lamps_file(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, c.rows) << text;
    }
}

TEST(LampRows, IdentityTextsAndPlaces) {
    // For a home the first word is written in hex and the second in decimal, with a dot between
    // them: 0x65f1a000 and 250000 give "65f1a000.250000".
    EXPECT_EQ(marrowick::format_place_identity(
                  marrowick::ListingOwnership{marrowick::PropertySource::Home, 0x65f1a000, 250000}),
              "65f1a000.250000");
    // Neither part is padded, so two zero words give one digit each and not an empty text.
    EXPECT_EQ(marrowick::format_place_identity(
                  marrowick::ListingOwnership{marrowick::PropertySource::Home, 0, 0}),
              "0.0");
    // A garage's receipt words as the game stores them: the first byte low in the first word.
    const marrowick::ListingOwnership guid{marrowick::PropertySource::Garage, 0x0a,
                                           0xff00000000000000};
    // A garage's identity has no dot: it is sixteen bytes in 32 hex digits, each word from its low
    // byte up. The 0x0a in the first word leads the text, and the 0xff at the top of the second
    // word ends it.
    EXPECT_EQ(marrowick::format_place_identity(guid), "0a0000000000000000000000000000ff");
    const std::array<uint8_t, 2> bytes{0x0a, 0xff};
    EXPECT_EQ(marrowick::format_hex_bytes(bytes), "0aff");
    EXPECT_EQ(marrowick::format_hex_bytes({}), "");
    // The append form adds to the end of the text and keeps what is already there, hence the "x"
    // before the digits.
    std::string text = "x";
    marrowick::append_hex_bytes(bytes, text);
    EXPECT_EQ(text, "x0aff");

    const LampPlace home{7, marrowick::ListingOwnership{marrowick::PropertySource::Home, 100, 5},
                         0x1200};
    struct Case {
        LampPlace other;
        bool equal;
    };
    marrowick::ListingOwnership other_guid = guid;
    // Only bit 56 differs, in the top byte of the first word. A comparison that cut the word to 32
    // bits would call the two garages equal.
    other_guid.first |= uint64_t{1} << 56;
    // Each unequal case changes one part of the home's place: the key, the first word, the second
    // word, the interior, and last the whole identity with its source. A comparison that skipped
    // one of them would fail in one case.
    const Case cases[] = {
        {home, true},
        {{8, marrowick::ListingOwnership{marrowick::PropertySource::Home, 100, 5}, 0x1200}, false},
        {{7, marrowick::ListingOwnership{marrowick::PropertySource::Home, 101, 5}, 0x1200}, false},
        {{7, marrowick::ListingOwnership{marrowick::PropertySource::Home, 100, 6}, 0x1200}, false},
        {{7, marrowick::ListingOwnership{marrowick::PropertySource::Home, 100, 5}, 0x1201}, false},
        {{7, guid, 0x1200}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::lamp_ref_equal(home, c.other), c.equal);
    // The cases above compare against a home, so garages get their own pair: equal words are
    // equal, and one differing bit is enough to part them.
    EXPECT_TRUE(marrowick::lamp_ref_equal({7, guid, 1}, {7, guid, 1}));
    EXPECT_FALSE(marrowick::lamp_ref_equal({7, guid, 1}, {7, other_guid, 1}));
}

}  // namespace
