// Reads arbitrary text as presets.tsv: every refusal names the first line or a line of the
// file, and every row read has a name of one word, no set both on and off, and a name of its
// own within its place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

#include "lib/text.hpp"
#include "presets/presets_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the loader refuses such a file unread
    auto rows = marrowick::parse_presets_text(text);
    if (!rows) {
        if (!rows.error().starts_with("line ") &&
            rows.error() != "the first line is not `# marrowick presets 1`") {
            __builtin_trap();
        }
        return 0;
    }
    std::set<std::pair<uint32_t, std::string>> named;
    for (const marrowick::Preset& row : *rows) {
        if (row.name.empty() || marrowick::split_words(row.name).size() != 1) __builtin_trap();
        for (uint32_t hash : row.sets_off) {
            if (std::find(row.sets_on.begin(), row.sets_on.end(), hash) != row.sets_on.end())
                __builtin_trap();
        }
        if (!named.emplace(row.key, row.name).second) __builtin_trap();
    }
    return 0;
}
