// Reads arbitrary text as furnishings.tsv: every entry's kind is what the classifier gives its
// row, its flags never both set, and every refusal names the first line or a line of the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/text.hpp"
#include "props/furnishings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the loader refuses such a file unread
    auto map = marrowick::parse_furnishings_text(text);
    if (!map) {
        if (!map.error().starts_with("line ") &&
            map.error() != "the first line is not `# marrowick room pieces 1`") {
            __builtin_trap();
        }
        return 0;
    }
    for (const auto& [model, entry] : *map) {
        if (entry.clutter && entry.furniture) __builtin_trap();
        if (entry.kind && entry.kind->name.empty()) __builtin_trap();
        // The flags and the kind come from the same kind column.
        const char* column = entry.clutter ? "clutter" : entry.furniture ? "furniture" : nullptr;
        if (column != nullptr &&
            entry.kind != marrowick::classify_model_name(column, entry.label)) {
            __builtin_trap();
        }
        if (entry.clutter && entry.kind && !entry.kind->small) __builtin_trap();
    }
    return 0;
}
