/*
 * Icon records are added to one list and afterwards only flagged, so a handle still has its record
 * once its icon is gone. Grouping, labelling, existence answers, drops by handle and removals go
 * through find_live, which treats a flagged record as absent. The lambdas made in install hold
 * this object and the problem list by reference, so both must outlive the registry's use of them.
 */
#include "game/world/map_icons.hpp"

#include <algorithm>

#include "game/world/mod_memory.hpp"

namespace sim {

std::vector<MapIconRecord> MapIcons::live() const {
    std::vector<MapIconRecord> icons;
    std::copy_if(made.begin(), made.end(), std::back_inserter(icons),
                 [](const MapIconRecord& icon) { return !icon.removed && !icon.dropped; });
    return icons;
}

// The pointer leads into the vector, so it must not be kept across the creation of another icon,
// which may move the records.
MapIconRecord* MapIcons::find_live(uint64_t handle) {
    for (MapIconRecord& icon : made) {
        if (icon.handle == handle && !icon.removed && !icon.dropped) return &icon;
    }
    return nullptr;
}

void MapIcons::drop(uint64_t handle) {
    if (MapIconRecord* icon = find_live(handle)) icon->dropped = true;
}

void MapIcons::drop_all() {
    for (MapIconRecord& icon : made)
        icon.dropped = true;
}

void MapIcons::label(uint64_t handle, const std::string& text, Problems& problems) {
    // The top sixteen bits tell a map handle from others: 0xB11F000000000100 goes on, while 0x100
    // returns without a problem.
    if ((handle & 0xFFFF000000000000) != kHandleTag) return;
    MapIconRecord* icon = find_live(handle);
    if (icon == nullptr) return problems.addf("map_icon_label: {:#x} is not on the map", handle);
    icon->label = text;
}

void MapIcons::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kMapIconCreate, [this, &problems](NativeContext& call) {
        call.results[0] = 0;
        if ((call.arguments[0] >> 32) != 0) {
            problems.add("map_icon_create: the style cell has a high half");
        }
        const Vector3 at = position_argument(call, 1, problems, "map_icon_create");
        // The answer is already 0 here, and a refused icon uses up no handle.
        if (refuse) return;
        MapIconRecord icon;
        icon.handle = next_handle_;
        icon.style = static_cast<uint32_t>(call.arguments[0]);
        icon.at = at;
        // Steps of 0x100 keep the low byte zero: 0xB11F000000000100 is followed by
        // 0xB11F000000000200.
        next_handle_ += 0x100;
        made.push_back(icon);
        call.results[0] = icon.handle;
    });
    add_native(natives, problems, native::kMapIconGroup, [this, &problems](NativeContext& call) {
        if ((call.arguments[1] >> 32) != 0) {
            problems.add("map_icon_group: the group cell has a high half");
        }
        if (call.arguments[2] != 0) problems.add("map_icon_group: the third cell is not 0");
        MapIconRecord* icon = find_live(call.arguments[0]);
        if (icon == nullptr) {
            return problems.addf("map_icon_group: {:#x} is not on the map", call.arguments[0]);
        }
        icon->group = static_cast<uint32_t>(call.arguments[1]);
    });
    add_native(natives, problems, native::kMapIconExists, [this](NativeContext& call) {
        ++existence_questions;
        call.results[0] = bool_answer(find_live(call.arguments[0]) != nullptr);
    });
    add_native(natives, problems, native::kMapIconRemove, [this, &problems](NativeContext& call) {
        uint64_t handle = 0;
        if (!read_mod_memory(call.arguments[0], &handle, sizeof handle)) {
            return problems.add("map_icon_remove: the handle's cell cannot be read");
        }
        // Noted before the lookup, so a removal of an icon that is already gone is listed too; one
        // whose cell could not be read is not.
        removals.push_back(handle);
        MapIconRecord* icon = find_live(handle);
        if (icon == nullptr)
            return problems.addf("map_icon_remove: {:#x} is not on the map", handle);
        icon->removed = true;
    });
}

}  // namespace sim
