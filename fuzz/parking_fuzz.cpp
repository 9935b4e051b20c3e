// Reads arbitrary bytes as parking.tsv; the bays of the spaces it accepts keep their limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "parking/parking_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto spaces = marrowick::parse_parking_table(text);
    if (!spaces) return 0;
    for (const marrowick::ParkingSpace& space : *spaces) {
        if (!(space.width >= 1 && space.width <= 30 && space.length >= 1 && space.length <= 30 &&
              std::isfinite(space.heading_degrees))) {
            std::abort();
        }
        (void)marrowick::find_space_at(*spaces, space.place, space.x, space.y, space.z);
    }
    return 0;
}
