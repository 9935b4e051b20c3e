// Reads arbitrary text as pause-key.txt: the key is the middle mouse button or a capital
// letter, and a letter is the one letter the text holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pause_menu/entry_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto key = marrowick::parse_pause_key(text);
    if (!key) return 0;
    if (*key == marrowick::kMiddleMouseKey) return 0;
    if (*key < 'A' || *key > 'Z') __builtin_trap();
    const char lower = static_cast<char>(*key - 'A' + 'a');
    if (text.find(static_cast<char>(*key)) == std::string_view::npos &&
        text.find(lower) == std::string_view::npos) {
        __builtin_trap();
    }
    return 0;
}
