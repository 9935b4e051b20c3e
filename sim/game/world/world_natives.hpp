// What every native of the world shares: the record of the shapes it refused, the cell helpers
// and the way a handler is registered with its cell counts.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/native_registry.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace sim {

using marrowick::EntityHandle;
using marrowick::Vector3;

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
// above the low byte of a one-byte answer.
inline constexpr uint64_t kHighNoise = 0x5EED000000000000;
inline constexpr uint64_t kByteNoise = 0x5E00;
inline uint64_t word_answer(uint32_t value) {
    return kHighNoise | value;
}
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

// Registers a native whose handler only runs with at least the registered argument cells.
void add_native(NativeRegistry& natives, Problems& problems, uint64_t hash, const char* name,
                uint32_t argument_cells, uint32_t result_cells, NativeRegistry::Handler handler);

}  // namespace sim
