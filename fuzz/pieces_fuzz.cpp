// Reads arbitrary text as pieces.tsv: every refusal names the first line or a line of the file,
// and every row read has an action that its columns can give.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "lib/text.hpp"
#include "placing/pieces_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the loader refuses such a file unread
    auto rows = marrowick::parse_pieces_text(text);
    if (!rows) {
        if (!rows.error().starts_with("line ") &&
            rows.error() != "the first line is not `# marrowick pieces 1`") {
            __builtin_trap();
        }
        return 0;
    }
    for (const marrowick::PresetPiece& row : *rows) {
        if (row.look.find('\t') != std::string::npos) __builtin_trap();
        if (row.change.action.valueless_by_exception()) __builtin_trap();
    }
    return 0;
}
