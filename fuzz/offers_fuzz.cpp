// Reads arbitrary bytes as marrowick-offers.tsv; a table it accepts, written again in the
// file's form, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "settings/offers_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto table = marrowick::parse_offers(text);
    if (!table) return 0;
    std::string written = "# marrowick offers 1\n";
    for (const auto& [key, offered] : *table) {
        if (key == 0) std::abort();
        written += fmt::format("{:08x}\t{}\n", key, offered ? 1 : 0);
    }
    written += "# end\n";
    auto back = marrowick::parse_offers(written);
    if (!back || *back != *table) std::abort();
    return 0;
}
