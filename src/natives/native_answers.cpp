/*
 * The slower path behind the inline readers: it calls through `call_native`, whose failure text is
 * handed on.
 */
#include "natives/native_answers.hpp"

namespace marrowick {

Result<uint64_t> call_native_cell_otherwise(uint64_t hash, std::span<const uint64_t> arguments) {
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(hash, arguments, result); !called) return fail(called.error());
    return result[0];
}

Result<bool> call_native_bool_otherwise(uint64_t hash, std::span<const uint64_t> arguments,
                                        uint64_t mask) {
    auto cell = call_native_cell_otherwise(hash, arguments);
    if (!cell) return fail(cell.error());
    // The mask sets the width of the test: a cell of 0x100 is false under 0xFF but true under
    // 0xFFFFFFFF.
    return (*cell & mask) != 0;
}

}  // namespace marrowick
