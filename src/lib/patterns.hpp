// Byte patterns of the game's code written as text: hexadecimal bytes and "?" wildcards
// separated by white space, such as "48 8B 0D ? ? ? ?". A pattern written in the code is a
// `BytePattern`, read while the program is built: a token that is neither a byte nor "?" fails
// the build instead of reading later as "the game's code differs".
// Threads: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace marrowick {

struct PatternByte {
    bool concrete;
    uint8_t value;
    bool operator==(const PatternByte&) const = default;
};

// None when a token is neither "?" nor a hexadecimal number from 0 to 255.
std::optional<std::vector<PatternByte>> parse_pattern(std::string_view text);

// Whether the game's bytes at the address match every concrete byte of the pattern; false
// when the text doesn't parse or the bytes can't be read.
bool is_pattern_at(uint64_t address, std::string_view pattern);

// The longest pattern that the code writes.
inline constexpr size_t kMostPatternBytes = 96;

// Declared and never defined: a malformed pattern in the code calls it while the pattern is
// read at build time, which no build allows, and the compiler names it in its error.
void a_pattern_token_is_neither_a_hexadecimal_byte_nor_a_wildcard();
void a_pattern_is_longer_than_kMostPatternBytes();

// A pattern of the code, parsed at build time. The tokens are separated by ASCII white space.
class BytePattern {
public:
    explicit consteval BytePattern(const char* text) : text_(text) {
        size_t at = 0;
        while (at < text_.size()) {
            if (is_blank(text_[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < text_.size() && !is_blank(text_[end]))
                ++end;
            const std::optional<PatternByte> token = parse_token(text_.substr(at, end - at));
            if (!token) a_pattern_token_is_neither_a_hexadecimal_byte_nor_a_wildcard();
            if (size_ == kMostPatternBytes) a_pattern_is_longer_than_kMostPatternBytes();
            bytes_[size_++] = *token;
            at = end;
        }
    }

    constexpr std::string_view text() const { return text_; }
    constexpr size_t size() const { return size_; }
    constexpr std::span<const PatternByte> bytes() const { return {bytes_.data(), size_}; }

private:
    static constexpr bool is_blank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static constexpr std::optional<PatternByte> parse_token(std::string_view token) {
        if (token == "?") return PatternByte{false, 0};
        if (token.starts_with('+')) token.remove_prefix(1);
        if (token.empty()) return std::nullopt;
        unsigned value = 0;
        for (char c : token) {
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            value = value * 16 + digit;
            if (value > 0xFF) return std::nullopt;
        }
        return PatternByte{true, static_cast<uint8_t>(value)};
    }

    std::string_view text_;
    std::array<PatternByte, kMostPatternBytes> bytes_{};
    size_t size_ = 0;
};

// Whether the game's bytes at the address match every concrete byte of the pattern; false
// when the bytes can't be read.
bool is_pattern_at(uint64_t address, const BytePattern& pattern);

}  // namespace marrowick
