// The built-in translation texts against the code: every English literal that the code passes
// to `tr` or `tr_format` has a row in each of the twelve texts, no text keeps a row that the
// code no longer uses, and every translation fills the same arguments as its template.
//
// Adding a user text means adding its row, with a real translation, to every file in
// src/language/texts/, in the byte order of the English texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "language/built_in_texts.hpp"
#include "language/translations.hpp"
#include "language/ui_language.hpp"
#include "lib/text.hpp"
#include "support/cpp_literals.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::UiLanguage;

const std::string kSourceDir = MARROWICK_SOURCE_DIR;

struct TextFile {
    UiLanguage language;
    const char* code;
    const char* name;  // as the comment line names the language
};

const TextFile kTextFiles[] = {
    {UiLanguage::French, "fr", "French"},
    {UiLanguage::German, "de", "German"},
    {UiLanguage::Italian, "it", "Italian"},
    {UiLanguage::Spanish, "es", "Spanish (Spain)"},
    {UiLanguage::Mexican, "es-MX", "Mexican Spanish"},
    {UiLanguage::Brazilian, "pt", "Brazilian Portuguese"},
    {UiLanguage::Polish, "pl", "Polish"},
    {UiLanguage::Russian, "ru", "Russian"},
    {UiLanguage::Korean, "ko", "Korean"},
    {UiLanguage::Japanese, "ja", "Japanese"},
    {UiLanguage::SimplifiedChinese, "zh-Hans", "Simplified Chinese"},
    {UiLanguage::TraditionalChinese, "zh-Hant", "Traditional Chinese"},
};

// ---- The English literals of the code ----

std::map<std::string, std::string> user_texts_of_the_code(std::vector<std::string>& errors) {
    std::map<std::string, std::string> texts;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir + "/src")) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".hpp" ||
                                        extension == ".h" || extension == ".cc")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string relative = std::filesystem::relative(path, kSourceDir).string();
        testing_support::collect_user_texts(testing_support::read_text(path.string()), relative,
                                            texts, errors);
    }
    return texts;
}

// ---- The texts ----

struct Row {
    std::string english;
    std::string translation;
    int line;
};

// The file as its format asks: UTF-8, every line ended by CR LF, the comment line first, then
// rows of an English text, one tab and a translation.
std::vector<Row> read_text_file(const TextFile& file, const std::string& bytes,
                                std::vector<std::string>& errors) {
    std::vector<Row> rows;
    const std::string label = fmt::format("{}.txt", file.code);
    if (!marrowick::is_valid_utf8(bytes)) errors.push_back(label + ": not UTF-8");
    if (!bytes.ends_with("\r\n")) errors.push_back(label + ": the last line has no CR LF");
    std::vector<std::string_view> lines = marrowick::split(bytes, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        const int number = static_cast<int>(index) + 1;
        const std::string where = fmt::format("{}:{}", label, number);
        if (!line.ends_with('\r')) {
            errors.push_back(where + ": the line does not end with CR LF");
        } else {
            line.remove_suffix(1);
        }
        if (line.find('\r') != std::string_view::npos) errors.push_back(where + ": a stray CR");
        if (index == 0) {
            const std::string comment = fmt::format(
                "# Marrowick in {}: an English text, a tab, its translation (docs/languages.md).",
                file.name);
            if (line != comment)
                errors.push_back(where + ": the first line is not \"" + comment + "\"");
            continue;
        }
        size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos) {
            errors.push_back(where + ": not a row of an English text, a tab and a translation");
            continue;
        }
        std::string_view translation = line.substr(tab + 1);
        if (translation.empty() || translation.find('\t') != std::string_view::npos) {
            errors.push_back(where + ": the translation is empty or holds a tab");
        }
        rows.push_back({std::string(line.substr(0, tab)), std::string(translation), number});
    }
    return rows;
}

// The arguments that a text fills, by position, in the order of their numbers (an argument used
// twice counts twice).
std::vector<int> arguments_used(std::string_view text) {
    constexpr int kMarkers = 10;
    std::string markers[kMarkers];
    for (int k = 0; k < kMarkers; ++k)
        markers[k] = fmt::format("\x01{}\x02", k);
    // Filled by the template rules themselves, with markers in place of the arguments.
    const marrowick::FormatArgument arguments[kMarkers] = {
        markers[0], markers[1], markers[2], markers[3], markers[4],
        markers[5], markers[6], markers[7], markers[8], markers[9]};
    const std::string filled = marrowick::fill_placeholders(text, arguments);
    std::vector<int> used;
    for (size_t at = filled.find('\x01'); at != std::string::npos;
         at = filled.find('\x01', at + 1)) {
        used.push_back(filled[at + 1] - '0');
    }
    std::sort(used.begin(), used.end());
    return used;
}

// ---- The checks ----

TEST(TranslationTexts, ArgumentsUsedFollowTheTemplateRules) {
    EXPECT_EQ(arguments_used("no placeholder"), std::vector<int>{});
    EXPECT_EQ(arguments_used("{} of {}"), (std::vector<int>{0, 1}));
    EXPECT_EQ(arguments_used("{1} of {0}"), (std::vector<int>{0, 1}));
    EXPECT_EQ(arguments_used("{0}, {}"), (std::vector<int>{0, 0}));
    EXPECT_EQ(arguments_used("{x} {{}"), std::vector<int>{});
}

TEST(TranslationTexts, EveryLanguageHoldsExactlyTheTextsOfTheCode) {
    std::vector<std::string> errors;
    const std::map<std::string, std::string> code = user_texts_of_the_code(errors);
    for (const std::string& error : errors)
        ADD_FAILURE() << error;
    ASSERT_FALSE(code.empty()) << "no call of tr or tr_format found under " << kSourceDir;

    for (const auto& [english, where] : code) {
        if (english.empty() || english.front() == '#' ||
            english.find_first_of("\t\r\n") != std::string::npos) {
            ADD_FAILURE() << where << ": \"" << english
                          << "\" cannot be a row (empty, a leading #, a tab or a line end)";
        }
    }

    std::vector<std::string> first_order;
    for (const TextFile& file : kTextFiles) {
        SCOPED_TRACE(file.code);
        const std::string path = kSourceDir + "/src/language/texts/" + file.code + ".txt";
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        const std::string bytes = testing_support::read_text(path);
        std::vector<std::string> file_errors;
        std::vector<Row> rows = read_text_file(file, bytes, file_errors);
        for (const std::string& error : file_errors)
            ADD_FAILURE() << error;

        std::set<std::string> seen;
        std::vector<std::string> order;
        for (const Row& row : rows) {
            const std::string where = fmt::format("{}.txt:{}", file.code, row.line);
            if (!seen.insert(row.english).second) {
                ADD_FAILURE() << where << ": \"" << row.english << "\" has a second row";
            }
            if (!code.contains(row.english)) {
                ADD_FAILURE() << where << ": \"" << row.english
                              << "\" is no longer used by the code";
            }
            if (arguments_used(row.english) != arguments_used(row.translation)) {
                ADD_FAILURE() << where << ": \"" << row.translation
                              << "\" does not fill the arguments of \"" << row.english << "\"";
            }
            for (const char* kept : {"Marrowick", "Cloakhall"}) {
                if (row.english.find(kept) != std::string::npos &&
                    row.translation.find(kept) == std::string::npos) {
                    ADD_FAILURE() << where << ": the translation drops the name " << kept;
                }
            }
            order.push_back(row.english);
        }
        for (const auto& [english, where] : code) {
            if (!seen.contains(english)) {
                ADD_FAILURE() << file.code << ".txt has no row for \"" << english << "\" (" << where
                              << ")";
            }
        }
        if (!std::is_sorted(order.begin(), order.end())) {
            ADD_FAILURE() << file.code
                          << ".txt: the rows are not in the byte order of the English texts";
        }
        if (first_order.empty()) {
            first_order = order;
        } else if (order != first_order) {
            ADD_FAILURE() << file.code
                          << ".txt: the rows differ from fr.txt in their English texts or order";
        }

        // What the library holds is this file, and `tr` reads every row of it.
        EXPECT_EQ(marrowick::built_in_text(file.language), bytes)
            << "the library was built from another " << file.code << ".txt";
        marrowick::set_current_language(file.language);
        for (const Row& row : rows)
            EXPECT_EQ(marrowick::tr(row.english), row.translation);
    }
    marrowick::set_current_language(UiLanguage::English);
    EXPECT_TRUE(marrowick::built_in_text(UiLanguage::English).empty());
}

// The texts send players and translators to pages of docs/ (the first line of every
// translation file, the text shown without a font): each page they name exists.
TEST(TranslationTexts, ThePagesThatTextsNameExist) {
    const std::regex page(R"(docs/[A-Za-z0-9_.-]+\.md)");
    std::set<std::string> named;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir + "/src")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = testing_support::read_text(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), page);
             it != std::sregex_iterator(); ++it) {
            named.insert(it->str());
        }
    }
    EXPECT_TRUE(named.contains("docs/languages.md"));
    EXPECT_TRUE(named.contains("docs/wyndrel.md"));
    for (const std::string& name : named) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kSourceDir + "/" + name)) << name;
    }
}

}  // namespace
