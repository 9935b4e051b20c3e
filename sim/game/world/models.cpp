#include "game/world/models.hpp"

#include "game/world/mod_memory.hpp"

namespace sim {

const ModelShape* Models::find(uint64_t model) const {
    auto found = shapes.find(static_cast<uint32_t>(model));
    return found == shapes.end() ? nullptr : &found->second;
}

void Models::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kModelExtents, [this, &problems](NativeContext& call) {
        if ((call.arguments[0] >> 32) != 0) {
            problems.add("model_extents: the model cell has a high half");
        }
        const ModelShape* shape = find(call.arguments[0]);
        if (shape == nullptr) return;
        // x, y, z of each corner; the four spare bytes stay as they are.
        if (!write_mod_memory(call.arguments[1], &shape->minimum, 12) ||
            (shape->writes_maximum && !write_mod_memory(call.arguments[2], &shape->maximum, 12))) {
            problems.add("model_extents: a corner place cannot be written");
        }
    });
}

}  // namespace sim
