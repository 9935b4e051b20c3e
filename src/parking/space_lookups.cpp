/*
 * Matches saved rows and vehicles in the world to parking spaces by place, bay geometry, handle
 * and model. A position belongs to the single space that the nearest-centre search picks, so
 * overlapping bays do not both claim it. Saved rows are matched to spaces afresh on each call, and
 * nothing is kept between calls. Returned pointers lead into the caller's spans and last only as
 * long as those do.
 */
#include "parking/space_lookups.hpp"

#include <algorithm>

namespace marrowick {
namespace {

constexpr float kMovedAway = 3.0f;

// Height is ignored, and exactly the reach still counts as near.
bool is_near_player(const ParkingSpace& space, const Vector3& player) {
    return planar_distance(space.x, space.y, player.x, player.y) <= kSpaceOfInterestReach;
}

}  // namespace

const ParkedVehicle* find_parked_in_space(std::span<const ParkedVehicle> saved,
                                          const std::vector<ParkingSpace>& spaces, size_t index) {
    const uint32_t place = spaces[index].place;
    for (const ParkedVehicle& vehicle : saved) {
        if (vehicle.place != place) continue;
        // Asking for the best space, not merely whether this bay holds the row, keeps a row from
        // counting twice. With two 6 x 6 bays at heading 0 and centres 4 m apart in x, a row 1.5 m
        // from the first towards the second lies in both, yet belongs only to the first. An empty
        // result never equals an index.
        if (find_space_at(spaces, place, vehicle.x, vehicle.y, vehicle.z) == index) return &vehicle;
    }
    return nullptr;
}

bool is_personal_in_space(std::span<const ParkedVehicle> saved,
                          const std::vector<ParkingSpace>& spaces, size_t index) {
    const ParkedVehicle* vehicle = find_parked_in_space(saved, spaces, index);
    return vehicle != nullptr && vehicle->personal.has_value();
}

bool is_space_of_interest(const std::vector<ParkingSpace>& spaces, size_t index,
                          std::span<const uint32_t> owned_keys, const Vector3& player,
                          std::span<const ParkedVehicle> saved) {
    const ParkingSpace& space = spaces[index];
    // Ownership comes first: not even a personal vehicle's row makes a space of a place that is
    // not owned interesting.
    if (std::find(owned_keys.begin(), owned_keys.end(), space.place) == owned_keys.end()) {
        return false;
    }
    // The distance test is cheap and runs first; the saved rows are searched only for spaces out
    // of reach.
    return is_near_player(space, player) || is_personal_in_space(saved, spaces, index);
}

std::vector<SpacePair> collect_spaces_of_interest(const std::vector<ParkingSpace>& spaces,
                                                  std::span<const uint32_t> owned_keys,
                                                  const Vector3& player,
                                                  std::span<const ParkedVehicle> saved) {
    std::vector<SpacePair> pairs;
    for (size_t index = 0; index < spaces.size(); ++index) {
        if (is_space_of_interest(spaces, index, owned_keys, player, saved)) {
            // The index is stored with the copy because a pair's position in the result differs
            // from its index in the list once a space is skipped.
            pairs.emplace_back(index, spaces[index]);
        }
    }
    return pairs;
}

// Null has several causes: no handle, a vehicle missing from the list, or one standing outside the
// bay. Callers cannot tell them apart from this answer.
const NearbyVehicle* find_vehicle_in_bay(std::span<const NearbyVehicle> vehicles,
                                         const std::optional<EntityHandle>& handle,
                                         const ParkingSpace& space) {
    if (!handle) return nullptr;
    for (const NearbyVehicle& vehicle : vehicles) {
        if (vehicle.handle == *handle && is_point_in_bay(space, vehicle.x, vehicle.y, vehicle.z)) {
            return &vehicle;
        }
    }
    return nullptr;
}

const NearbyVehicle* first_vehicle_in_bay(std::span<const NearbyVehicle> vehicles,
                                          const ParkingSpace& space) {
    for (const NearbyVehicle& vehicle : vehicles) {
        if (is_point_in_bay(space, vehicle.x, vehicle.y, vehicle.z)) return &vehicle;
    }
    return nullptr;
}

const NearbyVehicle* find_vehicle_moved_away(std::span<const NearbyVehicle> vehicles,
                                             const std::optional<EntityHandle>& handle, float x,
                                             float y) {
    if (!handle) return nullptr;
    for (const NearbyVehicle& vehicle : vehicles) {
        if (vehicle.handle == *handle &&
            planar_distance(vehicle.x, vehicle.y, x, y) >= kMovedAway) {
            return &vehicle;
        }
    }
    return nullptr;
}

std::optional<size_t> find_space_holding_vehicle(std::span<const SpacePair> pairs,
                                                 const std::vector<ParkingSpace>& spaces,
                                                 const Vector3& player,
                                                 const NearbyVehicle& vehicle) {
    for (const auto& [index, space] : pairs) {
        // The pairs can include distant spaces kept for a personal vehicle, so the reach is tested
        // again here.
        if (!is_near_player(space, player)) continue;
        // The search covers the whole list, so a nearer bay wins even when it is not among the
        // pairs. The pairs must come from this same list, or the indexes would not correspond.
        if (find_space_at(spaces, space.place, vehicle.x, vehicle.y, vehicle.z) == index) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<size_t> find_space_for_model(const std::map<size_t, SpaceWatch>& watches,
                                           bool watching, const std::vector<ParkingSpace>& spaces,
                                           std::span<const ParkedVehicle> saved,
                                           const NearbyVehicle& vehicle) {
    for (const auto& [index, watch] : watches) {
        // A space that watches a vehicle matches only when `watching` is set and the handles are
        // equal; one that watches none matches only when it is clear.
        const bool matches = watch.watched_vehicle
                                 ? watching && *watch.watched_vehicle == vehicle.handle
                                 : !watching;
        // The row lookup reads the list at this index unchecked, so a watch whose index lies past
        // the end must be skipped first.
        if (!matches || index >= spaces.size()) continue;
        const ParkedVehicle* row = find_parked_in_space(saved, spaces, index);
        // The map runs in ascending index order, so the lowest matching space wins.
        if (row != nullptr && row->model == vehicle.model) return index;
    }
    return std::nullopt;
}

}  // namespace marrowick
