// marks.tsv: its header, its rows of a decal setting and a fill, the loader that installs a
// table only whole and counts its installs, and what stands in the file's place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/files.hpp"
#include "marking/marks_table.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::MarkRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::TempDir;

// It has no line end, so each test adds its own: LF, CRLF, or none for a header that ends the
// file.
constexpr char kHeader[] = "# marrowick marks 2";
constexpr char kHeaderText[] = "the first line is not `# marrowick marks 2`";
constexpr char kRowText[] = "not a decal setting's hash and the part of its length it fills";

std::string show(const marrowick::Result<std::vector<MarkRow>>& rows) {
    if (!rows) return rows.error();
    std::string text;
    for (const MarkRow& row : *rows)
        text += fmt::format("{:08x}@{} ", row.hash, row.fill);
    return text;
}

TEST(MarksTable, AHeaderWithoutRowsHasNoRows) {
    // The last text's `#` line has columns that would fail as a row, so it passes only if comments
    // are skipped before columns are read.
    for (std::string text : {"", "\n", "\r\n", "\n\n  \t\n# a comment\n", "\r\n#\tx\t0\r\n"}) {
        text = kHeader + text;
        EXPECT_EQ(show(marrowick::parse_marks_table(text)), "") << text;
    }
}

TEST(MarksTable, TheHeaderMustBeExact) {
    // In the `\r\r\n` case one CR goes with the line end and the other stays in the line, which
    // then differs from the header.
    for (std::string text :
         {"", "\n3c7d41b2\t1\n", "# marrowick marks 1\n", "# marrowick marks 2 \n",
          " # marrowick marks 2\n", "\xEF\xBB\xBF# marrowick marks 2\n",
          "# marrowick marks 2\r\r\n", "# Marrowick marks 2"}) {
        EXPECT_EQ(show(marrowick::parse_marks_table(text)), kHeaderText) << text;
    }
}

TEST(MarksTable, RowsAreReadInFileOrder) {
    const std::string text = std::string(kHeader) +
                             "\r\n"
                             "3C7D41B2\t1\r\n"
                             "# 00000001\t0.5\n"
                             "\n"
                             " +91e5a60d \t 0.25\t a third column\tand a fourth\n"
                             "0\t1e-3\n"
                             "ffffffff\t0.85";
    // Upper-case digits, a leading plus, blanks around a column, extra columns and a last line
    // without an end are all accepted; the zero hash stays where the file has it, unsorted.
    EXPECT_EQ(show(marrowick::parse_marks_table(text)),
              "3c7d41b2@1 91e5a60d@0.25 00000000@0.001 ffffffff@0.85 ");
}

// A fill must be above 0 and at most 1; 1e-50 is too small for a float. Only a tab parts the
// columns, a ninth hex digit is refused, and `#` opens a comment only as the line's first
// character.
TEST(MarksTable, ABadRowEndsTheReadWithItsLineNumber) {
    // Each row follows a header, a blank line and a comment: it is line 4.
    for (std::string row :
         {"3c7d41b2\t0", "3c7d41b2\t-0.5", "3c7d41b2\t1.0001", "3c7d41b2\tnan", "3c7d41b2\tinf",
          "3c7d41b2\t1e-50", "3c7d41b2\t0,5", "3c7d41b2\t", "3c7d41b2", "3c7d41b2 1",
          "0x3c7d41b2\t1", "13c7d41b2\t1", "-3c7d41b2\t1", "\t1", "g\t1", "  # indented\t1"}) {
        const std::string text = std::string(kHeader) + "\n\n# rows\n" + row + "\n3c7d41b2\t1\n";
        EXPECT_EQ(show(marrowick::parse_marks_table(text)), std::string("line 4: ") + kRowText)
            << row;
    }
}

// The installed table and its count live outside the fixture, which resets neither, so these tests
// need to start where nothing has been loaded yet.
class LoadMarksTable : public ::testing::Test {
protected:
    // Rows and count come from one copy, so they belong to the same install. The row text ends in
    // a space, hence two spaces before "after" when there are rows.
    static std::string rows() {
        const marrowick::MarksCopy copy = marrowick::copy_marks_table();
        return fmt::format("{} after {} loads", show(copy.rows), copy.load_count);
    }
    TempDir tables;
};

TEST_F(LoadMarksTable, EachLoadInstallsAWholeTableAndCountsIt) {
    EXPECT_EQ(rows(), " after 0 loads");
    EXPECT_EQ(marrowick::load_marks_table(tables.path()).value(),
              "0 paints to line a spot's bounds with")
        << "a missing file is no rows";
    EXPECT_EQ(rows(), " after 1 loads");

    tables.write("marks.tsv", std::string(kHeader) + "\n3c7d41b2\t0.85\n91e5a60d\t0.85\n");
    EXPECT_EQ(marrowick::load_marks_table(tables.path()).value(),
              "2 paints to line a spot's bounds with");
    EXPECT_EQ(rows(), "3c7d41b2@0.85 91e5a60d@0.85  after 2 loads");

    // A failed load changes neither the rows nor the count.
    tables.write("marks.tsv", std::string(kHeader) + "\n00000001\t1\n00000002\t2\n");
    EXPECT_EQ(marrowick::load_marks_table(tables.path()).error(),
              std::string("marks.tsv: line 3: ") + kRowText);
    tables.write("marks.tsv", "# marrowick marks 1\n");
    EXPECT_EQ(marrowick::load_marks_table(tables.path()).error(),
              std::string("marks.tsv: ") + kHeaderText);
    EXPECT_EQ(rows(), "3c7d41b2@0.85 91e5a60d@0.85  after 2 loads");

    // A table without rows is still a success: it replaces the two rows and raises the count from
    // 2 to 3.
    tables.write("marks.tsv", kHeader);
    EXPECT_EQ(marrowick::load_marks_table(tables.path()).value(),
              "0 paints to line a spot's bounds with");
    EXPECT_EQ(rows(), " after 3 loads");
}

TEST_F(LoadMarksTable, WhatStandsInTheFilesPlaceIsNamedWithItsPath) {
    const std::string path = tables.file("marks.tsv");
    // The first four are refused as files, with the full path; the last two are read and fail at
    // the header. An empty file is thus an error, while a missing one is no rows.
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, path + " is not a regular file"},
        {BadFile::Folder, path + ": Is a directory"},
        {BadFile::Device, path + " is not a regular file"},
        {BadFile::Oversized, path + " is larger than 16 MiB"},
        {BadFile::Empty, std::string("marks.tsv: ") + kHeaderText},
        {BadFile::NulFilled, std::string("marks.tsv: ") + kHeaderText},
    };
    // Success and error share one string, so a load that wrongly succeeds shows up as a mismatched
    // answer.
    auto load = [&] {
        auto loaded = marrowick::load_marks_table(tables.path());
        return loaded ? *loaded : loaded.error();
    };
    EXPECT_THAT(testing_support::check_bad_files(
                    path, marrowick::size_limit_of(marrowick::FileKind::Table), load, answers),
                IsEmpty());
    EXPECT_EQ(marrowick::copy_marks_table().load_count, 0u);
}

TEST_F(LoadMarksTable, TheShippedTableLoads) {
    EXPECT_EQ(marrowick::load_marks_table(MARROWICK_SOURCE_DIR "/data").value(),
              "2 paints to line a spot's bounds with");
    // Pins the shipped rows and their order, so a change to that table has to be made here too.
    EXPECT_THAT(marrowick::copy_marks_table().rows,
                ElementsAre(MarkRow{0x3c7d41b2, 0.85f}, MarkRow{0x91e5a60d, 0.85f}));
}

}  // namespace
