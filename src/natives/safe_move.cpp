/*
 * Submits a request to the game as raw bytes; the typed form passes its own bytes to the span
 * form, so both share one size check and one call.
 */
#include "natives/safe_move.hpp"

#include <array>
#include <cstring>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"

namespace marrowick {

Result<uint32_t> submit_safe_move(std::span<const uint8_t> request) {
    // The word at byte 64 is 8 bytes long, so 72 bytes is the least accepted, exactly the size of
    // a `SafeMoveRequest`.
    if (request.size() < kSafeMoveWord + 8) {
        return failf("a safe move request of {} bytes holds no word at byte {}", request.size(),
                     kSafeMoveWord);
    }
    uint64_t word;
    std::memcpy(&word, request.data() + kSafeMoveWord, sizeof word);
    const std::array<uint64_t, 2> arguments{word, address_cell(request.data())};
    auto result = call_native_cell(kSafeMoveNative, arguments);
    if (!result) return fail(result.error());
    return low32(*result);
}

}  // namespace marrowick

namespace marrowick {

Result<uint32_t> submit_safe_move(const SafeMoveRequest& request) {
    return submit_safe_move(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&request), sizeof request));
}

}  // namespace marrowick
