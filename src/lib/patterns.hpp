// Byte patterns of the game's code written as text: hexadecimal bytes and "?" wildcards
// separated by white space, such as "48 8B 0D ? ? ? ?".
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace marrowick {

struct PatternByte {
    bool concrete;
    uint8_t value;
    bool operator==(const PatternByte&) const = default;
};

// None when a token is neither "?" nor a hexadecimal number from 0 to 255.
std::optional<std::vector<PatternByte>> parse_pattern(std::string_view text);

// Whether the game's bytes at the address match every concrete byte of the pattern; false
// when the text doesn't parse or the bytes can't be read.
bool is_pattern_at(uint64_t address, std::string_view pattern);

}  // namespace marrowick
