/*
 * Decides, at most twice a second, whether the partner should be sent to a saved chair in the
 * chosen home, and sends one walking request per stay. A run passes through a chain of checks: the
 * stored preference, gates on the player, the walk under way, the mark of the stay, the state of
 * the pair, a spell of stillness and last the chairs, which cost the most questions to the game. A
 * check that does not pass ends the run, and many of them also restart the waits. All state sits
 * in one object under its mutex; only the due time is read before the lock. Lines to log are
 * collected under the lock and written after it is released. Nothing runs until `init_partner` has
 * found the mission flag.
 */
#include "partner/visit/partner_tick.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "layouts/home_registry.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/game_lists.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/numbers.hpp"
#include "lib/stable_order.hpp"
#include "natives/address_cell.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ground_probe.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/position_cells.hpp"
#include "natives/probe.hpp"
#include "natives/story_characters.hpp"
#include "owned/owned_keys.hpp"
#include "partner/partner_file.hpp"
#include "residents/animal_homes.hpp"
#include "wyndrel/gamepad.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

constexpr Duration kRunInterval = std::chrono::milliseconds(500);
constexpr Duration kLateTick = std::chrono::seconds(1);
constexpr Duration kSettleWait = std::chrono::seconds(8);
constexpr Duration kAwayWait = std::chrono::seconds(6);
constexpr Duration kWalkWatchAfter = std::chrono::seconds(3);

constexpr float kPlayerStillAcross = 0.35f;
constexpr float kPartnerStillAcross = 0.4f;
constexpr float kStillHeight = 0.15f;
constexpr float kAtChairAcross = 0.45f;
constexpr float kAtChairHeight = 0.3f;

// Added to the piece's height to get the seat and subtracted again in `is_chair_free` to get the
// floor, so both uses must share this value. A piece at height 10.00 has its seat at 10.47 and its
// floor at 10.00.
constexpr float kSeatAbovePiece = 0.47f;
constexpr float kFrontAhead = 0.7f;
constexpr float kNearestChair = 0.9f;
constexpr float kFarthestChair = 4.0f;
constexpr float kHeadAbovePiece = 1.0f;
constexpr float kHeadHeight = 0.18f;
constexpr float kPlayerFromSeat = 1.1f;
constexpr float kPlayerFromFront = 0.85f;
constexpr size_t kChairsTried = 4;
constexpr float kObstacleHeight = 1.6f;
constexpr float kObstacleFromSeat = 0.92f;
constexpr float kObstacleFromFront = 0.8f;
constexpr float kLowLine = 0.42f;
constexpr float kHighLine = 1.35f;
constexpr float kFrontSideStep = 0.27f;
constexpr float kSideStep = 0.7f;
constexpr float kSideClearance = 0.65f;
constexpr float kFloorTop = 0.55f;
constexpr float kFloorBottom = 0.2f;
constexpr float kFloorMatch = 0.1f;
// The column starts higher than `kFloorMatch` allows the ground to lie, so a ground that is up to
// 0.1 above the expected floor is still below the start of the ray and does not count as something
// in the way.
constexpr float kColumnBottom = 0.12f;
constexpr float kColumnTop = 1.94f;
constexpr uint32_t kLineOption = 0;
constexpr uint32_t kMostNearbyPeds = 256;

constexpr uint32_t kStoryScriptState = 15;
constexpr uint32_t kStoryPopulation = 8;
constexpr uint32_t kNoScript = 0xFFFFFFFF;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kWholeTurn = 6.2831855f;

// What the pair looked like when the settle wait began.
struct SettleSnapshot {
    uint64_t character = 0;
    uint32_t interior = 0;
    uint32_t room = 0;
    Vector3 player;
    Vector3 partner;
};

// One visit per stay in an interior: the interior of the last request, the settle wait and the
// time the player has been away from that interior.
struct PartnerVisitMark {
    // Set to 1 when a request is made; back to 0 after the away wait or when the preference comes
    // from another path.
    uint32_t used = 0;
    uint32_t interior = 0;
    // None while no wait runs; `snapshot` is compared only while this is set.
    std::optional<Instant> settle_start;
    SettleSnapshot snapshot;
    std::optional<Instant> away_start;
};

// The walking request under way: none while `started` is none.
struct ChairWalkRequest {
    std::optional<Instant> started;
    uint32_t interior = 0;
    Vector3 seat;
};

// A chair that passed the candidate test, with its front point and its distance across from
// the partner.
struct ChairCandidate {
    GuestChair chair;
    Vector3 front;
    float from_partner = 0;
};

struct PartnerState {
    std::mutex mutex;
    bool initialised = false;
    PartnerPreference preference;
    // The path of the read that the preference came from, and that read's generation.
    std::optional<std::string> path;
    uint64_t generation = 0;
    PartnerVisitMark mark;
    ChairWalkRequest walk;
    Instant next_due{};
    // The next due time as the tick reads it before it takes the mutex: never while the state
    // is not initialised, so that a tick with nothing due takes no lock.
    DueTime lock_from;
    std::optional<uint64_t> mission_flag;
    // Kept so that their storage serves the next choice, and the lines of one tick.
    std::vector<EntityListEntry> nearby;
    std::vector<Vector3> obstacles;
    std::vector<ChairCandidate> candidates;
    std::vector<std::string> notes;
};

// Lives for the process: the start thread may still be in `init_partner` while it exits.
PartnerState& partner_state() {
    // The due time is at its maximum before the object can be seen by a caller, so a tick that
    // comes before `init_partner` finds nothing due. The static local is built once even if two
    // threads arrive together.
    static auto* state = [] {
        auto* made = new PartnerState();
        made->lock_from = Instant::max();
        return made;
    }();
    return *state;
}

void clear_waits(PartnerState& state) {
    // Leaves `used` and its interior alone: an interruption restarts the waits, but does not grant
    // a second visit in the same stay. It also means that the away wait has to pass without an
    // interruption.
    state.mark.settle_start.reset();
    state.mark.away_start.reset();
}

float across(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// ---- The pair -------------------------------------------------------------------------------

// The ped's persistent character's entity, which must be of the expected character.
Result<EntityHandle> find_persistent_character(EntityHandle ped, uint32_t expected) {
    std::array<uint64_t, 2> cells{};
    if (Status called = call_native(kPedGroupNative, entity_cells(ped), cells); !called) {
        return fail(called.error());
    }
    const EntityHandle character{cells[0], cells[1]};
    if (character.is_none()) return fail("no persistent character");
    auto id = call_native_cell(kCharacterIdNative, entity_cells(character));
    if (!id) return fail(id.error());
    // The identity is checked here because the caller goes on to trust this entity's story script;
    // an entity of another character is a failure that names both values.
    if (low32(*id) != expected) {
        return fail(fmt::format("persistent character {:08x}, not {:08x}", low32(*id), expected));
    }
    return character;
}

struct StoryScript {
    bool found = false;
    uint32_t script = 0;
    uint32_t state = 0;
    uint32_t name = 0;
};

Result<StoryScript> read_story_script(EntityHandle character) {
    alignas(8) uint32_t script = 0;
    alignas(8) uint32_t state = 0;
    const std::array<uint64_t, 4> arguments{character.index, character.tag, address_cell(&script),
                                            address_cell(&state)};
    auto found = call_native_bool(kCharacterScriptNative, arguments);
    if (!found) return fail(found.error());
    StoryScript answer{*found, script, state, 0};
    // The name is asked for only when there is a script number to ask with; for 0 and `kNoScript`
    // it stays 0.
    if (script != 0 && script != kNoScript) {
        const std::array<uint64_t, 1> word{script};
        auto name = call_native_cell(kScriptWordHashNative, word);
        if (!name) return fail(name.error());
        answer.name = low32(*name);
    }
    return answer;
}

// The played character and the partner's are the two protagonists, in either order.
Status describe_story_pair(const StoryCharacters& characters) {
    const bool first =
        characters.played == kFirstProtagonist && characters.partner == kSecondProtagonist;
    const bool second =
        characters.played == kSecondProtagonist && characters.partner == kFirstProtagonist;
    if (first || second) return {};
    return fail(fmt::format("story characters {:08x} and {:08x} are not the protagonists",
                            characters.played, characters.partner));
}

// Asks whether the ped is usable and visible, then puts seven questions that must all be answered
// no. A failed question comes back as a failure and not as false, so the caller can tell an
// occupied ped from an unknown one.
Result<bool> is_ped_idle(EntityHandle ped) {
    auto usable = is_ped_usable(ped);
    if (!usable || !*usable) return usable;
    auto visible = is_entity_visible(ped);
    if (!visible || !*visible) return visible;
    const std::array<uint64_t, 3> busy{ped.index, ped.tag, 0};
    const std::array<uint64_t, 3> chair{ped.index, ped.tag, kChairTask};
    const std::array<uint64_t, 5> task{ped.index, ped.tag, 31, 0, 0};
    const std::array<uint64_t, 4> fights{ped.index, ped.tag, 0, 0};
    const std::array<uint64_t, 3> first_off{ped.index, ped.tag, 0};
    const std::array<uint64_t, 3> first_on{ped.index, ped.tag, 1};
    auto answer = call_native_bool(kPedBusyNative, busy);
    // A yes here means occupied, so it is turned into false, while a failure goes out unchanged.
    // The same step follows each question below.
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    // A ped that already has the chair task is not idle, so no request is made for a pair of which
    // one is seated.
    answer = call_native_byte_bool(kFixtureModelNative, chair);
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    answer = call_native_bool(kPedTaskActiveNative, task);
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    answer = call_native_bool(kPedFightsNative, fights);
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    answer = call_native_bool(kPedMovingNative, entity_cells(ped));
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    answer = call_native_bool(kTripleFirstNative, first_off);
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    answer = call_native_bool(kTripleFirstNative, first_on);
    if (!answer || *answer) return answer ? Result<bool>(false) : answer;
    return true;
}

// ---- The chair ------------------------------------------------------------------------------

Result<bool> is_column_clear(const Vector3& at, float floor, EntityHandle partner) {
    // For a floor at 10.00 the ray runs from 10.12 to 11.94. No hit means that the column is
    // clear.
    auto hit = probe_ray({at.x, at.y, floor + kColumnBottom}, {at.x, at.y, floor + kColumnTop},
                         partner, kLineOption);
    if (!hit) return fail(hit.error());
    return !hit->has_value();
}

// The world's floor below the point within 0.1 m of the floor height, with room above it.
Result<bool> has_floor(const Vector3& at, float floor, EntityHandle partner, bool strict) {
    // The span searched is wider than the match allowed, so a raised surface is found and then
    // refused: ground 0.3 above the floor lies within the 0.55 searched but misses the 0.1 limit.
    // No ground in the span is a plain no, not a failure.
    auto ground = find_ground_below(partner, at.x, at.y, floor + kFloorTop, floor - kFloorBottom);
    if (!ground) return fail(ground.error());
    if (!*ground) return false;
    const float off = std::fabs((*ground)->z - floor);
    return strict ? off < kFloorMatch : off <= kFloorMatch;
}

Result<bool> is_side_spot_free(const Vector3& spot, float floor, const PartnerPair& pair,
                               std::span<const Vector3> obstacles) {
    // The player is measured on his own because `choose_guest_chair` leaves him out of the
    // obstacles. These distances need no question to the game, so they come before the probes.
    // Unlike in `is_chair_free`, an obstacle counts here at whatever height it stands.
    if (across(spot, pair.player_at) <= kSideClearance) return false;
    for (const Vector3& obstacle : obstacles) {
        if (across(spot, obstacle) <= kSideClearance) return false;
    }
    auto floored = has_floor(spot, floor, pair.partner, /*strict=*/false);
    if (!floored || !*floored) return floored;
    return is_column_clear(spot, floor, pair.partner);
}

// Four tests in turn: no ped close to the seat or its front point, two clear lines from the
// partner to the front point, floor and headroom at three points across the front, and one free
// spot beside the seat. The first that does not hold gives false; a failed probe gives a failure,
// which ends the whole choice of a chair.
Result<bool> is_chair_free(const ChairCandidate& candidate, const PartnerPair& pair,
                           std::span<const Vector3> obstacles) {
    const GuestChair& chair = candidate.chair;
    const Vector3& seat = chair.seat;
    const Vector3& front = candidate.front;
    const float floor = seat.z - kSeatAbovePiece;
    for (const Vector3& obstacle : obstacles) {
        // Height is judged first because the distances below are planar: without this a ped on
        // another storey, right above the chair, would block it.
        if (std::fabs(obstacle.z - seat.z) > kObstacleHeight) continue;
        if (across(obstacle, seat) < kObstacleFromSeat ||
            across(obstacle, front) < kObstacleFromFront) {
            return false;
        }
    }
    // One line low and one high, since a low piece of furniture would be missed by the high line
    // and something hanging by the low one. For a floor at 10.00 they run at 10.42 and 11.35.
    for (const float height : {kLowLine, kHighLine}) {
        auto hit = probe_ray({pair.partner_at.x, pair.partner_at.y, floor + height},
                             {front.x, front.y, floor + height}, pair.partner, kLineOption);
        if (!hit) return fail(hit.error());
        if (hit->has_value()) return false;
    }
    // The front lies along (-sin, cos) of the facing, so (cos, sin) points sideways. At facing 0
    // the front is towards +y, and the steps of -0.27, 0 and 0.27 move along x.
    const float c = std::cos(chair.facing), s = std::sin(chair.facing);
    for (const float step : {-kFrontSideStep, 0.0f, kFrontSideStep}) {
        const Vector3 point{front.x + step * c, front.y + step * s, front.z};
        auto floored = has_floor(point, floor, pair.partner, /*strict=*/true);
        if (!floored || !*floored) return floored;
        auto clear = is_column_clear(point, floor, pair.partner);
        if (!clear || !*clear) return clear;
    }
    // One free side is enough, so the second is looked at only when the first is taken. A failed
    // probe on the first side ends the test without trying the second.
    for (const float step : {-kSideStep, kSideStep}) {
        const Vector3 spot{seat.x + step * c, seat.y + step * s, seat.z};
        auto free = is_side_spot_free(spot, floor, pair, obstacles);
        if (!free) return fail(free.error());
        if (*free) return true;
    }
    return false;
}

Status read_nearby_peds(PartnerState& state, EntityHandle player) {
    alignas(8) uint64_t list = 0;
    const std::array<uint64_t, 4> arguments{player.index, player.tag, address_cell(&list),
                                            ~uint64_t{0}};
    if (Status called = call_native(kNearbyPedsNative, arguments, {}); !called) {
        // Empties the kept list, so that peds from an earlier run do not pass for those of this
        // one.
        state.nearby.clear();
        return fail(called.error());
    }
    return read_game_entity_list_into(state.nearby, list, "nearby peds", kMostNearbyPeds);
}

// Collects the saved chairs that suit the pair's positions, sorts them by distance from the
// partner and returns the nearest that is free. An empty answer means that no chair suits now; a
// failure means that a question could not be answered. The peds around are read only once there is
// a candidate.
Result<std::optional<GuestChair>> choose_guest_chair(PartnerState& state, const PartnerHome& home,
                                                     uint32_t interior, const PartnerPair& pair) {
    const AnimalHome query{home.key, home.time, home.price, interior};
    state.candidates.clear();
    for (const uint64_t instance : find_registry_entities(home.key, home.time, kGuestChairModel)) {
        auto piece = find_animal_furniture(query, pair.partner, kGuestChairModel, instance);
        // A chair without a piece to show for it is passed over, and the remaining ones are still
        // considered.
        if (!piece) continue;
        const Vector3& at = piece->pose.at;
        // The chair faces opposite to the piece's heading, hence the half turn. Heading 270 gives
        // 4.712 + 3.142 = 7.854, which wraps to 1.571, a quarter turn. `fmod` keeps the sign of
        // its input, so heading -270 gives -1.571, and the whole turn added below makes it 4.712.
        const float facing =
            std::fmod(piece->pose.heading_degrees * kDegreesToRadians + kHalfTurn, kWholeTurn);
        GuestChair chair{piece->entity,
                         {at.x, at.y, at.z + kSeatAbovePiece},
                         facing < 0 ? facing + kWholeTurn : facing};
        const Vector3 front{chair.seat.x - kFrontAhead * std::sin(chair.facing),
                            chair.seat.y + kFrontAhead * std::cos(chair.facing), chair.seat.z};
        const float from_partner = across(pair.partner_at, chair.seat);
        const float head = at.z + kHeadAbovePiece;
        if (from_partner < kNearestChair || from_partner > kFarthestChair) continue;
        // Keeps only chairs on the level where both peds stand. A piece at height 10.00 sets the
        // mark at 11.00, so both positions must lie strictly between 10.82 and 11.18.
        if (std::fabs(pair.partner_at.z - head) >= kHeadHeight ||
            std::fabs(pair.player_at.z - head) >= kHeadHeight) {
            continue;
        }
        if (across(pair.player_at, chair.seat) < kPlayerFromSeat ||
            across(pair.player_at, front) < kPlayerFromFront) {
            continue;
        }
        state.candidates.push_back({chair, front, from_partner});
    }
    if (state.candidates.empty()) return std::optional<GuestChair>{};
    // `strong_order` ranks all floats, NaN included, so the comparison stays a valid ordering
    // whatever the distances hold. Chairs at equal distance keep the order of the registry.
    sort_keeping_ties(state.candidates, [](const ChairCandidate& a, const ChairCandidate& b) {
        return std::strong_order(a.from_partner, b.from_partner) < 0;
    });

    if (Status read = read_nearby_peds(state, pair.player); !read) return fail(read.error());
    state.obstacles.clear();
    for (const EntityListEntry& entry : state.nearby) {
        const EntityHandle ped{entry.first, entry.second};
        // The partner is the one who will walk, and the player was already measured against each
        // candidate with distances of his own.
        if (ped == pair.player || ped == pair.partner) continue;
        auto present = is_entity_present(ped);
        if (!present) return fail(present.error());
        // A ped that has gone since the list was made is no obstacle. A failed question ends the
        // choice instead, since that ped might stand in the way.
        if (!*present) continue;
        auto at = get_entity_position(ped);
        if (!at) return fail(at.error());
        state.obstacles.push_back(*at);
    }
    // Bounds the work of one run: a chair takes up to twelve probes, two lines plus a ground and a
    // column probe at up to five spots, so four chairs take at most 48.
    const size_t tried = std::min(kChairsTried, state.candidates.size());
    for (size_t i = 0; i < tried; ++i) {
        auto free = is_chair_free(state.candidates[i], pair, state.obstacles);
        if (!free) return fail(free.error());
        if (*free) return std::optional<GuestChair>{state.candidates[i].chair};
    }
    return std::optional<GuestChair>{};
}

Status request_chair_walk(EntityHandle partner, const GuestChair& chair) {
    const auto seat = position_cells(chair.seat);
    // The order of these cells is the native's own. Success means only that the call went through;
    // whether the partner gets to the chair is found out later by `watch_walk`.
    const std::array<uint64_t, 12> arguments{partner.index,
                                             partner.tag,
                                             kChairTask,
                                             seat[0],
                                             seat[1],
                                             float_cell(chair.facing),
                                             3600,
                                             0,
                                             0,
                                             0,
                                             float_cell(-1.0f),
                                             0};
    return call_native(kIdleActionNative, arguments, {});
}

// ---- The tick's steps -----------------------------------------------------------------------

// The preference of the watched file: parsed again when the save folder changed, the companion
// page wrote it, or the watcher read other text. False when the tick must end here.
bool refresh_preference(PartnerState& state) {
    const std::shared_ptr<const WatchedRead> read = partner_preference_file().current();
    // Leaves before the flag is taken, so a change raised while there is no read yet is still
    // there for a later run.
    if (!read || read->path.empty()) {
        clear_waits(state);
        return false;
    }
    // Taken before the comparison so that it is cleared whichever reason leads to the parse.
    // `run_partner` raises the same flag itself when it finds its preference out of date.
    const bool changed = take_partner_changed();
    if (state.path && *state.path == read->path && !changed &&
        state.generation == read->generation) {
        return true;
    }
    clear_waits(state);
    // Another path means another save, so the used stay no longer counts. New text at the same
    // path keeps the mark: writing the choice again does not bring a second visit during the same
    // stay.
    if (!state.path || *state.path != read->path) {
        state.mark.used = 0;
        state.path = read->path;
    }
    state.generation = read->generation;
    // Starts as the read's failure and is replaced only when the read went well, so a failed read
    // and damaged text share the branch below. A file that does not exist means no visits.
    Result<PartnerPreference> preference = fail(read->failure);
    if (read->failure.empty()) {
        preference = read->exists ? parse_partner_preference(read->text) : PartnerPreference{};
    }
    if (!preference) {
        // Visits are turned off, yet the function goes on to return true, because a walk already
        // under way still has to be watched.
        state.notes.push_back(fmt::format("visits off ({})", preference.error()));
        state.preference = PartnerPreference{};
    } else {
        state.preference = *preference;
    }
    return true;
}

// The gates before anything is asked of the pair; the player's ped and interior.
struct PlayerHere {
    EntityHandle ped;
    uint32_t interior = 0;
};

std::optional<PlayerHere> pass_gates(PartnerState& state) {
    // Unlike the functions that pass failures on, this one counts a question without an answer as
    // a closed gate. An interior of 0 does get through and is dealt with by `check_visit_mark`.
    if (player_busy_reason(state.mission_flag)) return std::nullopt;
    auto in_play = is_game_in_play();
    if (!in_play || !*in_play) return std::nullopt;
    auto can_act = can_player_act();
    if (!can_act || !*can_act) return std::nullopt;
    if (is_trip_under_way() || is_landing_under_way() || is_return_home_under_way() ||
        is_directory_selected_recently() || is_fixture_action_under_way() || is_gym_in_use() ||
        is_home_editor_open()) {
        return std::nullopt;
    }
    auto ped = get_player_ped();
    if (!ped || ped->is_none()) return std::nullopt;
    auto present = is_entity_present(*ped);
    if (!present || !*present) return std::nullopt;
    auto interior = get_entity_interior(*ped);
    if (!interior) return std::nullopt;
    return PlayerHere{*ped, *interior};
}

void release_chair(PartnerState& state) {
    // The mark of the stay is left as it is, so releasing the chair does not lead to another
    // request before the player has been away.
    state.walk.started.reset();
    publish_partner_walk(false);
    state.notes.push_back("chair released");
}

// The walk under way: kept while the player or the partner is at the chair. False when the
// tick ends with the wait times cleared.
bool watch_walk(PartnerState& state, const PlayerHere& here, Instant now) {
    if (!state.walk.started) return true;
    // Leaving the interior ends the walk at once, without the three seconds below and without
    // asking about either ped.
    if (here.interior != state.walk.interior) {
        release_chair(state);
        return true;
    }
    // Until this time has passed neither ped is looked at; a partner still on the way would
    // otherwise be taken for one who has left the chair.
    if (now - *state.walk.started < kWalkWatchAfter) return true;
    auto player_at = is_ped_at_chair(here.ped, state.walk.seat);
    // Not knowing is no reason to release: the walk stays published, and only the caller's waits
    // are cleared.
    if (!player_at) return false;
    if (*player_at) return true;
    auto pair = read_player_group_pair();
    if (!pair) return false;
    auto partner_at = is_ped_at_chair({(*pair)[0], (*pair)[1]}, state.walk.seat);
    if (!partner_at) return false;
    if (!*partner_at) release_chair(state);
    return true;
}

// Lets the run go on only when no stay is used up and the player is in an interior. After a visit
// the player must be seen elsewhere for six seconds without a break: coming back after four sets
// the count to zero. The run that clears the mark still answers false, so a new visit is
// considered from the next run on.
bool check_visit_mark(PartnerState& state, Instant now, uint32_t interior) {
    PartnerVisitMark& mark = state.mark;
    if (mark.used != 0) {
        if (mark.interior == interior) {
            mark.away_start.reset();
            return false;
        }
        if (!mark.away_start) mark.away_start = now;
        if (now - *mark.away_start >= kAwayWait) {
            mark.used = 0;
            clear_waits(state);
        }
        return false;
    }
    return interior != 0;
}

bool is_still(const Vector3& was, const Vector3& is, float within) {
    return across(was, is) <= within && std::fabs(was.z - is.z) <= kStillHeight;
}

bool wait_pair_settled(PartnerState& state, Instant now, const SettleSnapshot& snapshot) {
    PartnerVisitMark& mark = state.mark;
    const SettleSnapshot& was = mark.snapshot;
    // Compared with the start of the wait and not with the last run, so slow drift adds up: a
    // player who moves 0.1 per run passes at 0.1, 0.2 and 0.3, and at 0.4 exceeds 0.35 and starts
    // the wait again.
    if (mark.settle_start && was.character == snapshot.character &&
        was.interior == snapshot.interior && was.room == snapshot.room &&
        is_still(was.player, snapshot.player, kPlayerStillAcross) &&
        is_still(was.partner, snapshot.partner, kPartnerStillAcross)) {
        if (now - *mark.settle_start < kSettleWait) return false;
        // The wait is used up here. If no chair turns out to be free, the pair must stand still
        // for another full eight seconds before the chairs are probed again.
        mark.settle_start.reset();
        return true;
    }
    mark.snapshot = snapshot;
    mark.settle_start = now;
    return false;
}

bool is_same_home(const PartnerPreference& preference, const PartnerHome& home) {
    return preference.home && *preference.home == home;
}

void run_partner(PartnerState& state, Instant now) {
    if (!state.initialised) return;
    if (now < state.next_due) return;
    // The waits assume a look at the pair about every half second. After a longer gap nobody knows
    // what happened in between, so time that was not observed does not count.
    if (now - state.next_due > kLateTick) clear_waits(state);
    // Counted from now and not from the old due time, so missed runs are not made up for.
    // `lock_from` must follow, since the tick decides by it whether to take the lock.
    state.next_due = now + kRunInterval;
    state.lock_from = state.next_due;

    if (!refresh_preference(state)) return;
    // With visits off there is still work while a walk is under way: it has to be released when it
    // ends.
    if (!state.preference.home && !state.walk.started) return;

    const std::optional<PlayerHere> here = pass_gates(state);
    if (!here) {
        clear_waits(state);
        return;
    }
    if (!watch_walk(state, *here, now)) {
        clear_waits(state);
        return;
    }
    if (!state.preference.home) return;
    const PartnerHome home = *state.preference.home;
    if (!check_visit_mark(state, now, here->interior)) {
        // Only the settle wait is dropped. `clear_waits` would also reset the away time that
        // `check_visit_mark` has just started, and six seconds could then not add up over several
        // runs.
        state.mark.settle_start.reset();
        return;
    }
    if (state.walk.started) {
        clear_waits(state);
        return;
    }
    auto interrupted = is_play_going_on();
    // Any input starts the eight seconds again, even when it does not move the player.
    if (!interrupted || !*interrupted || has_any_input()) {
        clear_waits(state);
        return;
    }
    auto pair = find_partner_pair(here->ped, here->interior);
    if (!pair || !*pair) {
        clear_waits(state);
        return;
    }
    auto saved =
        require_saved_interior(AnimalHome{home.key, home.time, home.price, here->interior});
    if (!saved || saved->interior != here->interior) {
        clear_waits(state);
        return;
    }
    const PartnerPair& found = **pair;
    if (!wait_pair_settled(
            state, now,
            {found.character, here->interior, found.room, found.player_at, found.partner_at})) {
        // The waits are left alone here because the settle wait is running; clearing them would
        // keep it from ever completing.
        return;
    }
    auto chair = choose_guest_chair(state, home, here->interior, found);
    if (!chair) {
        clear_waits(state);
        return;
    }
    if (!*chair) return;
    // The preference may be older than the purchase it names. A home sold and bought again has
    // another receipt, so the request is dropped and the raised flag makes the next run parse the
    // file again.
    auto receipt = read_owned_receipt(home.key);
    if (!receipt) {
        clear_waits(state);
        return;
    }
    if (receipt->time != home.time || receipt->price != home.price) {
        raise_partner_changed();
        return;
    }
    // The watcher may have read newer text since this run began. The choice is parsed once more
    // just before acting on it; a file that is now missing gives no home, which does not match and
    // ends the run.
    const std::shared_ptr<const WatchedRead> read = partner_preference_file().current();
    if (!read || !read->failure.empty()) {
        clear_waits(state);
        return;
    }
    Result<PartnerPreference> again =
        read->exists ? parse_partner_preference(read->text) : Result<PartnerPreference>{};
    if (!again) {
        clear_waits(state);
        return;
    }
    if (read->path != state.path || !is_same_home(*again, home)) {
        raise_partner_changed();
        return;
    }

    const GuestChair& guest = **chair;
    clear_waits(state);
    // The stay is marked and the walk published before the native is called. A request that fails
    // therefore uses up the stay as well, instead of being repeated run after run; `watch_walk`
    // later releases the chair if neither ped is at it.
    state.mark.used = 1;
    state.mark.interior = here->interior;
    state.walk = {now, here->interior, guest.seat};
    publish_partner_walk(true);
    state.notes.push_back(fmt::format("one walking request at {:08x}, saved chair {}, target {}",
                                      home.key, guest.entity.index,
                                      format_shortest_point(guest.seat)));
    if (Status sent = request_chair_walk(found.partner, guest); !sent) {
        state.notes.push_back(fmt::format("chair request failed ({})", sent.error()));
    }
}

}  // namespace

// Three outcomes: a pair ready for a visit, an empty answer when some condition does not hold, and
// a failure when a question could not be answered. The partner's handle is checked for being
// present before its interior, room or script is asked for.
Result<std::optional<PartnerPair>> find_partner_pair(EntityHandle player, uint32_t interior) {
    using Answer = std::optional<PartnerPair>;
    auto available = call_native_bool(kPartnerAvailableNative, {});
    if (!available) return fail(available.error());
    if (!*available) return Answer();
    const std::array<uint64_t, 3> switching_cells{player.index, player.tag, 0};
    auto switching = call_native_bool(kPlayerSwitchingNative, switching_cells);
    if (!switching) return fail(switching.error());
    if (*switching) return Answer();

    auto cells = read_player_group_pair();
    if (!cells) return fail(cells.error());
    const EntityHandle partner{(*cells)[0], (*cells)[1]};
    if (partner.is_none() || partner == player) return Answer();
    auto present = is_entity_present(partner);
    if (!present) return fail(present.error());
    if (!*present) return Answer();
    auto partner_interior = get_entity_interior(partner);
    if (!partner_interior) return fail(partner_interior.error());
    if (*partner_interior != interior) return Answer();

    const std::array<uint64_t, 4> together_cells{player.index, player.tag, partner.index,
                                                 partner.tag};
    auto together = call_native_bool(kPedsTogetherNative, together_cells);
    if (!together) return fail(together.error());
    if (!*together) return Answer();

    auto player_room = get_entity_room(player);
    if (!player_room) return fail(player_room.error());
    auto partner_room = get_entity_room(partner);
    if (!partner_room) return fail(partner_room.error());
    // Equal rooms are not enough: two peds that both report room 0 would match without being shown
    // to share a room.
    if (*player_room != *partner_room || *player_room == 0) return Answer();

    auto characters = read_story_characters();
    if (!characters) return fail(characters.error());
    if (Status pair = describe_story_pair(*characters); !pair) return fail(pair.error());
    auto player_character = find_persistent_character(player, characters->played);
    if (!player_character) return fail(player_character.error());
    auto partner_character = find_persistent_character(partner, characters->partner);
    if (!partner_character) return fail(partner_character.error());

    auto story = read_story_script(*partner_character);
    if (!story) return fail(story.error());
    auto ownership = read_entity_ownership(partner);
    if (!ownership) return fail(ownership.error());
    const uint32_t running = script_thread_id();
    // The running thread, the owner of the partner and the story's script must be one and the
    // same. The test for 0 comes first because ids that are all 0 would agree with each other.
    if (running == 0 || ownership->script != running || ownership->script != story->script ||
        !story->found || story->state != kStoryScriptState || story->name != kStoryScriptName ||
        ownership->population != kStoryPopulation) {
        return Answer();
    }

    // Comes late because it can take up to nine questions for each ped. The positions are read
    // after it, so they are the freshest part of the answer.
    for (const EntityHandle ped : {player, partner}) {
        auto idle = is_ped_idle(ped);
        if (!idle) return fail(idle.error());
        if (!*idle) return Answer();
    }
    auto partner_at = get_entity_position(partner);
    if (!partner_at) return fail(partner_at.error());
    auto player_at = get_entity_position(player);
    if (!player_at) return fail(player_at.error());
    // Two positions stand side by side, the partner's first; swapping them would still compile.
    // The played character goes into the settle snapshot, so switching character restarts that
    // wait.
    return Answer(
        PartnerPair{player, partner, characters->played, *player_room, *partner_at, *player_at});
}

// True if the ped has the chair task, wherever it stands, or if its position is close to the seat.
// Standing does not count as close: a ped 1.0 above the piece is 0.53 above the seat, more than
// the 0.3 allowed. A missing ped is a no, a failed question stays a failure.
Result<bool> is_ped_at_chair(EntityHandle ped, const Vector3& seat) {
    if (ped.is_none()) return false;
    auto present = is_entity_present(ped);
    if (!present || !*present) return present;
    auto at = get_entity_position(ped);
    if (!at) return fail(at.error());
    const std::array<uint64_t, 3> chair{ped.index, ped.tag, kChairTask};
    auto sitting = call_native_byte_bool(kFixtureModelNative, chair);
    if (!sitting || *sitting) return sitting;
    return across(*at, seat) < kAtChairAcross && std::fabs(at->z - seat.z) < kAtChairHeight;
}

namespace {

// Visits off, no file read, no visit made or walk asked for; the tick due at `next_due`.
void start_afresh(PartnerState& state, bool initialised, Instant next_due,
                  std::optional<uint64_t> mission_flag) {
    // Serves both the start and the reset, so a field added to the state needs its starting value
    // here too. The published walk is withdrawn as well, as other code could otherwise go on
    // seeing a walk that is no longer watched.
    state.initialised = initialised;
    state.preference = PartnerPreference{};
    state.path.reset();
    state.generation = 0;
    state.mark = PartnerVisitMark{};
    state.walk = ChairWalkRequest{};
    state.next_due = next_due;
    state.lock_from = initialised ? next_due : Instant::max();
    state.mission_flag = mission_flag;
    state.notes.clear();
    publish_partner_walk(false);
}

}  // namespace

void init_partner(uint64_t image_base) {
    auto flag = find_mission_flag(image_base);
    // Without the flag the state is left untouched; on a first start that means no run ever falls
    // due.
    if (!flag) return;
    PartnerState& state = partner_state();
    std::lock_guard lock(state.mutex);
    start_afresh(state, true, now(), *flag);
}

void partner_tick() {
    PartnerState& state = partner_state();
    const Instant at = tick_now();
    if (!state.lock_from.is_due(at)) return;  // the lock only when the run is due
    std::unique_lock lock(state.mutex);
    // Checks the due time again under the lock, since the state may have been reset between the
    // look at `lock_from` and the lock.
    run_partner(state, at);
    if (state.notes.empty()) return;
    std::vector<std::string> notes;
    // Takes the lines out while the lock is held, so that logging does not keep other threads
    // waiting for the mutex.
    notes.swap(state.notes);
    lock.unlock();
    for (const std::string& note : notes)
        logf("partner: {}", note);
}

void reset_partner_state() {
    PartnerState& state = partner_state();
    std::lock_guard lock(state.mutex);
    // Leaves the tick with nothing due until `init_partner` is called again.
    start_afresh(state, false, Instant{}, std::nullopt);
}

}  // namespace marrowick
