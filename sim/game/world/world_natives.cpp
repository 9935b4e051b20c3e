/*
 * Holds the checks and answer shapes that the natives share: handlers are wrapped so that a call
 * with too few cells is recorded and goes no further, and the problems list takes a lock for both
 * adding and reading.
 */
#include "game/world/world_natives.hpp"

#include <atomic>

namespace sim {

void Problems::add(std::string text) {
    std::lock_guard lock(mutex_);
    list_.push_back(std::move(text));
}

std::vector<std::string> Problems::list() const {
    std::lock_guard lock(mutex_);
    return list_;
}

Vector3 position_argument(const NativeContext& call, size_t index, Problems& problems,
                          const char* name) {
    const uint64_t first = call.arguments[index];
    const uint64_t second = call.arguments[index + 1];
    if ((second >> 32) != 0) problems.addf("{}: the position's z cell has a high half", name);
    return {cell_float(first), cell_float(first >> 32), cell_float(second)};
}

void answer_position(NativeContext& call, size_t index, const Vector3& at) {
    call.results[index] = pack_xy(at.x, at.y);
    call.results[index + 1] = float_cell(at.z);
}

uint64_t bool_answer(bool value) {
    // One counter serves all callers, so successive yes answers give 0x100, 0x10000, 0x1000000 and
    // then 0x100 again; a no does not advance it.
    static std::atomic<uint32_t> turn{0};
    if (!value) return word_answer(0);
    return word_answer(kTrueWords[turn++ % std::size(kTrueWords)]);
}

void add_native(NativeRegistry& natives, Problems& problems, const NativeDef& native,
                NativeRegistry::Handler handler) {
    const char* name = native.name;
    const uint32_t argument_cells = native.argument_cells;
    // problems is held by reference, so it must outlive the registered handler.
    natives.add(native, [&problems, name, argument_cells,
                         handler = std::move(handler)](NativeContext& call) {
        if (call.arguments.size() < argument_cells) {
            problems.addf("{}: {} argument cells", name, call.arguments.size());
            return;
        }
        handler(call);
    });
}

}  // namespace sim
