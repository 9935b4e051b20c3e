/*
 * Ties the parts of the world together: it registers their natives, links the parts that need one
 * another, and moves everything on one frame at a time. The registered handlers and the script
 * update hook hold the World's own address, so it must stay in place while the registry or the
 * script engine can call them. A frame lets the parts advance first, then moves the player, then
 * works out the interior if it follows the zones.
 */
#include "game/world/world.hpp"

#include <cmath>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

constexpr uint64_t kListNoise = 0x5EED5EED00000000;

// The first zone that holds the point; 0 for none.
uint32_t zone_at(const std::vector<InteriorZone>& zones, const Vector3& p) {
    // The bounds are inclusive on every side, and where zones overlap the order of the list
    // decides.
    for (const InteriorZone& zone : zones) {
        if (p.x >= zone.minimum.x && p.x <= zone.maximum.x && p.y >= zone.minimum.y &&
            p.y <= zone.maximum.y && p.z >= zone.minimum.z && p.z <= zone.maximum.z) {
            return zone.id;
        }
    }
    return 0;
}

}  // namespace

void World::walk_player_to(const Vector3& to, float metres_per_frame) {
    walk_ = Walk{to, metres_per_frame};
}

void World::drive_player_to(const Vector3& to, float metres_per_frame) {
    walk_ = Walk{to, metres_per_frame, true};
}

void World::next_frame() {
    inventories.next_frame();
    televisions.next_frame();
    drawables.next_frame();
    entities.next_frame();
    doors.next_frame();
    fridges.next_frame();
    gym.next_frame();
    // The step comes before the zone lookup below, so a player who crosses a border gets the new
    // interior in the same frame.
    if (walk_ || player_falls) move_player();
    if (player_interior_by_zones) {
        Entity& player = entities.player();
        player.interior = zone_at(interiors, player.position);
    }
}

void World::move_player() {
    Entity& player = entities.player();
    // The walk is kept, not dropped, so it goes on from here once the player is released.
    if (player.frozen) return;
    Vector3& at = player.position;
    if (!walk_) {
        constexpr float kStanding = 1.0f;
        // The position is 1 m above the feet, so the probe starts at the feet: at z 14 with ground
        // at 10 it starts from 13 and the player lands at 11 in a single frame. With no ground
        // found, z stays.
        if (auto ground = probes.ground_below(at.x, at.y, at.z - kStanding)) {
            at.z = *ground + kStanding;
        }
        return;
    }
    // Read now because arrival clears walk_ below, and the vehicle must still take that last step.
    const bool driving = walk_->driving;
    const float dx = walk_->to.x - at.x, dy = walk_->to.y - at.y, dz = walk_->to.z - at.z;
    const float left = std::sqrt(dx * dx + dy * dy + dz * dz);
    // At 4 m per frame, 10 m are covered as 4, 4 and 2, ending exactly on the target. A player
    // already there also takes this branch, which keeps the division below from meeting a zero
    // length.
    if (left <= walk_->metres_per_frame) {
        at = walk_->to;
        walk_.reset();
    } else {
        const float part = walk_->metres_per_frame / left;
        at = {at.x + dx * part, at.y + dy * part, at.z + dz * part};
    }
    if (!driving) return;
    if (Entity* vehicle = entities.find(entities.player_vehicle)) vehicle->position = at;
}

void World::install_sign_drawables(GameImage& image, PropCode& code) {
    drawables.install(image, code, entities, problems);
    drawables_installed_ = true;
}

void World::install_lamp_lights(GameImage& image, PropCode& props, LightCode& lights) {
    // The lamps rely on the entity records that the drawables install. Calling
    // install_sign_drawables after this would install them a second time.
    if (!drawables_installed_) install_sign_drawables(image, props);
    lamps.install_code(image, lights);
}

void World::install_drink_list(GameImage& image) {
    fridges.install_list(image);
}

void World::install_gym(GameImage& image, NativeRegistry& natives) {
    gym.install(image, natives, entities, problems);
}

void World::follow_frames(ScriptEngine& scripts) {
    scripts.on_update([this] { next_frame(); });
}

void World::install(NativeRegistry& natives) {
    inventories.install(natives, problems);
    entities.install(natives, problems);
    gates.install(natives, problems);
    hud.install(natives, problems);
    models.install(natives, problems);
    model_hides.install(natives, problems);
    probes.hides = &model_hides;
    probes.install(natives, problems, entities, models);
    camera.install(natives, problems);
    decals.install(natives, problems);
    map_icons.install(natives, problems);
    hud.on_icon_label = [this](uint64_t handle, const std::string& text) {
        map_icons.label(handle, text, problems);
    };
    prompts.install(natives, problems);
    vehicles.install(natives, problems, entities);
    world_parts.install(natives, problems);
    // Reads interiors at the time of the call, so zones added after install count too.
    creations.interior_at = [this](const Vector3& at) { return zone_at(interiors, at); };
    creations.install(natives, problems, entities);
    showers.install(natives, problems);
    televisions.install(natives, problems);
    fridges.install(natives, problems);
    prompts.on_fridge_press = [this](const EntityHandle& fridge) {
        if (fridges.press_opens_door) fridges.open_door(fridge);
    };
    lamps.install_natives(natives, problems, entities);
    doors.install(natives, problems);
    waypoint.install(natives, problems);

    add_native(natives, problems, native::kInteriorAt, [this](NativeContext& call) {
        const Vector3 p = position_argument(call, 0, problems, "interior_at");
        call.results[0] = word_answer(zone_at(interiors, p));
    });
    add_native(natives, problems, native::kCollisionInteriorAt, [this](NativeContext& call) {
        const Vector3 p = position_argument(call, 0, problems, "collision_interior_at");
        call.results[0] = word_answer(zone_at(collision_interiors, p));
    });
    add_native(natives, problems, native::kInteriorSetEntities, [this](NativeContext& call) {
        // Stands as the answer for a set that is not listed; a listed but empty set gets a real
        // list with count 0.
        call.results[0] = 0;
        if ((call.arguments[0] >> 32) != 0 || (call.arguments[1] >> 32) != 0) {
            problems.add("interior_set_entities: a cell has a high half");
        }
        const std::pair<uint32_t, uint32_t> set{static_cast<uint32_t>(call.arguments[0]),
                                                static_cast<uint32_t>(call.arguments[1])};
        auto found = entity_sets.find(set);
        if (found == entity_sets.end()) return;
        // The game's counted array: the count and the entry size 16 (other bits
        // of the game's beside both), then the entries from byte 40.
        std::vector<uint64_t>& list = handed_lists_[set];
        // Five zeroed words make the 40-byte header, so 3 entities give 5 + 3 * 2 = 11 words.
        // Asking again for the same set writes over its earlier list.
        list.assign(5, 0);
        list[counted_list::kCount / 8] = kListNoise | found->second.size();
        list[counted_list::kElementSize / 8] = kListNoise | counted_list::kEntrySize;
        for (const EntityHandle& entity : found->second) {
            list.push_back(entity.index);
            list.push_back(entity.tag);
        }
        call.results[0] = reinterpret_cast<uint64_t>(list.data());
    });
    // A taken request answers a word whose low byte is 0; a refused one has a high half.
    add_native(natives, problems, native::kSaveGame, [this](NativeContext& call) {
        ++save_requests;
        // Both answers carry kHighNoise and a zero low byte; the low 32 bits tell them apart,
        // 0x5a00 for taken and 0 for refused.
        call.results[0] = word_answer(refuse_saves ? 0 : 0x5a00);
    });
    add_native(natives, problems, native::kSafeMove, [this](NativeContext& call) {
        // Stays the answer if the request cannot be read.
        call.results[0] = word_answer(0);
        uint64_t word = 0;
        if (!read_mod_memory(call.arguments[1] + safe_move_request::kWord, &word, sizeof word)) {
            return problems.add("safe_move: the request cannot be read");
        }
        if (word != call.arguments[0]) {
            problems.add("safe_move: the first cell is not the request's word");
        }
        safe_moves.push_back({call.arguments[0], call.arguments[1]});
        // A move of cash is carried out on the inventory's rows; other requests only answer.
        (void)inventories.request_cash_move(call.arguments[0], call.arguments[1], problems);
        // The answer is the value the test has set, not the outcome of the cash move.
        call.results[0] = word_answer(safe_move_result);
    });
}

}  // namespace sim
