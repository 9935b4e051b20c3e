/*
 * Keeps the hides in force as a plain list, repeats included, and scans it whenever someone asks
 * whether a model is drawn. All three natives decode their cells through read_hide, so an unhide
 * sent with a hide's own values gives an equal point and radius and can find it.
 */
#include "game/world/model_hides.hpp"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

bool same_model(uint64_t a, uint64_t b) {
    // The cut to 32 bits makes 0x4c6de926ef25f81e and 0xef25f81e the same model.
    return static_cast<uint32_t>(a) == static_cast<uint32_t>(b);
}

ModelHideRecord read_hide(const NativeContext& call, size_t zero_cells, Problems& problems,
                          const char* name) {
    const Vector3 at = position_argument(call, 0, problems, name);
    if ((call.arguments[2] >> 32) != 0) problems.addf("{}: the radius cell has a high half", name);
    // With two zero cells, cells 4 and 5 are checked; with one, only cell 4. A nonzero cell is
    // reported but the record is still built.
    for (size_t cell = 4; cell < 4 + zero_cells; ++cell) {
        if (call.arguments[cell] != 0) problems.addf("{}: cell {} is not 0", name, cell);
    }
    return {call.arguments[3], at, cell_float(call.arguments[2])};
}

}  // namespace

bool ModelHides::is_drawn(uint64_t model, const Vector3& at) const {
    return std::none_of(hides.begin(), hides.end(), [&](const ModelHideRecord& hide) {
        const float dx = hide.at.x - at.x, dy = hide.at.y - at.y, dz = hide.at.z - at.z;
        // The edge counts as hidden: with a radius of 2, an instance exactly 2 away is not drawn.
        return same_model(hide.model, model) &&
               std::sqrt(dx * dx + dy * dy + dz * dz) <= hide.radius;
    });
}

void ModelHides::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kModelHide, [this, &problems](NativeContext& call) {
        hides.push_back(read_hide(call, 2, problems, "model_hide"));
    });
    add_native(natives, problems, native::kModelHideMember, [this, &problems](NativeContext& call) {
        hides.push_back(read_hide(call, 1, problems, "model_hide_member"));
    });
    add_native(natives, problems, native::kModelUnhide, [this, &problems](NativeContext& call) {
        const ModelHideRecord undo = read_hide(call, 1, problems, "model_unhide");
        auto found = std::find_if(hides.begin(), hides.end(), [&](const ModelHideRecord& hide) {
            return same_model(hide.model, undo.model) && hide.at == undo.at &&
                   hide.radius == undo.radius;
        });
        if (found == hides.end()) {
            ++missed_unhides;
            return;
        }
        // One unhide takes away one record, so a hide asked twice needs two unhides.
        hides.erase(found);
    });
}

}  // namespace sim
