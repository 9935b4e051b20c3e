// What every native of the world shares: the record of the shapes it refused, the cell helpers
// and the way a handler is registered with its cell counts.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/native_registry.hpp"
#include "game/world/cells.hpp"

namespace sim {

// Everything a native of the world found wrong in what the mod handed it: a constant word, a
// place that was not cleared, a list header, a cell that should have been zero.
class Problems {
public:
    void add(std::string text);
    template <class... Args>
    void addf(fmt::format_string<Args...> format, Args&&... args) {
        add(fmt::format(format, std::forward<Args>(args)...));
    }
    std::vector<std::string> list() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> list_;
};

// Results carry noise where the mod must not look: above the low 32 bits of a 32-bit answer,
// above the low byte of a one-byte answer. A 32-bit yes is not 1: the game's true words are
// any non-zero value, and these have a zero low byte (and a zero low half-word but one).
inline constexpr uint64_t kHighNoise = 0x5EED000000000000;
inline constexpr uint64_t kByteNoise = 0x5E00;
inline constexpr uint32_t kTrueWords[] = {0x100, 0x10000, 0x1000000};
inline uint64_t word_answer(uint32_t value) {
    return kHighNoise | value;
}
// A 32-bit truth value: one of the true words in turn, or 0, with noise above.
uint64_t bool_answer(bool value);
inline uint64_t byte_answer(bool value) {
    return kByteNoise | (value ? 1u : 0u);
}

inline EntityHandle entity_argument(const NativeContext& call, size_t index) {
    return {call.arguments[index], call.arguments[index + 1]};
}

// Two cells: x and y in the first (low, high), z in the low half of the second.
Vector3 position_argument(const NativeContext& call, size_t index, Problems& problems,
                          const char* name);
void answer_position(NativeContext& call, size_t index, const Vector3& at);

// Registers a native of the catalogue whose handler only runs with at least its argument cells.
void add_native(NativeRegistry& natives, Problems& problems, const NativeDef& native,
                NativeRegistry::Handler handler);

}  // namespace sim
