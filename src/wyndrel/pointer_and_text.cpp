/*
 * Both readers fetch the host table anew on each call and answer empty when the service is
 * missing; the filter works on plain code points without a host.
 */
#include "wyndrel/pointer_and_text.hpp"

#include <algorithm>
#include <array>

#include "lib/host.hpp"

namespace marrowick {

std::optional<std::pair<float, float>> read_pointer_position() {
    const HostTable* host = current_host();
    if (host == nullptr || host->pointer_position == nullptr) return std::nullopt;
    float x = 0;
    float y = 0;
    if (!host->pointer_position(&x, &y)) return std::nullopt;
    return std::pair{x, y};
}

std::vector<uint32_t> take_typed_code_points() {
    const HostTable* host = current_host();
    if (host == nullptr || host->take_typed == nullptr) return {};
    std::array<uint32_t, kMostTypedPerPoll> buffer{};
    const uint64_t count = host->take_typed(host->text_user, buffer.data(), buffer.size());
    // The host's count is capped at the buffer's size: 70 reported still yields 64, not a read
    // past the end.
    return {buffer.begin(), buffer.begin() + std::min<uint64_t>(count, buffer.size())};
}

std::vector<uint32_t> collect_typed_chars(std::span<const uint32_t> code_points) {
    std::vector<uint32_t> kept;
    for (uint32_t c : code_points) {
        const bool scalar = c < 0xD800 || (c > 0xDFFF && c < 0x110000);
        const bool control = c < 32 || (c >= 127 && c <= 159);
        // Of 65, 10, 0xD800 and 233, this keeps 65 and 233: 10 is a control, 0xD800 a surrogate.
        if (scalar && !control) kept.push_back(c);
    }
    return kept;
}

}  // namespace marrowick
