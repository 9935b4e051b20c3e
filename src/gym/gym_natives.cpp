// Sections:
//   1. The shared records and the gym models
//   2. The questions to the game: the calling script, a pin of a piece, the placed piece
//   3. The pin answers
//   4. The detours
//   5. Installing them
#include "gym/gym_natives.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "home/home_editor.hpp"
#include "home/home_state.hpp"
#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/code_patches.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/patterns.hpp"
#include "natives/entity_queries.hpp"
#include "natives/gym/gym_equipment.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "props/piece_key.hpp"

namespace marrowick {
namespace {

// ---- 1. The shared records and the gym models ----------------------------------------------

constexpr auto kPendingPinLife = std::chrono::seconds(2);
// How near the player stands to a piece that the gym script looks for.
constexpr float kPlayerReach = 4.0f;
// How near the area clear's point lies to the saved piece for its floor to be kept.
constexpr float kKeptFloorReach = 0.06f;

// The lookups below compare with is_same_model_hash, so a caller's model need not equal the stored
// 64-bit value. Later code that uses == relies on the table's own value being the one passed on.
struct GymModel {
    uint64_t model;
    const char* word;
};

constexpr GymModel kGymModels[] = {
    {kKettlebellModel, "kettlebell"},      {kTreadmillModel, "treadmill"},
    {kWeightBenchModel, "weight bench"},   {kExerciseBikeModel, "exercise bike"},
    {kChestFlyModel, "chest fly machine"},
};

// A pin lookup of a placed piece that the gym script made, until it takes the pin's entity.
struct PendingGymPin {
    // Set two seconds after the lookup. No timer watches it: the first pin call that gets the
    // mutex after this moment drops the record.
    Instant deadline{};
    GymPiece piece;
    uint64_t model = 0;
    // The pin id that the script holds after the lookup: the program's own pin when one was made,
    // else the id the game answered. Later calls are matched to the record by this id.
    uint32_t pin = 0;
    uint32_t thread = 0;
    Vector3 position;
    // Set when the program turned a not-ready answer into ready, so that the entity answer knows
    // the script went on because of it.
    bool answered_ready = false;
    bool pinned_by_entity = false;
    bool game_ready = false;
};

// Allocated once and never freed, so a detour that still runs while the process shuts down does
// not meet a destroyed mutex.
GymMutex& pending_pin_mutex() {
    static auto* mutex = new GymMutex();
    return *mutex;
}

// Holds at most one lookup, under pending_pin_mutex. A newer lookup that finds a placed piece
// overwrites an older one.
std::optional<PendingGymPin>& pending_pin() {
    static auto* pin = new std::optional<PendingGymPin>();
    return *pin;
}

// The ways back into the game's five handlers, written by `detour_entry` before it patches
// each entry and read only by the detours after that.
uint64_t pin_lookup_way_back = 0;
uint64_t pin_ready_way_back = 0;
uint64_t pin_entity_way_back = 0;
uint64_t pin_release_way_back = 0;
uint64_t area_clear_way_back = 0;

// Ids and yes/no answers are tested by their lower 32 bits, so anything in the upper half of a
// cell is ignored: 0x500000001 gives 1.
uint32_t low_word(uint64_t cell) {
    return static_cast<uint32_t>(cell);
}

// The first cell carries x in its lower half and y in its upper half; z has a cell of its own.
Vector3 cells_position(uint64_t xy, uint64_t z) {
    return {cell_float(xy), cell_float(xy >> 32), cell_float(z)};
}

// A native whose result count differs from the expected one counts as missing, because the callers
// here pass a result array of exactly that size.
bool is_native_loaded_with(uint64_t hash, uint32_t result_cells) {
    const std::optional<uint32_t> cells = find_native_result_cells(hash);
    return cells && *cells == result_cells;
}

}  // namespace

// Returns the table's value and not the caller's, which lets follows_its_piece and the tick
// compare models with ==.
std::optional<uint64_t> find_gym_model(uint64_t model) {
    for (const GymModel& gym : kGymModels) {
        if (is_same_model_hash(model, gym.model)) return gym.model;
    }
    return std::nullopt;
}

const char* gym_model_word(uint64_t model) {
    for (const GymModel& gym : kGymModels) {
        if (is_same_model_hash(model, gym.model)) return gym.word;
    }
    return "gym piece";
}

// The entity answer takes this mutex while it already holds the pending pin mutex. Code that needs
// both must take them in that order, or two threads could wait for each other.
GymMutex& gym_workout_mutex() {
    static auto* mutex = new GymMutex();
    return *mutex;
}

std::optional<GymWorkout>& gym_workout() {
    static auto* workout = new std::optional<GymWorkout>();
    return *workout;
}

std::atomic<uint32_t>& active_workout_thread() {
    static std::atomic<uint32_t> thread{0};
    return thread;
}

// ---- 2. The questions to the game: the calling script, a pin of a piece, the placed piece ----

std::pair<bool, uint32_t> find_gym_script() {
    std::array<uint64_t, 1> thread{};
    if (!call_native(kScriptThreadIdNative, {}, thread) || low_word(thread[0]) == 0) {
        return {false, 0};
    }
    // When the name query fails the thread id is still returned, but with false, so callers that
    // test the first value treat it as some other script.
    std::array<uint64_t, 1> name{};
    if (!call_native(kScriptNameHashNative, {}, name)) return {false, low_word(thread[0])};
    return {low_word(name[0]) == kGymScriptHash, low_word(thread[0])};
}

// Both natives are required before a pin is made, because look_up_pin releases the game's earlier
// pin once this one takes its place.
std::pair<bool, uint32_t> pin_gym_piece(EntityHandle entity) {
    if (!is_native_loaded_with(kPinByEntityNative, 1) ||
        !is_native_loaded_with(kPinReleaseNative, 0)) {
        return {false, 0};
    }
    const std::array<uint64_t, 2> arguments{entity.index, entity.tag};
    std::array<uint64_t, 1> pin{};
    if (Status pinned = call_native(kPinByEntityNative, arguments, pin); !pinned) {
        logf("gym: the game did not pin the saved piece: {}", pinned.error());
        return {false, 0};
    }
    // A call that succeeds can still answer id 0, which counts as no pin; the lookup then goes on
    // with the game's own id.
    if (low_word(pin[0]) == 0) return {false, 0};
    return {true, low_word(pin[0])};
}

namespace {

// Carries the question into the home state's callback and the answer out of it. `found` stays
// empty unless look_for_piece passes all its checks.
struct PieceLook {
    uint64_t model;
    Vector3 position;
    std::optional<GymPiece> found;
};

// Under the home state's lock: every failed query is none, silently.
void look_for_piece(HomeState& state, PieceLook& look) {
    if (!state.visit || !state.store || state.session || !is_layout_store_current(*state.store)) {
        return;
    }
    // check_home_selected receives the state as a changeable reference, so `visit` is tested again
    // before the next line dereferences it.
    if (!check_home_selected(state) || !state.visit) return;
    const HomeVisit& visit = *state.visit;
    auto player = get_player_ped();
    if (!player) return;
    // The saved row must be the unique match for this model and position. A row with instance id 0
    // or without a target cannot be tied to a live entity and gives none.
    const std::optional<LayoutRow> row =
        find_unique_layout_row_at(state.layout.rows, visit.room_point, look.model, look.position);
    if (!row || row->key.instance_id == 0 || !row->target) return;
    auto shown = is_piece_edit_confirmed(state.world, row->key, row->target);
    if (!shown || !*shown) return;
    const std::optional<LivePiece> live = find_live_piece(state.world, row->key);
    if (!live || !live->entity) return;
    auto room = get_entity_room(*live->entity);
    if (!room) return;
    // A piece in room 0 skips the comparison of rooms. Otherwise the player must be in the same
    // room: a piece in room 3 with the player in room 2 gives none.
    if (*room != 0) {
        auto player_room = get_entity_room(*player);
        if (!player_room || *player_room != *room) return;
    }
    auto interior = get_interior_at(look.position);
    if (!interior || *interior != visit.interior) return;
    auto at = get_entity_position(*player);
    // Written as a negated <= so that a distance that is not a number is refused as well.
    if (!at || !(distance3(*at, look.position) <= kPlayerReach)) return;
    look.found = GymPiece{visit.key,     visit.identity, *row->target,  *player,
                          *live->entity, look.model,     visit.interior};
}

}  // namespace

std::optional<GymPiece> find_placed_gym_piece(uint64_t model, Vector3 position) {
    PieceLook look{model, position, std::nullopt};
    PieceLook* kept = &look;
    if (!try_with_home_state([kept](HomeState& state) { look_for_piece(state, *kept); })) {
        return std::nullopt;
    }
    return look.found;
}

// Goes from the cheapest test to the native call. Any doubt, a busy mutex included, answers false,
// and the game then clears the area as usual. The lock is only tried, so the script thread does
// not wait here.
bool is_gym_floor_kept(Vector3 position) {
    const uint32_t thread = active_workout_thread().load(std::memory_order_acquire);
    if (thread == 0) return false;
    GymMutex& guard = gym_workout_mutex();
    std::unique_lock lock(guard.mutex, std::try_to_lock);
    if (!lock.owns_lock() || guard.poisoned) return false;
    const std::optional<GymWorkout>& workout = gym_workout();
    // The thread id is read before the lock, so the workout can have ended in between and left no
    // record.
    if (!workout) return false;
    // Height is left out of the comparison. Offsets of 0.05 and 0.03 give about 0.058 and keep the
    // floor; 0.05 and 0.04 give about 0.064 and do not.
    const float dx = workout->saved_position.x - position.x;
    const float dy = workout->saved_position.y - position.y;
    if (!(std::hypot(dx, dy) < kKeptFloorReach)) return false;
    std::array<uint64_t, 1> caller{};
    return call_native(kScriptThreadIdNative, {}, caller) && low_word(caller[0]) == thread;
}

// ---- 3. The pin answers --------------------------------------------------------------------

namespace {

// Treadmills and chest fly machines give false: their workout is still recorded and the piece is
// checked at its end, but the tick moves nothing.
bool follows_its_piece(uint64_t model) {
    return model == kExerciseBikeModel || model == kWeightBenchModel || model == kKettlebellModel;
}

// The pin entity answer of a pending pin whose script and piece still stand: the program's
// answer where the game's pin holds no entity, then the workout.
void start_workout(const PendingGymPin& pending, std::span<uint64_t> results) {
    const bool ready = pending.answered_ready || pending.game_ready;
    const bool game_empty = results[0] == 0 && results[1] == 0;
    bool given = false;
    // Three ways on from here. Ready with two zero cells: the placed piece's handle is written as
    // the answer. Ready through the program's pin with an entity from the game: that answer stays
    // and the workout starts. Anything else: no workout, and the game's answer stands.
    if (ready && game_empty) {
        results[0] = pending.piece.entity.index;
        results[1] = pending.piece.entity.tag;
        given = true;
    } else if (!(pending.pinned_by_entity && ready)) {
        return;
    }
    const EntityHandle answer{results[0], results[1]};
    {
        GymMutex& guard = gym_workout_mutex();
        // This lock waits, unlike the tried locks elsewhere, because the pending record has
        // already been taken out and skipping here would lose the workout.
        std::lock_guard lock(guard.mutex);
        GymWorkout workout;
        // The tick follows the piece only if the script got that very entity. When the game
        // answered with another one, the workout runs as Stopped and the saved piece is still
        // checked at the end.
        workout.follow = answer == pending.piece.entity && follows_its_piece(pending.model)
                             ? GymFollow::NoBar
                             : GymFollow::Stopped;
        workout.piece = pending.piece;
        workout.entity = pending.piece.entity;
        workout.model = pending.model;
        workout.saved_position = pending.piece.saved.at;
        gym_workout() = workout;
        // The whole record has just been replaced, so a mark left by an earlier failure no longer
        // applies.
        guard.poisoned = false;
        // Stored after the record is filled in. The release order pairs with the acquire loads, so
        // a thread that sees the id can also find the workout it belongs to.
        active_workout_thread().store(pending.thread, std::memory_order_release);
        publish_workout(pending.thread);
    }
    std::string saved;
    if (!(answer == pending.piece.entity)) {
        saved = fmt::format(" (the saved piece is {:x}:{:x})", pending.piece.entity.index,
                            pending.piece.entity.tag);
    }
    std::string way;
    if (!given) {
        // A record with game_ready set reaches this point only if pinned_by_entity is set too, so
        // game_ready has to be tested first or its text would never be logged.
        way = fmt::format("the game's own pin {} of it", pending.pin);
    } else if (pending.game_ready) {
        way = fmt::format("the layout, the game's pin {} of it held no entity", pending.pin);
    } else if (pending.pinned_by_entity) {
        way = fmt::format("the layout, the game's pin {} of it stayed empty", pending.pin);
    } else {
        way = "the layout, the game filed no pin of it";
    }
    logf("gym: {} workout runs on entity {:x}:{:x}{} through {}", gym_model_word(pending.model),
         answer.index, answer.tag, saved, way);
}

// A pin ready or pin entity answer for the pending pin taken out: false when the record stays
// dropped, true when it is put back (`pending` then holds its new flags).
bool answer_pending(GymPinKind kind, PendingGymPin& pending, std::span<uint64_t> results) {
    // Up to two seconds may have passed since the lookup, so the script and the piece are asked
    // for again. The comparison covers the player, the entity, the saved pose and the home, and a
    // change in one of them drops the record.
    const auto [gym, thread] = find_gym_script();
    if (!gym || thread != pending.thread) return false;
    const std::optional<GymPiece> piece = find_placed_gym_piece(pending.model, pending.position);
    if (!piece || !(*piece == pending.piece)) return false;
    if (kind == GymPinKind::Ready) {
        // If the game reports its own map pin as ready, the program steps aside and the record is
        // dropped. With the program's pin the record is kept, since the entity answer has yet to
        // start the workout.
        if (low_word(results[0]) != 0) {
            pending.game_ready = true;
            return pending.pinned_by_entity;
        }
        results[0] = 1;
        pending.answered_ready = true;
        return true;
    }
    // The record is used up by the entity answer whether or not a workout started.
    if (results.size() >= 2) start_workout(pending, results);
    return false;
}

// A pin lookup of one of the gym models by the gym script while no workout runs: the placed
// piece at that spot gets the program's own pin when the game makes one, and is remembered.
void look_up_pin(std::span<const uint64_t> arguments, std::span<uint64_t> results,
                 uint32_t answered) {
    const std::optional<uint64_t> model = find_gym_model(arguments[0]);
    // While a workout runs no new lookup is remembered, so the running record cannot be replaced
    // by a second piece.
    if (!model || active_workout_thread().load(std::memory_order_acquire) != 0) return;
    const auto [gym, thread] = find_gym_script();
    if (!gym) return;
    const std::array<uint64_t, 1> name{kGymScriptHash};
    std::array<uint64_t, 1> loaded{};
    if (!call_native(kScriptLoadedNative, name, loaded) || low_word(loaded[0]) == 0) return;
    const Vector3 position = cells_position(arguments[1], arguments[2]);
    const std::optional<GymPiece> piece = find_placed_gym_piece(*model, position);
    if (!piece) return;
    const auto [pinned, pin] = pin_gym_piece(piece->entity);
    uint32_t kept = answered;
    if (pinned) {
        const std::array<uint64_t, 1> filed{answered};
        // The script is about to receive another id and will not release this one itself. A failed
        // release is logged and the new pin is handed out all the same.
        if (Status released = call_native(kPinReleaseNative, filed, {}); !released) {
            logf("gym: the empty map pin {} stays filed: {}", answered, released.error());
        }
        results[0] = pin;
        kept = pin;
    }
    PendingGymPin pending;
    pending.deadline = now() + kPendingPinLife;
    pending.piece = *piece;
    pending.model = *model;
    pending.pin = kept;
    pending.thread = thread;
    pending.position = position;
    pending.pinned_by_entity = pinned;
    pending_pin() = pending;
}

void serve_locked(GymPinKind kind, std::span<const uint64_t> arguments,
                  std::span<uint64_t> results) {
    // A lookup has its pin id in the answer; the other three kinds are given it as their first
    // argument.
    const uint32_t key = kind == GymPinKind::Lookup ? low_word(results[0]) : low_word(arguments[0]);
    std::optional<PendingGymPin>& slot = pending_pin();
    if (slot) {
        if (now() >= slot->deadline) {
            slot.reset();
        } else if (slot->pin == key) {
            // The record is copied and the slot emptied before the checks, so an early return or
            // an exception leaves nothing pending. It goes back only when answer_pending says so.
            PendingGymPin pending = *slot;
            slot.reset();
            if (kind == GymPinKind::Ready || kind == GymPinKind::Entity) {
                if (answer_pending(kind, pending, results)) slot = pending;
                return;
            }
            if (kind == GymPinKind::Release) return;
        }
    }
    // Also reached when a lookup answered the id of the pending pin: the old record is gone by
    // then and the lookup is judged afresh.
    if (kind == GymPinKind::Lookup) look_up_pin(arguments, results, key);
}

}  // namespace

void serve_gym_native(GymPinKind kind, std::span<const uint64_t> arguments,
                      std::span<uint64_t> results) {
    if (kind == GymPinKind::Lookup && (arguments.size() < 3 || results.empty())) return;
    if (kind != GymPinKind::Lookup && arguments.empty()) return;
    if ((kind == GymPinKind::Ready && results.empty()) ||
        (kind == GymPinKind::Entity && results.size() < 2)) {
        return;
    }
    GymMutex& guard = pending_pin_mutex();
    // If another thread holds the record, this call is passed by and the game's answer stands.
    std::unique_lock lock(guard.mutex, std::try_to_lock);
    if (!lock.owns_lock() || guard.poisoned) return;
    try {
        serve_locked(kind, arguments, results);
    } catch (...) {
        // The record may be half changed after an exception. The mark makes later calls return at
        // the test above.
        guard.poisoned = true;
        throw;
    }
}

// ---- 4. The detours ------------------------------------------------------------------------

namespace {

// One pin detour: the game's handler alone unless the gym is ready, the program is not the
// caller and the call has the detour's counts; else the handler's answer, then the body on
// copies, and only what the body changed written back.
template <GymPinKind Kind, uint32_t Arguments, uint32_t Results>
void run_pin_detour(NativeCall* call, uint64_t way_back) {
    const auto game = reinterpret_cast<NativeHandler>(way_back);
    // The argument count must match exactly, while the result capacity may be larger. The
    // in-script flag lets natives that the program itself calls go straight to the game, instead
    // of entering the body again while its mutex is held.
    if (!is_gym_equipment_available() || in_script_flag() || call->argument_count != Arguments ||
        call->result_capacity < Results || call->arguments == nullptr ||
        (Results > 0 && call->results == nullptr)) {
        game(call);
        return;
    }
    // Copied before the handler runs, so the body sees the arguments as the script passed them.
    std::array<uint64_t, Arguments> arguments{};
    for (uint32_t i = 0; i < Arguments; ++i)
        arguments[i] = call->arguments[i];
    // The game answers first because the body works from that answer: for a lookup it holds the
    // pin id that serves as the key.
    game(call);
    std::array<uint64_t, Results> results{};
    for (uint32_t i = 0; i < Results; ++i)
        results[i] = call->results[i];
    const std::array<uint64_t, Results> answered = results;
    {
        const InScriptScope scope;
        // No exception may leave through the game's code, which called this function in its own
        // convention.
        try {
            serve_gym_native(Kind, arguments, results);
        } catch (...) {
            // The game keeps its own answer; the flag is restored by the scope.
            return;
        }
    }
    for (uint32_t i = 0; i < Results; ++i) {
        if (results[i] != answered[i]) call->results[i] = results[i];
    }
}

}  // namespace

extern "C" __attribute__((ms_abi)) void detour_gym_pin_lookup(NativeCall* call) {
    // Four arguments are expected but look_up_pin reads just the first three: the model, x with y,
    // and z.
    run_pin_detour<GymPinKind::Lookup, 4, 1>(call, pin_lookup_way_back);
}

extern "C" __attribute__((ms_abi)) void detour_gym_pin_ready(NativeCall* call) {
    run_pin_detour<GymPinKind::Ready, 1, 1>(call, pin_ready_way_back);
}

extern "C" __attribute__((ms_abi)) void detour_gym_pin_entity(NativeCall* call) {
    run_pin_detour<GymPinKind::Entity, 1, 2>(call, pin_entity_way_back);
}

extern "C" __attribute__((ms_abi)) void detour_gym_pin_release(NativeCall* call) {
    run_pin_detour<GymPinKind::Release, 1, 0>(call, pin_release_way_back);
}

// Unlike the pin detours this one decides before the game's handler runs, because keeping the
// floor means not calling the handler at all.
extern "C" __attribute__((ms_abi)) void detour_gym_area_clear(NativeCall* call) {
    const auto game = reinterpret_cast<NativeHandler>(area_clear_way_back);
    if (!is_gym_equipment_available() || in_script_flag() || call->argument_count != 4 ||
        call->arguments == nullptr) {
        game(call);
        return;
    }
    const Vector3 position = cells_position(call->arguments[0], call->arguments[1]);
    bool kept = false;
    {
        const InScriptScope scope;
        try {
            kept = is_gym_floor_kept(position);
            if (kept) log_line("gym: kept the floor round a saved addition");
        } catch (...) {
            // Only the log line can fail once the answer is known.
        }
    }
    // The scope has closed by now, so the handler runs without the in-script flag set here. If the
    // check threw before it had an answer, `kept` is still false and the area is cleared.
    if (!kept) game(call);
}

// ---- 5. Installing them --------------------------------------------------------------------

namespace {

struct GymDetour {
    const CodeSite& site;
    uint32_t displaced;
    uint64_t routine;
    uint64_t* way_back;
};

}  // namespace

Status resolve_gym_natives(uint64_t image_base) {
    // The calling script, the loaded script and the running thread are each read from one result
    // cell, hence the count of 1.
    for (const NativeSpec& native : {kScriptThreadIdNative, kScriptThreadRunsNative,
                                     kScriptNameHashNative, kScriptLoadedNative}) {
        if (!is_native_loaded_with(native.hash, 1)) return fail("missing script identity natives");
    }
    const GymDetour detours[] = {
        {kGymPinLookup, kGymPinLookupDisplaced, reinterpret_cast<uint64_t>(&detour_gym_pin_lookup),
         &pin_lookup_way_back},
        {kGymPinReady, kGymPinReadyDisplaced, reinterpret_cast<uint64_t>(&detour_gym_pin_ready),
         &pin_ready_way_back},
        {kGymPinEntity, kGymPinEntityDisplaced, reinterpret_cast<uint64_t>(&detour_gym_pin_entity),
         &pin_entity_way_back},
        {kGymPinRelease, kGymPinReleaseDisplaced,
         reinterpret_cast<uint64_t>(&detour_gym_pin_release), &pin_release_way_back},
        {kGymAreaClear, kGymAreaClearDisplaced, reinterpret_cast<uint64_t>(&detour_gym_area_clear),
         &area_clear_way_back},
    };
    // All five entries are compared before the first one is patched, so an unknown handler leaves
    // the game's code as it was.
    for (const GymDetour& detour : detours) {
        if (!is_pattern_at(image_base + detour.site.offset, detour.site.pattern)) {
            return failf("unknown map handler {:x}", detour.site.offset);
        }
    }
    for (const GymDetour& detour : detours) {
        Status placed = detour_entry(image_base + detour.site.offset, detour.displaced,
                                     detour.routine, detour.way_back);
        if (!placed) return placed;
    }
    if (!is_native_loaded_with(kPinByEntityNative, 1) ||
        !is_native_loaded_with(kPinReleaseNative, 0)) {
        log_line("gym: no pin by entity in this native table, saved pieces use the layout");
    }
    // Set last. Entries patched earlier in this function may already be called, and until the flag
    // is set they pass straight to the game.
    set_gym_equipment_available();
    return {};
}

}  // namespace marrowick
