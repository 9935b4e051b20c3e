// Reads arbitrary bytes as marrowick-settings.tsv; settings it accepts lie in their ranges, and
// written out again they read back the same, so that saving them unchanged is never refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/settings_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto settings = marrowick::parse_settings_lines(text);
    if (!settings) return 0;
    const bool key_ok = (settings->editor_key >= 'A' && settings->editor_key <= 'Z') ||
                        (settings->editor_key >= '0' && settings->editor_key <= '9');
    if (settings->home_price_percent > 10000 || settings->sale_credit_percent > 100 ||
        settings->furniture_price_percent > 10000 || settings->entrance_distance < 1 ||
        settings->entrance_distance > 12 || settings->feature_flags > 0x1FFFF || !key_ok) {
        std::abort();
    }
    for (const auto& [key, price] : settings->fixed_prices) {
        if (price > 2147483647u) std::abort();
    }
    auto again = marrowick::parse_settings_lines(marrowick::format_settings(*settings));
    if (!again || !(*again == *settings)) std::abort();
    return 0;
}
