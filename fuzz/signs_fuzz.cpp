// Reads arbitrary bytes as signs.tsv: every sign it accepts stands within 100000 m of the
// origin on each axis with a heading from 0 to below 360 and a key of its own, and every
// refusal is one of the table's three texts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "sale/signs_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto rows = marrowick::parse_signs_table(text);
    if (!rows) {
        const std::string& error = rows.error();
        if (error != "missing signs header" && !error.starts_with("invalid sign at line ") &&
            !(error.starts_with("duplicate sign for ") && error.size() == 27)) {
            __builtin_trap();
        }
        return 0;
    }
    std::set<uint32_t> keys;
    for (const marrowick::SaleSign& sign : *rows) {
        for (float coordinate : {sign.x, sign.y, sign.z}) {
            if (!(std::fabs(coordinate) <= 100000.0f)) __builtin_trap();
        }
        if (!(sign.heading_degrees >= 0.0f && sign.heading_degrees < 360.0f)) __builtin_trap();
        if (!keys.insert(sign.key).second) __builtin_trap();
    }
    return 0;
}
