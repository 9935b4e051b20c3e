/*
 * Walks a snapshot of the parking spaces once and adds each space to the counts of its place. The
 * saved file and the player's surroundings are read beforehand, and either may be absent without
 * stopping the other's counts. Personal vehicles are recognised through the parking tick's watches
 * or, failing that, through their inventory link.
 */
#include "parking/parked_counts.hpp"

#include <mutex>

#include "lib/folders.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "parking/inventory_link.hpp"
#include "parking/nearby_vehicles.hpp"
#include "parking/parked_file.hpp"
#include "parking/space_lookups.hpp"

namespace marrowick {
namespace {

struct PlayerSurroundings {
    Vector3 at;
    std::vector<NearbyVehicle> vehicles;
};

std::optional<std::vector<ParkedVehicle>> read_saved_vehicles() {
    auto path = make_save_path(kParkedFileName);
    if (!path) return std::nullopt;
    auto saved = read_parked_file(*path);
    // Only a failed read gives none: a file that does not exist reads as an empty list, and its
    // places then count 0 and 0.
    if (!saved) return std::nullopt;
    return std::move(*saved);
}

std::optional<PlayerSurroundings> find_player_surroundings() {
    auto ped = get_player_ped();
    if (!ped) return std::nullopt;
    auto at = get_entity_position(*ped);
    if (!at) return std::nullopt;
    auto vehicles = find_nearby_vehicles(*ped);
    if (!vehicles) return std::nullopt;
    return PlayerSurroundings{*at, std::move(*vehicles)};
}

// The vehicle made for the space, or one whose inventory link is the saved personal GUID.
bool is_personal_vehicle(const NearbyVehicle& vehicle, const SpaceWatch* watch,
                         const Uint128& guid) {
    // Asked first because it needs no natives. A link that cannot be read counts as not personal.
    if (watch != nullptr && watch->made_vehicle == vehicle.handle) return true;
    auto link = vehicle_items_reason(vehicle.handle);
    return link && *link == InventoryLink{PersonalInventoryLink{guid}};
}

}  // namespace

std::map<uint32_t, ParkedCounts> count_parked_by_place() {
    const std::vector<ParkingSpace> spaces = snapshot_parking_spaces();
    const std::optional<std::vector<ParkedVehicle>> saved = read_saved_vehicles();
    const std::optional<PlayerSurroundings> player = find_player_surroundings();

    std::map<uint32_t, ParkedCounts> counts;
    ParkingTickState& state = parking_tick_state();
    // Held through the loop, since it looks into the watches and keeps a pointer to one of them.
    std::lock_guard lock(state.mutex);
    for (size_t index = 0; index < spaces.size(); ++index) {
        const ParkingSpace& space = spaces[index];
        // Must be asked before the next line, which creates the entry.
        const bool first_of_place = !counts.contains(space.place);
        ParkedCounts& place = counts[space.place];
        const ParkedVehicle* row = nullptr;
        if (saved) {
            row = find_parked_in_space(*saved, spaces, index);
            if (!place.saved) place.saved = CountPair{};
            if (row != nullptr) ++(row->personal ? place.saved->first : place.saved->second);
        }
        ++place.spaces;

        if (!player ||
            planar_distance(space.x, space.y, player->at.x, player->at.y) > kPresentCountReach) {
            // One distant space removes the count of the whole place, and only a place's first
            // space can create it. For near, far, near: the first sets 0 and 0, the second resets,
            // the third is skipped.
            place.present.reset();
            continue;
        }
        if (first_of_place) {
            if (!place.present) place.present = CountPair{};
        } else if (!place.present) {
            continue;
        }
        const NearbyVehicle* in_bay = first_vehicle_in_bay(player->vehicles, space);
        if (in_bay == nullptr) continue;
        ++place.present->first;
        if (row == nullptr || !row->personal) continue;

        auto watch = state.watches.find(index);
        const SpaceWatch* space_watch = watch == state.watches.end() ? nullptr : &watch->second;
        // Goes on from the first vehicle in the bay, because the personal one may stand there
        // behind another. The break below counts a space once at most.
        for (const NearbyVehicle* vehicle = in_bay;
             vehicle != player->vehicles.data() + player->vehicles.size(); ++vehicle) {
            if (!is_point_in_bay(space, vehicle->x, vehicle->y, vehicle->z)) continue;
            if (is_personal_vehicle(*vehicle, space_watch, *row->personal)) {
                ++place.present->second;
                break;
            }
        }
    }
    return counts;
}

}  // namespace marrowick
