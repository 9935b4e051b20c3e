/*
 * Keeps the list of the world's entities and answers the natives that read or change them. Natives
 * find an entity by its two-cell handle, report argument cells that differ from what is expected,
 * and mostly carry on afterwards. Poses go through give_pose, which can hold back an object's move
 * until next_frame has run often enough. Deleted entities stay in the list with a mark, so a
 * handler that must ignore them has to test for it. The handlers capture this object and the
 * problems by reference, so both must outlive the registry's use of them.
 */
#include "game/world/entities.hpp"

#include <algorithm>
#include <cmath>

#include "game/script_engine.hpp"
#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

// Lies above the low byte, so a type of 3 is answered as 0x7703 and a reader has to cut the answer
// down to its byte.
constexpr uint64_t kTypeNoise = 0x7700;
// The static test wants exactly 1: no is a word whose low byte alone would say yes.
constexpr uint32_t kNotOneWithLowByte = 0x101;
// The scenario of the sleep at a bed, in the third cell of the scenario native.
constexpr uint64_t kSleepScenario = 0xcfa764bc;
// The task of sitting on a chair: the walk's third cell, and the task test's.
constexpr uint64_t kChairTask = 0x3168e410;

float distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Overwrites whatever handle the given entity had. With a count of 5 the handle is index 0x105 and
// tag 0xE1E1000000000005, so a test that compares only one of the two cells can be told apart from
// one that compares both.
Entity& Entities::add(Entity entity) {
    const uint64_t n = next_++;
    entity.handle = {0x100 + n, 0xE1E1000000000000 | n};
    return list_.emplace_back(std::move(entity));
}

// Either part may be absent, which leaves that part of the pose alone. Peds and vehicles change at
// once; objects wait when object_move_frames is above 0.
void Entities::give_pose(Entity& entity, std::optional<Vector3> to, std::optional<float> heading) {
    if (object_move_frames == 0 || entity.type != kObjectType) {
        if (to) entity.position = *to;
        if (heading) entity.heading = *heading;
        return;
    }
    // Holds the handle and not a pointer, so the entity is looked up afresh when the move is due.
    pending_poses_.push_back({entity.handle, to, heading, object_move_frames});
}

void Entities::next_frame() {
    std::vector<PendingPose> waiting;
    for (PendingPose& pending : pending_poses_) {
        // Counts down before the test, so a delay of 1 takes effect on the next call. A delay of 0
        // would wrap here, but give_pose does not queue those.
        if (--pending.frames_left > 0) {
            waiting.push_back(pending);
            continue;
        }
        // Moves due in the same frame apply in the order they were asked, so the last one decides.
        if (Entity* e = find(pending.handle)) {
            if (pending.to) e->position = *pending.to;
            if (pending.heading) e->heading = *pending.heading;
        }
    }
    pending_poses_ = std::move(waiting);
}

// True from the moment a pose is queued until the frame that applies it, also for a change of
// heading alone.
bool Entities::is_moving(const EntityHandle& handle) const {
    return std::any_of(pending_poses_.begin(), pending_poses_.end(),
                       [&](const PendingPose& pending) { return pending.handle == handle; });
}

// Also returns entities marked deleted; callers that care must test the mark themselves. The
// result is null for an unknown handle.
Entity* Entities::find(const EntityHandle& handle) {
    for (Entity& entity : list_) {
        if (entity.handle == handle) return &entity;
    }
    return nullptr;
}

// The player is made on first need, so asking for the handle can add an entity to the list.
EntityHandle Entities::player_handle() {
    if (!player_) player_ = add(Entity{}).handle;
    return *player_;
}

// Zones include their borders, and the first one in the list that holds the point wins where zones
// overlap. Outside them all, the entity's own room field is the answer.
uint32_t Entities::room_of(const Entity& entity) const {
    const Vector3& p = entity.position;
    for (const RoomZone& zone : rooms) {
        if (p.x >= zone.minimum.x && p.x <= zone.maximum.x && p.y >= zone.minimum.y &&
            p.y <= zone.maximum.y && p.z >= zone.minimum.z && p.z <= zone.maximum.z) {
            return zone.room;
        }
    }
    return entity.room;
}

// The former player stays in the list under its old handle, so handles that a script kept still
// find it, but they no longer equal the player's.
Entity& Entities::switch_player() {
    player_ = add(Entity{}).handle;
    return player();
}

Entity& Entities::player() {
    return *find(player_handle());
}

// The vehicle's owner cells are the player's handle, which is why that handle is fetched first; it
// may have to create the player.
Entity& Entities::add_player_vehicle(const Vector3& at) {
    const EntityHandle driver = player_handle();
    Entity made;
    made.type = kVehicleType;
    made.position = at;
    Entity& vehicle = add(std::move(made));
    vehicle.owner_script = {driver.index, driver.tag};
    player_vehicle = vehicle.handle;
    return vehicle;
}

// Unlike add_player_vehicle, this leaves the player's vehicle unchanged and sets no owner.
Entity& Entities::add_parked_car(const Vector3& at, uint64_t model) {
    Entity car;
    car.type = kVehicleType;
    car.model = model;
    car.position = at;
    car.population = 6;
    return add(std::move(car));
}

void Entities::install(NativeRegistry& natives, Problems& problems) {
    // A native of one entity that answers one cell from it (0 when the entity is unknown or
    // gone).
    auto per_entity = [&](const NativeDef& native, auto answer) {
        // The answer function is copied into the handler because this helper's parameters are gone
        // once install returns.
        add_native(natives, problems, native, [this, answer](NativeContext& call) {
            Entity* entity = find(entity_argument(call, 0));
            // A deleted entity is turned into null, so each answer function has one case to handle
            // for both unknown and gone.
            if (entity != nullptr && entity->deleted) entity = nullptr;
            call.results[0] = answer(entity);
        });
    };
    // Builds an answer function from a pointer to a bool member; null reads as false. The second
    // argument picks the byte form of the answer or the bool form.
    auto flag_of = [](bool Entity::*field, bool one_byte) {
        return [field, one_byte](const Entity* entity) {
            const bool value = entity != nullptr && entity->*field;
            return one_byte ? byte_answer(value) : bool_answer(value);
        };
    };
    // Only reports the mismatch. The handler that calls it goes on and answers as usual.
    auto check_cell = [&problems](const NativeContext& call, size_t index, uint64_t expected,
                                  const char* name) {
        if (call.arguments[index] != expected) {
            problems.addf("{}: cell {} is {:#x}, not {:#x}", name, index, call.arguments[index],
                          expected);
        }
    };

    per_entity(native::kEntityPresent,
               [](const Entity* e) { return byte_answer(e != nullptr && e->present); });
    per_entity(native::kEntityVisible, flag_of(&Entity::visible, true));
    per_entity(native::kEntityType,
               [](const Entity* e) { return kTypeNoise | (e == nullptr ? 0 : e->type); });
    per_entity(native::kEntityModel, [](const Entity* e) { return e ? e->model : 0; });
    per_entity(native::kEntityHeading,
               [](const Entity* e) { return kHighNoise | float_cell(e ? e->heading : 0.0f); });
    // Worked out from the position at each call, so moving an entity into another zone changes its
    // room with no further step.
    per_entity(native::kEntityRoom,
               [this](const Entity* e) { return word_answer(e ? room_of(*e) : 0); });
    per_entity(native::kEntityInterior,
               [](const Entity* e) { return word_answer(e ? e->interior : 0); });
    per_entity(native::kEntityScript, [](const Entity* e) { return e ? e->script_entity : 0; });
    per_entity(native::kEntityPopulation,
               [](const Entity* e) { return word_answer(e ? e->population : 0); });
    per_entity(native::kPedState, flag_of(&Entity::ped_state, false));
    per_entity(native::kPedFlag, flag_of(&Entity::ped_flag, false));
    per_entity(native::kPedRelationshipGroup,
               [](const Entity* e) { return word_answer(e ? e->relationship_group : 0); });
    per_entity(native::kPedExists, flag_of(&Entity::ped_exists, false));
    per_entity(native::kPedTaken, flag_of(&Entity::ped_taken, false));
    per_entity(native::kPedAway, flag_of(&Entity::ped_away, false));
    // The outdoor-object tests.
    per_entity(native::kEntityStatic, [](const Entity* e) {
        return word_answer(e != nullptr && e->static_object ? 1 : kNotOneWithLowByte);
    });
    per_entity(native::kEntityMission, flag_of(&Entity::mission, false));
    per_entity(native::kEntityAttached, flag_of(&Entity::attached, false));
    per_entity(native::kEntityDoor, flag_of(&Entity::door, false));
    per_entity(native::kObjectModel, [](const Entity* e) {
        if (e == nullptr) return word_answer(0);
        // A tinted object answers its tint, even when that is 0, as for a newly created object.
        // Otherwise the low 32 bits of the model are given, which drops the noise above the hash.
        return word_answer(e->tinted ? e->tint : static_cast<uint32_t>(e->model));
    });
    per_entity(native::kEntityThirdTest,
               [](const Entity* e) { return byte_answer(e != nullptr && e->triple[2]); });

    add_native(natives, problems, native::kPedDown, [=, this](NativeContext& call) {
        check_cell(call, 2, 0, "ped_down");
        // Looks the ped up directly and not through per_entity, so a ped marked deleted still
        // answers from its field.
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = bool_answer(e != nullptr && e->ped_down);
    });
    add_native(natives, problems, native::kEntityFirstTest, [this, &problems](NativeContext& call) {
        if (call.arguments[2] > 1) problems.add("entity_first_test: cell 2 is neither 0 nor 1");
        const Entity* e = find(entity_argument(call, 0));
        const bool answer =
            e != nullptr && (call.arguments[2] == 1 ? e->triple[0] : e->first_test_zero);
        call.results[0] = bool_answer(answer);
    });
    add_native(natives, problems, native::kEntitySecondTest, [=, this](NativeContext& call) {
        check_cell(call, 2, 1, "entity_second_test");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = byte_answer(e != nullptr && e->triple[1]);
    });
    // Whether the ped runs the task or plays the scenario of the hash: the chair task, the sleep
    // state of a bed, else an idle action, which plays while the last one given has that hash
    // and still runs.
    add_native(natives, problems, native::kFixtureModel, [this, &problems](NativeContext& call) {
        if ((call.arguments[2] >> 32) != 0) problems.add("fixture_model: the hash has a high half");
        const auto hash = static_cast<uint32_t>(call.arguments[2]);
        const Entity* e = find(entity_argument(call, 0));
        bool plays = false;
        // The chair and sleep hashes are tried first and have their own flags. For other hashes
        // only the latest idle action counts: after actions A and then B, asking for A says no.
        if (e != nullptr && hash == kChairTask) {
            plays = e->chair_task;
        } else if (e != nullptr && hash == 0xcfa764bc) {
            plays = e->fixture_model;
        } else if (e != nullptr && !e->idle_actions.empty()) {
            plays = e->idle_action_running && e->idle_actions.back().action == hash;
        }
        call.results[0] = byte_answer(plays);
    });
    per_entity(native::kPedFleeing, flag_of(&Entity::fleeing, false));
    add_native(natives, problems, native::kPedWander, [this, &problems](NativeContext& call) {
        const Vector3 centre = position_argument(call, 2, problems, "ped_wander");
        for (size_t cell : {4, 5, 6}) {
            if ((call.arguments[cell] >> 32) != 0) {
                problems.addf("ped_wander: cell {} has a high half", cell);
            }
        }
        if (call.arguments[5] != float_cell(1.0f) || call.arguments[6] != float_cell(3.0f) ||
            call.arguments[7] != 0) {
            problems.add("ped_wander: the last three cells are not 1.0, 3.0, 0");
        }
        // Wanders pile up in a list, so a test can count repeated orders; a deleted ped gets none.
        if (Entity* e = find(entity_argument(call, 0)); e != nullptr && !e->deleted) {
            e->wanders.push_back({centre, cell_float(call.arguments[4])});
        }
    });
    add_native(natives, problems, native::kEntityPosition, [=, this](NativeContext& call) {
        check_cell(call, 2, 0, "entity_position");
        const Entity* e = find(entity_argument(call, 0));
        // An unknown entity answers the point 0, 0, 0, which a caller cannot tell from a real
        // entity standing there.
        answer_position(call, 0, e ? e->position : Vector3{});
    });
    add_native(natives, problems, native::kEntityOwnerScript, [=, this](NativeContext& call) {
        check_cell(call, 2, ~uint64_t{0}, "entity_owner_script");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = e ? e->owner_script[0] : 0;
        call.results[1] = e ? e->owner_script[1] : 0;
    });
    add_native(
        natives, problems, native::kEntityScriptPair, [this, &problems](NativeContext& call) {
            auto number = read_mod_bytes<4>(call.arguments[2]);
            auto name = read_mod_bytes<16>(call.arguments[3]);
            // Both places, 4 and 16 bytes, must be readable and zero beforehand. For an unknown
            // entity they are left untouched, so the caller then reads zeros and not stale data.
            if (!number || !name || !all_bytes(*number, 0, 4, 0) || !all_bytes(*name, 0, 16, 0)) {
                return problems.add("entity_script_pair: the places were not cleared");
            }
            const Entity* e = find(entity_argument(call, 0));
            if (e == nullptr) return;
            write_mod_memory(call.arguments[2], &e->script_number, 4);
            write_mod_memory(call.arguments[3], e->script_name.data(), 16);
        });
    // Registers one handler for each on/off setting. Hash and name are copied into it, and the
    // hash later tells which field the value changes.
    auto setting = [this, &natives, &problems](const NativeDef& native) {
        add_native(natives, problems, native,
                   [this, hash = native.hash, name = native.name, &problems](NativeContext& call) {
                       if ((call.arguments[2] >> 32) != 0)
                           problems.addf("{}: the value has a high half", name);
                       if (Entity* e = find(entity_argument(call, 0))) {
                           const auto value = static_cast<uint32_t>(call.arguments[2]);
                           // Keeps every setting sent, repeats included, in order of arrival.
                           e->settings.emplace_back(hash, value);
                           // The first setting is whether the entity is drawn.
                           if (hash == native::kEntitySetting.hash) {
                               // A ped made unseen stays hidden whatever value is sent, while the
                               // call is still recorded above.
                               e->visible = value != 0 && !e->stays_unseen;
                           }
                           if (hash == native::kEntitySecondSetting.hash) e->frozen = value != 0;
                       }
                   });
    };
    setting(native::kEntitySetting);
    setting(native::kEntitySecondSetting);
    add_native(natives, problems, native::kEntityPlace, [this, &problems](NativeContext& call) {
        const Vector3 to = position_argument(call, 2, problems, "entity_place");
        if (call.arguments[4] != 0 || call.arguments[5] != 0 || call.arguments[6] != 0 ||
            call.arguments[7] != float_cell(-1.0f)) {
            problems.add("entity_place: the last four cells are not 0, 0, 0, -1.0");
        }
        if (Entity* e = find(entity_argument(call, 0))) {
            give_pose(*e, to, std::nullopt);
            // Counts the call and not the arrival: for a delayed object the count rises before the
            // position changes.
            ++e->placements;
        }
    });
    add_native(natives, problems, native::kEntityTint, [this, &problems](NativeContext& call) {
        if ((call.arguments[2] >> 32) != 0) problems.add("entity_tint: the tint has a high half");
        if (Entity* e = find(entity_argument(call, 0))) {
            e->tint = static_cast<uint32_t>(call.arguments[2]);
            // From here on the object-model native answers the tint in place of the model, also
            // for a tint of 0.
            e->tinted = true;
        }
    });
    add_native(natives, problems, native::kEntityOutline, [this, &problems](NativeContext& call) {
        if (call.arguments[2] > 1 || call.arguments[4] != 0) {
            problems.add("entity_outline: the switch is not 0 or 1, or the last cell is not 0");
        }
        if (Entity* e = find(entity_argument(call, 0))) {
            e->outlined = call.arguments[2] == 1;
            // Two floats share this cell, the first strength in the low half: 0x3F8000003F000000
            // gives 0.5 and then 1.0.
            const uint64_t packed = call.arguments[3];
            e->outline_strengths[0] = cell_float(packed & 0xFFFFFFFFu);
            e->outline_strengths[1] = cell_float(packed >> 32);
            ++e->outline_calls;
        }
    });
    add_native(natives, problems, native::kEntityAlpha, [this, &problems](NativeContext& call) {
        if (call.arguments[2] > 255 || call.arguments[3] != 0) {
            problems.add("entity_alpha: the alpha is not a byte, or the last cell is not 0");
        }
        if (Entity* e = find(entity_argument(call, 0))) {
            // A value above 255 is reported, yet its low 32 bits are still stored.
            e->alpha = static_cast<uint32_t>(call.arguments[2]);
        }
    });
    add_native(natives, problems, native::kEntitySetHeading,
               [this, &problems](NativeContext& call) {
                   if ((call.arguments[2] >> 32) != 0)
                       problems.add("entity_set_heading: the heading has a high half");
                   if (Entity* e = find(entity_argument(call, 0))) {
                       // Passes no position, so a move already queued for the same object keeps
                       // its own target.
                       give_pose(*e, std::nullopt, cell_float(call.arguments[2]));
                   }
               });
    add_native(natives, problems, native::kPedOrder, [this, &problems](NativeContext& call) {
        const Vector3 to = position_argument(call, 2, problems, "ped_order");
        if ((call.arguments[4] >> 32) != 0 || call.arguments[5] != 0 || call.arguments[6] != 0 ||
            call.arguments[7] != float_cell(-1.0f)) {
            problems.add("ped_order: the last four cells are not value, 0, 0, -1.0");
        }
        if (Entity* e = find(entity_argument(call, 0))) {
            // Replaces the previous order, so only the latest one can be read back.
            e->order = PedOrder{to, cell_float(call.arguments[4])};
        }
    });
    // One native sets a ped to a scenario at a point: the sleep at a bed by its scenario's hash
    // in the third cell, else an animal's idle action.
    add_native(natives, problems, native::kPedIdleAction, [this, &problems](NativeContext& call) {
        // Compares the whole cell. A sleep hash with anything in its high half falls through to
        // the idle action, where the high half is reported.
        if (call.arguments[2] == kSleepScenario) {
            SleepAtBed sleep{entity_argument(call, 0),
                             position_argument(call, 3, problems, "sleep_at_bed"),
                             cell_float(call.arguments[5]),
                             {}};
            for (size_t i = 0; i < sleep.values.size(); ++i)
                sleep.values[i] = call.arguments[6 + i];
            // Stored before the ped is looked up, so a request for an unknown ped is recorded as
            // well as reported.
            sleeps_at_bed.push_back(sleep);
            Entity* e = find(sleep.ped);
            if (e == nullptr) return problems.add("sleep_at_bed: no such ped");
            // This is the flag that the task test reads for the sleep hash.
            e->fixture_model = true;
            // The ped ends up 1.0 above the point asked for: a mattress at z 20.0 puts it at z
            // 21.0.
            give_pose(*e, Vector3{sleep.mattress.x, sleep.mattress.y, sleep.mattress.z + 1.0f},
                      std::nullopt);
            return;
        }
        if (call.arguments[2] == kChairTask) {
            ChairWalk walk{entity_argument(call, 0),
                           position_argument(call, 3, problems, "chair_walk"),
                           cell_float(call.arguments[5]),
                           {}};
            if ((call.arguments[5] >> 32) != 0)
                problems.add("chair_walk: the facing has a high half");
            // The cells after the facing are kept raw, starting at cell 6, for a test to compare.
            for (size_t i = 0; i < walk.values.size(); ++i)
                walk.values[i] = call.arguments[6 + i];
            chair_walks.push_back(walk);
            Entity* e = find(walk.ped);
            if (e == nullptr) return problems.add("chair_walk: no such ped");
            e->chair_task = true;
            // The ped is put on the seat at once, with no walk in between. The facing is only
            // recorded in the request; the heading does not change.
            e->position = walk.seat;
            return;
        }
        const Vector3 at = position_argument(call, 3, problems, "ped_idle_action");
        for (size_t cell : {2, 5, 6, 7}) {
            if ((call.arguments[cell] >> 32) != 0) {
                problems.addf("ped_idle_action: cell {} has a high half", cell);
            }
        }
        const auto nap = static_cast<uint32_t>(call.arguments[7]);
        if (nap > 1) problems.add("ped_idle_action: the nap flag is neither 0 nor 1");
        if (call.arguments[8] != 0 || call.arguments[9] != 0 ||
            call.arguments[10] != float_cell(-1.0f) || call.arguments[11] != 0) {
            problems.add("ped_idle_action: the last four cells are not 0, 0, -1.0, 0");
        }
        if (Entity* e = find(entity_argument(call, 0))) {
            // Set together with the new entry, because the task test needs both the running flag
            // and a matching last action.
            e->idle_action_running = true;
            e->idle_actions.push_back({static_cast<uint32_t>(call.arguments[2]), at,
                                       cell_float(call.arguments[5]),
                                       static_cast<uint32_t>(call.arguments[6]), nap == 1});
        }
    });
    add_native(natives, problems, native::kEntityClaim, [=, this](NativeContext& call) {
        check_cell(call, 2, 1, "entity_claim");
        check_cell(call, 3, 1, "entity_claim");
        if (Entity* e = find(entity_argument(call, 0))) {
            // Deleting depends on this mark: an entity that was not claimed is left alone by the
            // delete native.
            e->claimed = true;
            // A ped becomes the calling script's own.
            if (const uint32_t script = ScriptEngine::entered_script_id();
                script != 0 && e->type == kPedType) {
                e->script_entity = script;
            }
        }
    });
    add_native(natives, problems, native::kEntityDelete, [this, &problems](NativeContext& call) {
        // The argument is the address of the script's two handle cells and not the handle itself,
        // since the native also has to clear them.
        std::array<uint64_t, 2> cells{};
        if (!read_mod_memory(call.arguments[0], cells.data(), sizeof cells)) {
            return problems.add("entity_delete: the entity's cells cannot be read");
        }
        Entity* e = find({cells[0], cells[1]});
        // The game removes only an entity that the script made its own.
        if (e == nullptr || e->deleted || !e->claimed) return;
        // The entity remains in the list; only its marks change, so later lookups by the old
        // handle still find it.
        e->deleted = true;
        e->present = false;
        const std::array<uint64_t, 2> cleared{};
        write_mod_memory(call.arguments[0], cleared.data(), sizeof cleared);
    });
    add_native(natives, problems, native::kPlayerPed, [this](NativeContext& call) {
        const EntityHandle player = player_handle();
        call.results[0] = player.index;
        call.results[1] = player.tag;
    });
    add_native(natives, problems, native::kPlayerVehicle, [this](NativeContext& call) {
        // Both cells are 0 as long as the player's vehicle is an empty handle.
        call.results[0] = player_vehicle.index;
        call.results[1] = player_vehicle.tag;
    });
    add_native(natives, problems, native::kLastDriver, [=, this](NativeContext& call) {
        check_cell(call, 2, ~uint64_t{0}, "vehicle_last_driver");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = e ? e->last_driver.index : 0;
        call.results[1] = e ? e->last_driver.tag : 0;
    });
    per_entity(native::kVehicleOccupied, flag_of(&Entity::occupied, false));
    per_entity(native::kPedWanted, [](const Entity* e) { return word_answer(e ? e->wanted : 0); });
    add_native(natives, problems, native::kVehicleDriveable, [=, this](NativeContext& call) {
        check_cell(call, 2, 1, "vehicle_driveable");
        check_cell(call, 3, 1, "vehicle_driveable");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = bool_answer(e != nullptr && !e->deleted && e->driveable);
    });
    add_native(natives, problems, native::kScriptWordHash, [this](NativeContext& call) {
        uint32_t hash = 0;
        for (const auto& [word, script] : script_word_hashes) {
            // The search does not stop at a match, so with duplicate words the last entry decides;
            // an unknown word gives 0.
            if (word == call.arguments[0]) hash = script;
        }
        call.results[0] = word_answer(hash);
    });
    add_native(natives, problems, native::kPedNear, [=, this](NativeContext& call) {
        check_cell(call, 4, 1, "ped_near");
        check_cell(call, 5, 0, "ped_near");
        const Entity* a = find(entity_argument(call, 0));
        const Entity* b = find(entity_argument(call, 2));
        // A distance equal to the limit still counts as near, and height counts as much as x and
        // y.
        const bool near = a != nullptr && b != nullptr && !a->deleted && !b->deleted &&
                          distance(a->position, b->position) <= near_distance;
        // The game answers the same for a ped that the other one hurt.
        const bool hurt = a != nullptr && b != nullptr && !a->deleted && a->hurt_by_player &&
                          b->handle == player_handle();
        call.results[0] = bool_answer(near || hurt);
    });
    add_native(natives, problems, native::kPedFights, [this](NativeContext& call) {
        const Entity* a = find(entity_argument(call, 0));
        const Entity* b = find(entity_argument(call, 2));
        // One-sided like the hurt test above: the first ped must be the fighter and the second the
        // player.
        const bool fights = a != nullptr && b != nullptr && !a->deleted && a->fights_player &&
                            b->handle == player_handle();
        call.results[0] = bool_answer(fights);
    });
    add_native(natives, problems, native::kPedStopFight, [=, this](NativeContext& call) {
        check_cell(call, 2, 1, "ped_stop_fight");
        check_cell(call, 3, 0, "ped_stop_fight");
        if (Entity* e = find(entity_argument(call, 0)); e != nullptr && !e->deleted) {
            // After this the fight native says no for the ped. The stop is counted even if it was
            // not fighting.
            e->fights_player = false;
            ++e->fight_stops;
        }
    });
    add_native(natives, problems, native::kPedGroup, [this](NativeContext& call) {
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = e ? e->group[0] : 0;
        call.results[1] = e ? e->group[1] : 0;
    });
    per_entity(native::kCharacterId,
               [](const Entity* e) { return word_answer(e ? e->character_id : 0); });
    add_native(natives, problems, native::kCharacterScript, [this, &problems](NativeContext& call) {
        const Entity* e = find(entity_argument(call, 0));
        const bool found = e != nullptr && e->story_script.has_value();
        // Without a story script the caller gets 0xFFFFFFFF and 0 in its two places and the answer
        // no.
        const std::array<uint32_t, 2> script =
            found ? *e->story_script : std::array<uint32_t, 2>{0xFFFFFFFF, 0};
        // The second place is written only if the first write succeeded, and the answer cell is
        // set only after both.
        if (!write_mod_memory(call.arguments[2], &script[0], 4) ||
            !write_mod_memory(call.arguments[3], &script[1], 4)) {
            return problems.add("character_script: the places cannot be written");
        }
        call.results[0] = bool_answer(found);
    });
    add_native(natives, problems, native::kPartnerAvailable,
               [this](NativeContext& call) { call.results[0] = bool_answer(partner_available); });
    add_native(natives, problems, native::kPlayerSwitching, [=, this](NativeContext& call) {
        check_cell(call, 2, 0, "player_switching");
        call.results[0] = bool_answer(player_switching);
    });
    add_native(natives, problems, native::kPedsTogether, [this](NativeContext& call) {
        const Entity* a = find(entity_argument(call, 0));
        const Entity* b = find(entity_argument(call, 2));
        // Uses its own limit, apart from the one of the nearness test, so a test can set the two
        // independently.
        call.results[0] = bool_answer(a != nullptr && b != nullptr && !a->deleted && !b->deleted &&
                                      distance(a->position, b->position) <= together_distance);
    });
    add_native(natives, problems, native::kPedBusy, [=, this](NativeContext& call) {
        check_cell(call, 2, 0, "ped_busy");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = bool_answer(e != nullptr && e->busy);
    });
    add_native(natives, problems, native::kPedTaskActive, [=, this](NativeContext& call) {
        check_cell(call, 2, 31, "ped_task_active");
        check_cell(call, 3, 0, "ped_task_active");
        check_cell(call, 4, 0, "ped_task_active");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = bool_answer(e != nullptr && e->task_active);
    });
    per_entity(native::kPedMoving, flag_of(&Entity::moving, false));
    add_native(natives, problems, native::kPlayerGroup, [this](NativeContext& call) {
        call.results[0] = player_group[0];
        call.results[1] = player_group[1];
    });
    add_native(natives, problems, native::kSetPedRelationshipGroup,
               [this, &problems](NativeContext& call) {
                   if ((call.arguments[2] >> 32) != 0) {
                       problems.add("relationship group: the hash has a high half");
                   }
                   if (Entity* e = find(entity_argument(call, 0))) {
                       // The value is stored even if the high half was reported; the group native
                       // reads it back from the same field.
                       e->relationship_group = static_cast<uint32_t>(call.arguments[2]);
                   }
               });
    add_native(natives, problems, native::kBlockingEvents, [this, &problems](NativeContext& call) {
        if (call.arguments[2] > 1) problems.add("blocking events: not 0 or 1");
        if (Entity* e = find(entity_argument(call, 0))) {
            // Only exactly 1 switches this on; a reported value such as 2 switches it off.
            e->blocking_events = call.arguments[2] == 1;
        }
    });
}

}  // namespace sim
