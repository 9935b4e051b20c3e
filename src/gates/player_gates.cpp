/*
 * Tells whether the player may act, as a refusal reason or a yes-or-no result, by asking the game
 * a series of natives and stopping at the first that settles it. Both player_blocked_reason and
 * is_pause_menu_usable build on player_busy_reason, and a failed call is passed up as a reason or
 * an error, so it does not read as leave to go on.
 */
#include "gates/player_gates.hpp"

#include <array>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "natives/native_answers.hpp"
#include "natives/tick_answers.hpp"

namespace marrowick {

namespace {

constexpr const char* kMissionReason = "mission active or unknown";

// The player-blocked native's answer is shared within a tick (natives/tick_answers.hpp).
Result<bool> ask(uint64_t hash) {
    if (hash == kPlayerBlockedNative) return ask_player_blocked();
    return call_native_bool(hash, {});
}

}  // namespace

BlockReason player_busy_reason(std::optional<uint64_t> mission_flag) {
    uint8_t flag = 1;
    // A missing address, a failed read and a flag other than 0 all refuse; the natives are asked
    // only after the flag was read as 0.
    if (!mission_flag || !read_game_memory(*mission_flag, &flag, 1) || flag != 0) {
        return kMissionReason;
    }
    auto mission = ask(kMissionNative);
    if (!mission) return mission.error();
    if (*mission) return kMissionReason;
    auto switching = ask(kCharacterSwitchNative);
    if (!switching) return switching.error();
    if (*switching) return "character switch";
    return std::nullopt;
}

Result<bool> is_game_in_play() {
    auto cutscene = ask(kCutsceneNative);
    if (!cutscene) return fail(cutscene.error());
    if (*cutscene) return false;
    auto loading = ask(kLoadingNative);
    if (!loading) return fail(loading.error());
    if (*loading) return false;
    auto paused = ask(kPauseMenuNative);
    if (!paused) return fail(paused.error());
    return !*paused;
}

BlockReason player_blocked_reason(std::optional<uint64_t> mission_flag) {
    if (BlockReason busy = player_busy_reason(mission_flag)) return busy;
    auto in_play = is_game_in_play();
    if (!in_play) return in_play.error();
    if (!*in_play) return std::string(kNotInPlayReason);
    return std::nullopt;
}

Result<bool> is_pause_menu_usable(std::optional<uint64_t> mission_flag) {
    // Being busy comes back as a failure with the reason as its text, which keeps it apart from
    // false: the menu is not open or may not be used now.
    if (BlockReason busy = player_busy_reason(mission_flag)) return fail(std::move(*busy));
    auto paused = ask(kPauseMenuNative);
    if (!paused) return fail(paused.error());
    // An open pause menu is required here, while is_game_in_play refuses because of one.
    if (!*paused) return false;
    auto blocked = ask(kPlayerBlockedNative);
    if (!blocked) return fail(blocked.error());
    if (*blocked) return false;
    auto loading = ask(kLoadingNative);
    if (!loading) return fail(loading.error());
    if (*loading) return false;
    auto cutscene = ask(kCutsceneNative);
    if (!cutscene) return fail(cutscene.error());
    return !*cutscene;
}

Result<bool> can_player_act() {
    auto blocked = ask(kPlayerBlockedNative);
    if (!blocked) return fail(blocked.error());
    if (*blocked) return false;
    auto control = ask(kPlayerControlNative);
    if (!control) return fail(control.error());
    if (!*control) return false;
    const std::array<uint64_t, 1> zero{0};
    return call_native_bool(kPlayerFreeNative, zero);
}

Result<bool> is_player_blocked() {
    return ask_player_blocked();
}

Result<bool> is_play_going_on() {
    return ask(kPlayGoingOnNative);
}

}  // namespace marrowick
