/*
 * Once a second, the tick compares the saved rows of parked vehicles with the vehicles around the
 * player, then saves, asks for, fits or returns vehicles as needed. `parking_tick` takes the
 * state's mutex and calls `run_parking`, which fills the lists of the run, picks at most one space
 * for the player's vehicle and then steps through the spaces of interest. What must last from run
 * to run sits in one `SpaceWatch` per space: waits, tries, the vehicle made and the vehicle
 * already handled. Changed rows become the kept rows at once and go to the file through the
 * writer, whose answers a later run collects. The order inside a run matters: finished creations
 * are noted before the choice of a space, and both come before the steps.
 */
#include "parking_tick/parking_tick.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "gates/ped_gates.hpp"
#include "language/translations.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/log.hpp"
#include "lib/writer.hpp"
#include "making/creation_tasks.hpp"
#include "marking/owned_garages.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/player_vehicle.hpp"
#include "notices/notices.hpp"
#include "owned/owned_keys.hpp"
#include "parking/mod_items.hpp"
#include "parking/nearby_vehicles.hpp"
#include "parking/parking_tick_state.hpp"
#include "parking/space_lookups.hpp"
#include "parking/tick/spot_clearing.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// Counted from the start of a run, so a slow run does not push the next one back.
constexpr Duration kRunInterval = std::chrono::seconds(1);
// Serves twice: as the least time between two creation requests for a space, and as the time after
// a request at which a vehicle standing in its bay gives the space its tries back.
constexpr Duration kRequestGap = std::chrono::seconds(15);
// The conditions for a request must hold this long without a break; nearly every check that fails
// in `ask_for_saved_vehicle` starts the wait again.
constexpr Duration kEmptyBeforeRequest = std::chrono::seconds(8);
// The player must be at least this far from his vehicle before it counts as left in the bay.
constexpr float kLeftBehind = 3.0f;
// A vehicle is asked for only while the player is between these two distances of the saved
// position, both ends included.
constexpr float kNearestRequest = 3.0f;
constexpr float kFarthestRequest = 40.0f;
// The fitting of saved mod items onto a made vehicle gets this many steps.
constexpr uint8_t kFittingTries = 3;

// The lists of one run, kept so that their storage serves the next run (the script thread's,
// under the tick's mutex).
struct TickRoom {
    std::vector<PropertyKey> keys;
    GarageLookRoom garages;
    std::vector<ParkedVehicle> rows;
    // Goes with `rows`: both are handed to `copy_kept_parked_rows` together, and a reset clears
    // both together.
    uint64_t rows_generation = 0;
    std::vector<SpacePair> pairs;
    // May grow during a run, when `step_space` adds a watched vehicle that the list lacks, so
    // pointers and spans into it must not be held across that step.
    std::vector<NearbyVehicle> nearby;
    std::vector<EntityHandle> protected_vehicles;
    std::vector<std::string> messages;
    // Holds the label of the space being handled; each step writes it anew before using it in
    // messages.
    std::string label;
    // The writes of the parked file handed to the writer whose answers are not taken yet.
    std::vector<uint64_t> writes;
};

TickRoom& tick_room() {
    // Made on the first call and never freed, so no destructor runs for it while the program ends.
    static TickRoom* const room = [] {
        auto* made = new TickRoom();
        made->writes.reserve(8);
        made->messages.reserve(8);
        return made;
    }();
    return *room;
}

// Moved on by every write handed over: a failed write restores the kept rows from the file only
// when no later write follows it.
std::atomic<uint64_t> last_parked_write{0};

template <typename List, typename Value>
bool contains(const List& list, const Value& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An unset handle matches no vehicle.
bool is_same(const std::optional<EntityHandle>& handle, const EntityHandle& vehicle) {
    return handle && *handle == vehicle;
}

const NearbyVehicle* find_listed(std::span<const NearbyVehicle> nearby,
                                 const EntityHandle& handle) {
    for (const NearbyVehicle& vehicle : nearby) {
        if (vehicle.handle == handle) return &vehicle;
    }
    return nullptr;
}

SpaceWatch& get_space_watch(ParkingTickState& state, size_t index) {
    // Makes a fresh watch when the space has none yet; `run_parking` later drops the watches whose
    // space or ownership is gone.
    return state.watches[index];
}

// Every field back to its start, the handled vehicle kept when asked.
void reset_watch(SpaceWatch& watch, bool keep_seen) {
    // Copied out first, because the next line overwrites the whole watch.
    std::optional<EntityHandle> seen = keep_seen ? watch.seen_vehicle : std::nullopt;
    watch = SpaceWatch{};
    watch.seen_vehicle = seen;
}

// `seen_vehicle` is left out on purpose, since the caller keeps it. A new field of `SpaceWatch`
// has to be added here as well, or a watch that differs only in that field would not be reset.
bool is_reset(const SpaceWatch& watch) {
    // A reset that changes nothing must not touch the status text's storage.
    return !watch.made_vehicle && !watch.empty_since && !watch.fitting.pending &&
           !watch.watched_vehicle && !watch.watched_ownership && !watch.creation &&
           !watch.last_request && watch.tries == 0 && !watch.missing_since && !watch.reservation &&
           !watch.candidate && !watch.ready_since && !watch.last_order && !watch.searched_at &&
           !watch.still_at && watch.status.empty() && watch.order_count == 0 && !watch.switched &&
           !watch.substitute_allowed;
}

void reset_watch_keeping_seen(SpaceWatch& watch) {
    if (!is_reset(watch)) reset_watch(watch, true);
}

float planar_to(const Vector3& player, float x, float y) {
    return planar_distance(player.x, player.y, x, y);
}

// Hands the rows to the writer; the ticket joins those whose answers the tick takes. The path
// of the file that it writes.
Result<std::string> hand_rows_to_writer(std::vector<ParkedVehicle> rows) {
    // The path comes first, so that a failure here leaves the kept rows as they were.
    auto path = make_save_path(kParkedFileName);
    if (!path) return fail(path.error());
    // The kept rows change at once while the file follows later, so a copy taken right after this
    // call already shows the change. It has to come before the rows are moved into the writer's
    // task.
    keep_parked_rows(rows);
    // The number of this write. With writes 4 and 5 handed over, a failure of 4 finds 5 as the
    // last number and leaves the kept rows alone, while a failure of 5 reads the file back.
    const uint64_t sequence = last_parked_write.fetch_add(1, std::memory_order_acq_rel) + 1;
    tick_room().writes.push_back(
        hand_to_writer([path = *path, rows = std::move(rows), sequence]() -> Status {
            Status written = write_parked_file(path, rows);
            if (!written && last_parked_write.load(std::memory_order_acquire) == sequence) {
                // The file keeps what it held, and so do the kept rows: the tick then does not
                // take the vehicle for saved.
                if (auto read = read_parked_file(path)) keep_parked_rows(std::move(*read));
            }
            return written;
        }));
    return path;
}

// The answers of the writes handed over; the first failure among them.
Status take_parked_writes(TickRoom& room) {
    // Starts as success and takes the first failure only; later failures in the same pass are
    // dropped with their tickets.
    Status first;
    std::erase_if(room.writes, [&](uint64_t ticket) {
        std::optional<Status> written = take_written(ticket);
        // No answer yet, so the ticket stays for a later run.
        if (!written) return false;
        if (!*written && first) first = std::move(*written);
        return true;
    });
    return first;
}

// The values of one run. The references must outlive it: `run_parking` builds it under the shared
// lock of the spaces and drops it before that lock goes.
struct Run {
    Run(ParkingTickState& s, TickRoom& r, const std::vector<ParkingSpace>& list)
        : state(s), room(r), spaces(list) {}
    ParkingTickState& state;
    TickRoom& room;
    const std::vector<ParkingSpace>& spaces;
    uint64_t image_base = 0;
    Instant now{};
    EntityHandle ped;
    Vector3 player;
    std::optional<EntityHandle> last_vehicle;
    // Infinity when the nearby list was not full; otherwise the distance of its farthest vehicle.
    float reach = 0;
    // The space chosen for the player's vehicle and left open for its save, the vehicle, and
    // the space that already watches it.
    std::optional<size_t> players_space;
    // Set together with `players_space`; `step_space` reads it without a check once the space
    // matches.
    std::optional<NearbyVehicle> players_vehicle;
    std::optional<size_t> other;
};

ReturnContext return_context(const Run& run) {
    ReturnContext context;
    context.last_vehicle = run.last_vehicle;
    // A view of the list, not a copy. The context has to be built after the list has last grown,
    // because growth may move the storage.
    context.nearby = run.room.nearby;
    context.image_base = run.image_base;
    context.player_ped = run.ped;
    context.player = run.player;
    context.reach = run.reach;
    context.now = run.now;
    return context;
}

const ParkedVehicle* row_of(const Run& run, size_t index) {
    // Points into the tick's own rows, so it is stale as soon as `replace_rows` or another copy of
    // the kept rows has run.
    return find_parked_in_space(run.room.rows, run.spaces, index);
}

// Rows changed by the tick: kept, written, and the tick's own copy follows them.
Status replace_rows(Run& run, std::vector<ParkedVehicle> rows) {
    if (auto handed = hand_rows_to_writer(std::move(rows)); !handed) return fail(handed.error());
    // Refreshes the tick's rows; a row pointer taken before this call must not be used after it.
    return copy_kept_parked_rows(run.room.rows, run.room.rows_generation);
}

Status note_first_drive(Run& run) {
    if (!run.last_vehicle || contains(run.state.first_drives, *run.last_vehicle)) return {};
    // Recorded before the reads below, so a vehicle whose reads fail is not tried again on each
    // run. The list also feeds the protected vehicles of the spot clearing.
    run.state.first_drives.push_back(*run.last_vehicle);
    auto present = is_entity_present(*run.last_vehicle);
    if (!present) return fail(present.error());
    if (!*present) return {};
    auto model = get_entity_model(*run.last_vehicle);
    if (!model) return fail(model.error());
    auto link = vehicle_items_reason(*run.last_vehicle);
    if (!link) return fail(link.error());
    run.room.messages.push_back(
        fmt::format("first drive of model {:016x}, {}", *model, format_inventory_link(*link)));
    return {};
}

Status note_made_vehicles(Run& run) {
    for (auto& [index, watch] : run.state.watches) {
        // A creation is taken up once: after `watched_vehicle` is set, later runs pass over it.
        if (!watch.creation || watch.watched_vehicle) continue;
        const std::optional<EntityHandle> made = watch.creation->get();
        if (!made) continue;
        auto present = is_entity_present(*made);
        if (!present) return fail(present.error());
        // An ownership left from an earlier vehicle must not stay when the new one is already
        // gone.
        watch.watched_ownership.reset();
        if (*present) {
            auto ownership = read_entity_ownership(*made);
            if (!ownership) return fail(ownership.error());
            watch.watched_ownership = *ownership;
        }
        // Set even when the vehicle is no longer present. `step_space` then finds it missing and
        // clears both the vehicle and the creation, which frees the space for another request.
        watch.watched_vehicle = *made;
        watch.made_vehicle = *made;
        watch.fitting = ItemFitting{true, *made, kFittingTries};
        run.room.messages.push_back(
            fmt::format("made vehicle {:x} {:x} for bay {}", made->index, made->tag, index));
    }
    return {};
}

void refuse_link(Run& run, SpaceWatch& watch, const NearbyVehicle& vehicle,
                 const InventoryLink& link) {
    // One message per stay: `step_space` forgets the handled vehicle once it is out of the bay, so
    // a later visit is reported again.
    if (is_same(watch.seen_vehicle, vehicle.handle)) return;
    run.room.messages.push_back(fmt::format("model {:016x} at {}: {}, parking unchanged",
                                            vehicle.model, run.room.label,
                                            format_inventory_link(link)));
    watch.seen_vehicle = vehicle.handle;
}

// Which space the player's vehicle stands in, and whether it is saved now or left for the
// space's own step.
Status choose_space_to_save_in(Run& run) {
    if (!run.last_vehicle) return {};
    const NearbyVehicle* moved =
        find_vehicle_moved_away(run.room.nearby, run.last_vehicle, run.player.x, run.player.y);
    if (moved == nullptr) return {};
    // Copied because the pointer leads into the nearby list, while the vehicle is kept in the run
    // until the space's own step.
    const NearbyVehicle vehicle = *moved;
    const std::optional<size_t> found =
        find_space_holding_vehicle(run.room.pairs, run.spaces, run.player, vehicle);
    if (!found) return {};
    const size_t s = *found;

    auto owner = get_entity_owner_script(vehicle.handle);
    if (!owner) return fail(owner.error());
    // A vehicle that a script owns is not saved.
    if (owner->has_value()) return {};
    auto free = is_player_free_for_parking(run.image_base);
    if (!free) return fail(free.error());
    if (!*free) return {};
    auto usable = is_ped_usable(run.ped);
    if (!usable) return fail(usable.error());
    if (!*usable) return {};

    auto link = vehicle_items_reason(vehicle.handle);
    if (!link) return fail(link.error());
    // Looked up before the choice, since a vehicle that already stands for another space must give
    // up that row or, if that row is a reservation, is left alone when it has no inventory link.
    run.other = find_space_for_model(run.state.watches, true, run.spaces, run.room.rows, vehicle);
    const bool reserved_elsewhere =
        run.other && is_personal_in_space(run.room.rows, run.spaces, *run.other);

    SpaceWatch& watch = get_space_watch(run.state, s);
    const ParkedVehicle* row = row_of(run, s);
    write_place_label(run.spaces[s].place, run.room.label);

    bool save_now = false;
    if (std::holds_alternative<NoInventoryLink>(*link)) {
        // A vehicle without an inventory link cannot take a reserved space; the notice is shown
        // once per stay.
        if (row != nullptr && row->personal) {
            if (!is_same(watch.seen_vehicle, vehicle.handle)) {
                post_notice_text(NoticeKind::Home, run.spaces[s].place,
                                 tr("This space is reserved. Park in another space to save this "
                                    "car."),
                                 run.room.label);
                refuse_link(run, watch, vehicle, *link);
            }
        } else if (reserved_elsewhere || is_same(watch.seen_vehicle, vehicle.handle)) {
            // Nothing: the vehicle stands for a reservation, or this space handled it.
        } else if (run.other == s) {
            // The space already counts this vehicle as its own, so it is only marked as handled
            // and no second save follows.
            watch.seen_vehicle = vehicle.handle;
        } else {
            // Not saved yet: `step_space` saves it once the player is 3 m or more away from it.
            run.players_space = s;
            run.players_vehicle = vehicle;
        }
    } else if (const auto* personal = std::get_if<PersonalInventoryLink>(&*link)) {
        // For a vehicle whose reservation is already here, the row is renewed once per stay, and
        // not while the space still holds a creation.
        if (row != nullptr && row->personal && *row->personal == personal->guid) {
            save_now = !is_same(watch.seen_vehicle, vehicle.handle) && !watch.creation;
        } else {
            // A new reservation is written in this run, without the wait for the player to walk
            // off. The next run finds the GUID in the row and the vehicle marked as handled, so it
            // does not save again.
            save_now = true;
        }
    } else {
        refuse_link(run, watch, vehicle, *link);
    }
    if (!save_now) return {};

    // Changed on a copy, so a refused or failed save leaves the tick's rows untouched.
    std::vector<ParkedVehicle> rows = run.room.rows;
    // The vehicle moves from one space to the other, so its old row goes. A reserved row is not
    // dropped here; `save_vehicle_in_space` removes it by GUID if it belongs to this vehicle.
    if (run.other && *run.other != s && !reserved_elsewhere) {
        drop_rows_in_space(rows, run.spaces, *run.other);
    }
    auto saved = save_vehicle_in_space(rows, run.spaces, s, vehicle, *link, run.room.messages);
    if (!saved) return fail(saved.error());
    if (Status copied = copy_kept_parked_rows(run.room.rows, run.room.rows_generation); !copied) {
        return copied;
    }
    if (*saved) run.room.messages.push_back(std::move(**saved));
    SpaceWatch& saved_watch = get_space_watch(run.state, s);
    // A personal vehicle that was told to drive back into its reserved bay keeps its order, so
    // that its return still welcomes it once it stands there.
    const std::optional<Uint128> reservation = saved_watch.reservation;
    const std::optional<Instant> last_order = saved_watch.last_order;
    reset_watch(saved_watch, false);
    const auto* personal = std::get_if<PersonalInventoryLink>(&*link);
    // Only an order given for this same GUID is carried over; one for another vehicle ends with
    // the reset.
    if (personal != nullptr && last_order && reservation == personal->guid) {
        saved_watch.reservation = reservation;
        saved_watch.last_order = last_order;
    }
    // Set after the reset, which clears it; otherwise the next run would take the vehicle for a
    // new arrival and save it again.
    saved_watch.seen_vehicle = vehicle.handle;
    return {};
}

// Has to run after `note_made_vehicles` and the choice of a space, so that a vehicle made or
// dropped in this run is counted correctly when the steps pass the list to `clear_parking_spot`.
void collect_protected_vehicles(Run& run) {
    std::vector<EntityHandle>& handles = run.room.protected_vehicles;
    handles.clear();
    for (const auto& [index, watch] : run.state.watches) {
        if (watch.candidate) handles.push_back(*watch.candidate);
        if (watch.watched_vehicle) handles.push_back(*watch.watched_vehicle);
    }
    handles.insert(handles.end(), run.state.first_drives.begin(), run.state.first_drives.end());
}

// Outcome 4: the bay stands empty and no vehicle stands for its row.
Status ask_for_saved_vehicle(Run& run, SpaceWatch& watch, const ParkedVehicle* row) {
    if (!is_feature_on(feature::kVehicleReturns)) {
        // Switching the feature off ends the wait, so switching it on again starts a full 8 s.
        watch.empty_since.reset();
        return {};
    }
    // Once the tries are used up, the space asks no more until they are given back or the watch is
    // reset.
    if (row == nullptr || watch.tries >= kMostCreationTries) return {};
    if (watch.last_request && run.now - *watch.last_request < kRequestGap) return {};
    const float d = planar_to(run.player, row->x, row->y);
    // Beyond the reach of a full nearby list a bay only looks empty. With the farthest listed
    // vehicle at 25 m, a bay at 30 m is not judged, although it is within the 40 m.
    if (d < kNearestRequest || d > kFarthestRequest || d > run.reach) {
        watch.empty_since.reset();
        return {};
    }
    auto free = is_player_free_for_parking(run.image_base);
    if (!free) return fail(free.error());
    // Any break in the player's freedom starts the wait from zero.
    if (!*free) {
        watch.empty_since.reset();
        return {};
    }
    auto spot = find_bay_ground(*row);
    if (!spot) return fail(spot.error());
    // Without usable ground there is no position to create the vehicle at, so the wait starts
    // again.
    if (!*spot) {
        watch.empty_since.reset();
        return {};
    }
    // Set in the first run in which all the checks above pass. If they keep passing at 0, 1, 2 s
    // and so on, the request goes out at 8 s.
    if (!watch.empty_since) watch.empty_since = run.now;
    // A busy creation does not clear the wait, so the request follows in the first run that finds
    // it free.
    if (run.now - *watch.empty_since < kEmptyBeforeRequest || is_creation_busy()) return {};
    auto handle =
        request_vehicle_creation(run.image_base, row->model, **spot, row->heading_radians);
    if (!handle) return fail(handle.error());
    // Kept so that `note_made_vehicles` can ask it for the finished vehicle in later runs.
    watch.creation = std::move(*handle);
    watch.last_request = run.now;
    // Counted only after a request was accepted; a failed call above uses up no try.
    ++watch.tries;
    run.room.messages.push_back(fmt::format(
        "the car parked at {} is not on its spot: one of model {:016x} asked for at {:.1f} "
        "{:.1f} {:.1f}{}",
        run.room.label, row->model, (*spot)->x, (*spot)->y, (*spot)->z,
        watch.tries == kMostCreationTries ? " (the last try in this run of the game)" : ""));
    return {};
}

// Outcome 5: the player's vehicle left in the bay of the space chosen for it.
Status save_players_vehicle(Run& run, size_t s, SpaceWatch& watch, const NearbyVehicle& vehicle) {
    std::vector<ParkedVehicle> rows = run.room.rows;
    // `run.other` cannot be a reserved space or this one here, because `choose_space_to_save_in`
    // sets `players_space` only when neither holds.
    if (run.other) drop_rows_in_space(rows, run.spaces, *run.other);
    auto saved =
        save_vehicle_in_space(rows, run.spaces, s, vehicle, NoInventoryLink{}, run.room.messages);
    if (!saved) return fail(saved.error());
    if (*saved) {
        if (Status copied = copy_kept_parked_rows(run.room.rows, run.room.rows_generation);
            !copied) {
            return copied;
        }
        run.room.messages.push_back(std::move(**saved));
        reset_watch(watch, false);
        watch.seen_vehicle = vehicle.handle;
        // Watched from now on, so the next run tells whether it is in its bay or gone, instead of
        // finding the bay empty and asking for a second one.
        watch.watched_vehicle = vehicle.handle;
        return {};
    }
    // Marked as handled although nothing was saved, so that the same stay brings neither another
    // try nor another notice. The copy with the dropped row is thrown away.
    watch.seen_vehicle = vehicle.handle;
    post_notice_text(NoticeKind::Home, run.spaces[s].place,
                     tr("Couldn't verify this vehicle. Parking unchanged."), run.room.label);
    return {};
}

Status step_space(Run& run, size_t s) {
    const ParkingSpace& space = run.spaces[s];
    SpaceWatch& watch = get_space_watch(run.state, s);
    const ParkedVehicle* row = row_of(run, s);
    write_place_label(space.place, run.room.label);

    // Once the vehicle has left the bay, its next visit counts as a new one and may be saved
    // again.
    if (watch.seen_vehicle &&
        find_vehicle_in_bay(run.room.nearby, watch.seen_vehicle, space) == nullptr) {
        watch.seen_vehicle.reset();
    }
    // Without a row there is nothing to watch or to make, but the handled vehicle stays known
    // while it stands in the bay.
    if (row == nullptr) reset_watch_keeping_seen(watch);
    const bool near = planar_to(run.player, space.x, space.y) <= kSpaceOfInterestReach;
    // Far spaces rest, except reserved ones: the personal vehicle may have to be brought back from
    // any distance.
    if (!near && !(row != nullptr && row->personal)) {
        watch.empty_since.reset();
        return {};
    }

    if (watch.watched_vehicle) {
        const EntityHandle watched = *watch.watched_vehicle;
        auto present = is_entity_present(watched);
        if (!present) return fail(present.error());
        // A vehicle that no longer exists, or whose row was dropped, cannot stand for this space.
        bool keep = *present && row != nullptr;
        if (keep) {
            auto model = get_entity_model(watched);
            if (!model) return fail(model.error());
            // The model hash is the cell's low half; the game leaves the high half as it was.
            keep = static_cast<uint32_t>(*model) == static_cast<uint32_t>(row->model);
        }
        if (!keep) {
            // The creation goes too, or `note_made_vehicles` would bind the same vehicle again. An
            // empty bay then waits its full time before a new request.
            watch.watched_vehicle.reset();
            watch.creation.reset();
            watch.empty_since.reset();
        } else {
            auto linked = read_entity_script_pair(watched);
            if (!linked) return fail(linked.error());
            if (!*linked) {
                // The bay test searches only this list. A living vehicle missing from it is added,
                // so that its bay is not wrongly taken for abandoned.
                if (find_listed(run.room.nearby, watched) == nullptr) {
                    auto pose = read_vehicle_pose(watched);
                    if (!pose) return fail(pose.error());
                    run.room.nearby.push_back(*pose);
                }
            } else {
                auto link = vehicle_items_reason(watched);
                if (!link) return fail(link.error());
                // Linked to a script, but not as a personal vehicle: the space is left as it is
                // for this run.
                if (!std::holds_alternative<PersonalInventoryLink>(*link)) return {};
                // The saved vehicle has become a personal one, so the ordinary row is dropped and
                // no copy of it is made later. A row that is already a reservation stays.
                if (!row->personal) {
                    std::vector<ParkedVehicle> rows = run.room.rows;
                    drop_rows_in_space(rows, run.spaces, s);
                    if (Status replaced = replace_rows(run, std::move(rows)); !replaced) {
                        return replaced;
                    }
                }
                reset_watch(watch, false);
                // The step must end here: `row` may point into rows that were just replaced.
                return {};
            }
        }
    }

    // Runs before the bay test, and only near the player.
    if (near && space.clear) {
        if (Status cleared = clear_parking_spot(
                space, run.room.label, run.room.nearby, run.room.rows, run.room.protected_vehicles,
                get_spot_clearing(run.state, s), run.now, run.room.messages);
            !cleared) {
            return cleared;
        }
    }

    // An unset `players_space` equals no index, so this is false when no space was chosen.
    const bool players_space = run.players_space == s;
    std::optional<EntityHandle> players_vehicle;
    if (players_space) players_vehicle = run.players_vehicle->handle;
    BayOutcome outcome =
        test_vehicle_in_bay(space, row, run.room.nearby, watch.watched_vehicle, players_space,
                            run.player.x, run.player.y, players_vehicle);
    if (outcome.kind == BayOutcomeKind::Personal && row != nullptr) {
        const ReturnContext context = return_context(run);
        if (Status returned = return_personal_vehicle(watch, space, *row, *outcome.guid, context);
            !returned) {
            return returned;
        }
        auto resolved = resolve_personal_return(watch, space, row->mod_items.size(), context);
        if (!resolved) return fail(resolved.error());
        outcome = std::move(*resolved);
    }

    // The time of absence must cover consecutive runs, so any other outcome ends it.
    if (outcome.kind != BayOutcomeKind::WatchedGone) watch.missing_since.reset();
    switch (outcome.kind) {
        case BayOutcomeKind::Nothing:
        // A reservation still unresolved here needs nothing more in this run.
        case BayOutcomeKind::Personal:
            watch.empty_since.reset();
            return {};
        case BayOutcomeKind::WatchedInBay: {
            watch.empty_since.reset();
            // The vehicle has stood the test: 15 s after the last request the tries start from
            // zero, so only requests that left no vehicle in the bay add up.
            if (watch.last_request && run.now - *watch.last_request >= kRequestGap) {
                watch.tries = 0;
                watch.last_request.reset();
            }
            // Only a vehicle that the tick had made gets the saved mod items; one that the player
            // parked already has its own.
            if (row == nullptr || !watch.made_vehicle || !watch.fitting.pending) return {};
            auto unattended = is_vehicle_unattended(*watch.watched_vehicle);
            if (!unattended) return fail(unattended.error());
            // The fitting stays pending and is tried again in a later run when someone sits in the
            // vehicle or the player is busy.
            if (!*unattended) return {};
            auto free = is_player_free_for_parking(run.image_base);
            if (!free) return fail(free.error());
            if (!*free) return {};
            auto fitted = fit_saved_mod_items(watch.fitting, *watch.made_vehicle, row->mod_items);
            if (!fitted) return fail(fitted.error());
            if (*fitted) {
                run.room.messages.push_back(
                    fmt::format("the car made at {}: {}", run.room.label, **fitted));
            }
            return {};
        }
        case BayOutcomeKind::WatchedGone:
            watch.empty_since.reset();
            if (row == nullptr) return {};
            return return_saved_vehicle(watch, space, *row, return_context(run));
        case BayOutcomeKind::Empty:
            return ask_for_saved_vehicle(run, watch, row);
        case BayOutcomeKind::PlayerVehicle:
            return save_players_vehicle(run, s, watch, *outcome.vehicle);
    }
    return {};
}

Status run_parking(ParkingTickState& state, TickRoom& room, uint64_t image_base, Instant at) {
    // A failed write ends this run with its error. Its ticket is already gone, so the next run
    // goes on normally.
    if (Status written = take_parked_writes(room); !written) return written;

    ParkingSpaces& shared = parking_spaces();
    // Held for the whole run, since the run keeps a reference to the list and indexes into it. It
    // is taken after the tick's mutex; other code that needs both must keep that order.
    std::shared_lock spaces_lock(shared.lock);
    const std::vector<ParkingSpace>& spaces = shared.list;
    if (spaces.empty()) return {};

    Run run(state, room, spaces);
    run.image_base = image_base;
    run.now = at;

    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    run.ped = *ped;
    // Without a ped the position stays at its default, and the run ends below before it is used.
    if (!ped->is_none()) {
        auto position = get_entity_position(*ped);
        if (!position) return fail(position.error());
        run.player = *position;
    }
    auto last = read_player_last_vehicle();
    if (!last) return fail(last.error());
    if (!last->is_none()) run.last_vehicle = *last;
    if (Status noted = note_first_drive(run); !noted) return noted;

    room.keys.clear();
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    owned->append_to(room.keys);
    find_owned_garages_near(room.keys, std::nullopt, room.garages);

    // Must come before the loop over the watches below, which uses their keys as indexes into
    // `spaces` without a check.
    std::erase_if(state.watches, [&](const auto& entry) {
        return entry.first >= spaces.size() || !contains(room.keys, spaces[entry.first].place);
    });
    if (room.keys.empty() || ped->is_none()) return {};

    if (Status copied = copy_kept_parked_rows(room.rows, room.rows_generation); !copied) {
        return copied;
    }
    room.pairs.clear();
    for (size_t index = 0; index < spaces.size(); ++index) {
        if (is_space_of_interest(spaces, index, room.keys, run.player, room.rows)) {
            room.pairs.emplace_back(index, spaces[index]);
        }
    }
    // A space out of reach may get no step in this run, so its waits are cleared here; otherwise
    // time spent far away would count toward them.
    for (auto& [index, watch] : state.watches) {
        if (planar_to(run.player, spaces[index].x, spaces[index].y) > kSpaceOfInterestReach) {
            watch.missing_since.reset();
            watch.empty_since.reset();
        }
    }
    if (room.pairs.empty()) return {};
    if (Status found = find_nearby_vehicles_into(run.ped, room.nearby); !found) return found;
    // Measured before the steps add watched vehicles, which may be far outside what the list
    // covers.
    run.reach = vehicle_list_reach(room.nearby, run.player.x, run.player.y);

    // Comes first, so that the choice of a space and the protected list already know the vehicles
    // that have just been made.
    if (Status made = note_made_vehicles(run); !made) return made;
    if (is_feature_on(feature::kAutomaticParking)) {
        if (Status chosen = choose_space_to_save_in(run); !chosen) return chosen;
    }
    collect_protected_vehicles(run);
    for (size_t pair = 0; pair < room.pairs.size(); ++pair) {
        if (Status stepped = step_space(run, room.pairs[pair].first); !stepped) return stepped;
    }
    return {};
}

}  // namespace

float vehicle_list_reach(std::span<const NearbyVehicle> vehicles, float x, float y) {
    // A list that is not full left no vehicle out, so it sets no limit to the distance at which a
    // bay can be judged.
    if (vehicles.size() < kFullNearbyList) return std::numeric_limits<float>::infinity();
    float reach = 0;
    for (const NearbyVehicle& vehicle : vehicles) {
        const float d = planar_distance(x, y, vehicle.x, vehicle.y);
        if (std::isnan(d)) continue;
        // For a full list with vehicles at 12, 31.5 and 20 m the reach is 31.5 m; farther vehicles
        // may have been left out.
        reach = std::max(reach, d);
    }
    return reach;
}

// The first rule that holds decides: the player's vehicle left behind, a reservation, the watched
// vehicle in or out of the bay, any other vehicle, and last the empty bay.
BayOutcome test_vehicle_in_bay(const ParkingSpace& space, const ParkedVehicle* row,
                               std::span<const NearbyVehicle> nearby,
                               const std::optional<EntityHandle>& watched, bool players_space,
                               float player_x, float player_y,
                               const std::optional<EntityHandle>& players_vehicle) {
    if (players_space) {
        if (const NearbyVehicle* vehicle = find_vehicle_in_bay(nearby, players_vehicle, space)) {
            const float d = planar_distance(vehicle->x, vehicle->y, player_x, player_y);
            const bool plain_or_none = row == nullptr || !row->personal;
            // With an ordinary row and the player only 2 m away, the test falls through to the
            // rules below. There an unwatched vehicle gives `Nothing`, so the old row stays until
            // he has walked off.
            if (d >= kLeftBehind && plain_or_none) {
                return {BayOutcomeKind::PlayerVehicle, *vehicle, std::nullopt};
            }
            if (row != nullptr && row->personal) {
                return {BayOutcomeKind::Personal, std::nullopt, row->personal};
            }
            if (row == nullptr) return {};
        }
    }
    if (row == nullptr) return {};
    if (row->personal) return {BayOutcomeKind::Personal, std::nullopt, row->personal};
    if (watched) {
        if (const NearbyVehicle* vehicle = find_vehicle_in_bay(nearby, watched, space)) {
            return {BayOutcomeKind::WatchedInBay, *vehicle, std::nullopt};
        }
        return {BayOutcomeKind::WatchedGone, std::nullopt, std::nullopt};
    }
    // A vehicle that is not watched blocks the bay: nothing may be made on top of it.
    if (first_vehicle_in_bay(nearby, space) != nullptr) return {};
    return {BayOutcomeKind::Empty, std::nullopt, std::nullopt};
}

void drop_rows_in_space(std::vector<ParkedVehicle>& rows, const std::vector<ParkingSpace>& spaces,
                        size_t index) {
    const uint32_t place = spaces[index].place;
    std::erase_if(rows, [&](const ParkedVehicle& row) {
        // Rows hold a place and a position, not an index, so a row belongs to the space in which
        // its position lies.
        return row.place == place && find_space_at(spaces, place, row.x, row.y, row.z) == index;
    });
}

void drop_rows_with_guid(std::vector<ParkedVehicle>& rows, const Uint128& guid) {
    // Searches all places, so a personal vehicle holds at most one reservation. Rows without a
    // GUID never match.
    std::erase_if(rows, [&](const ParkedVehicle& row) { return row.personal == guid; });
}

// Gives an error when the save is refused or fails, an empty value when the vehicle looks like a
// copy of a reserved one, and otherwise the text for the log. `rows` is changed only after the
// refusals and the reading of the mod items.
Result<std::optional<std::string>> save_vehicle_in_space(std::vector<ParkedVehicle>& rows,
                                                         const std::vector<ParkingSpace>& spaces,
                                                         size_t index, const NearbyVehicle& vehicle,
                                                         const InventoryLink& link,
                                                         std::vector<std::string>& notes) {
    const ParkingSpace& space = spaces[index];
    const std::string label = place_label(space.place);
    const bool none = std::holds_alternative<NoInventoryLink>(link);
    const auto* personal = std::get_if<PersonalInventoryLink>(&link);
    const ParkedVehicle* held = find_parked_in_space(rows, spaces, index);
    std::optional<Uint128> held_guid;
    if (held != nullptr) {
        if ((none && held->personal) || (!none && personal == nullptr)) {
            return failf("{} at {}, parking unchanged", format_inventory_link(link), label);
        }
        // Copied, because `held` points into `rows` and is stale after the drops below.
        if (personal != nullptr) held_guid = held->personal;
    } else if (none) {
        const bool reserved = std::any_of(rows.begin(), rows.end(), [&](const ParkedVehicle& row) {
            return row.personal && row.model == vehicle.model;
        });
        if (reserved) {
            notes.push_back(fmt::format("unlinked model {:016x} matches a reservation, no copy",
                                        vehicle.model));
            return std::optional<std::string>{};
        }
    }

    // Read before any row is dropped, so a failure keeps the old row.
    auto items = read_vehicle_mod_items(vehicle.handle);
    if (!items) return fail(items.error());
    drop_rows_in_space(rows, spaces, index);
    if (personal != nullptr) drop_rows_with_guid(rows, personal->guid);
    ParkedVehicle row;
    if (personal != nullptr) row.personal = personal->guid;
    row.mod_items = std::move(*items);
    auto time = unix_seconds();
    // A clock that cannot be read does not stop the save; the row then carries 0.
    row.time = time ? *time : 0;
    row.model = vehicle.model;
    row.place = space.place;
    // The vehicle's own position and heading, not the middle of the space, so it later comes back
    // just as it was left.
    row.x = vehicle.x;
    row.y = vehicle.y;
    row.z = vehicle.z;
    row.heading_radians = vehicle.heading_radians;
    rows.push_back(std::move(row));
    // Hands over a copy, so the caller's rows stay usable.
    auto path = hand_rows_to_writer(rows);
    if (!path) return fail(path.error());

    if (none) {
        post_notice_text(NoticeKind::Home, space.place, tr("Vehicle saved in this space."), label);
    } else if (personal != nullptr && held_guid != personal->guid) {
        post_notice_text(NoticeKind::Home, space.place,
                         tr("Space reserved for your personal vehicle."), label);
    }
    return std::optional<std::string>{fmt::format("model {:016x} at {} ({}): written in {}",
                                                  vehicle.model, label, format_inventory_link(link),
                                                  *path)};
}

void parking_tick() {
    const OnceCell<uint64_t>& image = parking_game_image();
    const uint64_t* image_base = image.get();
    // Until the image base is known there is nothing to work with, and no run is counted.
    if (image_base == nullptr) return;
    ParkingTickState& state = parking_tick_state();
    const Instant at = tick_now();
    if (!state.next_due.is_due(at)) return;  // the lock only when the run is due
    std::unique_lock lock(state.mutex);
    // Asked again under the lock, since another call may have done the run while this one waited.
    if (!state.next_due.is_due(at)) return;
    // Set before the run, so a run that fails also waits the full second.
    state.next_due = at + kRunInterval;
    TickRoom& room = tick_room();
    room.messages.clear();
    Status ran = run_parking(state, room, *image_base, at);
    std::string failure;
    if (ran) {
        // A good run forgets the error, so the same failure is logged again if it returns later.
        state.last_error.clear();
    } else {
        // What the run gathered before the failure is dropped with it.
        room.messages.clear();
        // A failure that repeats every second is logged once, until its text changes or a run
        // succeeds.
        if (ran.error() != state.last_error) {
            state.last_error = ran.error();
            failure = ran.error();
        }
    }
    if (room.messages.empty() && failure.empty()) return;
    std::vector<std::string> messages;
    // Taken out of the shared room so that the logging below can happen without the lock.
    messages.swap(room.messages);
    lock.unlock();
    for (const std::string& message : messages)
        logf("parking: {}", message);
    if (!failure.empty()) logf("parking: not kept: {}", failure);
}

// Forgets what the tick learned about spaces and vehicles. The tickets of writes still under way
// stay in the room, so a later run still takes their answers.
void reset_parking_tick() {
    ParkingTickState& state = parking_tick_state();
    std::lock_guard lock(state.mutex);
    state.next_due.reset();
    state.last_error.clear();
    state.first_drives.clear();
    state.watches.clear();
    state.clearings.clear();
    TickRoom& room = tick_room();
    room.rows.clear();
    room.rows_generation = 0;
}

}  // namespace marrowick
