// Reads arbitrary bytes as marrowick-furniture-bill.tsv; amounts it accepts, written as the
// program writes them, read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "home/bill/furniture_bill.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto amounts = marrowick::parse_furniture_bill(text);
    if (!amounts) return 0;
    const std::string written =
        fmt::format("{}\n{}\t{}\n", marrowick::kFurnitureBillHeader, amounts->due, amounts->asked);
    auto back = marrowick::parse_furniture_bill(written);
    if (!back || *back != *amounts) std::abort();
    return 0;
}
