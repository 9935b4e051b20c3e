// Reads arbitrary bytes as the parked-vehicles file; what it accepts, written as version 4,
// must read back as the same vehicles once the numbers are rounded as the writer rounds them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "parking/parked_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto vehicles = marrowick::parse_parked_header(text);
    if (!vehicles) return 0;
    const std::string written = marrowick::format_parked_file(*vehicles);
    auto back = marrowick::parse_parked_header(written);
    if (!back || back->size() != vehicles->size()) std::abort();
    // Written again, the text is stable.
    if (marrowick::format_parked_file(*back) != written) std::abort();
    for (size_t index = 0; index < back->size(); ++index) {
        const marrowick::ParkedVehicle& was = (*vehicles)[index];
        const marrowick::ParkedVehicle& is = (*back)[index];
        if (was.personal != is.personal || was.mod_items != is.mod_items || was.time != is.time ||
            was.model != is.model || was.place != is.place) {
            std::abort();
        }
    }
    return 0;
}
