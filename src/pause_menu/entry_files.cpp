/*
 * Turns the text of two small files into values, dropping without a report whatever does not fit.
 * Each file reader fetches its text through one shared helper, which makes a missing file and a
 * failed read look the same, and hands it to a parser that works on text alone. Nothing is kept
 * between calls.
 */
#include "pause_menu/entry_files.hpp"

#include <new>
#include <utility>
#include <vector>

#include "lib/result.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"

namespace marrowick {
namespace {

// Counts code points, not bytes: `next_code_point` moves `at` forward, so a two-byte "é" counts
// once. The text must already be valid UTF-8, which `parse_home_row` checks for the whole line
// first.
size_t count_characters(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count)
        next_code_point(text, at);
    return count;
}

// A text of the row: at most `most` characters (at least one when `at_least_one`), every one
// printable.
bool is_row_text(std::string_view text, size_t most, bool at_least_one = false) {
    const size_t characters = count_characters(text);
    return characters <= most && (characters > 0 || !at_least_one) && !has_control_character(text);
}

std::optional<std::pair<PropertyKey, HomeTexts>> parse_home_row(std::string_view line) {
    if (!is_valid_utf8(line)) return std::nullopt;
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() != 5) return std::nullopt;
    const std::optional<uint32_t> key = parse_eight_hex_digits(fields[0]);
    // Only the title must be non-empty; the other three texts may be blank.
    if (!key || !is_row_text(fields[1], kMostTitleCharacters, true) ||
        !is_row_text(fields[2], kMostSubtitleCharacters) ||
        !is_row_text(fields[3], kMostDescriptionCharacters) ||
        !is_row_text(fields[4], kMostLocationCharacters)) {
        return std::nullopt;
    }
    // The fields are views into the caller's text, so the row takes copies that outlive it.
    return std::pair{*key, HomeTexts{std::string(fields[1]), std::string(fields[2]),
                                     std::string(fields[3]), std::string(fields[4])}};
}

// The file's text; none when it is missing or cannot be read.
std::optional<std::string> read_text(const std::string& path, FileKind kind) {
    auto text = catch_no_memory(path, [&] { return read_text_file_if_present(path, kind); });
    // The outer test is a failed read, the inner one an absent file.
    if (!text || !*text) return std::nullopt;
    return std::move(**text);
}

}  // namespace

HomesMap parse_keyed_tsv(std::string_view text) {
    HomesMap homes;
    for (std::string_view line : split_at_line_feeds(text)) {
        if (line.starts_with('#')) continue;
        // `emplace` leaves an existing key alone, so a later duplicate changes nothing.
        if (auto row = parse_home_row(line)) homes.emplace(row->first, std::move(row->second));
    }
    return homes;
}

std::optional<uint16_t> parse_pause_key(std::string_view text) {
    if (!is_valid_utf8(text)) return std::nullopt;
    std::string name(trim(text));
    // Folds ASCII letters only, whatever the locale: " q " becomes "Q" and gives 81.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (name == "MOUSE3") return kMiddleMouseKey;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<uint16_t>(name[0]);
    return std::nullopt;
}

HomesMap read_homes_file(const std::string& path) {
    std::optional<std::string> text = read_text(path, FileKind::Table);
    if (!text) return {};
    // Building the map allocates too; if memory runs out midway, the rows parsed so far are
    // dropped.
    try {
        return parse_keyed_tsv(*text);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::optional<uint16_t> read_pause_key_file(const std::string& path) {
    // One key name, as small as marrowick-tables.txt.
    std::optional<std::string> text = read_text(path, FileKind::StateFile);
    if (!text) return std::nullopt;
    return parse_pause_key(*text);
}

}  // namespace marrowick
