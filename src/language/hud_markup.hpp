// Texts for the game's HUD markup: NULs taken out, the markup's own codes made harmless, the
// key cap drawn for a key, and the one money format of every user text.
// Threads: any thread; plain text functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marrowick {

// The text without its NUL characters (never cut at one).
std::string strip_nul_chars(std::string_view text);

// The text made safe for the HUD: NULs removed; every other character from U+0001 to U+001F and
// from U+007E to U+009F ("~", DEL and the C1 controls) a blank, so that the text cannot open
// the game's "~" codes; then "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;".
std::string escape_hud_markup(std::string_view text);

// The markup that draws the key's character on a white key cap.
std::string key_glyph_markup(uint8_t key);

// "$" and the decimal digits with a "," between each group of three: $0, $999, $1,000,
// $4,294,967,295.
std::string format_money(uint32_t dollars);

}  // namespace marrowick
