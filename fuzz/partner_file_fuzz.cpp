// Reads arbitrary bytes as marrowick-partner.tsv; a choice it accepts, written as the
// directory writes it, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "partner/partner_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto preference = marrowick::parse_partner_preference(text);
    if (!preference) return 0;
    const std::string written =
        preference->home
            ? fmt::format("# marrowick partner 1\n{:08x}\t{}\t{}\n", preference->home->key,
                          preference->home->time, preference->home->price)
            : std::string("# marrowick partner 1\noff\n");
    auto back = marrowick::parse_partner_preference(written);
    if (!back || *back != *preference) std::abort();
    return 0;
}
