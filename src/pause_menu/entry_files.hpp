// The directory entry's two small files in the tables folder: properties/homes.tsv, the
// directory's own texts of some homes, and pause-key.txt, the key that opens the directory
// while the game is paused when the pause menu has no row of ours.
//
// homes.tsv has no header: each line not beginning with "#" is a row of five tab-separated
// fields, the property key as exactly eight hexadecimal digits, then the title (1 to 23
// characters), the subtitle (at most 26), the description (at most 148) and the location (at
// most 48), every character printable. A row that breaks a rule is skipped without a word; of
// two rows of one key the first counts.
//
// pause-key.txt holds one key name, white space around it and case aside: "MOUSE3" or one
// letter A to Z.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "listings/home_texts.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr size_t kMostTitleCharacters = 23;
inline constexpr size_t kMostSubtitleCharacters = 26;
inline constexpr size_t kMostDescriptionCharacters = 148;
inline constexpr size_t kMostLocationCharacters = 48;

// The rows of homes.tsv's text.
HomesMap parse_keyed_tsv(std::string_view text);

// The key code of pause-key.txt's text: a capital letter's ASCII code, or 4 for the middle
// mouse button; none for anything else.
inline constexpr uint16_t kMiddleMouseKey = 4;
std::optional<uint16_t> parse_pause_key(std::string_view text);

// The files read: an empty map or no key when the file is missing or cannot be read as UTF-8
// text.
HomesMap read_homes_file(const std::string& path);
std::optional<uint16_t> read_pause_key_file(const std::string& path);

}  // namespace marrowick
