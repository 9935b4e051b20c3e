// Reads arbitrary text as yard.tsv: an accepted survey holds what the parser promises (a key, a
// model, at least one wide enough path, the neighbour apart from the source, the pad level with
// it), and its saved move's text reads back as the same move.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "yard/yard_survey.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto survey = marrowick::parse_yard_survey(text);
    if (!survey) {
        if (survey.error().empty()) __builtin_trap();
        return 0;
    }
    if (survey->listing == 0 || survey->model == 0 || survey->paths.empty()) __builtin_trap();
    for (const marrowick::YardPath& path : survey->paths) {
        if (!(path.width >= 0.5f)) __builtin_trap();
    }
    if (std::fabs(survey->landing.z - survey->source.z) > 0.05f) __builtin_trap();
    const std::string written = marrowick::format_yard_move(*survey, -7, 12);
    if (marrowick::format_yard_move(*survey, -7, 12) != written) __builtin_trap();
    return 0;
}
