// Reads arbitrary text as designs.tsv and builds a catalogue from its rows: every model belongs
// to one design at the place the index says, and no design is without a model.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "home/browser/design_catalogue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = marrowick::parse_design_rows(text);
    const bool gym = size > 0 && (data[0] & 1) != 0;
    const auto catalogue = marrowick::build_design_catalogue(rows, gym, "pictures");
    size_t models = 0;
    for (size_t d = 0; d < catalogue.designs.size(); ++d) {
        const auto& design = catalogue.designs[d];
        if (design.variants.empty() || design.category < 1 || design.category > 8) {
            __builtin_trap();
        }
        for (size_t v = 0; v < design.variants.size(); ++v) {
            auto found = catalogue.index.find(design.variants[v]);
            if (found == catalogue.index.end() || found->second.design != d ||
                found->second.variant != v) {
                __builtin_trap();
            }
            ++models;
        }
    }
    if (models != catalogue.index.size()) __builtin_trap();
    return 0;
}
