#include "natives/native_answers.hpp"

#include <array>

#include "natives/native_table.hpp"

namespace marrowick {

Result<uint64_t> call_native_cell(uint64_t hash, std::span<const uint64_t> arguments) {
    std::array<uint64_t, 1> result{};
    if (call_native_directly(hash, arguments, result)) [[likely]]
        return result[0];
    if (Status called = call_native(hash, arguments, result); !called) return fail(called.error());
    return result[0];
}

Result<bool> call_native_bool(uint64_t hash, std::span<const uint64_t> arguments) {
    // Without the cell's own answer in between: asked several times at every tick.
    if (std::array<uint64_t, 1> result{}; call_native_directly(hash, arguments, result))
        [[likely]] {
        return static_cast<uint32_t>(result[0]) != 0;
    }
    auto cell = call_native_cell(hash, arguments);
    if (!cell) return fail(cell.error());
    return static_cast<uint32_t>(*cell) != 0;
}

Result<bool> call_native_byte_bool(uint64_t hash, std::span<const uint64_t> arguments) {
    if (std::array<uint64_t, 1> result{}; call_native_directly(hash, arguments, result))
        [[likely]] {
        return static_cast<uint8_t>(result[0]) != 0;
    }
    auto cell = call_native_cell(hash, arguments);
    if (!cell) return fail(cell.error());
    return static_cast<uint8_t>(*cell) != 0;
}

}  // namespace marrowick
