// Reads arbitrary text as marrowick-layout.tsv: an accepted text writes back to a text that reads
// as the same layouts, and once written, the text is stable.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layouts/layout_file.hpp"
#include "layouts/layout_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto layouts = marrowick::parse_layout(text);
    if (!layouts) {
        const auto error = marrowick::classify_layout_error("fuzz.tsv", text);
        if (error.kind != marrowick::LayoutError::Kind::Damaged &&
            error.kind != marrowick::LayoutError::Kind::Newer) {
            __builtin_trap();
        }
        return 0;
    }
    const std::string written = marrowick::format_layout(*layouts);
    auto read_back = marrowick::parse_layout(written);
    if (!read_back || *read_back != *layouts) __builtin_trap();
    if (marrowick::format_layout(*read_back) != written) __builtin_trap();
    return 0;
}
