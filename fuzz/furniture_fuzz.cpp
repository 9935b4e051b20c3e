// Reads arbitrary text as furniture.tsv: every refusal names the first line or a line of the
// file, and no kind or label read holds a tab.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/text.hpp"
#include "placing/furniture_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the loader refuses such a file unread
    auto rows = marrowick::parse_furniture_text(text);
    if (!rows) {
        if (!rows.error().starts_with("line ") &&
            rows.error() != "the first line is not `# marrowick furniture 1`") {
            __builtin_trap();
        }
        return 0;
    }
    for (const marrowick::FurnitureRow& row : *rows) {
        if (row.kind.find('\t') != std::string::npos || row.label.find('\t') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
