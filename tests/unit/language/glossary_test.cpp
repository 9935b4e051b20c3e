// The glossary of docs/languages.md against the translation texts: a row whose English text
// holds a word of a glossary term uses, in its translation, one of the forms that its language's
// table gives for the term. A row that holds no term is not looked at, so a new text without
// one needs nothing from the glossary, and a new text with one is held to it.
//
// Sections:
//   1. Words in any case
//   2. The glossary
//   3. The rows against the glossary
//   4. The checks
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/text.hpp"
#include "support/temp_dir.hpp"

namespace {

const std::string kSourceDir = MARROWICK_SOURCE_DIR;

// ---- 1. Words in any case -----------------------------------------------------------------------

// The small letter of a capital in the scripts of the Latin and Cyrillic texts (ASCII, Latin-1,
// Latin Extended-A, Cyrillic); other characters, those of scripts without case among them, stay.
char32_t small_letter(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c + (c & 1);
    if (c == 0x178) return 0xFF;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

std::u32string folded(std::string_view text) {
    std::u32string out;
    for (size_t at = 0; at < text.size();)
        out.push_back(small_letter(marrowick::next_code_point(text, at)));
    return out;
}

bool is_word_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
           (c >= 0xDF && c <= 0x24F && c != 0xF7);
}

// Whether a folded English text holds a folded word as a whole word ("layouts" is not "layout").
bool holds_word(std::u32string_view text, std::u32string_view word) {
    for (size_t at = text.find(word); at != std::u32string_view::npos;
         at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !is_word_letter(text[at - 1])) &&
            (end == text.size() || !is_word_letter(text[end]))) {
            return true;
        }
    }
    return false;
}

// ---- 2. The glossary ----------------------------------------------------------------------------

struct Term {
    std::vector<std::string> english;  // the term's English words
    std::vector<std::string> forms;    // the language's word and its other forms
    int line = 0;                      // in the glossary's page
};

struct Table {
    std::string file;  // "fr.txt"
    std::vector<Term> terms;
};

std::vector<std::string> listed(std::string_view cell) {
    std::vector<std::string> items;
    for (std::string_view item : marrowick::split(cell, ','))
        items.emplace_back(marrowick::trim(item));
    return items;
}

// The tables of the section "## Glossary", in their order: each under a heading "### " that
// names its file in backticks, with a header row, a separator row and a row per term of two
// cells, the English words and the forms, each a list separated by commas. What does not read
// so lands in `problems`, so that no term is skipped unseen.
std::vector<Table> parse_glossary(std::string_view markdown, std::vector<std::string>& problems) {
    std::vector<Table> tables;
    bool in_section = false;
    int table_line = 0;  // of the current table: 1 for its header, 2 for its separator
    std::vector<std::string_view> lines = marrowick::split(markdown, '\n');
    for (size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string where = fmt::format("docs/languages.md:{}", index + 1);
        if (line.starts_with("## ")) {
            in_section = line == "## Glossary";
            continue;
        }
        if (!in_section) continue;
        if (line.starts_with("### ")) {
            const size_t open = line.find('`');
            const size_t close = open == std::string_view::npos ? open : line.find('`', open + 1);
            if (close == std::string_view::npos || !line.substr(0, close).ends_with(".txt")) {
                problems.push_back(where + ": the heading names no file in backticks");
                tables.push_back({});
            } else {
                tables.push_back({std::string(line.substr(open + 1, close - open - 1)), {}});
            }
            table_line = 0;
            continue;
        }
        if (!line.starts_with('|')) continue;
        ++table_line;
        if (tables.empty()) {
            problems.push_back(where + ": a table under no file's heading");
            continue;
        }
        if (table_line == 1) continue;
        if (table_line == 2) {
            if (line.find_first_not_of("|-: ") != std::string_view::npos)
                problems.push_back(where + ": the table's second line is not its separator");
            continue;
        }
        std::vector<std::string_view> cells = marrowick::split(line, '|');
        if (cells.size() != 4 || !marrowick::trim(cells[3]).empty()) {
            problems.push_back(where + ": not a row of two cells");
            continue;
        }
        Term term{listed(cells[1]), listed(cells[2]), static_cast<int>(index) + 1};
        for (const auto* list : {&term.english, &term.forms}) {
            if (std::any_of(list->begin(), list->end(), [](auto& item) { return item.empty(); }))
                problems.push_back(where + ": an empty word in a list");
        }
        tables.back().terms.push_back(std::move(term));
    }
    return tables;
}

// ---- 3. The rows against the glossary -----------------------------------------------------------

struct Row {
    std::string english;
    std::string translation;
    int line = 0;
};

// The rows of a translation file after its comment line (the texts test checks the format).
std::vector<Row> rows_of(std::string_view bytes) {
    std::vector<Row> rows;
    std::vector<std::string_view> lines = marrowick::split(bytes, '\n');
    for (size_t index = 1; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        rows.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)),
                        static_cast<int>(index) + 1});
    }
    return rows;
}

// The English word of `term` that `english` holds, if any.
std::optional<std::string> word_held(const Term& term, std::string_view english) {
    const std::u32string text = folded(english);
    for (const std::string& word : term.english) {
        if (holds_word(text, folded(word))) return word;
    }
    return std::nullopt;
}

// Each row whose English holds a term and whose translation holds none of its forms.
std::vector<std::string> glossary_faults(const Table& table, const std::vector<Row>& rows) {
    std::vector<std::string> faults;
    for (const Row& row : rows) {
        const std::u32string translation = folded(row.translation);
        for (const Term& term : table.terms) {
            const std::optional<std::string> word = word_held(term, row.english);
            if (!word) continue;
            const bool used = std::any_of(term.forms.begin(), term.forms.end(), [&](auto& form) {
                return translation.find(folded(form)) != std::u32string::npos;
            });
            if (!used) {
                faults.push_back(
                    fmt::format("{}:{}: \"{}\" holds \"{}\", but \"{}\" holds none of {} "
                                "(docs/languages.md:{})",
                                table.file, row.line, row.english, *word, row.translation,
                                fmt::join(term.forms, ", "), term.line));
            }
        }
    }
    return faults;
}

// ---- 4. The checks ------------------------------------------------------------------------------

TEST(TranslationGlossary, EveryRowUsesTheWordsOfItsLanguage) {
    std::vector<std::string> problems;
    const std::vector<Table> tables =
        parse_glossary(testing_support::read_text(kSourceDir + "/docs/languages.md"), problems);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    ASSERT_FALSE(tables.empty()) << "docs/languages.md has no glossary tables";
    ASSERT_FALSE(tables.front().terms.empty()) << "the first glossary table has no terms";

    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(kSourceDir + "/src/language/texts")) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    const auto english_words = [](const Table& table) {
        std::vector<std::vector<std::string>> words;
        for (const Term& term : table.terms)
            words.push_back(term.english);
        return words;
    };
    std::vector<std::string> tabled;
    for (const Table& table : tables) {
        tabled.push_back(table.file);
        EXPECT_EQ(english_words(table), english_words(tables.front()))
            << table.file << ": the table lists other English words than the first";
    }
    std::sort(tabled.begin(), tabled.end());
    EXPECT_EQ(tabled, files) << "the glossary needs one table per translation file";

    std::vector<std::string> english_texts;
    for (const Table& table : tables) {
        const std::string path = kSourceDir + "/src/language/texts/" + table.file;
        if (!std::filesystem::is_regular_file(path)) continue;
        const std::vector<Row> rows = rows_of(testing_support::read_text(path));
        for (const std::string& fault : glossary_faults(table, rows))
            ADD_FAILURE() << fault;
        for (const Row& row : rows)
            english_texts.push_back(row.english);
    }
    // A term whose English words no text holds checks nothing (a misspelt word, or a term
    // whose texts are gone).
    for (const Term& term : tables.front().terms) {
        EXPECT_TRUE(std::any_of(english_texts.begin(), english_texts.end(),
                                [&](auto& text) { return word_held(term, text).has_value(); }))
            << "no text holds " << fmt::format("{}", fmt::join(term.english, ", "))
            << " (docs/languages.md:" << term.line << ")";
    }
}

const char* const kGlossary =
    "## Glossary\n"
    "Words per language.\n"
    "### Polish (`pl.txt`)\r\n"
    "| English | Polish |\n"
    "|---|---|\n"
    "| layout, layouts | aranżacja, aranżacji, aranżacje |\n"
    "| checking | rachunek bieżący, rachunku bieżącym |\n"
    "| payment, payments | płatność, płatności |\n"
    "### Russian (`ru.txt`)\n"
    "| English | Russian |\n"
    "|---|---|\n"
    "| payment, payments | платёж, платежа |\n"
    "### German (`de.txt`)\n"
    "| English | German |\n"
    "|---|---|\n"
    "| layout, layouts | Einrichtung |\n"
    "| furniture | Möbel |\n"
    "## Testing\n"
    "| layout | układ |\n";

TEST(TranslationGlossary, NamesEachRowThatUsesAnotherWord) {
    std::vector<std::string> problems;
    const std::vector<Table> tables = parse_glossary(kGlossary, problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].file, "pl.txt");
    ASSERT_EQ(tables[0].terms.size(), 3u) << "the table after the section is not the glossary's";
    EXPECT_EQ(tables[0].terms[2].line, 8);

    struct Case {
        size_t table;
        const char* english;
        const char* translation;
        bool faulted;
    };
    const Case cases[] = {
        {0, "LAYOUT SAVED", "UKŁAD ZAPISANY", true},
        {0, "LAYOUT NOT SAVED", "ARANŻACJA NIEZAPISANA", false},
        {0, "No save folder is known for your layouts", "Nie wiadomo, gdzie zapisać aranżacje",
         false},
        {0, "You need {} more in checking.", "Brakuje ci {} na rachunku bieżącym.", false},
        {0, "You need {} more in checking.", "Brakuje ci {} na koncie.", true},
        {0, "Checking is unavailable.", "Rachunek bieżący jest niedostępny.", false},
        {0, "PAYMENT UNCONFIRMED", "PŁATNOŚĆ NIEPOTWIERDZONA", false},
        {0, "Prepayment due", "Przedpłata do zapłaty", false},
        {0, "PET SAVED", "ZWIERZAK ZAPISANY", false},
        {0, "Payments and their layout", "Płatności i ich układ", true},
        {1, "PAYMENT UNCONFIRMED", "ПЛАТЁЖ НЕ ПОДТВЕРЖДЁН", false},
        {1, "PAYMENT UNCONFIRMED", "ОПЛАТА НЕ ПОДТВЕРЖДЕНА", true},
        {2, "Your layout file is damaged.", "Deine Einrichtungsdatei ist beschädigt.", false},
        {2, "FURNITURE PAID", "MÖBEL BEZAHLT", false},
        {2, "Press {} to edit furniture here.", "Drücke {}, um die Einrichtung zu bearbeiten.",
         true},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults =
            glossary_faults(tables[c.table], {{c.english, c.translation, 12}});
        EXPECT_EQ(faults.size(), c.faulted ? 1u : 0u) << c.english << " → " << c.translation;
        for (const std::string& fault : faults)
            EXPECT_TRUE(fault.starts_with(tables[c.table].file + ":12: ")) << fault;
    }
}

TEST(TranslationGlossary, AMalformedTableIsReportedNotSkipped) {
    const std::string head = "## Glossary\n### Polish (`pl.txt`)\n| English | Polish |\n";
    const struct {
        std::string markdown;
        const char* problem;
    } cases[] = {
        {head + "|---|---|\n| layout | aranżacja | układ |\n", "docs/languages.md:5: not a row"},
        {head + "|---|---|\n| layout |\n", "docs/languages.md:5: not a row"},
        {head + "|---|---|\n| layout, | aranżacja |\n", "docs/languages.md:5: an empty word"},
        {head + "| layout | aranżacja |\n", "docs/languages.md:4: the table's second line"},
        {"## Glossary\n| layout | aranżacja |\n", "docs/languages.md:2: a table under no"},
        {"## Glossary\n### Polish\n| English | Polish |\n", "docs/languages.md:2: the heading"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        (void)parse_glossary(c.markdown, problems);
        ASSERT_EQ(problems.size(), 1u) << c.markdown;
        EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
    }
}

}  // namespace
