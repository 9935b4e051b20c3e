// Reads arbitrary bytes as marks.tsv: every row it accepts has a fill above 0 and at most 1,
// and every refusal names the first line or a line of the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "marking/marks_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto rows = marrowick::parse_marks_table(text);
    if (!rows) {
        if (rows.error() != "the first line is not `# marrowick marks 2`" &&
            !(rows.error().starts_with("line ") &&
              rows.error().ends_with(
                  ": not a decal setting's hash and the part of its length it fills"))) {
            __builtin_trap();
        }
        return 0;
    }
    for (const marrowick::MarkRow& row : *rows) {
        if (!(row.fill > 0 && row.fill <= 1)) __builtin_trap();
    }
    return 0;
}
