// The offers table of marrowick-offers.tsv in the save folder: which homes are offered for
// sale. Read once, by the settings load, before the settings; it does not change afterwards.
// Threads: any thread; `load_offers_table` is the start thread's, once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace marrowick {

inline constexpr std::string_view kOffersFileName = "marrowick-offers.tsv";

// The home that is withheld unless the table offers it.
inline constexpr uint32_t kWithheldHomeKey = 0x3BD46E8B;

// The rows of a whole file text: key → offered. None when the text breaks the format: its last
// line is "# end", its first "# marrowick offers 1", every other a key of exactly 8
// hexadecimal digits (not 0, each once), a tab and "1" or "0".
std::optional<std::map<uint32_t, bool>> parse_offers(std::string_view text);

// Reads folder/marrowick-offers.tsv into the table; a missing file loads an empty table. The
// failure is "{}: {}" with the file name and the read error, "invalid {}" with the file name,
// or "offers already loaded".
Status load_offers_table(const std::string& folder);

// Key Lento is always offered; the withheld home only when the table says so; any other key
// unless the table withdraws it.
bool is_offered(uint32_t key);

}  // namespace marrowick
