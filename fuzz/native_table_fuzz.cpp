// Reads arbitrary bytes as natives.tsv; every row of a table it accepts can be called safely:
// its handler lies inside the game image and its cells fit a call's areas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/known_build.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto rows = marrowick::parse_native_table(text);
    if (!rows) {
        if (rows.error().empty()) std::abort();
        return 0;
    }
    for (const auto& [hash, row] : *rows) {
        if (row.handler >= marrowick::kKnownBuild.image_size ||
            row.argument_cells > marrowick::kArgumentArea ||
            row.result_cells > marrowick::kResultArea) {
            std::abort();
        }
    }
    return 0;
}
