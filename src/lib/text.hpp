// Small text helpers shared by the file readers.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marrowick {

bool is_valid_utf8(std::string_view text);

// A folder's text as the host gives it: valid UTF-8 without a NUL, which would cut the path
// short wherever the system reads it.
bool is_valid_folder_text(std::string_view text);

// True for the characters with the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Trims Unicode white space at both ends (the text must be UTF-8).
std::string_view trim(std::string_view text);

// The text without the white space at its front.
std::string_view trim_start(std::string_view text);

// Decodes one UTF-8 character at `at`, moving `at` past it; U+FFFD for a bad byte.
char32_t next_code_point(std::string_view text, size_t& at);

// Splits at every `separator`; an empty text gives one empty field.
std::vector<std::string_view> split(std::string_view text, char separator);

// Unsigned numbers: an optional leading "+", then at least one digit of the base; empty text,
// a lone sign, any other character or a value that does not fit `bits` gives none.
std::optional<uint64_t> parse_unsigned(std::string_view text, int base, int bits);

template <class T>
std::optional<T> parse_hex(std::string_view text) {
    auto v = parse_unsigned(text, 16, sizeof(T) * 8);
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

template <class T>
std::optional<T> parse_decimal(std::string_view text) {
    auto v = parse_unsigned(text, 10, sizeof(T) * 8);
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

// A decimal floating-point number as a 32-bit float: an optional sign, digits with an optional
// point and exponent, or "inf", "infinity" and "nan" in any case; nothing else around it, and
// no value beyond the float's range.
std::optional<float> parse_float(std::string_view text);

// Lines split at line feeds with a carriage return before the line feed dropped; a last
// line without a line feed counts, an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The text split at every line feed, a carriage return before a line feed dropped with it; the
// text after the last line feed is the last line (empty when the text ends with a line feed).
std::vector<std::string_view> split_at_line_feeds(std::string_view text);

// The lines of a text one at a time, as `split_lines` or `split_at_line_feeds` gives them, for
// a loop over a file that may be large: no list of the lines is made (a list of views takes 16
// bytes a line, more than the file itself when its lines are short).
class TextLines {
public:
    // Which of the two rules: `split_lines`' or `split_at_line_feeds`'.
    enum class Rule : uint8_t { Lines, LineFeedPieces };

    class Iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(std::string_view text, Rule rule);
        std::string_view operator*() const { return line_; }
        Iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return done_; }

    private:
        void take_line();

        std::string_view text_;
        size_t next_ = 0;  // where the line after this one begins
        std::string_view line_;
        Rule rule_ = Rule::Lines;
        bool done_ = true;
        bool last_ = false;  // this line is the text's last
    };

    TextLines(std::string_view text, Rule rule) : text_(text), rule_(rule) {}
    Iterator begin() const { return Iterator(text_, rule_); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::string_view text_;
    Rule rule_;
};

// The lines of `split_lines`, one at a time.
inline TextLines lines_of(std::string_view text) {
    return TextLines(text, TextLines::Rule::Lines);
}

// The pieces of `split_at_line_feeds`, one at a time.
inline TextLines line_feed_pieces_of(std::string_view text) {
    return TextLines(text, TextLines::Rule::LineFeedPieces);
}

// ASCII lower case.
std::string ascii_lower(std::string_view text);

// The text with every carriage return that stands before a line feed taken out.
std::string replace_crlf(std::string_view text);

// Exactly eight hexadecimal digits of either case, nothing else (no sign).
std::optional<uint32_t> parse_eight_hex_digits(std::string_view text);

// An optional leading "+", then 1 to `max_digits` hexadecimal digits of either case; none
// otherwise (also for more digits, whatever their value).
std::optional<uint64_t> parse_hex_digits(std::string_view text, size_t max_digits);

// True when the text holds no character but white space (also when it is empty).
bool is_blank(std::string_view text);

// True when the text holds a control character: a code point below 32 or from 127 to 159.
bool has_control_character(std::string_view text);

// The words of a text separated by runs of white space, without empty words.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace marrowick
