#include "game/world/entities.hpp"

#include <cmath>

#include "game/world/mod_memory.hpp"
#include "natives/native_call.hpp"

namespace sim {
namespace {

constexpr uint64_t kPresent = 0xd1f0e9882bd42914;
constexpr uint64_t kVisible = 0x805bfb3500369134;
constexpr uint64_t kType = 0x5b994b1f68096953;
constexpr uint64_t kModel = 0x6def2c9a2589560c;
constexpr uint64_t kPosition = 0x6c660bb25792a0f9;
constexpr uint64_t kHeading = 0x91d0aaf83dcf226a;
constexpr uint64_t kSetHeading = 0xba3b9ae430d463f9;
constexpr uint64_t kRoom = 0x14ad5039f891b91f;
constexpr uint64_t kInterior = 0xa89b909e4be89767;
constexpr uint64_t kScriptEntity = 0x5b4d4934a2e49b9e;
constexpr uint64_t kPopulation = 0x492847a4521d779d;
constexpr uint64_t kOwnerScript = 0x8f49ac9944bf22dd;
constexpr uint64_t kScriptPair = 0x55b7a478431ada8f;
constexpr uint64_t kTripleFirst = 0x442ff77c7fbbda3b;
constexpr uint64_t kTripleSecond = 0x742f4121381b7f0;
constexpr uint64_t kTripleThird = 0xebac5302b9e1929d;
constexpr uint64_t kSetting = 0x37b27ed0e86b4b03;
constexpr uint64_t kSecondSetting = 0x294e68ab82610485;
constexpr uint64_t kPlace = 0x8a3bb2fcb3507760;
constexpr uint64_t kOrder = 0x15bcf836160842c5;
constexpr uint64_t kClaim = 0xf7d1a79123e63d77;
constexpr uint64_t kDelete = 0x42e65b68b32c7387;
constexpr uint64_t kPlayerPed = 0x6471f11ff69d8a77;
constexpr uint64_t kPedState = 0xcc532654bf7ae433;
constexpr uint64_t kPedFlag = 0x566d8862467ff9e2;
constexpr uint64_t kNear = 0xeebc537984918413;
constexpr uint64_t kPedGroup = 0xc2afef69cd5e1c47;
constexpr uint64_t kPlayerGroup = 0xda47d31e9be29968;
constexpr uint64_t kRelationshipGroup = 0x9d26a0fb82422fb7;
constexpr uint64_t kSetRelationshipGroup = 0x7d62226d37f58b53;
constexpr uint64_t kBlockingEvents = 0x9268240b607556b2;
constexpr uint64_t kFixtureModel = 0xa837dd93cb2953ee;
constexpr uint64_t kPedExists = 0x4c80a64dfe011982;
constexpr uint64_t kPedDown = 0x7736afc7cce82124;
constexpr uint64_t kPedTaken = 0xa7e3a4aab81b1688;
constexpr uint64_t kPedAway = 0xe3b205c046d5efd;
constexpr uint64_t kStatic = 0x5f09479e79b97520;
constexpr uint64_t kMission = 0xb24b442eec7e6f09;
constexpr uint64_t kAttached = 0x40a63f48119529c5;
constexpr uint64_t kDoor = 0xb462b7d1ccf5fd3e;
constexpr uint64_t kObjectModel = 0x4745bdc452b1af1;

constexpr uint64_t kTypeNoise = 0x7700;
// A 32-bit answer whose low byte alone would say the opposite: yes as 0x100, and for the static
// test (which wants exactly 1) no as 0x101.
constexpr uint32_t kYesWithoutLowByte = 0x100;
constexpr uint32_t kNotOneWithLowByte = 0x101;

float distance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Entity& Entities::add(Entity entity) {
    const uint64_t n = next_++;
    entity.handle = {0x100 + n, 0xE1E1000000000000 | n};
    return list_.emplace_back(std::move(entity));
}

Entity* Entities::find(const EntityHandle& handle) {
    for (Entity& entity : list_) {
        if (entity.handle == handle) return &entity;
    }
    return nullptr;
}

EntityHandle Entities::player_handle() {
    if (!player_) player_ = add(Entity{}).handle;
    return *player_;
}

Entity& Entities::player() {
    return *find(player_handle());
}

void Entities::install(NativeRegistry& natives, Problems& problems) {
    // A native of one entity that answers one cell from it (0 when the entity is unknown or
    // gone).
    auto per_entity = [&](uint64_t hash, const char* name, uint32_t cells, auto answer) {
        add_native(natives, problems, hash, name, cells, 1, [this, answer](NativeContext& call) {
            Entity* entity = find(entity_argument(call, 0));
            if (entity != nullptr && entity->deleted) entity = nullptr;
            call.results[0] = answer(entity);
        });
    };
    auto flag_of = [](bool Entity::*field, bool one_byte) {
        return [field, one_byte](const Entity* entity) {
            const bool value = entity != nullptr && entity->*field;
            return one_byte ? byte_answer(value) : word_answer(value ? 1 : 0);
        };
    };
    auto check_cell = [&problems](const NativeContext& call, size_t index, uint64_t expected,
                                  const char* name) {
        if (call.arguments[index] != expected) {
            problems.addf("{}: cell {} is {:#x}, not {:#x}", name, index, call.arguments[index],
                          expected);
        }
    };

    per_entity(kPresent, "entity_present", 2,
               [](const Entity* e) { return byte_answer(e != nullptr && e->present); });
    per_entity(kVisible, "entity_visible", 2, flag_of(&Entity::visible, true));
    per_entity(kType, "entity_type", 2,
               [](const Entity* e) { return kTypeNoise | (e == nullptr ? 0 : e->type); });
    per_entity(kModel, "entity_model", 2, [](const Entity* e) { return e ? e->model : 0; });
    per_entity(kHeading, "entity_heading", 2, [](const Entity* e) {
        return kHighNoise | marrowick::float_cell(e ? e->heading : 0.0f);
    });
    per_entity(kRoom, "entity_room", 2,
               [](const Entity* e) { return word_answer(e ? e->room : 0); });
    per_entity(kInterior, "entity_interior", 2,
               [](const Entity* e) { return word_answer(e ? e->interior : 0); });
    per_entity(kScriptEntity, "entity_script", 2,
               [](const Entity* e) { return e ? e->script_entity : 0; });
    per_entity(kPopulation, "entity_population", 2,
               [](const Entity* e) { return word_answer(e ? e->population : 0); });
    per_entity(kPedState, "ped_state", 2, flag_of(&Entity::ped_state, false));
    per_entity(kPedFlag, "ped_flag", 2, flag_of(&Entity::ped_flag, false));
    per_entity(kRelationshipGroup, "ped_relationship_group", 2,
               [](const Entity* e) { return word_answer(e ? e->relationship_group : 0); });
    per_entity(kPedExists, "ped_exists", 2, flag_of(&Entity::ped_exists, false));
    per_entity(kPedTaken, "ped_taken", 2, flag_of(&Entity::ped_taken, false));
    per_entity(kPedAway, "ped_away", 2, flag_of(&Entity::ped_away, false));
    // The outdoor-object tests.
    auto yes_without_low_byte = [](bool Entity::*field) {
        return [field](const Entity* e) {
            return word_answer(e != nullptr && e->*field ? kYesWithoutLowByte : 0);
        };
    };
    per_entity(kStatic, "entity_static", 2, [](const Entity* e) {
        return word_answer(e != nullptr && e->static_object ? 1 : kNotOneWithLowByte);
    });
    per_entity(kMission, "entity_mission", 2, yes_without_low_byte(&Entity::mission));
    per_entity(kAttached, "entity_attached", 2, yes_without_low_byte(&Entity::attached));
    per_entity(kDoor, "entity_door", 2, yes_without_low_byte(&Entity::door));
    per_entity(kObjectModel, "object_model", 2, [](const Entity* e) {
        return word_answer(e ? static_cast<uint32_t>(e->model) : 0);
    });
    per_entity(kTripleThird, "entity_third_test", 2,
               [](const Entity* e) { return byte_answer(e != nullptr && e->triple[2]); });

    add_native(natives, problems, kPedDown, "ped_down", 3, 1, [=, this](NativeContext& call) {
        check_cell(call, 2, 0, "ped_down");
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = word_answer(e != nullptr && e->ped_down ? 1 : 0);
    });
    add_native(natives, problems, kTripleFirst, "entity_first_test", 3, 1,
               [=, this](NativeContext& call) {
                   check_cell(call, 2, 1, "entity_first_test");
                   const Entity* e = find(entity_argument(call, 0));
                   call.results[0] = word_answer(e != nullptr && e->triple[0] ? 1 : 0);
               });
    add_native(natives, problems, kTripleSecond, "entity_second_test", 3, 1,
               [=, this](NativeContext& call) {
                   check_cell(call, 2, 1, "entity_second_test");
                   const Entity* e = find(entity_argument(call, 0));
                   call.results[0] = byte_answer(e != nullptr && e->triple[1]);
               });
    add_native(natives, problems, kFixtureModel, "fixture_model", 3, 1,
               [=, this](NativeContext& call) {
                   check_cell(call, 2, 0xcfa764bc, "fixture_model");
                   const Entity* e = find(entity_argument(call, 0));
                   call.results[0] = byte_answer(e != nullptr && e->fixture_model);
               });
    add_native(natives, problems, kPosition, "entity_position", 3, 2,
               [=, this](NativeContext& call) {
                   check_cell(call, 2, 0, "entity_position");
                   const Entity* e = find(entity_argument(call, 0));
                   answer_position(call, 0, e ? e->position : Vector3{});
               });
    add_native(natives, problems, kOwnerScript, "entity_owner_script", 3, 2,
               [=, this](NativeContext& call) {
                   check_cell(call, 2, ~uint64_t{0}, "entity_owner_script");
                   const Entity* e = find(entity_argument(call, 0));
                   call.results[0] = e ? e->owner_script[0] : 0;
                   call.results[1] = e ? e->owner_script[1] : 0;
               });
    add_native(
        natives, problems, kScriptPair, "entity_script_pair", 4, 0,
        [this, &problems](NativeContext& call) {
            auto number = read_mod_bytes<4>(call.arguments[2]);
            auto name = read_mod_bytes<16>(call.arguments[3]);
            if (!number || !name || !all_bytes(*number, 0, 4, 0) || !all_bytes(*name, 0, 16, 0)) {
                return problems.add("entity_script_pair: the places were not cleared");
            }
            const Entity* e = find(entity_argument(call, 0));
            if (e == nullptr) return;
            write_mod_memory(call.arguments[2], &e->script_number, 4);
            write_mod_memory(call.arguments[3], e->script_name.data(), 16);
        });
    auto setting = [this, &natives, &problems](uint64_t hash, const char* name) {
        add_native(natives, problems, hash, name, 3, 0,
                   [this, hash, name, &problems](NativeContext& call) {
                       if ((call.arguments[2] >> 32) != 0)
                           problems.addf("{}: the value has a high half", name);
                       if (Entity* e = find(entity_argument(call, 0))) {
                           e->settings.emplace_back(hash, static_cast<uint32_t>(call.arguments[2]));
                       }
                   });
    };
    setting(kSetting, "entity_setting");
    setting(kSecondSetting, "entity_second_setting");
    add_native(natives, problems, kPlace, "entity_place", 8, 0,
               [this, &problems](NativeContext& call) {
                   const Vector3 to = position_argument(call, 2, problems, "entity_place");
                   if (call.arguments[4] != 0 || call.arguments[5] != 0 || call.arguments[6] != 0 ||
                       call.arguments[7] != marrowick::float_cell(-1.0f)) {
                       problems.add("entity_place: the last four cells are not 0, 0, 0, -1.0");
                   }
                   if (Entity* e = find(entity_argument(call, 0))) {
                       e->position = to;
                       ++e->placements;
                   }
               });
    add_native(natives, problems, kSetHeading, "entity_set_heading", 3, 0,
               [this, &problems](NativeContext& call) {
                   if ((call.arguments[2] >> 32) != 0)
                       problems.add("entity_set_heading: the heading has a high half");
                   if (Entity* e = find(entity_argument(call, 0))) {
                       e->heading = marrowick::cell_float(call.arguments[2]);
                   }
               });
    add_native(
        natives, problems, kOrder, "ped_order", 8, 0, [this, &problems](NativeContext& call) {
            const Vector3 to = position_argument(call, 2, problems, "ped_order");
            if ((call.arguments[4] >> 32) != 0 || call.arguments[5] != 0 ||
                call.arguments[6] != 0 || call.arguments[7] != marrowick::float_cell(-1.0f)) {
                problems.add("ped_order: the last four cells are not value, 0, 0, -1.0");
            }
            if (Entity* e = find(entity_argument(call, 0))) {
                e->order = PedOrder{to, marrowick::cell_float(call.arguments[4])};
            }
        });
    add_native(natives, problems, kClaim, "entity_claim", 4, 0, [=, this](NativeContext& call) {
        check_cell(call, 2, 1, "entity_claim");
        check_cell(call, 3, 1, "entity_claim");
        if (Entity* e = find(entity_argument(call, 0))) e->claimed = true;
    });
    add_native(natives, problems, kDelete, "entity_delete", 1, 0,
               [this, &problems](NativeContext& call) {
                   std::array<uint64_t, 2> cells{};
                   if (!read_mod_memory(call.arguments[0], cells.data(), sizeof cells)) {
                       return problems.add("entity_delete: the entity's cells cannot be read");
                   }
                   Entity* e = find({cells[0], cells[1]});
                   // The game removes only an entity that the script made its own.
                   if (e == nullptr || e->deleted || !e->claimed) return;
                   e->deleted = true;
                   e->present = false;
                   const std::array<uint64_t, 2> cleared{};
                   write_mod_memory(call.arguments[0], cleared.data(), sizeof cleared);
               });
    add_native(natives, problems, kPlayerPed, "player_ped", 0, 2, [this](NativeContext& call) {
        const EntityHandle player = player_handle();
        call.results[0] = player.first;
        call.results[1] = player.second;
    });
    add_native(natives, problems, kNear, "ped_near", 6, 1, [=, this](NativeContext& call) {
        check_cell(call, 4, 1, "ped_near");
        check_cell(call, 5, 0, "ped_near");
        const Entity* a = find(entity_argument(call, 0));
        const Entity* b = find(entity_argument(call, 2));
        const bool near = a != nullptr && b != nullptr && !a->deleted && !b->deleted &&
                          distance(a->position, b->position) <= near_distance;
        call.results[0] = word_answer(near ? 1 : 0);
    });
    add_native(natives, problems, kPedGroup, "ped_group", 2, 2, [this](NativeContext& call) {
        const Entity* e = find(entity_argument(call, 0));
        call.results[0] = e ? e->group[0] : 0;
        call.results[1] = e ? e->group[1] : 0;
    });
    add_native(natives, problems, kPlayerGroup, "player_group", 0, 2, [this](NativeContext& call) {
        call.results[0] = player_group[0];
        call.results[1] = player_group[1];
    });
    add_native(natives, problems, kSetRelationshipGroup, "SET_PED_RELATIONSHIP_GROUP_HASH", 3, 0,
               [this, &problems](NativeContext& call) {
                   if ((call.arguments[2] >> 32) != 0) {
                       problems.add("relationship group: the hash has a high half");
                   }
                   if (Entity* e = find(entity_argument(call, 0))) {
                       e->relationship_group = static_cast<uint32_t>(call.arguments[2]);
                   }
               });
    add_native(natives, problems, kBlockingEvents, "SET_BLOCKING_OF_NON_TEMPORARY_EVENTS", 3, 0,
               [this, &problems](NativeContext& call) {
                   if (call.arguments[2] > 1) problems.add("blocking events: not 0 or 1");
                   if (Entity* e = find(entity_argument(call, 0))) {
                       e->blocking_events = call.arguments[2] == 1;
                   }
               });
}

}  // namespace sim
