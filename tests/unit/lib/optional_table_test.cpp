// The optional tables' common reading: the header rules, the lines passed over, the two ways of
// cutting lines, the line numbers of a failure, and the load of a file that may be missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/optional_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::Result;
using marrowick::SkippedLines;
using marrowick::Status;
using marrowick::TableHeader;
using marrowick::TableRules;
using marrowick::TableText;
using Rule = marrowick::TextLines::Rule;

constexpr TableRules kExact{TableHeader{"# t 1"}};
constexpr TableRules kTrailing{TableHeader{"# t 2", true, "# t 1"}, Rule::LineFeedPieces};
constexpr TableRules kNoHeader{std::nullopt, Rule::Lines, SkippedLines::EmptyOrComment};

// The rows read, each in brackets, or the failure; a row "bad" fails.
std::string rows_of(std::string_view text, const TableRules& rules) {
    std::string rows;
    Status read = marrowick::read_table_rows(text, rules, [&](std::string_view line) -> Status {
        if (line == "bad") return marrowick::fail("a bad row");
        rows += "[" + std::string(line) + "]";
        return {};
    });
    return read ? rows : "error: " + read.error();
}

TEST(OptionalTable, TheRulesOfTheHeaderTheSkippedLinesAndTheLineNumbers) {
    struct Case {
        std::string_view text;
        const TableRules& rules;
        std::string rows;
    };
    const std::string not_one = "error: the first line is not `# t 1`";
    const std::string not_two = "error: the first line is not `# t 2`";
    const Case cases[] = {
        {"# t 1\na\n\n# note\nb", kExact, "[a][b]"},
        {"# t 1", kExact, ""},
        {"", kExact, not_one},
        {"# t 1 \na\n", kExact, not_one},
        {" # t 1\n", kExact, not_one},
        {"# t 2", kExact, not_one},
        // White space may follow the header, the older header stands for it, and the failure
        // names the current one.
        {"# t 2 \t\xC2\xA0\na\n", kTrailing, "[a]"},
        {"# t 1\na\n", kTrailing, "[a]"},
        {" # t 2\n", kTrailing, not_two},
        {"# t 2x\n", kTrailing, not_two},
        {"", kTrailing, not_two},
        // Without a header the first line is passed over unread.
        {"bad\na\n", kNoHeader, "[a]"},
        {"", kNoHeader, ""},
        // A line of white space is passed over, or with EmptyOrComment it is a row.
        {"# t 1\n \t\na", kExact, "[a]"},
        {"-\n \t\n#x\n\na", kNoHeader, "[ \t][a]"},
        // A carriage return before a line feed goes; one at the very end goes only for Lines.
        {"# t 1\r\na\r\nb\r", kExact, "[a][b]"},
        {"# t 2\r\na\r\nb\r", kTrailing, "[a][b\r]"},
        // The line's number counts the header, the skipped lines and the empty ones; the first
        // bad row ends the read.
        {"# t 1\n\n# c\n  \nbad\nbad\n", kExact, "error: line 5: a bad row"},
        {"# t 2\r\na\r\nbad", kTrailing, "error: line 3: a bad row"},
        {"x\nbad\n", kNoHeader, "error: line 2: a bad row"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows_of(c.text, c.rules), c.rows) << c.text;
    }
}

// A parse that counts its calls and gives the text's lines.
struct CountingParse {
    int* calls;
    Result<std::vector<std::string>> operator()(std::string_view text) const {
        ++*calls;
        if (text.starts_with("bad")) return marrowick::fail("the first line is not `# t 1`");
        return std::vector<std::string>{std::string(text)};
    }
};

TEST(OptionalTable, AMissingFileIsNoRowsAndEveryFailureIsNamed) {
    testing_support::TempDir folder;
    const std::string path = folder.file("t.tsv");
    int calls = 0;
    const CountingParse parse{&calls};
    auto missing = marrowick::load_optional_table(path, TableText::Utf8, "t.tsv", parse);
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_TRUE(missing->empty());
    EXPECT_EQ(calls, 0) << "nothing to parse";

    folder.write("t.tsv", "bad");
    EXPECT_EQ(marrowick::load_optional_table(path, TableText::Bytes, "t.tsv", parse).error(),
              "t.tsv: the first line is not `# t 1`");
    EXPECT_EQ(marrowick::load_optional_table(path, TableText::Bytes, path, parse).error(),
              path + ": the first line is not `# t 1`");
    EXPECT_EQ(marrowick::load_optional_table(path, TableText::Bytes, std::nullopt, parse).error(),
              "the first line is not `# t 1`");

    // Bytes are handed over as they are; UTF-8 text refuses a file that is not.
    folder.write("t.tsv", "caf\xe9");
    auto bytes = marrowick::load_optional_table(path, TableText::Bytes, "t.tsv", parse);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, std::vector<std::string>{"caf\xe9"});
    calls = 0;
    EXPECT_EQ(marrowick::load_optional_table(path, TableText::Utf8, "t.tsv", parse).error(),
              path + ": stream did not contain valid UTF-8");
    EXPECT_EQ(calls, 0);

    // A failed read names the path, not the name the parse's failures get.
    testing_support::TempDir other;
    other.mkdir("t.tsv");
    EXPECT_EQ(marrowick::load_optional_table(other.file("t.tsv"), TableText::Bytes, "t.tsv", parse)
                  .error(),
              other.file("t.tsv") + ": Is a directory");
}

}  // namespace
