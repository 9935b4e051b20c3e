/*
 * Builds strings for the HUD's markup. Escaping walks the text by code points and decides on each
 * one once, the key cap is a fixed opening part completed with spacings looked up per key, and
 * money is grouped from its decimal digits. The functions share no changing state.
 */
#include "language/hud_markup.hpp"

#include <fmt/format.h>

#include "lib/text.hpp"

namespace marrowick {
namespace {

// The key cap's left part, drawn from "I" and "|" strokes.
constexpr std::string_view kKeyCapPrefix =
    "<font size='6'>&nbsp;</font><b><font color='#ffffff'><font size='49' "
    "letterspacing='-10'>I</font><font size='30' letterspacing='-10'>|</font><font size='55' "
    "letterspacing='-15'>I</font><font size='39' letterspacing='-8.7'>|</font><font size='60' "
    "letterspacing='-11'>|||||||</font><font size='60' letterspacing='-8'>|</font><font "
    "size='39' letterspacing='-14'>|</font><font size='55' letterspacing='-9'>I</font><font "
    "size='30' letterspacing='-11'>|</font>";

// In each row of the table below the two numbers add up to 62, so a wider pull back of the closing
// stroke goes with a smaller spacing of the character.
struct KeyCapSpacing {
    int closing;    // the letter spacing (negated) of the "I" that closes the cap
    int character;  // the letter spacing of the key's character over it
};

KeyCapSpacing key_cap_spacing(uint8_t key) {
    switch (key) {
        case '1':
            return {40, 22};
        case '2':
        case '3':
        case '6':
        case '8':
        case '9':
        case 'Y':
        case 'Z':
            return {46, 16};
        case '4':
        case '5':
        case 'E':
        case 'F':
        case 'J':
        case 'L':
        case 'T':
            return {45, 17};
        case '7':
            return {44, 18};
        case 'D':
        case 'G':
        case 'M':
        case 'O':
        case 'Q':
            return {49, 13};
        case 'I':
            return {38, 24};
        case 'W':
            return {54, 8};
        // Keys not listed, such as 'A', '0' or a lower-case letter, get this pair.
        default:
            return {47, 15};
    }
}

// Takes a code point, not a byte: "À" is stored as C3 80, and its second byte must not count as a
// control character.
bool is_blanked(char32_t c) {
    return c <= 0x1F || (c >= 0x7E && c <= 0x9F);
}

}  // namespace

std::string strip_nul_chars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0') out.push_back(c);
    }
    return out;
}

std::string escape_hud_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = at;
        const char32_t c = next_code_point(text, at);
        // NUL is dropped before the blanking test, which would otherwise turn it into a space.
        if (c == 0) continue;
        if (is_blanked(c)) {
            out.push_back(' ');
        } else if (c == '&') {
            out.append("&amp;");
        } else if (c == '<') {
            out.append("&lt;");
        } else if (c == '>') {
            out.append("&gt;");
        } else {
            // Copies the character's original bytes, from its start to where `next_code_point`
            // moved `at`.
            out.append(text.substr(start, at - start));
        }
    }
    return out;
}

std::string key_glyph_markup(uint8_t key) {
    const KeyCapSpacing spacing = key_cap_spacing(key);
    // The prefix leaves the bold tag and the white font open; the text appended below closes both.
    // For 'E' the spacings become -45 and 17.
    std::string markup(kKeyCapPrefix);
    // The cast to `char` matters: fmt prints a `uint8_t` as a number, so 'E' would appear as 69.
    fmt::format_to(std::back_inserter(markup),
                   "<font size='49' letterspacing='-{}'>I</font></font><font size='46' "
                   "color='#151515' letterspacing='{}'>{}</font></b>",
                   spacing.closing, spacing.character, static_cast<char>(key));
    return markup;
}

std::string format_money(uint32_t dollars) {
    const std::string digits = fmt::format("{}", dollars);
    std::string out = "$";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three, but not before the first:
        // 1234567 gets one at index 1 (6 left) and at index 4 (3 left).
        if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace marrowick
