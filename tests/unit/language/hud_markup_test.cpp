// The HUD's markup: escaping, NULs, key caps and the money text.
#include <gtest/gtest.h>

#include <string>

#include "language/hud_markup.hpp"

namespace {

using namespace std::string_literals;

// Compares whole output strings of the markup functions with literal tables, so a changed blank,
// attribute or digit anywhere fails a row. The tests share no fixture or state: each function is
// called directly with a value and its returned string is checked. The escaping table covers
// characters that change the length of the text, the key cap test splits the markup into a part
// common to its keys and a part that varies, and the money table walks the group boundaries.
TEST(HudMarkup, EscapingBlanksTheHudsCodesAndWritesTagsAsEntities) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Each tilde turns into one blank while the letters between tildes stay, so "~r~red~s~" gives
    // " r red s ". An ampersand is escaped once and the ones that escaping itself writes are not:
    // a second pass would turn "&lt;b&gt;" into "&amp;lt;b&amp;gt;". A C1 control is two bytes in
    // UTF-8 but yields a single blank.
    const Case cases[] = {
        {"~r~red~s~", " r red s "},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"Fish & Chips", "Fish &amp; Chips"},
        {"&lt;", "&amp;lt;"},  // an entity in the text stays text
        {"a\0b"s, "ab"},       // removed, never cut at
        {"\0\0"s, ""},
        {"tab\tline\nend\r", "tab line end "},
        {"\x1f\x7f", "  "},
        {"\u0085 \u009f", "   "},              // the C1 controls
        {"Café \u00a0é ~", "Café \u00a0é  "},  // U+00A0 and letters stay
        {"\xff~", "\xff "},                    // a stray byte stays as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::escape_hud_markup(c.text), c.escaped) << c.text;
    // The s suffix keeps all four bytes of the literal; without it the string would end at the
    // first NUL. The tilde survives here, unlike in the escaping above.
    EXPECT_EQ(marrowick::strip_nul_chars("a\0b\0~"s), "ab~") << "only NULs go";
}

TEST(HudMarkup, AKeyCapClosesWithTheSpacingsOfItsKey) {
    const std::string prefix =
        "<font size='6'>&nbsp;</font><b><font color='#ffffff'><font size='49' "
        "letterspacing='-10'>I</font><font size='30' letterspacing='-10'>|</font><font size='55' "
        "letterspacing='-15'>I</font><font size='39' letterspacing='-8.7'>|</font><font "
        "size='60' letterspacing='-11'>|||||||</font><font size='60' "
        "letterspacing='-8'>|</font><font size='39' letterspacing='-14'>|</font><font size='55' "
        "letterspacing='-9'>I</font><font size='30' letterspacing='-11'>|</font>";
    EXPECT_EQ(marrowick::key_glyph_markup('H'),
              prefix +
                  "<font size='49' letterspacing='-47'>I</font></font><font size='46' "
                  "color='#151515' letterspacing='15'>H</font></b>");
    struct Case {
        char key;
        int closing;
        int character;
    };
    // The two spacings of a row add up to 62, as 54 + 8 for W and 38 + 24 for I, and likewise 47 +
    // 15 for H above. A row whose closing spacing changes needs its character spacing moved the
    // other way to keep that sum.
    const Case cases[] = {{'W', 54, 8},  {'1', 40, 22}, {'I', 38, 24}, {'7', 44, 18},
                          {'D', 49, 13}, {'Q', 49, 13}, {'T', 45, 17}, {'4', 45, 17},
                          {'Z', 46, 16}, {'6', 46, 16}, {'A', 47, 15}, {'0', 47, 15}};
    for (const Case& c : cases) {
        const std::string markup = marrowick::key_glyph_markup(static_cast<uint8_t>(c.key));
        EXPECT_TRUE(markup.starts_with(prefix)) << c.key;
        EXPECT_EQ(markup.substr(prefix.size()),
                  "<font size='49' letterspacing='-" + std::to_string(c.closing) +
                      "'>I</font></font><font size='46' color='#151515' letterspacing='" +
                      std::to_string(c.character) + "'>" + c.key + "</font></b>")
            << c.key;
    }
}

TEST(HudMarkup, MoneyHasACommaBeforeEachGroupOfThreeDigits) {
    struct Case {
        uint32_t dollars;
        const char* text;
    };
    // 999 and 1000 lie on either side of the first comma. 100000 has exactly two full groups, so
    // no comma may follow the dollar sign, and the last row is the largest uint32_t.
    const Case cases[] = {{0, "$0"},
                          {7, "$7"},
                          {100, "$100"},
                          {999, "$999"},
                          {1000, "$1,000"},
                          {100000, "$100,000"},
                          {1234567, "$1,234,567"},
                          {4294967295u, "$4,294,967,295"}};
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::format_money(c.dollars), c.text);
}

}  // namespace
