/*
 * Answers two questions about an animal's home by running `require_in` or `find_in` on the home
 * state inside `with_home_state`. Both first make sure that the state is idle, its layout store
 * current and the visited home the animal's own, and only then look at the replayed layout. The
 * first refusal or native failure met is the answer, so the order of the checks decides which text
 * a caller sees.
 */
#include "residents/animal_homes.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "home/home_editor.hpp"
#include "home/home_state.hpp"
#include "home/world/home_world.hpp"
#include "layouts/home_registry.hpp"
#include "natives/entity_queries.hpp"

namespace marrowick {
namespace {

constexpr const char* kNoState = "H unavailable";
constexpr const char* kWaitForReplay = "wait for layout replay";
constexpr const char* kSameInterior = "use a saved addition in the same home interior";

// The saved edits of the home's registry record that stand in the room of that room point.
size_t count_registry_rows_at(const AnimalHome& home, const Vector3& room_point) {
    const HomeRegistryReadGuard registry = read_home_registry();
    for (const HomeRegistryRecord& record : *registry) {
        // A home is matched by key and receipt time together, so a record left under the same key
        // with another receipt time is passed over. The first match decides, and no match counts
        // as 0 edits.
        if (record.key != home.key || record.receipt_time != home.receipt_time) continue;
        return static_cast<size_t>(
            std::count_if(record.rows.begin(), record.rows.end(),
                          [&](const LayoutRow& row) { return row.key.room_point == room_point; }));
    }
    return 0;
}

// No editing session, no editor opening asked for or actions waiting, and no piece being made.
bool is_state_idle(const HomeState& state) {
    return !state.session && !state.editor_request && state.actions.empty() &&
           !state.world.pending_creation;
}

Result<SavedInterior> require_in(HomeState& state, const AnimalHome& home) {
    if (!state.store) return fail("no saved layout");
    auto interior = check_free_roam(state);
    if (!interior) return fail(interior.error());
    // Interior 0 means the player is in no interior, which is refused with the same text as a busy
    // or outdated home state.
    if (*interior == 0 || !is_state_idle(state) || !is_layout_store_current(*state.store)) {
        return fail("wait for a saved interior");
    }
    auto visit = require_owned_property_kept(state.game_image, *interior);
    if (!visit) return fail(visit.error());
    if (!is_current_home_ready(home, *visit)) return fail("another home");
    const size_t edits = count_registry_rows_at(home, visit->room_point);
    // A home without saved edits in this room needs no replay. With 3 edits the world must be
    // anchored at this room, have logged its replay, and show 3 confirmed of 3; 2 of 3 is still a
    // wait.
    if (edits != 0) {
        const HomeWorld& world = state.world;
        const bool replayed = world.anchor == visit->room_point && world.replay_logged &&
                              world.replay_confirmed == edits && world.replay_total == edits;
        if (!replayed) return fail(kWaitForReplay);
    }
    return SavedInterior{*visit, *interior};
}

Result<AnimalFurniture> find_in(HomeState& state, const AnimalHome& home, EntityHandle animal,
                                uint64_t design, uint64_t instance) {
    if (!state.world.replay_logged) return fail(kWaitForReplay);
    const std::optional<HomeVisit>& visit = state.visit;
    // Design 0 is refused here, so the row search below never runs with it. The visit is tested
    // for presence before its fields are read.
    if (design == 0 || !visit || visit->interior == 0 || !is_current_home_ready(home, *visit) ||
        !is_state_idle(state) || !state.store || !is_layout_store_current(*state.store)) {
        return fail(kSameInterior);
    }
    auto interior = check_free_roam(state);
    if (!interior) return fail(interior.error());
    auto animal_interior = get_entity_interior(animal);
    if (!animal_interior) return fail(animal_interior.error());
    // The visit was recorded earlier, so the player's and the animal's interiors are both asked
    // now and must equal it.
    if (*interior != visit->interior || *animal_interior != visit->interior) {
        return fail(kSameInterior);
    }
    const auto addition =
        std::find_if(state.layout.rows.begin(), state.layout.rows.end(), [&](const LayoutRow& row) {
            // Rows with instance id 0 are left out, as `instance` 0 stands for any instance. The
            // row must lie in the room that is both the replay's anchor and the visited one.
            return row.key.instance_id != 0 && row.key.model == design &&
                   (instance == 0 || row.key.instance_id == instance) &&
                   row.key.room_point == state.world.anchor &&
                   row.key.room_point == visit->room_point;
        });
    if (addition == state.layout.rows.end()) return fail("no such addition here");
    // A row without a target records a removal, so there is no piece to use.
    if (!addition->target) return fail("removed");
    auto shown = is_piece_edit_confirmed(state.world, addition->key, addition->target);
    if (!shown) return fail(shown.error());
    if (!*shown) return fail("furniture missing or still moving");
    const std::optional<LivePiece> live = find_live_piece(state.world, addition->key);
    if (!live || !live->entity) return fail("no live piece");
    auto animal_room = get_entity_room(animal);
    if (!animal_room) return fail(animal_room.error());
    auto piece_room = get_entity_room(*live->entity);
    if (!piece_room) return fail(piece_room.error());
    // One interior can hold several rooms, so sharing the interior is not enough.
    if (*animal_room != *piece_room) return fail("use furniture in the animal's room");
    return AnimalFurniture{*live->entity, live->pose};
}

}  // namespace

Result<SavedInterior> require_saved_interior(const AnimalHome& home) {
    // This refusal stands when `with_home_state` returns without having run the function.
    Result<SavedInterior> answer = fail(kNoState);
    with_home_state([&](HomeState& state) { answer = require_in(state, home); });
    return answer;
}

Result<AnimalFurniture> find_animal_furniture(const AnimalHome& home, EntityHandle animal,
                                              uint64_t design, uint64_t instance) {
    Result<AnimalFurniture> answer = fail(kNoState);
    with_home_state(
        [&](HomeState& state) { answer = find_in(state, home, animal, design, instance); });
    return answer;
}

}  // namespace marrowick
