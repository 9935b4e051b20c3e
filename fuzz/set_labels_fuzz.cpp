// Reads arbitrary text as set-labels.tsv: every refusal names the first line or a line of the
// file, and no label read keeps white space at its ends or holds a tab.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/text.hpp"
#include "styling/set_labels.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the loader refuses such a file unread
    auto labels = marrowick::parse_set_labels_text(text);
    if (!labels) {
        if (!labels.error().starts_with("line ") &&
            labels.error() != "the first line is not `# marrowick set labels 1`") {
            __builtin_trap();
        }
        return 0;
    }
    for (const auto& [pair, entry] : *labels) {
        if (marrowick::trim(entry.label) != entry.label) __builtin_trap();
        if (entry.label.find('\t') != std::string::npos) __builtin_trap();
    }
    return 0;
}
