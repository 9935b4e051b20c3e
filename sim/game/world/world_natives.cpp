#include "game/world/world_natives.hpp"

#include "natives/native_call.hpp"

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
    return {marrowick::cell_float(first), marrowick::cell_float(first >> 32),
            marrowick::cell_float(second)};
}

void answer_position(NativeContext& call, size_t index, const Vector3& at) {
    call.results[index] = marrowick::pack_xy(at.x, at.y);
    call.results[index + 1] = marrowick::float_cell(at.z);
}

void add_native(NativeRegistry& natives, Problems& problems, uint64_t hash, const char* name,
                uint32_t argument_cells, uint32_t result_cells, NativeRegistry::Handler handler) {
    natives.add(
        hash, name, argument_cells, result_cells,
        [&problems, name, argument_cells, handler = std::move(handler)](NativeContext& call) {
            if (call.arguments.size() < argument_cells) {
                problems.addf("{}: {} argument cells", name, call.arguments.size());
                return;
            }
            handler(call);
        });
}

}  // namespace sim
