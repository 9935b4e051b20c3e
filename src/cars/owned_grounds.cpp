/*
 * Gathers the owned places near a point and then answers where another point stands on them.
 * find_owned_grounds_near copies the nearby places into the caller's OwnedGrounds, reads the lot
 * of each and asks the game for the interiors of its rooms. locate_on_grounds works on that result
 * alone and calls no native, so the gathering must come first.
 */
#include "cars/owned_grounds.hpp"

#include <algorithm>

#include "lots/lot_geometry.hpp"
#include "natives/entity_queries.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {

Status find_lot_room_interiors(std::span<const Vector3> points, const Vector3& fallback,
                               std::vector<uint32_t>& interiors) {
    interiors.clear();
    auto ask = [&](const Vector3& point) -> Status {
        auto interior = get_interior_at(point);
        if (!interior) return fail(interior.error());
        if (*interior != 0 &&
            std::find(interiors.begin(), interiors.end(), *interior) == interiors.end()) {
            interiors.push_back(*interior);
        }
        return {};
    };
    if (points.empty()) return ask(fallback);
    for (const Vector3& point : points) {
        if (Status asked = ask(point); !asked) return asked;
    }
    return {};
}

Status find_owned_grounds_near(const Vector3& point, float reach, OwnedGrounds& grounds,
                               bool keep_bare_places) {
    grounds.count = 0;
    size_t places = 0;
    if (Status found = copy_owned_properties_near(point, reach, grounds.places, places); !found) {
        return found;
    }
    for (size_t index = 0; index < places; ++index) {
        // A slot is added only when this run needs more than any run before; otherwise the old
        // slot and its vectors are filled again.
        if (grounds.count == grounds.list.size()) grounds.list.emplace_back();
        OwnedGround& ground = grounds.list[grounds.count];
        ground.place = grounds.places[index];
        read_lot_entries(ground.place.key, ground.lot);
        const Vector3 entrance{ground.place.x, ground.place.y, ground.place.z};
        if (Status asked = find_lot_room_interiors(ground.lot.rooms, entrance, ground.interiors);
            !asked) {
            // A failure empties the result, so a caller can't mistake the places read so far for
            // the full set.
            grounds.count = 0;
            return asked;
        }
        if (!keep_bare_places && ground.interiors.empty() && ground.lot.corners.size() < 3) {
            continue;
        }
        // Counted only once kept: of places A, B and C with B dropped, C overwrites B's slot and
        // the count ends at 2.
        ++grounds.count;
    }
    return {};
}

std::optional<GroundSpot> locate_on_grounds(std::span<const OwnedGround> grounds, uint32_t interior,
                                            const Vector3& point) {
    // Rooms of every place go before any lot: a point in a room of ground 2 that also lies over
    // the lot of ground 0 gives {2, true}.
    if (interior != 0) {
        for (size_t index = 0; index < grounds.size(); ++index) {
            const std::vector<uint32_t>& ids = grounds[index].interiors;
            if (std::find(ids.begin(), ids.end(), interior) != ids.end()) {
                return GroundSpot{index, true};
            }
        }
    }
    for (size_t index = 0; index < grounds.size(); ++index) {
        if (point_in_lot_unchecked(grounds[index].lot, point)) return GroundSpot{index, false};
    }
    return std::nullopt;
}

}  // namespace marrowick
