// An unsigned 128-bit number as the files write it: 32 hexadecimal digits, the first the most
// significant.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marrowick {

struct Uint128 {
    uint64_t high = 0;
    uint64_t low = 0;
    bool is_zero() const { return high == 0 && low == 0; }
    bool operator==(const Uint128&) const = default;
};

// An optional leading "+", then 1 to 32 hexadecimal digits of either case.
std::optional<Uint128> parse_hex128(std::string_view text);

// 32 lower-case hexadecimal digits.
std::string format_hex128(const Uint128& value);

}  // namespace marrowick
