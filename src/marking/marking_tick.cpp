// The marking step.
//
// Sections:
//   1. The marking's state
//   2. Lifting an outline onto the ground
//   3. Taking up and painting
//   4. One step
//   5. The tick
#include "marking/marking_tick.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "lib/clock.hpp"
#include "lib/game_image.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "marking/bay_lines.hpp"
#include "marking/decal_request.hpp"
#include "marking/marks_table.hpp"
#include "marking/owned_garages.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/player_vehicle.hpp"
#include "natives/probe.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parking_table.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. The marking's state ------------------------------------------------------------------

constexpr Duration kStepInterval = seconds_f(0.25);
constexpr Duration kStrictFor = std::chrono::seconds(6);
constexpr Duration kRemovalResentFor = std::chrono::seconds(120);
constexpr Duration kFirstPaintingAfter = std::chrono::seconds(2);
constexpr Duration kRepaintingAfter = std::chrono::seconds(15);
constexpr uint32_t kMostPaintings = 3;
constexpr float kMarkedWithin = 40.0f;
constexpr float kKeptWithin = 60.0f;

// A marked bay: its strokes and the decals that the game gave for them.
struct PaintedSpot {
    std::vector<Stroke> strokes;
    std::vector<uint64_t> handles;  // in stroke order; 0 where the game gave no decal
    Instant last_painted;           // the time it was marked until it is painted
    ParkingSpace spot;
    uint32_t load_count = 0;  // the marks table's when it was marked
    uint32_t paintings = 0;
    MarkStyle style = MarkStyle::Free;
};

// A wanted bay whose outline first missed the ground at that time.
struct SpotAttempt {
    ParkingSpace spot;
    Instant since;
};

// A decal that was removed: the removal is sent again for a while.
struct TakenUpDecal {
    uint64_t handle;
    Instant removed;
};

// The first bay of the current run of marking: when it was marked, from which table.
struct FirstMark {
    uint32_t load_count;
    Instant at;
};

struct MarkingState {
    std::mutex mutex;
    DueTime due;
    std::vector<PaintedSpot> painted;
    std::vector<SpotAttempt> attempts;
    std::vector<TakenUpDecal> taken_up;
    std::optional<FirstMark> first_mark;
    std::optional<std::string> last_failure;
    // Each step's lists, their room kept between steps.
    std::vector<ParkingSpace> wanted;
    std::vector<PropertyKey> garages;
    GarageLookRoom garage_look;
};

MarkingState& marking_state() {
    static auto* state = new MarkingState();
    return *state;
}

bool holds_spot(const std::vector<ParkingSpace>& spots, const ParkingSpace& spot) {
    return std::any_of(spots.begin(), spots.end(),
                       [&](const ParkingSpace& other) { return same_mark(other, spot); });
}

// ---- 2. Lifting an outline onto the ground --------------------------------------------------

// Strict: a point without ground misses the whole outline. Lenient: it is put 0.9 m down.
enum class Lifting : uint8_t { Strict, Lenient };

constexpr float kProbeAbove = 0.3f;
constexpr float kProbeBelow = 2.5f;
constexpr float kGroundBelowAtLeast = 0.5f;
constexpr float kAssumedGroundBelow = 0.9f;
constexpr uint32_t kProbeOption = 7;

// The points moved down onto the ground, or none when a strict lifting missed.
Result<std::optional<std::vector<Vector3>>> lift_onto_ground(std::vector<Vector3> points,
                                                             Lifting lifting) {
    for (Vector3& point : points) {
        auto hit =
            probe_ray({point.x, point.y, point.z + kProbeAbove},
                      {point.x, point.y, point.z - kProbeBelow}, EntityHandle{}, kProbeOption);
        if (!hit) return fail(hit.error());
        if (*hit) {
            const float ground = (*hit)->point.z;
            point.z =
                ground <= point.z - kGroundBelowAtLeast ? ground : point.z - kAssumedGroundBelow;
        } else if (lifting == Lifting::Strict) {
            return std::optional<std::vector<Vector3>>{};
        } else {
            point.z -= kAssumedGroundBelow;
        }
    }
    return std::optional<std::vector<Vector3>>{std::move(points)};
}

// ---- 3. Taking up and painting --------------------------------------------------------------

Status ready_decal_setting(uint32_t hash) {
    const std::array<uint64_t, 1> cells{hash};
    return call_native(kDecalSettingNative, cells, {});
}

Status remove_decal(uint64_t handle) {
    const std::array<uint64_t, 1> cells{handle};
    return call_native(kRemoveDecalNative, cells, {});
}

// Removes the spot's decals and keeps each removed one on the taken-up list; a failure leaves
// the decals not yet removed forgotten. Answers the number removed.
Result<uint32_t> take_up_paint(PaintedSpot& painted, std::vector<TakenUpDecal>& taken_up) {
    const std::vector<uint64_t> handles = std::exchange(painted.handles, {});
    uint32_t removed = 0;
    for (uint64_t handle : handles) {
        if (handle == 0) continue;
        if (Status done = remove_decal(handle); !done) return fail(done.error());
        taken_up.push_back({handle, now()});
        ++removed;
    }
    return removed;
}

// Paints the spot anew in the style: one decal per stroke, kept whether the game gave it or not.
Status paint_spot(PaintedSpot& painted, MarkStyle style, std::vector<TakenUpDecal>& taken_up,
                  std::vector<std::string>& lines) {
    if (auto removed = take_up_paint(painted, taken_up); !removed) return fail(removed.error());
    for (const Stroke& stroke : painted.strokes) {
        if (Status ready = ready_decal_setting(stroke.hash); !ready) return ready;
        const DecalRequest request = make_decal_request(stroke, style);
        const std::array<uint64_t, 1> cells{address_cell(&request)};
        std::array<uint64_t, 1> handle{};
        if (Status made = call_native(kDecalNative, cells, handle); !made) return made;
        painted.handles.push_back(handle[0]);
    }
    painted.last_painted = now();
    ++painted.paintings;
    painted.style = style;
    const auto took = std::count_if(painted.handles.begin(), painted.handles.end(),
                                    [](uint64_t handle) { return handle != 0; });
    lines.push_back(fmt::format(
        "{}: painted {}, the game took {} of its {} strokes", describe_mark(painted.spot),
        style == MarkStyle::Taken ? "as taken" : "as free", took, painted.strokes.size()));
    return {};
}

// Whether the spot is painted (again) in this step.
bool is_painting_due(const PaintedSpot& painted, MarkStyle style, bool ready, Instant t) {
    const bool has_decals = std::any_of(painted.handles.begin(), painted.handles.end(),
                                        [](uint64_t handle) { return handle != 0; });
    if (has_decals) return style != painted.style;
    if (painted.paintings == 0) return ready;
    return painted.paintings < kMostPaintings && t - painted.last_painted >= kRepaintingAfter;
}

// ---- 4. One step ----------------------------------------------------------------------------

// The bays of the player's places into `wanted` (emptied first), when marking is wanted at all.
// The lists are the state's own, whose room is kept from one step to the next.
Status find_wanted_spots(MarkingState& state, const std::optional<PlayerVehicle>& vehicle,
                         bool has_rows) {
    state.wanted.clear();
    state.garages.clear();
    auto keys = visible_owned_keys();
    if (!keys) return fail(keys.error());
    if (vehicle) find_owned_garages_near(state.garages, vehicle->position, state.garage_look);
    if (!has_rows || !vehicle || !is_feature_on(feature::kParkingOutlines)) return {};
    // Read under the list's read lock, the bays taken copied into the state's list.
    ParkingSpaces& spaces = parking_spaces();
    std::shared_lock lock(spaces.lock);
    for (const ParkingSpace& space : spaces.list) {
        if (keys->contains(space.place) || std::find(state.garages.begin(), state.garages.end(),
                                                     space.place) != state.garages.end()) {
            state.wanted.push_back(space);
        }
    }
    return {};
}

// Marks one wanted spot when its outline reaches the ground.
Status mark_spot(MarkingState& state, const ParkingSpace& spot, const MarksShare& marks,
                 const std::optional<Vector3>& vehicle, Instant t,
                 std::vector<std::string>& lines) {
    auto attempt = std::find_if(state.attempts.begin(), state.attempts.end(),
                                [&](const SpotAttempt& a) { return same_mark(a.spot, spot); });
    const bool lenient = attempt != state.attempts.end() && t - attempt->since >= kStrictFor;
    const std::array<Vector3, 4> corners =
        spot_outline(spot.width, spot.length, spot.heading_degrees, {spot.x, spot.y, spot.z});
    auto points =
        lift_onto_ground(densify_outline(corners), lenient ? Lifting::Lenient : Lifting::Strict);
    if (!points) return fail(points.error());
    if (!*points) {
        if (attempt == state.attempts.end()) state.attempts.push_back({spot, t});
        return {};
    }
    std::erase_if(state.attempts, [&](const SpotAttempt& a) { return same_mark(a.spot, spot); });
    for (const MarkRow& row : *marks.rows) {
        if (Status ready = ready_decal_setting(row.hash); !ready) return ready;
    }
    if (!state.first_mark || state.first_mark->load_count != marks.load_count) {
        state.first_mark = FirstMark{marks.load_count, t};
    }
    std::vector<Stroke> strokes = make_strokes(**points, true, *marks.rows);
    lines.push_back(fmt::format("{}: marked with {} strokes", describe_mark(spot), strokes.size()));
    state.painted.push_back(
        {std::move(strokes), {}, t, spot, marks.load_count, 0, mark_style(spot, vehicle)});
    return {};
}

// One due step: the wanted bays, the removals sent again, taking up, marking and painting. A
// failure ends it where it happened and keeps what it changed.
Status run_step(MarkingState& state, Instant t, std::vector<std::string>& lines) {
    auto player = get_player_position();
    if (!player) return fail(player.error());
    auto found = find_player_entity_position();
    if (!found) return fail(found.error());
    std::optional<Vector3> vehicle;
    if (*found) vehicle = (*found)->position;
    const MarksShare marks = share_marks_table();
    if (Status found_spots = find_wanted_spots(state, *found, !marks.rows->empty()); !found_spots) {
        return found_spots;
    }
    const std::vector<ParkingSpace>* wanted = &state.wanted;

    std::erase_if(state.attempts,
                  [&](const SpotAttempt& a) { return !holds_spot(*wanted, a.spot); });
    std::erase_if(state.taken_up,
                  [&](const TakenUpDecal& d) { return t - d.removed >= kRemovalResentFor; });
    for (const TakenUpDecal& decal : state.taken_up) {
        if (Status removed = remove_decal(decal.handle); !removed) return removed;
    }

    for (size_t index = 0; index < state.painted.size();) {
        const PaintedSpot& painted = state.painted[index];
        if (painted.load_count == marks.load_count && holds_spot(*wanted, painted.spot) &&
            mark_distance(painted.spot, player->x, player->y) <= kKeptWithin) {
            ++index;
            continue;
        }
        PaintedSpot gone = std::move(state.painted[index]);
        state.painted.erase(state.painted.begin() + static_cast<std::ptrdiff_t>(index));
        auto removed = take_up_paint(gone, state.taken_up);
        if (!removed) return fail(removed.error());
        lines.push_back(
            fmt::format("{}: its paint taken up, {} decals", describe_mark(gone.spot), *removed));
    }

    for (const ParkingSpace& spot : *wanted) {
        if (!(mark_distance(spot, player->x, player->y) <= kMarkedWithin)) continue;
        const bool held =
            std::any_of(state.painted.begin(), state.painted.end(),
                        [&](const PaintedSpot& painted) { return same_mark(painted.spot, spot); });
        if (held) continue;
        if (Status marked = mark_spot(state, spot, marks, vehicle, t, lines); !marked) {
            return marked;
        }
    }

    const bool ready = state.first_mark && t - state.first_mark->at >= kFirstPaintingAfter;
    for (PaintedSpot& painted : state.painted) {
        const MarkStyle style = mark_style(painted.spot, vehicle);
        if (!is_painting_due(painted, style, ready, t)) continue;
        if (Status done = paint_spot(painted, style, state.taken_up, lines); !done) return done;
    }
    if (state.painted.empty()) state.first_mark.reset();
    return {};
}

}  // namespace

// ---- 5. The tick ----------------------------------------------------------------------------

void marking_tick() {
    if (parking_game_image().get() == nullptr) return;
    MarkingState& state = marking_state();
    const Instant t = tick_now();
    if (!state.due.is_due(t)) return;  // the lock only when the step is due
    std::lock_guard lock(state.mutex);
    if (state.due && t < *state.due) return;
    state.due = t + kStepInterval;
    std::vector<std::string> lines;
    if (Status stepped = run_step(state, t, lines); !stepped) {
        if (state.last_failure != stepped.error()) {
            logf("marking: not kept: {}", stepped.error());
            state.last_failure = stepped.error();
        }
        return;
    }
    for (const std::string& line : lines)
        logf("marking: {}", line);
    state.last_failure.reset();
}

}  // namespace marrowick
