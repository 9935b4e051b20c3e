// Reads arbitrary text as a home pack named by its own first line's pack id, beside one listed
// home: every pack it accepts holds 1 to 32 homes of its id with a price, a position and a
// shown name, no key twice and no entrance within 10 m of another or of the listed home.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "lib/text.hpp"
#include "property_rows/home_packs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> words =
        marrowick::split_words(text.substr(0, text.find('\n')));
    const std::string name = words.size() > 4 ? std::string(words[4]) : "e001";
    marrowick::Property listed;
    listed.name = "Listed";
    listed.key = 0x1a2b0001;
    listed.price = 1000;
    const std::vector<marrowick::Property> others{listed};
    auto homes = marrowick::parse_home_pack(name, text, others);
    if (!homes) return 0;
    if (homes->empty() || homes->size() > 32) __builtin_trap();
    for (size_t i = 0; i < homes->size(); ++i) {
        const marrowick::Property& home = (*homes)[i];
        if (home.source != marrowick::PropertySource::Home || !marrowick::has_sale_price(home) ||
            !marrowick::has_world_position(home) || !marrowick::is_shown_name(home.name) ||
            fmt::format("{:04x}", home.key >> 16) != name || (home.key & 0xFFFF) == 0) {
            __builtin_trap();
        }
        for (size_t j = 0; j <= homes->size(); ++j) {
            const marrowick::Property& other = j == homes->size() ? listed : (*homes)[j];
            if (j == i) continue;
            const float dx = home.x - other.x, dy = home.y - other.y, dz = home.z - other.z;
            if (home.key == other.key || dx * dx + dy * dy + dz * dz < 100.0f) __builtin_trap();
        }
    }
    return 0;
}
