// The landing.
//
// Sections:
//   1. The landing's state
//   2. Probing the floor
//   3. Starting a landing
//   4. The checks of an owned entrance and of a saved floor
//   5. The phases of the tick
//   6. The tick and its failures
#include "landing/landing.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "language/translations.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"
#include "lib/numbers.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ground_probe.hpp"
#include "natives/ped_wrappers.hpp"
#include "notices/notices.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. The landing's state --------------------------------------------------------------

constexpr Duration kStepInterval = seconds_f(0.5);
// Counted from the landing's start. Steps that wait for play to resume use up this time too,
// because the clock is not restarted for them.
constexpr Duration kMostHeld = std::chrono::seconds(20);
constexpr Duration kWatch = std::chrono::seconds(3);
constexpr Duration kPutBackHold = seconds_f(2.5);
// The first probe comes one step after the start, so the earliest release is about 1.5 s in:
// probes at 0.5, 1.0 and 1.5 s.
constexpr uint32_t kMatchingProbes = 3;
// Applied to x, y and z separately, against the probe just before and not the first of the run.
constexpr float kSamePoint = 0.1f;
// Added to a probed ground height to get the ped's own height when standing there. The entrance
// and saved heights are compared with that sum, not with the bare ground.
constexpr float kStandingHeight = 1.0f;
constexpr float kHighestHold = 30.0f;
// A larger drop fails a quick warp while its player is still near the spot; in the closing log
// line it decides between "fell" and "no fall".
constexpr float kFell = 2.0f;
// The freeze native's values.
constexpr uint32_t kFreeze = 1;
constexpr uint32_t kRelease = 0;

constexpr const char* kEntranceChanged = "home or player changed during warp";

// The mutex guards all the other fields. What start_landing writes holds until the phase returns
// to None; after that the values are leftovers, overwritten by the next start.
struct LandingState {
    std::mutex mutex;
    LandingPhase phase = LandingPhase::None;
    Instant due{};
    LandingFloor floor = HighestGround{};
    float x = 0;
    float y = 0;
    // The ped that was frozen at the start. Later steps move and release this handle, not whoever
    // is the player by then, so the freeze is lifted from the ped that got it.
    EntityHandle ped;
    Vector3 start;  // where the player stood when the landing began
    // The holding phase.
    Instant started{};
    uint32_t count = 0;  // consecutive probes that met the same ground
    bool last_met = false;
    Vector3 last_point;
    // The released phase.
    Vector3 put;
    Instant watch_end{};
    bool stood = false;  // a quick warp's player seen standing on the ground where put
    // The put-back phase.
    Instant let_go{};
};

// Allocated once and not deleted, so no destructor runs at exit while something might still use
// the mutex.
LandingState& landing_state() {
    static auto* state = new LandingState();
    return *state;
}

// Changes the phase and publishes it, inside the landing mutex.
void enter_phase(LandingState& state, LandingPhase phase) {
    // Phase changes have to come through here. landing_tick looks at the published flag before it
    // takes the mutex, so a phase set directly to Holding would get no steps and leave the ped
    // frozen.
    state.phase = phase;
    publish_landing(phase != LandingPhase::None);
}

// Height is left out on purpose: a fall straight down counts as no distance and is judged by its
// own check.
float horizontal_distance(const Vector3& a, float x, float y) {
    return std::hypot(a.x - x, a.y - y);
}

double seconds_between(Instant from, Instant to) {
    return std::chrono::duration<double>(to - from).count();
}

Status freeze(EntityHandle ped) {
    return apply_entity_setting_2(ped, kFreeze);
}

Status release(EntityHandle ped) {
    return apply_entity_setting_2(ped, kRelease);
}

// ---- 2. Probing the floor ----------------------------------------------------------------

constexpr float kEntranceTolerance = 0.8f;
constexpr float kSavedFloorTolerance = 0.35f;
// Nearest ring first. With the centre, a search that meets nothing costs 1 + 3 * 8 = 25 probes in
// one step.
constexpr std::array<float, 3> kRingRadii{2.0f, 4.0f, 8.0f};
constexpr int kRingDirections = 8;
// Goes with kRingDirections: 8 * 45 makes the full circle, so the two change together.
constexpr float kRingStepDegrees = 45.0f;

// Three answers: a failure when the probe itself fails, an empty value when there is no ground in
// the span, else the ground's height.
Result<std::optional<float>> ground_at(EntityHandle ped, float x, float y, const ProbeSpan& span) {
    auto ground = find_ground_below(ped, x, y, span.top, span.bottom);
    if (!ground) return fail(ground.error());
    if (!*ground) return std::optional<float>{};
    return std::optional<float>{(*ground)->z};
}

// The target, then the rings around it; the first point with ground.
Result<std::optional<Vector3>> probe_around(float x, float y, const ProbeSpan& span,
                                            EntityHandle ped) {
    auto centre = ground_at(ped, x, y, span);
    if (!centre) return fail(centre.error());
    if (*centre) return std::optional<Vector3>{Vector3{x, y, **centre}};
    for (float radius : kRingRadii) {
        for (int k = 0; k < kRingDirections; ++k) {
            // Direction 0 lies along +x. For k = 2 the angle is 90 degrees, so on the 4 m ring the
            // point is (x, y + 4).
            const float angle = static_cast<float>(k) * kRingStepDegrees * kDegreesToRadians;
            const float px = x + radius * std::cos(angle);
            const float py = y + radius * std::sin(angle);
            auto ground = ground_at(ped, px, py, span);
            if (!ground) return fail(ground.error());
            // The fixed order gives the same point again while the loaded ground stays the same,
            // which the matching count relies on. If ground nearer the target loads later, that
            // point wins instead and the count starts over.
            if (*ground) return std::optional<Vector3>{Vector3{px, py, **ground}};
        }
    }
    return std::optional<Vector3>{};
}

// An empty answer means "not yet" and lets the holding go on; a failure ends it at once. A missing
// ground, another interior or a wrong height is the first kind, a wrong home the second.
Result<std::optional<Vector3>> probe_saved_floor(float x, float y, const SavedFloor& floor,
                                                 const ProbeSpan& span, EntityHandle ped) {
    constexpr std::optional<Vector3> kNotMet;
    auto ground = ground_at(ped, x, y, span);
    if (!ground) return fail(ground.error());
    if (!*ground) return kNotMet;
    // The saved height is a standing one, so the ground is raised before comparing. With a saved
    // height of 31.2, ground at 30.0 gives 31.0 and is met (0.2 off), while ground at 29.7 gives
    // 30.7 and is not (0.5 off).
    const Vector3 standing{x, y, **ground + kStandingHeight};
    auto interior = get_interior_at(standing);
    if (!interior) return fail(interior.error());
    if (*interior != floor.interior ||
        std::fabs(standing.z - floor.sample.at.z) > kSavedFloorTolerance) {
        return kNotMet;
    }
    // Reached once the interior and height already match, so more waiting would not help: a lookup
    // that fails or names another home is a failure, not a floor still to come.
    auto home = find_owned_listing_at(standing);
    if (!home || *home != floor.sample.home) return fail("loaded floor outside saved home");
    return std::optional<Vector3>{Vector3{x, y, **ground}};
}

}  // namespace

// For a floor height of 31 the probe runs from 31.5 down to 28. Starting just above the expected
// height keeps it from meeting a roof or an upper storey first.
ProbeSpan landing_probe_span(const LandingFloor& floor) {
    constexpr float kAbove = 0.5f;
    constexpr float kBelow = 3.0f;
    struct Span {
        ProbeSpan operator()(const HighestGround&) const { return {1000.0f, -200.0f}; }
        ProbeSpan operator()(const GroundBelow& below) const {
            return {below.height + kAbove, below.height - kBelow};
        }
        ProbeSpan operator()(const OwnedEntrance& entrance) const {
            return {entrance.z + kAbove, entrance.z - kBelow};
        }
        ProbeSpan operator()(const SavedFloor& saved) const {
            return {saved.sample.at.z + kAbove, saved.sample.at.z - kBelow};
        }
    };
    return std::visit(Span{}, floor);
}

// Uses its arguments alone and takes no landing lock, so the tick can call it while holding the
// mutex. The expected kind of floor decides how strict the match is.
Result<std::optional<Vector3>> probe_landing_floor(float x, float y, const LandingFloor& floor,
                                                   EntityHandle ped) {
    const ProbeSpan span = landing_probe_span(floor);
    if (const auto* entrance = std::get_if<OwnedEntrance>(&floor)) {
        auto ground = ground_at(ped, x, y, span);
        if (!ground) return fail(ground.error());
        // The span reaches 3 m down, so ground can be met that is not the entrance's. With an
        // entrance height of 31, ground at 30.5 stands at 31.5 and passes; ground at 29 stands at
        // 30, is 1.0 off and counts as not there.
        if (!*ground || std::fabs(**ground + kStandingHeight - entrance->z) > kEntranceTolerance) {
            return std::optional<Vector3>{};
        }
        return std::optional<Vector3>{Vector3{x, y, **ground}};
    }
    if (const auto* saved = std::get_if<SavedFloor>(&floor)) {
        return probe_saved_floor(x, y, *saved, span, ped);
    }
    return probe_around(x, y, span, ped);
}

// ---- 3. Starting a landing -----------------------------------------------------------------

namespace {

std::string describe_floor(const LandingFloor& floor) {
    struct Describe {
        std::string operator()(const HighestGround&) const { return "the highest ground"; }
        std::string operator()(const GroundBelow& below) const {
            return fmt::format("the ground below {:.1f}", below.height);
        }
        std::string operator()(const OwnedEntrance& entrance) const {
            return fmt::format("owned entrance {:08x}", entrance.key);
        }
        std::string operator()(const SavedFloor& saved) const {
            return fmt::format("the saved floor below {:.1f} in {:#x}", saved.sample.at.z,
                               saved.interior);
        }
    };
    return std::visit(Describe{}, floor);
}

}  // namespace

// The state is written after both the freeze and the move have succeeded, so a failed start leaves
// the phase at None and another can be tried. The position is read before the move, since it is
// where a put-back returns to.
Result<std::string> start_landing(float x, float y, const LandingFloor& floor) {
    LandingState& state = landing_state();
    std::lock_guard lock(state.mutex);
    if (state.phase != LandingPhase::None) return fail("a landing is under way");
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto start = get_entity_position(*ped);
    if (!start) return fail(start.error());

    struct HoldHeight {
        float player_z;
        // A player at 120 is held at 30, one at 12 stays at 12.
        float operator()(const HighestGround&) const { return std::min(player_z, kHighestHold); }
        float operator()(const GroundBelow& below) const { return below.height; }
        float operator()(const OwnedEntrance& entrance) const { return entrance.z; }
        float operator()(const SavedFloor& saved) const { return saved.sample.at.z; }
    };
    const float hold = std::visit(HoldHeight{start->z}, floor);

    // Frozen before the move, so the ped does not spend a moment loose over ground that may not be
    // loaded.
    if (Status frozen = freeze(*ped); !frozen) return fail(frozen.error());
    if (Status placed = place_player_at(*ped, {x, y, hold}); !placed) {
        // The ped is let go again; the placing's failure is the answer.
        (void)release(*ped);
        return fail(placed.error());
    }
    // The qualified name is needed: the local variable hides the function of the same name.
    const Instant now = marrowick::now();
    state.due = now + kStepInterval;
    state.floor = floor;
    state.x = x;
    state.y = y;
    state.ped = *ped;
    state.start = *start;
    state.started = now;
    state.count = 0;
    state.last_met = false;
    state.last_point = {};
    // Last, once the fields that the holding phase reads are filled in.
    enter_phase(state, LandingPhase::Holding);
    return fmt::format(
        "land at {:.1f} {:.1f} on {}, {} m from the player at {:.1f} {:.1f} {:.1f}: held there at "
        "{:.1f}, frozen, until it is met",
        x, y, describe_floor(floor), format_plain_float(horizontal_distance(*start, x, y)),
        start->x, start->y, start->z, hold);
}

// ---- 4. The checks of an owned entrance and of a saved floor -----------------------------

namespace {

// The game in play, the player able to act and play going on.
Result<bool> can_warp_go_on() {
    // False means "wait", a failure means "end the landing". The questions stop at the first that
    // is not a yes.
    auto in_play = is_game_in_play();
    if (!in_play) return fail(in_play.error());
    if (!*in_play) return false;
    auto can_act = can_player_act();
    if (!can_act) return fail(can_act.error());
    if (!*can_act) return false;
    return is_play_going_on();
}

// Before each holding and released step of a quick warp: the player still free, the profile
// and the player the same, and the entrance's home or garage still owned by the same purchase.
Status check_entrance(const LandingState& state, const OwnedEntrance& entrance) {
    // Whatever fails in this function ends the holding or the watch at once, without the 20 s of
    // patience that an interruption of play gets. A block reason is passed on as the failure's
    // text.
    if (BlockReason busy = player_busy_reason(entrance.mission_flag)) return fail(*busy);
    if (Status profile = check_settings_profile(); !profile) return profile;
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    if (*ped != state.ped) return fail(kEntranceChanged);
    std::optional<Property> row;
    {
        // The row is copied out, so the read guard ends with this block and is not held during the
        // ownership check below.
        const PropertyRowsReadGuard table = read_property_table();
        for (const Property& each : *table) {
            if (each.key == entrance.key) {
                row = each;
                break;
            }
        }
    }
    if (!row) return fail(kEntranceChanged);
    auto ownership = check_listing_owned(*row);
    // A check that fails and a proof that differs give the same text; the check's own error is not
    // passed on.
    if (!ownership || *ownership != entrance.ownership) return fail(kEntranceChanged);
    return {};
}

// Whether the holding phase may probe now: none when it may, else what it waits for (the
// failure that 20 s of waiting make of it).
Result<std::optional<const char*>> check_holding(const LandingState& state) {
    using Waiting = std::optional<const char*>;
    // The other two kinds of floor have nothing to wait for and go straight to the probe.
    if (std::holds_alternative<OwnedEntrance>(state.floor)) {
        auto going_on = can_warp_go_on();
        if (!going_on) return fail(going_on.error());
        if (!*going_on) return Waiting{"play interrupted during warp"};
    } else if (const auto* saved = std::get_if<SavedFloor>(&state.floor)) {
        auto ped = get_player_ped();
        if (!ped) return fail(ped.error());
        // The saved floor makes its own comparison of peds here, since check_entrance runs for
        // owned entrances alone.
        if (*ped != state.ped) return fail("player replaced");
        auto ready = check_return_landing(saved->sample);
        if (!ready) return fail(ready.error());
        if (!*ready) return Waiting{"play did not resume during landing"};
    }
    return Waiting{};
}

// After the release: the player still where put, on the floor that was met. A quick warp's
// player who has stood on the ground where put and then walks off has arrived: true, the watch
// is over; one who moves away before standing there was moved by the game, or fell.
Result<bool> check_released(LandingState& state) {
    constexpr float kSavedFloorMoved = 0.35f;
    constexpr float kEntranceMoved = 1.0f;
    // The highest ground and the ground below a height match neither branch: they return false and
    // sit out the whole watch without a check.
    if (const auto* saved = std::get_if<SavedFloor>(&state.floor)) {
        auto at = get_entity_position(state.ped);
        if (!at) return fail(at.error());
        // Unlike the quick warp, walking off is no arrival here: moving more than 0.35 m during
        // the watch fails the landing.
        if (horizontal_distance(*at, state.put.x, state.put.y) > kSavedFloorMoved) {
            return fail("player moved after release");
        }
        constexpr const char* kLost = "lost the saved floor after release";
        if (std::fabs(at->z - state.put.z) > kSavedFloorMoved) return fail(kLost);
        auto interior = get_interior_at(*at);
        if (!interior) return fail(interior.error());
        if (*interior != saved->interior) return fail(kLost);
        // Probes again from the target, which repeats the interior, height and home checks, so a
        // floor that unloads after the release is noticed.
        auto floor = probe_landing_floor(state.x, state.y, state.floor, state.ped);
        if (!floor) return fail(floor.error());
        if (!*floor) return fail(kLost);
    } else if (std::holds_alternative<OwnedEntrance>(state.floor)) {
        auto at = get_entity_position(state.ped);
        if (!at) return fail(at.error());
        // Tested before the fall: a player who has stood and is now 1.2 m away has arrived, even
        // if the ground there is lower.
        if (horizontal_distance(*at, state.put.x, state.put.y) > kEntranceMoved) {
            if (state.stood) return true;
            return fail("player moved after warp");
        }
        // Put at 31.0 and now at 28.5 is a drop of 2.5 and fails; at 29.5 the drop is 1.5 and the
        // watch goes on.
        if (state.put.z - at->z > kFell) return fail("lost entrance floor");
        // Once true it stays true for this landing, so a later jump or stumble does not take the
        // arrival back.
        if (!state.stood) {
            auto standing = is_ped_standing_at(state.ped, *at);
            if (!standing) return fail(standing.error());
            state.stood = *standing;
        }
    }
    return false;
}

// ---- 5. The phases of the tick -----------------------------------------------------------

Status run_holding(LandingState& state, Instant now) {
    // Taken once and used for both ways of running out of time: play that has not resumed, and
    // ground that has not appeared.
    const bool held_too_long = now - state.started >= kMostHeld;
    auto waiting = check_holding(state);
    if (!waiting) return fail(waiting.error());
    if (*waiting) {
        if (held_too_long) return fail(**waiting);
        // The run of matches is dropped, so probes from before an interruption do not count
        // towards the three needed after it.
        state.count = 0;
        state.last_met = false;
        return {};
    }
    auto probe = probe_landing_floor(state.x, state.y, state.floor, state.ped);
    if (!probe) return fail(probe.error());
    if (const std::optional<Vector3>& met = *probe) {
        // Heights of 30.00, 30.05 and 30.05 count 1, 2, 3. With 30.30 as the third, the count
        // falls back to 1 and that point becomes the one to match.
        const bool same = state.last_met && std::fabs(met->x - state.last_point.x) <= kSamePoint &&
                          std::fabs(met->y - state.last_point.y) <= kSamePoint &&
                          std::fabs(met->z - state.last_point.z) <= kSamePoint;
        state.count = same ? state.count + 1 : 1;
        state.last_met = true;
        state.last_point = *met;
    } else {
        state.count = 0;
        state.last_met = false;
    }

    // Comes before the time limit, so a third match on the very step that passes 20 s still lands
    // the player.
    if (state.last_met && state.count >= kMatchingProbes) {
        const Vector3 put{state.last_point.x, state.last_point.y,
                          state.last_point.z + kStandingHeight};
        // Placed while still frozen, then released. If either call fails the phase is still
        // Holding, so the failure handling can put back a quick warp or a return.
        if (Status placed = place_player_at(state.ped, put); !placed) return placed;
        if (Status released = release(state.ped); !released) return released;
        state.put = put;
        state.watch_end = now + kWatch;
        state.stood = false;
        enter_phase(state, LandingPhase::Released);
        logf(
            "land: put on the ground met at {:.1f} {:.1f} {:.1f} ({:.1f} m from the place) after "
            "{:.1f} s held",
            put.x, put.y, put.z, horizontal_distance(put, state.x, state.y),
            seconds_between(state.started, now));
        return {};
    }
    // A point that is met but not yet matched three times is given up here as well.
    if (held_too_long) {
        // The ped stays frozen until it is let go.
        if (Status placed = place_player_at(state.ped, state.start); !placed) return placed;
        state.let_go = now + kPutBackHold;
        enter_phase(state, LandingPhase::PutBack);
        logf("land: no ground met at {:.1f} {:.1f} in {} s: put back at {:.1f} {:.1f} {:.1f}",
             state.x, state.y,
             std::chrono::duration_cast<std::chrono::seconds>(now - state.started).count(),
             state.start.x, state.start.y, state.start.z);
    }
    return {};
}

Status run_released(LandingState& state, Instant now) {
    auto arrived = check_released(state);
    if (!arrived) return fail(arrived.error());
    // An arrival closes the watch early; otherwise the phase lasts until its end time.
    if (!*arrived && now < state.watch_end) return {};
    auto at = get_entity_position(state.ped);
    if (!at) return fail(at.error());
    auto interior = get_interior_at(*at);
    if (!interior) return fail(interior.error());
    // Positive when the player is below the spot where they were put.
    const float drop = state.put.z - at->z;
    enter_phase(state, LandingPhase::None);
    logf(
        "land: landed: the player stands at {:.1f} {:.1f} {:.1f}, interior {}, {:.1f} m from where "
        "put, {}",
        at->x, at->y, at->z, *interior == 0 ? std::string("none") : fmt::format("{:#x}", *interior),
        horizontal_distance(*at, state.put.x, state.put.y),
        drop > kFell ? fmt::format("fell {:.1f} m", drop) : std::string("no fall"));
    return {};
}

// Both ways into the put-back end here: the time limit of the holding and a failure of a quick
// warp or a return.
Status run_put_back(LandingState& state, Instant now) {
    if (now < state.let_go) return {};
    if (Status released = release(state.ped); !released) return released;
    // Posted after the release has succeeded, and for a quick warp alone; the other kinds leave
    // just the log line.
    if (const auto* entrance = std::get_if<OwnedEntrance>(&state.floor)) {
        post_notice_text(NoticeKind::Home, entrance->key, tr("Quick warp"),
                         tr("Could not reach this entrance. Returned to your starting point."));
    }
    enter_phase(state, LandingPhase::None);
    log_line("land: let go where they were");
    return {};
}

Status run_phase(LandingState& state, Instant now) {
    // The put-back is left out: the ped must still be let go when the home is no longer owned or
    // the profile has changed.
    if (const auto* entrance = std::get_if<OwnedEntrance>(&state.floor);
        entrance != nullptr &&
        (state.phase == LandingPhase::Holding || state.phase == LandingPhase::Released)) {
        if (Status checked = check_entrance(state, *entrance); !checked) return checked;
    }
    // One phase runs per step. A phase entered here gets its first run at the next step, half a
    // second later.
    switch (state.phase) {
        case LandingPhase::Holding:
            return run_holding(state, now);
        case LandingPhase::Released:
            return run_released(state, now);
        case LandingPhase::PutBack:
            return run_put_back(state, now);
        case LandingPhase::None:
            break;
    }
    return {};
}

// ---- 6. The tick and its failures --------------------------------------------------------

// A quick warp or a return that fails before its put-back is put back where it started, when
// the player is still the landing's; every other failure lets the ped go where it is.
void end_after_failure(LandingState& state, Instant now, const std::string& failure) {
    // Leaving out the put-back phase stops a loop: a release that fails there would otherwise
    // start another put-back, and so on.
    const bool may_put_back = (std::holds_alternative<OwnedEntrance>(state.floor) ||
                               std::holds_alternative<SavedFloor>(state.floor)) &&
                              state.phase != LandingPhase::PutBack;
    if (may_put_back) {
        auto ped = get_player_ped();
        // The order matters: the same ped is confirmed before it is touched, and frozen again
        // before the move, because in the released phase it is loose. If one of these fails, the
        // code below releases it instead.
        if (ped && *ped == state.ped && freeze(state.ped) &&
            place_player_at(state.ped, state.start)) {
            state.let_go = now + kPutBackHold;
            enter_phase(state, LandingPhase::PutBack);
            logf("land: put back after failed return: {}", failure);
            return;
        }
    }
    // The phase returns to None whether or not this works, so one failed release does not block
    // later landings; its error goes to the log.
    const Status released = release(state.ped);
    enter_phase(state, LandingPhase::None);
    logf("land: ended: {}; the player {}", failure, released ? "let go" : released.error());
}

}  // namespace

void landing_tick() {
    // The board holds the phase's "under way" as the phase changes, inside the landing mutex:
    // without a landing the tick returns before taking the mutex.
    if (!is_landing_under_way()) return;
    LandingState& state = landing_state();
    std::lock_guard lock(state.mutex);
    // Asked again under the mutex, which is what protects the phase; the look above was made
    // without it.
    if (state.phase == LandingPhase::None) return;
    const Instant now = tick_now();
    if (now < state.due) return;
    // Counted from this tick and not from the old due time, so a long frame is followed by one
    // step and not by several to catch up. It is set before the phase runs, so a failing step
    // keeps the same pace.
    state.due = now + kStepInterval;
    if (Status stepped = run_phase(state, now); !stepped) {
        end_after_failure(state, now, stepped.error());
    }
}

// Takes the mutex, which is not recursive: code that runs inside a landing step or start_landing
// must not call this.
LandingPhase read_landing_phase() {
    LandingState& state = landing_state();
    std::lock_guard lock(state.mutex);
    return state.phase;
}

}  // namespace marrowick
