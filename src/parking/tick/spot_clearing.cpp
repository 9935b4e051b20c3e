/*
 * Deletes the game's own vehicles from a bay held clear, checks the ground for a vehicle about to
 * be made or moved to a row, and turns a place key into a name. A clearing look filters the nearby
 * vehicles down to strangers in the bay, matches them against the records in `SpotClearing`, and
 * judges only those whose wait has run out. That record carries the waits, the handles left alone
 * and the deletion count from one look to the next, so the caller must pass the same one for the
 * same space.
 */
#include "parking/tick/spot_clearing.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "catalogue/catalogue.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/probe.hpp"

namespace marrowick {
namespace {

// With a row at height 30.0 the ray runs from 31.6 down to 27.0. The start above the row lets
// ground slightly higher than the row still be met.
constexpr float kProbeAbove = 1.6f;
constexpr float kProbeBelow = 3.0f;
constexpr uint32_t kGroundProbeFlags = 7;
constexpr float kGroundAboveRowAtMost = 0.1f;
constexpr float kGroundBelowRowAtMost = 3.0f;
// A garage floor higher above the ground than this is a storey of a safehouse's garage, whose
// floor the probe passes through.
constexpr float kUpperFloorAbove = 1.3f;
// Added to the ground's height, not the row's: a row at 32.0 over ground at 30.0 is 2.0 above it,
// past 1.3, so the spot becomes 30.8.
constexpr float kUpperFloorMadeAbove = 0.8f;
constexpr float kSavedVehicleReach = 3.0f;
constexpr float kStillWithin = 0.5f;

bool contains(std::span<const EntityHandle> handles, const EntityHandle& handle) {
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

// Only a property of garage source counts. A place listed under another source, or not listed,
// keeps its row's own height in `find_bay_ground`.
bool is_safehouse(uint32_t place) {
    PropertyRowsReadGuard table = read_property_table();
    return std::any_of(table->begin(), table->end(), [&](const Property& row) {
        return row.key == place && row.source == PropertySource::Garage;
    });
}

bool is_zero(const std::array<uint8_t, 16>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

// The vehicle is the game's own, which the spot may lose: no script, a population type of the
// game's traffic and parking, no one at or lately at its wheel and no inventory link.
Result<bool> is_game_vehicle(const NearbyVehicle& vehicle, const EntityOwnership& ownership) {
    // All three reads are made before anything is judged, and a failing one is passed on as an
    // error. A vehicle that couldn't be read is thus never taken for a protected one and put in
    // `left_alone`.
    auto at_wheel = get_entity_owner_script(vehicle.handle);
    if (!at_wheel) return fail(at_wheel.error());
    auto last_driver = read_last_driver(vehicle.handle);
    if (!last_driver) return fail(last_driver.error());
    auto link = read_entity_item_link(vehicle.handle);
    if (!link) return fail(link.error());
    // Both 0 and 0xFFFFFFFF stand for no inventory here, and the GUID must be empty as well; a
    // vehicle with either half of a link is kept.
    const bool unlinked =
        (link->inventory == 0 || link->inventory == 0xFFFFFFFF) && is_zero(link->guid);
    return ownership.script == 0 && ownership.population >= 1 && ownership.population <= 6 &&
           !at_wheel->has_value() && !last_driver->has_value() && unlinked;
}

}  // namespace

void write_place_label(uint32_t place, std::string& label) {
    {
        // The inner block frees the read guard before the fallback is formatted. The name is
        // copied while the guard is held, as `row` refers into the table.
        PropertyRowsReadGuard table = read_property_table();
        for (const Property& row : *table) {
            if (row.key == place) {
                label = row.name;
                return;
            }
        }
    }
    // `format_to` appends, so the caller's earlier text has to go first. Key 0xab12 gives
    // "0000ab12".
    label.clear();
    fmt::format_to(std::back_inserter(label), "{:08x}", place);
}

std::string place_label(uint32_t place) {
    std::string label;
    write_place_label(place, label);
    return label;
}

Result<std::optional<Vector3>> find_bay_ground(const ParkedVehicle& row) {
    auto hit = probe_ray({row.x, row.y, row.z + kProbeAbove}, {row.x, row.y, row.z - kProbeBelow},
                         {}, kGroundProbeFlags);
    if (!hit) return fail(hit.error());
    // A hit on an entity is refused because its top would otherwise be taken for the ground.
    if (!*hit || !(*hit)->entity.is_none()) return std::optional<Vector3>{};
    const float ground = (*hit)->point.z;
    const float dz = row.z - ground;
    // Written as a negated range so that a height that is not a number is refused too. Ground 0.5
    // above the row gives a `dz` of -0.5 and no spot.
    if (!(dz >= -kGroundAboveRowAtMost && dz <= kGroundBelowRowAtMost)) {
        return std::optional<Vector3>{};
    }
    if (dz > kUpperFloorAbove && is_safehouse(row.place)) {
        return std::optional<Vector3>{Vector3{row.x, row.y, ground + kUpperFloorMadeAbove}};
    }
    // The row's own height is returned, not the ground's, so an ordinary vehicle is placed as it
    // was saved.
    return std::optional<Vector3>{Vector3{row.x, row.y, row.z}};
}

SpotClearing& get_spot_clearing(ParkingTickState& state, size_t index) {
    return state.clearings[index];
}

void find_vehicles_to_clear(const ParkingSpace& space, std::span<const NearbyVehicle> nearby,
                            std::span<const ParkedVehicle> rows,
                            std::span<const EntityHandle> protected_vehicles,
                            std::vector<NearbyVehicle>& found) {
    found.clear();
    for (const NearbyVehicle& vehicle : nearby) {
        if (!is_point_in_bay(space, vehicle.x, vehicle.y, vehicle.z)) continue;
        if (contains(protected_vehicles, vehicle.handle)) continue;
        // Height plays no part and no row is used up by a match: two vehicles of the row's model,
        // each within 3 m of it, are both spared. One 2.5 m east of the row is saved, one 3.5 m
        // east is not.
        const bool saved = std::any_of(rows.begin(), rows.end(), [&](const ParkedVehicle& row) {
            return row.model == vehicle.model &&
                   planar_distance(row.x, row.y, vehicle.x, vehicle.y) <= kSavedVehicleReach;
        });
        if (!saved) found.push_back(vehicle);
    }
}

void collect_expired_entries(const SpotClearing& clearing, Instant now,
                             std::vector<NearbyVehicle>& expired) {
    expired.clear();
    for (const SpotClearing::Seen& seen : clearing.first_seen) {
        if (is_expired_entry(seen.since, now)) expired.push_back(seen.vehicle);
    }
}

Status clear_parking_spot(const ParkingSpace& space, std::string_view label,
                          std::vector<NearbyVehicle>& nearby, std::span<const ParkedVehicle> rows,
                          std::span<const EntityHandle> protected_vehicles, SpotClearing& clearing,
                          Instant now, std::vector<std::string>& messages) {
    // The run's lists, kept for the next look (the script thread's own).
    thread_local std::vector<NearbyVehicle> on_spot;
    // Holds copies rather than references, which lets the loop below erase from `first_seen` and
    // `nearby` while it still uses the vehicle.
    thread_local std::vector<NearbyVehicle> expired;
    find_vehicles_to_clear(space, nearby, rows, protected_vehicles, on_spot);

    // Records of vehicles that left the spot or moved on it go; new ones start their wait.
    std::erase_if(clearing.first_seen, [&](const SpotClearing::Seen& seen) {
        return std::none_of(on_spot.begin(), on_spot.end(), [&](const NearbyVehicle& vehicle) {
            return vehicle.handle == seen.entity &&
                   planar_distance(vehicle.x, vehicle.y, seen.vehicle.x, seen.vehicle.y) <=
                       kStillWithin;
        });
    });
    for (const NearbyVehicle& vehicle : on_spot) {
        const bool listed = std::any_of(
            clearing.first_seen.begin(), clearing.first_seen.end(),
            [&](const SpotClearing::Seen& seen) { return seen.entity == vehicle.handle; });
        if (!listed) clearing.first_seen.push_back({now, vehicle.handle, vehicle});
    }

    collect_expired_entries(clearing, now, expired);
    for (const NearbyVehicle& vehicle : expired) {
        // A vehicle left alone keeps its record and expires again at each look. Skipping it here
        // keeps its message from repeating and stops it from setting off the limit's message.
        if (contains(clearing.left_alone, vehicle.handle)) continue;
        if (clearing.deleted >= kMostDeletedFromASpot) {
            // The count doubles as the mark that the limit was told: at 12 the message is added
            // and the count becomes 13, and later looks stop without a word.
            if (clearing.deleted == kMostDeletedFromASpot) {
                clearing.deleted = kMostDeletedFromASpot + 1;
                messages.push_back(fmt::format(
                    "{} vehicles deleted from the spot at {} ({:.1f} {:.1f} {:.1f}): left alone in "
                    "this run of the game",
                    kMostDeletedFromASpot, label, space.x, space.y, space.z));
            }
            break;
        }
        auto ownership = read_entity_ownership(vehicle.handle);
        if (!ownership) return fail(ownership.error());
        auto game_vehicle = is_game_vehicle(vehicle, *ownership);
        if (!game_vehicle) return fail(game_vehicle.error());
        if (!*game_vehicle) {
            clearing.left_alone.push_back(vehicle.handle);
            messages.push_back(fmt::format(
                "a vehicle of model {:016x} stands on the spot at {} kept clear: left, as "
                "protected (script {:x}, population type {})",
                vehicle.model, label, ownership->script, ownership->population));
            continue;
        }
        // The count and the lists change only after the deletion succeeded. On failure the record
        // stays, so the next look can try the vehicle again without a new wait.
        if (Status removed = delete_vehicle(vehicle.handle); !removed) return removed;
        ++clearing.deleted;
        std::erase_if(clearing.first_seen, [&](const SpotClearing::Seen& seen) {
            return seen.entity == vehicle.handle;
        });
        // The caller's list must lose the vehicle too, or a later check of the bay against that
        // list would still find it occupied.
        std::erase_if(nearby,
                      [&](const NearbyVehicle& listed) { return listed.handle == vehicle.handle; });
        messages.push_back(fmt::format(
            "a vehicle of the game's (model {:016x}, population type {}) at {:.1f} {:.1f} {:.1f} "
            "deleted from the spot at {} kept clear ({:.1f} {:.1f} {:.1f})",
            vehicle.model, ownership->population, vehicle.x, vehicle.y, vehicle.z, label, space.x,
            space.y, space.z));
    }
    return {};
}

}  // namespace marrowick
