/*
 * Asks the game for the entities listed near a ped and turns each list entry into a pose through
 * three entity queries. Results are all or nothing: one vehicle whose model, position or heading
 * cannot be read fails the whole list. The variant that fills the caller's list does the work, and
 * the returning one wraps it.
 */
#include "parking/nearby_vehicles.hpp"

#include <array>

#include "lib/game_lists.hpp"
#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kMostNearbyVehicles = 256;

}  // namespace

Result<NearbyVehicle> read_vehicle_pose(EntityHandle vehicle) {
    auto model = get_entity_model(vehicle);
    if (!model) return fail(model.error());
    auto position = get_entity_position(vehicle);
    if (!position) return fail(position.error());
    auto heading = get_entity_heading_radians(vehicle);
    if (!heading) return fail(heading.error());
    return NearbyVehicle{vehicle, *model, position->x, position->y, position->z, *heading};
}

Result<std::vector<NearbyVehicle>> read_vehicle_poses(std::span<const EntityHandle> handles) {
    std::vector<NearbyVehicle> vehicles;
    for (const EntityHandle& handle : handles) {
        auto pose = read_vehicle_pose(handle);
        // The poses gathered so far are dropped with the local list.
        if (!pose) return fail(pose.error());
        vehicles.push_back(*pose);
    }
    return vehicles;
}

Status find_nearby_vehicles_into(EntityHandle ped, std::vector<NearbyVehicle>& vehicles) {
    // Comes before the native call, so that a failure there does not leave the previous run's
    // vehicles behind.
    vehicles.clear();
    alignas(8) uint64_t list = 0;
    const std::array<uint64_t, 3> arguments{ped.index, ped.tag, address_cell(&list)};
    if (Status called = call_native(kNearbyVehiclesNative, arguments, {}); !called) {
        return fail(called.error());
    }
    // Keeps its storage between runs, one list for each thread, so repeated scans need not
    // allocate it anew.
    thread_local std::vector<EntityListEntry> entries;
    if (Status read = read_game_entity_list_into(entries, list, "nearby vehicles",
                                                 kMostNearbyVehicles);
        !read) {
        return read;
    }
    for (const EntityListEntry& entry : entries) {
        auto pose = read_vehicle_pose({entry.first, entry.second});
        if (!pose) {
            // Some poses may already be in the list, and the caller must not take them for a
            // complete result.
            vehicles.clear();
            return fail(pose.error());
        }
        vehicles.push_back(*pose);
    }
    return {};
}

Result<std::vector<NearbyVehicle>> find_nearby_vehicles(EntityHandle ped) {
    std::vector<NearbyVehicle> vehicles;
    if (Status found = find_nearby_vehicles_into(ped, vehicles); !found) {
        return fail(found.error());
    }
    return vehicles;
}

}  // namespace marrowick
