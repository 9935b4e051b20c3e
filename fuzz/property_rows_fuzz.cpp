// Reads arbitrary text as catalogue.tsv, listings.tsv or safehouses.tsv (the first byte picks
// the header): every row it accepts keeps the rule of its file, and every refusal names the
// first line or a line of the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/text.hpp"
#include "property_rows/property_rows.hpp"

namespace {

constexpr std::string_view kHeaders[] = {marrowick::kCatalogueHeader, marrowick::kListingsHeader,
                                         marrowick::kSafehousesHeader};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view header = kHeaders[data[0] % 3];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto rows = marrowick::parse_property_rows(text, header);
    if (!rows) {
        if (!rows.error().starts_with("line ") &&
            rows.error() != "the first line is not `" + std::string(header) + "`") {
            __builtin_trap();
        }
        return 0;
    }
    using marrowick::PropertySource;
    for (const marrowick::Property& row : *rows) {
        if (header == marrowick::kListingsHeader) {
            if (row.source != PropertySource::Home || row.kind != 0 || row.item != 0 ||
                marrowick::is_blank(row.name) || marrowick::has_control_character(row.name)) {
                __builtin_trap();
            }
        } else if (header == marrowick::kSafehousesHeader) {
            if (row.source != PropertySource::Garage || row.kind != 4 || row.item == 0 ||
                row.item == 0xFFFFFFFF) {
                __builtin_trap();
            }
        } else if (row.source != PropertySource::Place) {
            __builtin_trap();
        }
    }
    return 0;
}
