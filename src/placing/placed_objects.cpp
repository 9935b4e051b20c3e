// The objects that looks add: the list, its sync with a look's changes, the placing tick with
// its room checks and the search for a spot in a room.
//
// Sections:
//   1. The list and the placing state
//   2. Keeping the added objects
//   3. The placing tick

#include "placing/placed_objects.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "lib/clock.hpp"
#include "lib/game_image.hpp"
#include "lib/log.hpp"
#include "lib/publishing_lock.hpp"
#include "making/creation_tasks.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "placing/furniture_table.hpp"
#include "props/made_pieces.hpp"
#include "props/tracked_headings.hpp"
#include "styling/styling.hpp"

namespace marrowick {
namespace {

// ---- 1. The list and the placing state --------------------------------------------------------

constexpr float kSameSpot = 0.05f;
constexpr uint32_t kMostAttempts = 3;
constexpr Duration kAskAgainAfter = std::chrono::seconds(15);
constexpr Duration kCheckEvery = std::chrono::milliseconds(300);
constexpr Duration kPauseAfterFailure = std::chrono::seconds(30);
// Checks in no room before the first spot is tried, and the spots: three toward the player, then
// three rings of eight around the wanted spot.
constexpr uint8_t kNoRoomChecksBeforeSearch = 2;
constexpr uint64_t kSearchSteps = 27;
constexpr std::array<float, 3> kSearchDistances{0.025f, 0.05f, 0.1f};
constexpr uint64_t kStepsTowardPlayer = 3;
constexpr float kShortestDirection = 0.001f;

// How long the game may still deliver an object after it was asked for: the making side gives
// up a task that no game script picked up within 10 s, and one the game did not build within
// 5 s after that.
constexpr Duration kMayStillArrive = std::chrono::seconds(30);

struct PlacedObjects {
    std::mutex mutex;
    std::vector<PlacedObject> list;
    // The records that no look wanted any more before the game delivered their objects: what
    // arrives for one of them and for no record of the list is deleted.
    std::vector<PlacedObject> dropped;
    // Whether a record waits for the game's object: written under the mutex at the end of every
    // change of the list (`change_placed_objects`), so that the tick that finds none waiting
    // without the lock finds what it would under it.
    std::atomic<bool> awaits_object{false};
};

PlacedObjects& placed_objects() {
    static auto* objects = new PlacedObjects();
    return *objects;
}

// Holds the list's mutex for a change and, before it lets go, publishes whether a record waits.
auto change_placed_objects(PlacedObjects& objects) {
    return PublishingLock(objects.mutex, [&objects] {
        objects.awaits_object.store(
            !objects.dropped.empty() ||
                std::any_of(objects.list.begin(), objects.list.end(),
                            [](const PlacedObject& object) { return !object.entity; }),
            std::memory_order_release);
    });
}

// The time of the next room check; none until the first tick.
struct PlacingChecks {
    std::mutex mutex;
    DueTime next_check;
};

PlacingChecks& placing_checks() {
    static auto* checks = new PlacingChecks();
    return *checks;
}

bool is_within_on_each_axis(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSameSpot && std::fabs(a.y - b.y) <= kSameSpot &&
           std::fabs(a.z - b.z) <= kSameSpot;
}

// Whether the record stands for the change: the same model, first asked for at its position.
bool is_for_change(const PlacedObject& object, const PieceChange& change) {
    return object.model == change.model && is_within_on_each_axis(object.asked_position, change.at);
}

const PieceAdd& add_of(const PieceChange& change) {
    return std::get<PieceAdd>(change.action);
}

// ---- 2. Keeping the added objects -------------------------------------------------------------

// The creation of the change's object: the task's start alone.
Status ask_for_object(uint64_t image_base, const PieceChange& change) {
    register_piece_creation_receivers();
    const CreationTask task{
        CreationKind::Object, 0,         0,
        change.model,         change.at, add_of(change).heading * kDegreesToRadians};
    return start_creation_task(image_base, task);
}

Result<uint64_t> objects_game_image() {
    const uint64_t* image = preset_objects_game_image().get();
    if (image == nullptr) return fail("no image");
    return *image;
}

}  // namespace

Result<std::vector<std::string>> sync_preset_objects(PropertyKey key,
                                                     std::span<const PieceChange> changes) {
    std::vector<PieceChange> wanted;
    for (const PieceChange& change : changes) {
        if (std::holds_alternative<PieceAdd>(change.action)) wanted.push_back(change);
    }
    PlacedObjects& objects = placed_objects();
    const auto change = change_placed_objects(objects);
    std::vector<std::string> lines;

    std::vector<PlacedObject> records = std::move(objects.list);
    objects.list.clear();
    for (size_t index = 0; index < records.size(); ++index) {
        PlacedObject& record = records[index];
        const bool kept = record.key != key ||
                          std::any_of(wanted.begin(), wanted.end(), [&](const PieceChange& change) {
                              return is_for_change(record, change);
                          });
        if (kept) {
            objects.list.push_back(std::move(record));
            continue;
        }
        if (record.entity) {
            if (Status deleted = delete_entity(*record.entity); !deleted) {
                // What was not taken away stays, to be taken away at the next call.
                objects.list.insert(
                    objects.list.end(),
                    std::make_move_iterator(records.begin() + static_cast<long>(index)),
                    std::make_move_iterator(records.end()));
                return fail(deleted.error());
            }
            // The furniture's receiver recorded the heading it turned the object to.
            untrack_heading(*record.entity);
        } else {
            // Still on its way: deleted when it arrives.
            objects.dropped.push_back(record);
        }
        lines.push_back(fmt::format("{} taken away", find_furniture_name(record.model)));
    }

    for (const PieceChange& change : wanted) {
        auto found =
            std::find_if(objects.list.begin(), objects.list.end(), [&](const PlacedObject& record) {
                return record.key == key && is_for_change(record, change);
            });
        if (found == objects.list.end()) {
            auto image = objects_game_image();
            if (!image) return fail(image.error());
            // A creation that does not start is asked for again at the next call.
            if (!ask_for_object(*image, change)) continue;
            const PieceAdd& add = add_of(change);
            PlacedObject record;
            record.key = key;
            record.asked_at = now();
            record.model = change.model;
            record.asked_position = change.at;
            record.wanted = change.at;
            record.heading = add.heading;
            record.tint = add.tint;
            record.attempts = 1;
            objects.list.push_back(record);
            lines.push_back(fmt::format("{} asked for", find_furniture_name(change.model)));
            continue;
        }
        PlacedObject& record = *found;
        if (record.entity) {
            auto present = is_entity_present(*record.entity);
            if (!present) return fail(present.error());
            if (*present) continue;
            record.entity.reset();
        }
        if (record.attempts >= kMostAttempts || now() - record.asked_at < kAskAgainAfter) continue;
        auto image = objects_game_image();
        if (!image) return fail(image.error());
        if (!ask_for_object(*image, change)) continue;
        record.asked_at = now();
        ++record.attempts;
        lines.push_back(fmt::format("{} asked for again", find_furniture_name(change.model)));
    }
    return lines;
}

std::vector<SettledObject> find_settled_objects(PropertyKey key) {
    PlacedObjects& objects = placed_objects();
    std::lock_guard lock(objects.mutex);
    std::vector<SettledObject> settled;
    for (const PlacedObject& object : objects.list) {
        if (object.key == key && object.entity && object.state == PlacingStage::Settled) {
            settled.push_back({object.model, *object.entity});
        }
    }
    return settled;
}

std::vector<PlacedObject> copy_placed_objects() {
    PlacedObjects& objects = placed_objects();
    std::lock_guard lock(objects.mutex);
    return objects.list;
}

// ---- 3. The placing tick ----------------------------------------------------------------------

namespace {

// The game's finished objects go to the records that wait for them, at the spot each is wanted.
void take_made_objects() {
    PlacedObjects& objects = placed_objects();
    if (!objects.awaits_object.load(std::memory_order_acquire)) return;
    const auto change = change_placed_objects(objects);
    for (PlacedObject& object : objects.list) {
        if (object.entity) continue;
        // A result of another feature matches no record and stays for its asker.
        const std::optional<EntityHandle> made =
            take_object_creation(object.model, object.asked_position);
        if (!made) continue;
        object.entity = made;
        const std::string name = find_furniture_name(object.model);
        if (Status placed = place_entity_at(*made, object.wanted); !placed) {
            logf("placing: {} is not put in its place: {}", name, placed.error());
        }
        if (object.tint != 0) {
            if (Status tinted = set_entity_tint(*made, object.tint); !tinted) {
                logf("placing: {} is not given tint {}: {}", name, object.tint, tinted.error());
            }
        }
    }
    // What arrives for a record that no look wants is deleted; a record the game can no longer
    // deliver for is forgotten.
    const Instant moment = tick_now();
    std::erase_if(objects.dropped, [&](const PlacedObject& object) {
        const std::optional<EntityHandle> made =
            take_object_creation(object.model, object.asked_position);
        if (!made) return moment - object.asked_at > kMayStillArrive;
        const std::string name = find_furniture_name(object.model);
        if (Status deleted = delete_entity(*made); !deleted) {
            logf("placing: {} came after its look no longer added it and is not deleted: {}", name,
                 deleted.error());
            return true;
        }
        untrack_heading(*made);
        logf("placing: {} came after its look no longer added it: deleted", name);
        return true;
    });
}

// A spot of the search: toward the player first, then on rings around the wanted spot.
Vector3 search_spot(const PlacedObject& object, uint64_t step, const Vector3& player) {
    Vector3 spot = object.wanted;
    if (step < kStepsTowardPlayer) {
        const float dx = player.x - object.wanted.x;
        const float dy = player.y - object.wanted.y;
        const float length = std::max(std::hypot(dx, dy), kShortestDirection);
        spot.x += kSearchDistances[step] * dx / length;
        spot.y += kSearchDistances[step] * dy / length;
        return spot;
    }
    const uint64_t around = step - kStepsTowardPlayer;
    const float distance = kSearchDistances[around >> 3];
    const float angle = static_cast<float>(around & 7) * 45.0f * kDegreesToRadians;
    spot.x += distance * std::sin(angle);
    spot.y += distance * std::cos(angle);
    return spot;
}

Status search_on(PlacedObject& object, uint64_t step, const Vector3& player) {
    const EntityHandle entity = *object.entity;
    if (step >= kSearchSteps) {
        if (Status placed = place_entity_at(entity, object.wanted); !placed) return placed;
        object.state = PlacingStage::GivenUp;
        logf(
            "placing: {} at {:.2f} {:.2f} {:.2f} is in no room and no place within 10 cm is: the "
            "game does not draw it there",
            find_furniture_name(object.model), object.wanted.x, object.wanted.y, object.wanted.z);
        return {};
    }
    const Vector3 spot = search_spot(object, step, player);
    if (Status placed = place_entity_at(entity, spot); !placed) return placed;
    object.state = PlacingStage::Searching;
    object.candidate = spot;
    object.step = step;
    return {};
}

// The spot a search found becomes the one the object is wanted at.
void settle_at_candidate(PlacedObject& object) {
    logf(
        "placing: {} at {:.2f} {:.2f} {:.2f} was in no room, so not drawn: now at {:.3f} {:.3f} "
        "{:.2f}",
        find_furniture_name(object.model), object.wanted.x, object.wanted.y, object.wanted.z,
        object.candidate.x, object.candidate.y, object.candidate.z);
    const PieceAction add = PieceAdd{object.heading, object.tint};
    push_styling_record(object.key, PieceChange{add, object.model, 0, object.wanted},
                        PieceChange{add, object.model, 0, object.candidate});
    object.wanted = object.candidate;
}

Status check_room(PlacedObject& object, const Vector3& player) {
    const EntityHandle entity = *object.entity;
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return {};
    auto room = get_entity_room(entity);
    if (!room) return fail(room.error());
    if (*room != 0) {
        if (object.state == PlacingStage::Searching) settle_at_candidate(object);
        object.state = PlacingStage::Settled;
        return {};
    }
    switch (object.state) {
        case PlacingStage::Settled:
            object.state = PlacingStage::NoRoom;
            object.no_room_checks = 1;
            return {};
        case PlacingStage::NoRoom:
            if (object.no_room_checks < kNoRoomChecksBeforeSearch) {
                ++object.no_room_checks;
                return {};
            }
            return search_on(object, 0, player);
        case PlacingStage::Searching:
            return search_on(object, object.step + 1, player);
        case PlacingStage::GivenUp:
            return {};
    }
    return {};
}

Status check_rooms() {
    PlacedObjects& objects = placed_objects();
    {
        // Nothing to look at: the player is not even asked for.
        std::lock_guard lock(objects.mutex);
        if (std::none_of(objects.list.begin(), objects.list.end(),
                         [](const PlacedObject& object) { return object.entity.has_value(); })) {
            return {};
        }
    }
    auto player = get_player_position();
    if (!player) return fail(player.error());
    const auto change = change_placed_objects(objects);
    for (PlacedObject& object : objects.list) {
        if (!object.entity) continue;
        if (Status checked = check_room(object, *player); !checked) return checked;
    }
    return {};
}

}  // namespace

void placing_tick() {
    take_made_objects();
    PlacingChecks& checks = placing_checks();
    const Instant moment = tick_now();
    if (!checks.next_check.is_due(moment)) return;  // the lock only when the check is due
    std::lock_guard lock(checks.mutex);
    if (checks.next_check && moment < *checks.next_check) return;
    checks.next_check = moment + kCheckEvery;
    if (Status checked = check_rooms(); !checked) {
        logf("placing: the placed pieces' rooms are not kept: {}", checked.error());
        checks.next_check = moment + kPauseAfterFailure;
    }
}

}  // namespace marrowick
