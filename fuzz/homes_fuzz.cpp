// Reads arbitrary text as properties/homes.tsv: every home it keeps has texts within their
// limits, of printable characters, in valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/text.hpp"
#include "pause_menu/entry_files.hpp"

namespace {

// Counts code points rather than bytes: `at` must move past one on each call or the loop would not
// end, so "é", two bytes in UTF-8, counts as 1.
size_t characters(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count)
        marrowick::next_code_point(text, at);
    return count;
}

// Both bounds are inclusive. The count is taken before the validity check, so next_code_point also
// runs over text that may turn out to be malformed.
bool fits(std::string_view text, size_t least, size_t most) {
    const size_t count = characters(text);
    return marrowick::is_valid_utf8(text) && !marrowick::has_control_character(text) &&
           count >= least && count <= most;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, home] : marrowick::parse_keyed_tsv(text)) {
        // Only the title must hold at least one character; the other three texts may be empty.
        if (!fits(home.title, 1, marrowick::kMostTitleCharacters) ||
            !fits(home.subtitle, 0, marrowick::kMostSubtitleCharacters) ||
            !fits(home.description, 0, marrowick::kMostDescriptionCharacters) ||
            !fits(home.location, 0, marrowick::kMostLocationCharacters)) {
            __builtin_trap();
        }
    }
    return 0;
}
