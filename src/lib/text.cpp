/*
 * Checks, decodes, trims, splits and parses text without changing its input. The white-space and
 * control-character helpers walk the text through `next_code_point`, which steps over a bad byte
 * instead of failing, so their loops always end. The number parsers share `parse_unsigned` and its
 * overflow test. Functions returning `string_view`, and `TextLines`, point into the caller's text,
 * which must outlive the results.
 */
#include "lib/text.hpp"

#include <charconv>

namespace marrowick {

bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
        // character.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        // A character cut off by the end of the text is invalid; this also keeps the loop below
        // inside the text.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Refuses what the byte pattern alone lets through: overlong forms (E0 80 80 decodes to
        // 0), surrogates (ED A0 80 decodes to 0xD800) and values past the last code point (F4 90
        // 80 80 decodes to 0x110000).
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

bool is_valid_folder_text(std::string_view text) {
    return text.find('\0') == std::string_view::npos && is_valid_utf8(text);
}

bool is_unicode_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// `at` must be below the text's size, as the first byte is read unchecked.
char32_t next_code_point(std::string_view text, size_t& at) {
    auto b = static_cast<unsigned char>(text[at]);
    int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    // Moves on by one byte only, so a good character after a broken one is still found: E2 82 41
    // gives U+FFFD twice and then "A". The caller cannot tell this from a U+FFFD that stands in
    // the text.
    if (len == 0 || at + len > text.size() || !is_valid_utf8(text.substr(at, len))) {
        ++at;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    at += len;
    return cp;
}

std::string_view trim_start(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t at = start;
        if (!is_unicode_space(next_code_point(text, at))) break;
        start = at;
    }
    return text.substr(start);
}

std::string_view trim(std::string_view text) {
    text = trim_start(text);
    // From the back: find the end of the last character that is not white space.
    size_t end = 0;
    size_t at = 0;
    // Walks forward and moves `end` past each character that is not white space. For "a b " it
    // stops at 3, keeping the inner space; a text of nothing but white space leaves it at 0.
    while (at < text.size()) {
        char32_t c = next_code_point(text, at);
        if (!is_unicode_space(c)) end = at;
    }
    return text.substr(0, end);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Letters count from 10 in either case, so bases up to 36 work.
std::optional<uint64_t> parse_unsigned(std::string_view text, int base, int bits) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const uint64_t limit = bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'z') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'Z') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        if (digit >= base) return std::nullopt;
        // Tested before multiplying, so the value cannot wrap. With 8 bits and base 10 the limit
        // is 255: for "256" the value is 25 and (255 - 6) / 10 is 24, so it is refused, while
        // "255" gives 25 and passes.
        if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
            return std::nullopt;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return value;
}

std::optional<float> parse_float(std::string_view text) {
    // The reader takes a minus sign but no plus sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // With the plus taken off, "+-1" would otherwise be read as -1.
        if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    }
    float value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // A value beyond the float's range is refused too.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "a\n" gives one line here, and two, "a" and an empty one, from `split_at_line_feeds`. A carriage
// return that ends the last line is dropped even without a line feed after it.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find('\n', start);
        std::string_view line =
            at == std::string_view::npos ? text.substr(start) : text.substr(start, at - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return lines;
}

std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
    std::vector<std::string_view> lines = split(text, '\n');
    // Stops before the last piece, which no line feed follows, so that one keeps its carriage
    // return.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].ends_with('\r')) lines[i].remove_suffix(1);
    }
    return lines;
}

TextLines::Iterator::Iterator(std::string_view text, Rule rule) : text_(text), rule_(rule) {
    // The one rule that gives no line at all: an empty text has no lines.
    done_ = rule == Rule::Lines && text.empty();
    // The first line is taken at once, so the iterator can be read before any step.
    if (!done_) take_line();
}

// Sets `line_` and notes in `last_` whether another line follows. `next_` moves only past a line
// feed.
void TextLines::Iterator::take_line() {
    const size_t at = text_.find('\n', next_);
    if (at == std::string_view::npos) {
        line_ = text_.substr(next_);
        last_ = true;
        // The piece after the last line feed keeps a carriage return; a last line does not.
        if (rule_ == Rule::Lines && line_.ends_with('\r')) line_.remove_suffix(1);
        return;
    }
    line_ = text_.substr(next_, at - next_);
    if (line_.ends_with('\r')) line_.remove_suffix(1);
    next_ = at + 1;
    // A line feed that ends the text ends the last line; after it comes an empty piece.
    last_ = rule_ == Rule::Lines && next_ == text_.size();
}

TextLines::Iterator& TextLines::Iterator::operator++() {
    // `last_` is known while the last line is still to be read; `done_` follows one step later, so
    // the loop does not lose that line.
    if (last_) {
        done_ = true;
    } else {
        take_line();
    }
    return *this;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string replace_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks one character ahead, so "\r\r\n" becomes "\r\n" and a lone carriage return stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

std::optional<uint32_t> parse_eight_hex_digits(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    // Each character is tested here because `parse_hex` alone would take "+1234567", which is
    // eight characters too.
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return std::nullopt;
    }
    return parse_hex<uint32_t>(text);
}

// The sign does not count towards `max_digits`. A second plus is refused here, since
// `parse_unsigned` would strip it as its own.
std::optional<uint64_t> parse_hex_digits(std::string_view text, size_t max_digits) {
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    if (digits.empty() || digits.size() > max_digits || digits.starts_with('+')) {
        return std::nullopt;
    }
    return parse_unsigned(digits, 16, 64);
}

bool is_blank(std::string_view text) {
    return trim(text).empty();
}

// Works on code points: the bytes C2 85 are the control character 133, while a stray 85 byte
// decodes to U+FFFD and does not count.
bool has_control_character(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const char32_t c = next_code_point(text, at);
        if (c < 32 || (c >= 127 && c <= 159)) return true;
    }
    return false;
}

// `word_start` is `npos` between words. In " ab c" it becomes 1 at "a", the space at 3 closes
// "ab", and "c" is added after the loop because no space ends it.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    size_t word_start = std::string_view::npos;
    while (at < text.size()) {
        const size_t start = at;
        const bool space = is_unicode_space(next_code_point(text, at));
        if (space && word_start != std::string_view::npos) {
            words.push_back(text.substr(word_start, start - word_start));
            word_start = std::string_view::npos;
        } else if (!space && word_start == std::string_view::npos) {
            word_start = start;
        }
    }
    if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
    return words;
}

}  // namespace marrowick
