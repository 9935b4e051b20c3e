#include "natives/native_answers.hpp"

#include <array>

#include "natives/native_table.hpp"

namespace marrowick {

Result<uint64_t> call_native_cell(uint64_t hash, std::span<const uint64_t> arguments) {
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(hash, arguments, result); !called) return fail(called.error());
    return result[0];
}

Result<bool> call_native_bool(uint64_t hash, std::span<const uint64_t> arguments) {
    auto cell = call_native_cell(hash, arguments);
    if (!cell) return fail(cell.error());
    return static_cast<uint32_t>(*cell) != 0;
}

Result<bool> call_native_byte_bool(uint64_t hash, std::span<const uint64_t> arguments) {
    auto cell = call_native_cell(hash, arguments);
    if (!cell) return fail(cell.error());
    return static_cast<uint8_t>(*cell) != 0;
}

}  // namespace marrowick
