/*
 * Reads C++ source in a single pass, without preprocessing, and turns it into a flat list of
 * tokens. A second step walks that list for calls of the two translation functions and records
 * their literal texts. An index and a line number move together through the source; each branch of
 * the main loop must advance the index and account for the newlines it passes, or later positions
 * in messages would be wrong. Faults are added to the caller's list, and reading goes on where it
 * can.
 */
#include "support/cpp_literals.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace testing_support {
namespace {

// Appends one code point in one to four bytes, six bits in each continuation byte. 0xE9 takes the
// second branch: 0xC0 | 3 gives 0xC3, and 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Answers -1 for anything but a hex digit, which the escape loops use as their end test.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<CppToken> tokenize(const std::string& source, const std::string& file,
                               std::vector<std::string>& errors) {
    std::vector<CppToken> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = source.size();
    // Moves over text that may span lines. The newlines are counted from the old index, so the
    // count has to come before the assignment.
    auto advance_to = [&](size_t end) {
        line += static_cast<int>(std::count(source.begin() + static_cast<long>(i),
                                            source.begin() + static_cast<long>(end), '\n'));
        i = end;
    };
    auto quoted = [&](char quote) {
        // `i` is at the opening quote; answers the decoded bytes.
        std::string out;
        const int start_line = line;
        ++i;
        while (i < n && source[i] != quote) {
            char c = source[i];
            // The index stays on the newline, so the main loop counts it and resumes with the next
            // line.
            if (c == '\n') {
                errors.push_back(fmt::format("{}:{}: a literal runs past its line", file, line));
                return out;
            }
            if (c != '\\') {
                out += c;
                ++i;
                continue;
            }
            if (i + 1 >= n) break;
            char e = source[i + 1];
            // Past the backslash and the letter, so the numeric escapes below start at their first
            // digit.
            i += 2;
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '\\':
                case '\'':
                case '"':
                case '?':
                    out += e;
                    break;
                // Takes as many hex digits as follow, as C++ does, and keeps one byte: \x41 gives
                // A.
                case 'x': {
                    uint32_t value = 0;
                    while (i < n && hex_value(source[i]) >= 0)
                        value = value * 16 + hex_value(source[i++]);
                    out += static_cast<char>(value);
                    break;
                }
                case 'u':
                case 'U': {
                    // These escapes name a code point rather than a byte, so the value goes out as
                    // UTF-8.
                    const size_t digits = e == 'u' ? 4 : 8;
                    uint32_t value = 0;
                    for (size_t k = 0; k < digits && i < n && hex_value(source[i]) >= 0; ++k) {
                        value = value * 16 + hex_value(source[i++]);
                    }
                    append_utf8(out, value);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        // The first octal digit is already in e, so at most two more are read:
                        // \101 is 1 * 64 + 0 * 8 + 1 = 65, the letter A.
                        uint32_t value = e - '0';
                        for (int k = 0; k < 2 && i < n && source[i] >= '0' && source[i] <= '7';
                             ++k) {
                            value = value * 8 + (source[i++] - '0');
                        }
                        out += static_cast<char>(value);
                    } else {
                        errors.push_back(fmt::format("{}:{}: unknown escape \\{}", file, line, e));
                    }
            }
        }
        if (i >= n) errors.push_back(fmt::format("{}:{}: unclosed literal", file, start_line));
        ++i;  // the closing quote
        return out;
    };

    while (i < n) {
        char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\\') {
            // A backslash outside a literal is dropped like a space, so a continued line simply
            // goes on after its newline is counted.
            ++i;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            size_t end = source.find('\n', i);
            // Stops on the newline, not after it, so that the first branch counts the line.
            i = end == std::string::npos ? n : end;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            size_t end = source.find("*/", i + 2);
            advance_to(end == std::string::npos ? n : end + 2);
        } else if (c >= '0' && c <= '9') {
            // A number, digit separators included.
            while (i < n &&
                   (is_identifier_char(source[i]) || source[i] == '.' || source[i] == '\'')) {
                // Left unread, the apostrophe in 1'000 would open a character literal and swallow
                // the code behind it.
                ++i;
            }
        } else if (is_identifier_char(c)) {
            size_t start = i;
            while (i < n && is_identifier_char(source[i]))
                ++i;
            std::string word = source.substr(start, i - start);
            // These words are prefixes only when a quote follows directly; otherwise they become
            // ordinary identifiers, such as a variable named u.
            const bool prefix = word == "u8" || word == "u" || word == "U" || word == "L";
            const bool raw =
                word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (i < n && source[i] == '"' && raw) {
                size_t open = source.find('(', i);
                // The closing mark repeats the delimiter: for R"x(a)x" the search is for )x", so a
                // bare )" inside the text does not end it.
                std::string delimiter = ")" + source.substr(i + 1, open - i - 1) + "\"";
                size_t close = source.find(delimiter, open);
                if (open == std::string::npos || close == std::string::npos) {
                    errors.push_back(fmt::format("{}:{}: unclosed raw literal", file, line));
                    // Without its end there is no telling where code resumes, so the tokens found
                    // so far are returned.
                    return tokens;
                }
                // Kept before the jump, since a raw literal may span lines and its token carries
                // the line where it opens.
                const int start_line = line;
                std::string text = source.substr(open + 1, close - open - 1);
                advance_to(close + delimiter.size());
                tokens.push_back({CppToken::String, text, start_line});
            } else if (i < n && (source[i] == '"' || source[i] == '\'') && prefix) {
                const int start_line = line;
                const char quote = source[i];
                std::string text = quoted(quote);
                // A prefixed character literal is read to get past it but leaves no token.
                if (quote == '"') tokens.push_back({CppToken::String, text, start_line});
            } else {
                tokens.push_back({CppToken::Identifier, word, line});
            }
        } else if (c == '"') {
            const int start_line = line;
            std::string text = quoted('"');
            tokens.push_back({CppToken::String, text, start_line});
        } else if (c == '\'') {
            // Decoded only to find its end: the quote in '"' must not open a string.
            quoted('\'');
        } else {
            // Each character is a token of its own, so :: gives two.
            tokens.push_back({CppToken::Punctuation, std::string(1, c), line});
            ++i;
        }
    }
    return tokens;
}

void collect_user_texts(const std::string& source, const std::string& file,
                        std::map<std::string, std::string>& texts,
                        std::vector<std::string>& errors) {
    std::vector<CppToken> tokens = tokenize(source, file, errors);
    // The shortest match needs a name, a parenthesis and a string. Adding to k instead of
    // subtracting from the size keeps the unsigned test right for an empty list.
    for (size_t k = 0; k + 2 < tokens.size(); ++k) {
        const CppToken& name = tokens[k];
        if (name.kind != CppToken::Identifier || (name.text != "tr" && name.text != "tr_format"))
            continue;
        if (tokens[k + 1].kind != CppToken::Punctuation || tokens[k + 1].text != "(") continue;
        // Passes over calls with a variable, and declarations of the functions too.
        if (tokens[k + 2].kind != CppToken::String) continue;
        std::string english;
        size_t at = k + 2;
        // Joins adjacent literals as the compiler would: "a" "b" gives ab. Only at moves, not k,
        // so a call nested in the later arguments is still found.
        while (at < tokens.size() && tokens[at].kind == CppToken::String)
            english += tokens[at++].text;
        const std::string where = fmt::format("{}:{}", file, tokens[k + 2].line);
        // A comma or closing parenthesis shows that the literal was the whole argument; in tr("a"
        // + b) the plus sign gets it reported.
        if (at >= tokens.size() || tokens[at].kind != CppToken::Punctuation ||
            (tokens[at].text != "," && tokens[at].text != ")")) {
            errors.push_back(where + ": the text of " + name.text + " is not a plain literal");
            continue;
        }
        // emplace leaves an existing entry alone, so a text used several times keeps the first
        // place seen, also across files that share the map.
        texts.emplace(english, where);
    }
}

}  // namespace testing_support
