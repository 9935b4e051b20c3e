// The directory entry's files: the rows of homes.tsv that count, and the keys of pause-key.txt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "pause_menu/entry_files.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::HomeTexts;
using marrowick::parse_keyed_tsv;

// One line of five tab-separated fields, without a line end. The defaults are all valid, so a case
// that spoils one field fails for that field alone.
std::string row(std::string_view key, std::string_view title, std::string_view subtitle = "Sub",
                std::string_view description = "A home.", std::string_view location = "Town") {
    return fmt::format("{}\t{}\t{}\t{}\t{}", key, title, subtitle, description, location);
}

TEST(HomesFile, EachTextIsHeldToItsLimit) {
    // "é" and "家" are one character each, of two and three bytes.
    const std::string title23 = std::string(21, 'a') + "é家";
    struct Case {
        const char* what;
        std::string line;
        bool counts;
    };
    // The first case has every text at its limit (23, 26, 148 and 48 characters), and the refused
    // ones go one above it, one text at a time. Only the title must not be empty. The key takes
    // eight hex digits in either case.
    const Case cases[] = {
        {"the longest texts",
         row("1a2b0001", title23, std::string(26, 's'), std::string(148, 'd'),
             std::string(48, 'l')),
         true},
        {"empty texts after the title", row("1a2b0001", "T", "", "", ""), true},
        {"a key in upper case", row("1A2B000F", "T"), true},
        {"a title of 24", row("1a2b0001", title23 + "x"), false},
        {"an empty title", row("1a2b0001", ""), false},
        {"a subtitle of 27", row("1a2b0001", "T", std::string(27, 's')), false},
        {"a description of 149", row("1a2b0001", "T", "S", std::string(149, 'd')), false},
        {"a location of 49", row("1a2b0001", "T", "S", "D", std::string(49, 'l')), false},
        {"a control character", row("1a2b0001", "T", "S", "D\x7f"), false},
        {"a C1 control character", row("1a2b0001", "T", "S\u0085"), false},
        {"a key of 7 digits", row("1a2b001", "T"), false},
        {"a key of 9 digits", row("1a2b00001", "T"), false},
        {"a key with a sign", row("+a2b0001", "T"), false},
        {"a field too few", "1a2b0001\tT\tS\tD", false},
        {"a field too many", row("1a2b0001", "T") + "\tmore", false},
        {"a comment", "#" + row("1a2b0001", "T"), false},
    };
    for (const Case& c : cases) {
        // The line has no line feed, so this also holds a last line without one to be complete.
        const marrowick::HomesMap homes = parse_keyed_tsv(c.line);
        EXPECT_EQ(homes.size(), c.counts ? 1u : 0u) << c.what;
    }
}

TEST(HomesFile, TheFirstRowOfAKeyWinsAndLinesEndInEitherWay) {
    // The first line has no title, so it does not count and does not claim its key either.
    // 1A2B0001 is the same number as 1a2b0001, so "Second" comes too late, and four lines give two
    // homes.
    const std::string text = row("1a2b0001", "", "skipped: no title") + "\r\n" +
                             row("1a2b0001", "First") + "\r\n" + row("1A2B0001", "Second") + "\n" +
                             row("1a2b0002", "Last", "S", "D", "L") + "\r\n";
    const marrowick::HomesMap homes = parse_keyed_tsv(text);
    ASSERT_EQ(homes.size(), 2u);
    EXPECT_EQ(homes.at(0x1a2b0001).title, "First") << "the first row that counts";
    EXPECT_EQ(homes.at(0x1a2b0002), (HomeTexts{"Last", "S", "D", "L"}))
        << "the carriage return before the line feed is not the location's";
    EXPECT_TRUE(parse_keyed_tsv("").empty());
}

TEST(HomesFile, AFileThatCannotBeReadGivesNoHomes) {
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/homes.tsv";
    EXPECT_TRUE(marrowick::read_homes_file(path).empty()) << "missing";
    // The first row is good by itself, but one bad byte in the second costs the whole file.
    dir.write("homes.tsv", row("1a2b0001", "T") + "\n" + row("1a2b0002", "T\xff") + "\n");
    EXPECT_TRUE(marrowick::read_homes_file(path).empty()) << "not UTF-8";
    dir.write("homes.tsv", row("1a2b0001", "T") + "\n");
    // The same path with good text gives its home, so the empty answers around it do not come from
    // a wrong path.
    EXPECT_EQ(marrowick::read_homes_file(path).size(), 1u);
    // A plain open of a FIFO for reading waits for a writer, so a read that did not rule out that
    // kind of file could hang here.
    for (testing_support::BadFile kind :
         {testing_support::BadFile::Folder, testing_support::BadFile::Fifo}) {
        testing_support::put_bad_file(path, kind, 0);
        EXPECT_TRUE(marrowick::read_homes_file(path).empty()) << testing_support::name_of(kind);
    }
}

TEST(PauseKeyFile, MouseThreeOrOneLetter) {
    struct Case {
        std::string_view text;
        std::optional<uint16_t> key;
    };
    // A letter in either case gives the code of its capital: "k" gives 75, which is 'K', and "Z"
    // gives 90. White space around the text is dropped, but "mouse 3" with a space inside is no
    // key. A letter outside ASCII is none either.
    const Case cases[] = {
        {"  mouse3 \r\n", 4},
        {"MOUSE3", 4},
        {"k", 75},
        {"\tZ\n", 90},
        {"A", 65},
        {"KK", std::nullopt},
        {"3", std::nullopt},
        {"", std::nullopt},
        {"mouse 3", std::nullopt},
        {"é", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::parse_pause_key(c.text), c.key) << c.text;

    testing_support::TempDir dir;
    // A missing file gives the same answer as a text that names no key, so the caller cannot tell
    // them apart.
    EXPECT_EQ(marrowick::read_pause_key_file(dir.path() + "/pause-key.txt"), std::nullopt);
    dir.write("pause-key.txt", "m\n");
    EXPECT_EQ(marrowick::read_pause_key_file(dir.path() + "/pause-key.txt"), uint16_t{'M'});
}

}  // namespace
