/*
 * Looks texts up in one hash table per language, parsed from tab-separated built-in rows, and
 * fills brace placeholders. The first look-up parses the rows of every language; later ones only
 * pick a table by the current language. The tables hold views, so the built-in texts must outlive
 * them.
 */
#include "language/translations.hpp"

#include <array>
#include <optional>
#include <unordered_map>

#include "language/built_in_texts.hpp"
#include "language/ui_language.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

// English text → translation; keys and values are views into the built-in texts.
using TranslationTable = std::unordered_map<std::string_view, std::string_view>;
using TranslationTables = std::array<TranslationTable, kLanguageCount>;

TranslationTable read_rows(std::string_view text) {
    TranslationTable table;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            end == std::string_view::npos ? text.substr(start) : text.substr(start, end - start);
        // A last line without a line feed moves the start to the end of the text, which ends the
        // loop.
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        // The first tab splits the row, so later tabs belong to the translation. When a key
        // repeats, the last row wins.
        table.insert_or_assign(line.substr(0, tab), line.substr(tab + 1));
    }
    return table;
}

// Built by the first translation of the process; other threads wait for it.
const TranslationTables& translation_tables() {
    static const TranslationTables* tables = [] {
        auto* made = new TranslationTables();
        for (int index = 0; index < kLanguageCount; ++index) {
            (*made)[index] = read_rows(built_in_text(static_cast<UiLanguage>(index)));
        }
        return made;
    }();
    return *tables;
}

bool is_decimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string_view tr(std::string_view english) {
    auto index = static_cast<size_t>(current_language());
    const TranslationTables& tables = translation_tables();
    // The language is stored as an unchecked byte, so a value past the last table falls back to
    // English here.
    if (index >= tables.size()) return english;
    const TranslationTable& table = tables[index];
    auto found = table.find(english);
    return found == table.end() ? english : found->second;
}

std::string fill_placeholders(std::string_view text, std::span<const FormatArgument> arguments) {
    std::string out;
    out.reserve(text.size() + 16 * arguments.size());
    uint64_t next_automatic = 0;
    size_t at = 0;
    while (true) {
        size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, open - at));
        size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            return out;
        }
        std::string_view inside = text.substr(open + 1, close - open - 1);
        std::optional<uint64_t> index;
        if (inside.empty()) {
            // Positions do not advance this counter: "{}{0}{}" with the arguments "a" and "b"
            // gives "aab".
            index = next_automatic++;
        } else if (is_decimal(inside)) {
            index = parse_unsigned(inside, 10, 64);  // none when it does not fit
        }
        if (index && *index < arguments.size()) {
            out.append(arguments[*index].text());
        } else {
            out.append(text.substr(open, close - open + 1));
        }
        // The search goes on after the placeholder in the template, so braces inside an inserted
        // argument are not filled. Doubled braces are no escape: "{{0}" holds "{0", which is not
        // decimal, and stays as written.
        at = close + 1;
    }
}

}  // namespace marrowick
