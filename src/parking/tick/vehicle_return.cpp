#include "parking/tick/vehicle_return.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "gates/player_gates.hpp"
#include "inventory/characters.hpp"
#include "language/translations.hpp"
#include "lib/activity_board.hpp"
#include "lib/log.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/item_value.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/screen_point.hpp"
#include "natives/vehicle_checks.hpp"
#include "notices/notices.hpp"
#include "parking/nearby_vehicles.hpp"
#include "parking/space_lookups.hpp"
#include "parking/tick/spot_clearing.hpp"
#include "settings/settings.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

// A vehicle with a script word is accepted only when it has both this population type and this
// script; one of the two is not enough.
constexpr uint32_t kGameVehiclePopulation = 8;
constexpr uint32_t kGameVehicleScript = 0x5B5EEFFE;
// An item whose parent is of either kind counts as the player's personal vehicle; any other parent
// kind is reported as a game storage.
constexpr uint32_t kPersonalStorage = 0xab5bbf65;
constexpr uint32_t kSecondPersonalStorage = 0x9d966c16;
// The storages whose vehicles a stand-in made for the space may replace.
constexpr uint32_t kStandInStorage = 0x87d55cde;
constexpr uint32_t kSecondStandInStorage = 0xb614395b;

constexpr float kSavedReturnFrom = 400.0f;
constexpr float kStandingStill = 0.5f;
constexpr float kPersonalAwayFromPlayer = 80.0f;
constexpr float kPersonalAwayFromSpace = 60.0f;
// Within this distance of the row the reserved item is searched for on each call; farther out the
// search waits out `kSearchGap`.
constexpr float kSearchReach = 60.0f;
constexpr float kNearestPlayer = 3.0f;
constexpr float kFarthestPlayer = 40.0f;
constexpr float kNearestPlayerForPersonal = 5.0f;
// The pace that the move order gives.
constexpr float kReturnPace = 2.0f;

constexpr auto kOrderGap = std::chrono::seconds(15);
constexpr auto kStillBeforeReturn = std::chrono::seconds(8);
constexpr auto kSearchGap = std::chrono::seconds(5);
constexpr int64_t kReadyWholeSeconds = 8;
constexpr int64_t kStillWholeSeconds = 60;
constexpr int64_t kStillAfterSwitchWholeSeconds = 8;
constexpr int64_t kOrderGapWholeSeconds = 15;

// Cuts off the fraction: 7.9 s counts as 7 and doesn't meet a limit of 8.
int64_t whole_seconds(Instant since, Instant now) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

float planar(const Vector3& a, float x, float y) {
    return planar_distance(a.x, a.y, x, y);
}

Vector3 position_of(const NearbyVehicle& vehicle) {
    return {vehicle.x, vehicle.y, vehicle.z};
}

Vector3 position_of(const ParkedVehicle& row) {
    return {row.x, row.y, row.z};
}

// The exact origin is taken as no position at all, as are coordinates that are not finite.
bool is_usable_position(const Vector3& at) {
    return is_finite(at) && !(at.x == 0 && at.y == 0 && at.z == 0);
}

// Plane and height are tested apart, so a vehicle that drops or is lifted in place has moved as
// well. A shift of exactly 0.5 still counts as standing.
bool has_moved(const Vector3& from, const Vector3& to) {
    return planar(from, to.x, to.y) > kStandingStill || std::fabs(to.z - from.z) > kStandingStill;
}

// The result points into the caller's list and holds only as long as that list is unchanged.
const NearbyVehicle* find_listed(std::span<const NearbyVehicle> nearby, EntityHandle handle) {
    for (const NearbyVehicle& vehicle : nearby) {
        if (vehicle.handle == handle) return &vehicle;
    }
    return nullptr;
}

// The game's own population (types 1 to 6) with no script word, or the ownership read from the
// made vehicle.
bool is_game_or_made_ownership(const EntityOwnership& ownership,
                               const std::optional<EntityOwnership>& made) {
    // The whole ownership must equal the one noted for the made vehicle; if anything took it over
    // since, only the game's own types pass.
    if (made && ownership == *made) return true;
    return ownership.script == 0 && ownership.population >= 1 && ownership.population <= 6;
}

// The link of the item that a storage's record names, found by its GUID in an inventory.
Result<std::optional<InventoryLink>> find_item_link(uint64_t inventory, const ItemGuid& guid) {
    auto item = read_item_value(inventory, guid);
    if (!item) return fail(item.error());
    // Empty means that this inventory doesn't have the item, and the search goes on to the next
    // one. A missing parent below is an answer in itself and ends the search.
    if (!*item) return std::optional<InventoryLink>{};
    auto parent = read_item_value(inventory, (*item)->parent);
    if (!parent) return fail(parent.error());
    if (!*parent) return std::optional<InventoryLink>{UnconfirmedLink{"missing parent"}};
    const uint32_t storage = (*parent)->kind;
    if (storage == kPersonalStorage || storage == kSecondPersonalStorage) {
        return std::optional<InventoryLink>{PersonalInventoryLink{guid_number(guid)}};
    }
    return std::optional<InventoryLink>{GameStorageLink{storage}};
}

ItemGuid guid_bytes(const Uint128& guid) {
    ItemGuid bytes{};
    // The low half fills the first 8 bytes and the high half the last 8; swapping them would look
    // up a different item.
    std::memcpy(bytes.data(), &guid.low, 8);
    std::memcpy(bytes.data() + 8, &guid.high, 8);
    return bytes;
}

// The reserved item in the protagonists' inventories, the first inventory first; a search that
// finds it nowhere is "missing item".
Result<InventoryLink> search_reserved_item(const Uint128& guid) {
    auto inventories = get_character_inventories();
    if (!inventories) return fail(inventories.error());
    const ItemGuid bytes = guid_bytes(guid);
    // The first inventory that knows the item settles the link, even when its answer is only
    // "missing parent"; the later ones aren't read.
    for (uint64_t inventory : *inventories) {
        auto link = find_item_link(inventory, bytes);
        if (!link) return fail(link.error());
        if (*link) return std::move(**link);
    }
    return InventoryLink{UnconfirmedLink{"missing item"}};
}

// Whether the vehicle exists, has the row's model and is tied to the reserved item.
Result<bool> is_personal_vehicle(EntityHandle vehicle, const ParkedVehicle& row,
                                 const Uint128& guid) {
    // Presence is asked first so that the model and the link are read only from an entity that
    // still exists. The GUID decides at the end, since another vehicle may share the row's model.
    auto present = is_entity_present(vehicle);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto model = get_entity_model(vehicle);
    if (!model) return fail(model.error());
    if (*model != row.model) return false;
    auto link = vehicle_items_reason(vehicle);
    if (!link) return fail(link.error());
    return *link == InventoryLink{PersonalInventoryLink{guid}};
}

bool is_stand_in_storage(const InventoryLink& link) {
    const auto* storage = std::get_if<GameStorageLink>(&link);
    return storage != nullptr &&
           (storage->storage == kStandInStorage || storage->storage == kSecondStandInStorage);
}

bool is_owned_by(const OwnerScript& owner, EntityHandle ped) {
    // The owner's bytes are read as the two words of an entity handle. They must fit into these 16
    // bytes; the cells start at zero so that a shorter owner leaves no stray bits.
    std::array<uint64_t, 2> cells{};
    std::memcpy(cells.data(), owner.data(), owner.size());
    return EntityHandle{cells[0], cells[1]} == ped;
}

// Restarts the ready and the standing waits together. `last_order` and `order_count` are kept, so
// a restart grants no further orders.
void clear_return_timers(SpaceWatch& watch) {
    watch.ready_since.reset();
    watch.still_at.reset();
}

// The texts that a status is put together in, kept from one tick to the next.
std::string& status_scratch() {
    static thread_local std::string text;
    return text;
}

}  // namespace

// The checks run in a fixed order and the first that applies is the answer: an occupied vehicle of
// a wanted player gives `kOccupied`. An empty result means that nothing stands against it.
Result<std::optional<std::string_view>> vehicle_park_reason(EntityHandle vehicle,
                                                            EntityHandle player_ped) {
    using Reason = std::optional<std::string_view>;
    auto driver = read_last_driver(vehicle);
    if (!driver) return fail(driver.error());
    // A vehicle with no last driver passes; only a known driver other than the player refuses it.
    if (*driver && !(**driver == player_ped)) return Reason{kAnotherDriver};
    auto occupied = is_vehicle_occupied(vehicle);
    if (!occupied) return fail(occupied.error());
    if (*occupied) return Reason{kOccupied};
    auto driveable = is_vehicle_driveable(vehicle);
    if (!driveable) return fail(driveable.error());
    if (!*driveable) return Reason{kNotDriveable};
    auto wanted = read_ped_wanted(player_ped);
    if (!wanted) return fail(wanted.error());
    if (*wanted != 0) return Reason{kWanted};
    return Reason{};
}

Result<std::optional<std::string_view>> vehicle_script_reason(EntityHandle vehicle,
                                                              EntityHandle player_ped) {
    auto ownership = read_entity_ownership(vehicle);
    if (!ownership) return fail(ownership.error());
    // Without a script word there is nothing to look up, and only the general reasons are left to
    // check.
    if (ownership->script != 0) {
        auto script = read_script_word_hash(ownership->script);
        if (!script) return fail(script.error());
        if (ownership->population != kGameVehiclePopulation || *script != kGameVehicleScript) {
            return std::optional<std::string_view>{kScriptVehicle};
        }
    }
    return vehicle_park_reason(vehicle, player_ped);
}

// Needs both: no one inside, and no owner script, which can be set while the seats are empty.
Result<bool> is_vehicle_unattended(EntityHandle vehicle) {
    auto occupied = is_vehicle_occupied(vehicle);
    if (!occupied) return fail(occupied.error());
    if (*occupied) return false;
    auto owner = get_entity_owner_script(vehicle);
    if (!owner) return fail(owner.error());
    return !owner->has_value();
}

Result<bool> is_player_free_for_parking(uint64_t image_base) {
    // The state already at hand is tested first; the calls that can fail are made only when none
    // of it blocks the player.
    if (is_fixture_action_under_way() || workout_thread() != 0 || is_home_editor_open() ||
        is_trip_under_way() || is_landing_under_way()) {
        return false;
    }
    auto can_act = can_player_act();
    if (!can_act) return fail(can_act.error());
    if (!*can_act) return false;
    auto flag = find_mission_flag(image_base);
    if (!flag) return fail(flag.error());
    return !player_blocked_reason(*flag).has_value();
}

void log_personal_status(SpaceWatch& watch, const ParkedVehicle& row, std::string_view status) {
    // Called on each look, so only a changed status reaches the log. `return_personal_vehicle`
    // empties the stored text for a new reservation, which lets the same status be logged again.
    if (watch.status == status) return;
    logf("parking: personal {:08x} model {:016x}: {}", row.place, row.model, status);
    watch.status.assign(status);
}

Status return_saved_vehicle(SpaceWatch& watch, const ParkingSpace& space, const ParkedVehicle& row,
                            const ReturnContext& context) {
    // Giving up drops the standing wait, so the conditions must hold on each call through the
    // whole 8 s. A failed native returns past this and leaves the wait as it was.
    auto give_up = [&watch]() -> Status {
        watch.missing_since.reset();
        return {};
    };
    if (!watch.watched_vehicle) return give_up();
    const NearbyVehicle* vehicle = find_listed(context.nearby, *watch.watched_vehicle);
    if (vehicle == nullptr) return give_up();
    if (!is_feature_on(feature::kVehicleReturns)) return give_up();
    if ((row.personal && !watch.substitute_allowed) || watch.tries >= kMostMoveOrders) {
        return give_up();
    }
    if (!context.last_vehicle) return give_up();
    // This gives up during the gap, so the standing wait can begin only after it. An order at 0 s
    // allows a new wait from 15 s and the next order from 23 s at the earliest.
    if (watch.last_request && context.now - *watch.last_request < kOrderGap) return give_up();
    const float to_row = planar(context.player, row.x, row.y);
    // The player has to be near the row, 3 to 40 m away, while the vehicle itself has to be 400 m
    // or more from the player.
    if (to_row < kNearestPlayer || to_row > kFarthestPlayer || to_row > context.reach) {
        return give_up();
    }
    if (*context.last_vehicle == vehicle->handle) return give_up();
    const Vector3 at = position_of(*vehicle);
    if (!is_usable_position(at) || planar(context.player, at.x, at.y) < kSavedReturnFrom) {
        return give_up();
    }
    if (first_vehicle_in_bay(context.nearby, space) != nullptr) return give_up();

    // The tests above use what the caller already gathered; from here on the game is asked, one
    // condition at a time, and the first refusal stops the asking.
    auto free = is_player_free_for_parking(context.image_base);
    if (!free) return fail(free.error());
    if (!*free) return give_up();
    auto owner = get_entity_owner_script(vehicle->handle);
    if (!owner) return fail(owner.error());
    if (*owner) return give_up();
    auto ownership = read_entity_ownership(vehicle->handle);
    if (!ownership) return fail(ownership.error());
    if (!is_game_or_made_ownership(*ownership, watch.watched_ownership)) return give_up();
    auto refusal = vehicle_park_reason(vehicle->handle, context.player_ped);
    if (!refusal) return fail(refusal.error());
    if (*refusal) return give_up();
    // A row in view is refused, since the vehicle would appear there before the player's eyes.
    auto on_screen = world_to_screen(position_of(row));
    if (!on_screen) return fail(on_screen.error());
    if (*on_screen) return give_up();
    auto spot = find_bay_ground(row);
    if (!spot) return fail(spot.error());
    if (!*spot) return give_up();

    // The first call on which all holds only notes the time and the position. An order thus takes
    // at least one more call, 8 s or more later.
    if (!watch.missing_since) {
        watch.missing_since = context.now;
        watch.missing_at = at;
        return {};
    }
    if (has_moved(watch.missing_at, at)) return give_up();
    if (context.now - *watch.missing_since < kStillBeforeReturn) return {};
    auto linked = read_entity_script_pair(vehicle->handle);
    if (!linked) return fail(linked.error());
    // Returns without giving up: the wait stays complete, and the next call can order at once if
    // the pair is gone by then.
    if (*linked) return {};
    if (Status ordered = order_ped_to(vehicle->handle, **spot, kReturnPace); !ordered) {
        return ordered;
    }
    // Reached only after a successful order, so a failed one uses up no try and starts no gap.
    watch.missing_since.reset();
    watch.last_request = context.now;
    ++watch.tries;
    logf("parking: returning saved vehicle {:x} {:x}", vehicle->handle.index, vehicle->handle.tag);
    return {};
}

Status return_personal_vehicle(SpaceWatch& watch, const ParkingSpace& space,
                               const ParkedVehicle& row, const Uint128& guid,
                               const ReturnContext& context) {
    // Another item is reserved, so nothing learned about the former one may carry over, neither
    // its vehicle and waits nor its order count.
    if (watch.reservation != guid) {
        watch.reservation = guid;
        watch.ready_since.reset();
        watch.last_order.reset();
        watch.searched_at.reset();
        watch.still_at.reset();
        watch.candidate.reset();
        watch.status.clear();
        watch.order_count = 0;
        watch.switched = false;
        watch.substitute_allowed = false;
    }

    std::optional<EntityHandle> personal;
    // The vehicle found earlier is tried before the player's last one, and is checked anew on each
    // call because it may have vanished or lost its item link.
    if (watch.candidate) {
        auto is_it = is_personal_vehicle(*watch.candidate, row, guid);
        if (!is_it) return fail(is_it.error());
        if (*is_it) personal = watch.candidate;
    }
    if (!personal && context.last_vehicle && !context.last_vehicle->is_none()) {
        auto is_it = is_personal_vehicle(*context.last_vehicle, row, guid);
        if (!is_it) return fail(is_it.error());
        if (*is_it) personal = context.last_vehicle;
    }

    if (!personal) {
        // With the candidate emptied, a vehicle found later differs from it and has its timers
        // cleared below, which also disposes of an old `still_at`.
        watch.candidate.reset();
        watch.ready_since.reset();
        watch.switched = false;
        // At 100 m from the row, a search made 3 s ago ends the call here; at 50 m the search is
        // made regardless.
        if (planar(context.player, row.x, row.y) > kSearchReach && watch.searched_at &&
            context.now - *watch.searched_at < kSearchGap) {
            return {};
        }
        auto can_act = can_player_act();
        if (!can_act) return fail(can_act.error());
        if (!*can_act) return {};
        auto link = search_reserved_item(guid);
        if (!link) return fail(link.error());
        watch.substitute_allowed = is_stand_in_storage(*link);
        std::string& status = status_scratch();
        status.clear();
        status += "waiting for original vehicle (";
        append_inventory_link(*link, status);
        status += ')';
        log_personal_status(watch, row, status);
        // Set after the search succeeded, so a failed search doesn't hold back the next one.
        watch.searched_at = context.now;
        return {};
    }

    watch.substitute_allowed = false;
    if (watch.candidate != personal) {
        watch.candidate = personal;
        clear_return_timers(watch);
    }
    const EntityHandle vehicle = *personal;
    auto pose = read_vehicle_pose(vehicle);
    if (!pose) return fail(pose.error());
    const Vector3 at = position_of(*pose);

    if (is_point_in_bay(space, at.x, at.y, at.z)) {
        // The notice is for an arrival that an order explains: ordered at 100 s and found at 104 s
        // it is posted, found at 120 s it is not. This must come before `last_order` is reset
        // below, which keeps the notice from repeating on the next call.
        if (watch.last_order && context.now - *watch.last_order < kOrderGap) {
            auto owner = get_entity_owner_script(vehicle);
            if (!owner) return fail(owner.error());
            if (!*owner) {
                std::string label;
                write_place_label(row.place, label);
                post_notice_text(NoticeKind::Home, row.place,
                                 tr("Your personal vehicle is back in its space."), label);
            }
        }
        clear_return_timers(watch);
        watch.last_order.reset();
        // Back in the bay, the vehicle has its full number of orders again for its next absence.
        watch.order_count = 0;
        log_personal_status(watch, row, "in its bay");
        return {};
    }
    if (!is_feature_on(feature::kVehicleReturns)) {
        clear_return_timers(watch);
        return {};
    }
    // An unusable position counts as nearby, so a vehicle that can't be placed is never ordered to
    // move.
    bool nearby_or_driven = !is_usable_position(at) ||
                            planar(context.player, at.x, at.y) <= kPersonalAwayFromPlayer ||
                            planar_distance(at.x, at.y, row.x, row.y) <= kPersonalAwayFromSpace;
    if (!nearby_or_driven) {
        auto owner = get_entity_owner_script(vehicle);
        if (!owner) return fail(owner.error());
        nearby_or_driven = owner->has_value();
    }
    if (nearby_or_driven) {
        log_personal_status(watch, row, "out with its driver or nearby");
        clear_return_timers(watch);
        return {};
    }

    // Stays empty unless the player is free and at a fitting distance, the bay is empty and the
    // ground was found. An empty spot closes the gate below.
    std::optional<Vector3> spot;
    auto free = is_player_free_for_parking(context.image_base);
    if (!free) return fail(free.error());
    const float to_row = planar(context.player, row.x, row.y);
    if (*free && to_row >= kNearestPlayerForPersonal && to_row <= kFarthestPlayer &&
        to_row <= context.reach && first_vehicle_in_bay(context.nearby, space) == nullptr) {
        auto ground = find_bay_ground(row);
        if (!ground) return fail(ground.error());
        spot = *ground;
    }

    // The player sits in another vehicle that is itself a personal one, so the original was given
    // up and needs to stand only 8 s instead of 60. The mark lasts until the original is no longer
    // found or the reservation changes.
    if (context.last_vehicle && !context.last_vehicle->is_none() &&
        !(*context.last_vehicle == vehicle)) {
        const EntityHandle other = *context.last_vehicle;
        auto present = is_entity_present(other);
        if (!present) return fail(present.error());
        if (*present) {
            auto owner = get_entity_owner_script(other);
            if (!owner) return fail(owner.error());
            if (*owner && is_owned_by(**owner, context.player_ped)) {
                auto link = vehicle_items_reason(other);
                if (!link) return fail(link.error());
                if (std::holds_alternative<PersonalInventoryLink>(*link)) watch.switched = true;
            }
        }
    }

    // The gate: the spot ready 8 s, the vehicle still 60 s (8 s after a switch), at most 3
    // orders 15 s apart.
    if (!watch.still_at || has_moved(watch.still_at->at, at)) {
        watch.still_at = SpaceWatch::StillAt{at, context.now};
        watch.ready_since.reset();
    }
    bool open = false;
    if (!spot) {
        watch.ready_since.reset();
    } else {
        if (!watch.ready_since) watch.ready_since = context.now;
        const int64_t still_needed =
            watch.switched ? kStillAfterSwitchWholeSeconds : kStillWholeSeconds;
        // Standing since 0 s with the spot ready since 30 s, the gate opens at 60 s; with the spot
        // ready since 55 s, at 63 s. After a switch, both starting at 0 s, it opens at 8 s.
        open = whole_seconds(*watch.ready_since, context.now) >= kReadyWholeSeconds &&
               whole_seconds(watch.still_at->since, context.now) >= still_needed &&
               watch.order_count < kMostMoveOrders &&
               (!watch.last_order ||
                whole_seconds(*watch.last_order, context.now) >= kOrderGapWholeSeconds);
    }

    if (!open) {
        std::string_view status = "away or bay blocked";
        // The first match names the status. "waiting for move" goes on after the 15 s gap, for as
        // long as `last_order` is set.
        if (watch.order_count >= kMostMoveOrders) {
            status = "return limit reached";
        } else if (watch.last_order) {
            status = "waiting for move";
        } else if (spot) {
            status = "waiting for return";
        } else if (watch.switched) {
            status = "switched personal vehicle, waiting for bay";
        }
        log_personal_status(watch, row, status);
        return {};
    }

    // The link is read once more just before the order. If it no longer names the reserved item,
    // the link itself becomes the status and the waits start over.
    auto link = vehicle_items_reason(vehicle);
    if (!link) return fail(link.error());
    if (!(*link == InventoryLink{PersonalInventoryLink{guid}})) {
        log_personal_status(watch, row, format_inventory_link(*link));
        clear_return_timers(watch);
        return {};
    }
    auto refusal = vehicle_script_reason(vehicle, context.player_ped);
    if (!refusal) return fail(refusal.error());
    // A refusal costs the full wait: the vehicle must stand its 60 s, or 8 s after a switch, once
    // more.
    if (*refusal) {
        clear_return_timers(watch);
        return {};
    }
    if (Status ordered = order_ped_to(vehicle, *spot, kReturnPace); !ordered) return ordered;
    // The timers are left running: a vehicle that doesn't budge can be ordered again after 15 s,
    // while one that moved restarts them through `has_moved`.
    watch.last_order = context.now;
    ++watch.order_count;
    log_personal_status(watch, row, "asked to move the original vehicle");
    return {};
}

Result<BayOutcome> resolve_personal_return(SpaceWatch& watch, const ParkingSpace& space,
                                           size_t mod_item_count, const ReturnContext& context) {
    if (!watch.watched_vehicle) {
        if (watch.substitute_allowed && mod_item_count >= 1 &&
            first_vehicle_in_bay(context.nearby, space) == nullptr) {
            return BayOutcome{BayOutcomeKind::Empty, std::nullopt, std::nullopt};
        }
        return BayOutcome{};
    }
    const NearbyVehicle* watched = find_listed(context.nearby, *watch.watched_vehicle);
    // A watched vehicle that isn't in the list gives the default outcome, not `WatchedGone`, which
    // is kept for one that is listed but stands outside the bay.
    if (watched == nullptr) return BayOutcome{};
    const bool in_bay = is_point_in_bay(space, watched->x, watched->y, watched->z);
    const bool stand_in = watch.made_vehicle && *watch.made_vehicle == watched->handle;
    if (!watch.substitute_allowed && stand_in) {
        // The inner result keeps "not now" apart from a failure: false falls through to the
        // ordinary outcome below, an error leaves the function.
        auto retired = [&]() -> Result<bool> {
            auto free = is_player_free_for_parking(context.image_base);
            if (!free) return fail(free.error());
            if (!*free) return false;
            auto unattended = is_vehicle_unattended(watched->handle);
            if (!unattended) return fail(unattended.error());
            if (!*unattended) return false;
            auto driver = read_last_driver(watched->handle);
            if (!driver) return fail(driver.error());
            if (*driver && !(**driver == context.player_ped)) return false;
            const Vector3 at = position_of(*watched);
            const float to_player = planar(context.player, at.x, at.y);
            if (!in_bay && !(to_player > kSavedReturnFrom)) return false;
            if (!(to_player > kNearestPlayer)) return false;
            auto on_screen = world_to_screen(at);
            if (!on_screen) return fail(on_screen.error());
            if (*on_screen) return false;
            auto ownership = read_entity_ownership(watched->handle);
            if (!ownership) return fail(ownership.error());
            if (!is_game_or_made_ownership(*ownership, watch.watched_ownership)) return false;
            auto linked = read_entity_script_pair(watched->handle);
            if (!linked) return fail(linked.error());
            return !*linked;
        }();
        if (!retired) return fail(retired.error());
        if (*retired) {
            const EntityHandle handle = watched->handle;
            if (Status deleted = delete_vehicle(handle); !deleted) return fail(deleted.error());
            logf("parking: retired stand-in {:x} {:x}", handle.index, handle.tag);
            watch.watched_vehicle.reset();
            watch.creation.reset();
            return BayOutcome{};
        }
    }
    if (in_bay) return BayOutcome{BayOutcomeKind::WatchedInBay, *watched, std::nullopt};
    return BayOutcome{BayOutcomeKind::WatchedGone, std::nullopt, std::nullopt};
}

}  // namespace marrowick
