/*
 * Converts 128-bit numbers to and from hexadecimal text by handling the two 64-bit halves
 * separately.
 */
#include "lib/uint128.hpp"

#include <fmt/format.h>

#include "lib/text.hpp"

namespace marrowick {

std::optional<Uint128> parse_hex128(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 32 || text.starts_with('+')) return std::nullopt;
    const size_t split_at = text.size() > 16 ? text.size() - 16 : 0;
    auto low = parse_hex<uint64_t>(text.substr(split_at));
    // The low half is the last 16 digits: 20 digits split at 4. A plus sign at the split is
    // refused here, as the check above sees only the front.
    if (!low || text[split_at] == '+') return std::nullopt;
    if (split_at == 0) return Uint128{0, *low};
    auto high = parse_hex<uint64_t>(text.substr(0, split_at));
    if (!high) return std::nullopt;
    return Uint128{*high, *low};
}

std::string format_hex128(const Uint128& value) {
    return fmt::format("{:016x}{:016x}", value.high, value.low);
}

}  // namespace marrowick
