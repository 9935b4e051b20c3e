#include "lamps/lamps_tick.hpp"

#include <chrono>
#include <mutex>

#include "home/place/place_queries.hpp"
#include "interiors/set_switches.hpp"
#include "lamps/lamp_home_pieces.hpp"
#include "lamps/lamp_modes.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/log.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

constexpr Duration kModesEvery = std::chrono::seconds(1);
constexpr Duration kSurveyEvery = std::chrono::seconds(5);

// The lamps file's path in the save folder, kept in the state and made again only when the save
// folder changes; without a save folder (or with a relative one) it is empty, and every lamp
// follows night.
const std::string& lamps_file_path(LampsState& state) {
    const std::optional<std::string_view> folder = find_save_folder_view();
    if (!folder) {
        state.lamps_file_folder.reset();
        state.lamps_file.clear();
    } else if (!state.lamps_file_folder || *state.lamps_file_folder != *folder) {
        state.lamps_file_folder = std::string(*folder);
        state.lamps_file = join_path(*folder, kLampsFileName);
        if (!state.lamps_file.starts_with('/')) state.lamps_file.clear();
    }
    return state.lamps_file;
}

// One run of the tick after its due check: an error ends it; `due` says whether the mode pass
// follows the survey.
Status run_lamps_tick(LampsState& state, Instant moment, bool due) {
    if (!is_feature_on(feature::kLamps)) return release_lamps(state);
    const uint64_t* image = lamps_game_image().get();
    if (image == nullptr || is_landing_under_way() || is_trip_under_way()) return {};
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    if (player->is_none()) return release_lamps(state);
    auto interior = get_entity_interior(*player);
    if (!interior) return fail(interior.error());
    if (*interior == 0) return release_lamps(state);
    if (is_interior_recently_switched(*interior)) return {};
    auto owned = find_owned_property_here(*interior);
    if (!owned) return fail(owned.error());
    if (!*owned) return release_lamps(state);
    const LampPlace place{(*owned)->key, (*owned)->identity, *interior};

    std::optional<bool> timed;
    if (!state.place) {
        timed = true;
    } else if (state.place->key != place.key || !(state.place->identity == place.identity)) {
        if (Status released = release_lamps(state); !released) return released;
        timed = true;
    } else if (state.place->interior != place.interior || !state.last_survey ||
               moment - *state.last_survey >= kSurveyEvery) {
        timed = true;
    } else if (state.pending) {
        timed = false;
    }
    if (timed) {
        if (Status surveyed =
                survey_lamps(state, *image, *player, place, *timed, list_home_lamp_pieces);
            !surveyed) {
            return surveyed;
        }
        if (*timed) state.last_survey = moment;
    }
    if (!due) return {};

    if (Status reported = report_near_switches(state, *player); !reported) return reported;
    if (state.lamps.empty()) return {};
    auto hour = read_clock_hour();
    if (!hour) return fail(hour.error());
    const std::string& file = lamps_file_path(state);
    // The pass holds the lamps state lock throughout, and nothing it calls changes the list.
    for (const LampRecord& lamp : state.lamps) {
        if (Status applied = apply_lamp_modes(state, *image, lamp, *hour, file); !applied) {
            return applied;
        }
    }
    return {};
}

// The tick under the lock: the mode pass when kicked or due, the survey's continuation while
// one is pending.
void run_due_lamps(LampsState& state, Instant moment) {
    const bool kicked = take_lamps_kick();
    const bool due = kicked || !state.next_due || moment >= *state.next_due;
    if (due) {
        state.next_due = moment + kModesEvery;
    } else if (!state.pending) {
        return;
    }
    if (Status ran = run_lamps_tick(state, moment, due); !ran) {
        state.pending = false;
        if (ran.error() != state.last_error) {
            logf("lamps: {}", ran.error());
            state.last_error = ran.error();
        }
        return;
    }
    state.last_error.clear();
}

}  // namespace

void lamps_tick() {
    const Instant moment = tick_now();
    LampsStateRecord& record = lamps_state();
    // Not kicked (the script thread's own flag), not due and no survey pending: the wake time
    // says so as a look under the lock would, since it was written there from the due time and
    // the pending flag at the end of the last tick, the only code that changes them.
    if (!is_lamps_kicked() && !record.state.wake.is_due(moment)) return;
    std::lock_guard lock(record.mutex);
    LampsState& state = record.state;
    run_due_lamps(state, moment);
    if (state.pending || !state.next_due) {
        state.wake.reset();
    } else {
        state.wake = *state.next_due;
    }
}

}  // namespace marrowick
