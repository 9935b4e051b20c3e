/*
 * Turns pattern text into bytes and wildcards, and compares them with the game's memory. Both
 * forms of `is_pattern_at` end in `matches_at`; the text form parses its pattern anew on each
 * call, while a `BytePattern` comes already parsed.
 */
#include "lib/patterns.hpp"

#include "lib/game_memory.hpp"
#include "lib/text.hpp"

namespace marrowick {

std::optional<std::vector<PatternByte>> parse_pattern(std::string_view text) {
    std::vector<PatternByte> bytes;
    size_t at = 0;
    while (at < text.size()) {
        // Skip white space, then take the token up to the next white space.
        size_t start = at;
        // `next_code_point` moves `at` past the character it reads, so `start` keeps where the
        // token begins.
        if (is_unicode_space(next_code_point(text, at))) continue;
        size_t end = at;
        while (at < text.size()) {
            size_t before = at;
            if (is_unicode_space(next_code_point(text, at))) {
                // Steps back to the white space, which the outer loop then skips; `end` stays
                // after the token's last character.
                at = before;
                break;
            }
            end = at;
        }
        std::string_view token = text.substr(start, end - start);
        if (token == "?") {
            bytes.push_back({false, 0});
            continue;
        }
        auto value = parse_hex<uint8_t>(token);
        // One bad token refuses the whole pattern.
        if (!value) return std::nullopt;
        bytes.push_back({true, *value});
    }
    return bytes;
}

namespace {

bool matches_at(uint64_t address, std::span<const PatternByte> pattern) {
    std::vector<uint8_t> bytes(pattern.size(), 0);
    // The whole length is read at once, so an unreadable byte under a wildcard also means no
    // match.
    if (!read_game_memory(address, bytes.data(), bytes.size())) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (pattern[i].concrete && pattern[i].value != bytes[i]) return false;
    }
    return true;
}

}  // namespace

bool is_pattern_at(uint64_t address, std::string_view pattern) {
    auto parsed = parse_pattern(pattern);
    if (!parsed) return false;
    return matches_at(address, *parsed);
}

bool is_pattern_at(uint64_t address, const BytePattern& pattern) {
    return matches_at(address, pattern.bytes());
}

}  // namespace marrowick
