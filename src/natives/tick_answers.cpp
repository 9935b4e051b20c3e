/*
 * Stores two answers about the player while a `TickAnswersScope` is alive, so that repeated
 * questions cost one native call. The store is thread local, so a scope serves only its own
 * thread; with no scope open, each question goes to the game.
 */
#include "natives/tick_answers.hpp"

#include <optional>

#include "lib/known_build.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

struct TickAnswers {
    bool open = false;
    // Empty means not yet answered; a stored false is an answer too.
    std::optional<std::array<uint64_t, 2>> player_ped;
    std::optional<bool> player_blocked;
};
thread_local TickAnswers tick_answers;

Result<std::array<uint64_t, 2>> call_player_ped() {
    std::array<uint64_t, 2> cells{};
    if (Status called = call_native(kPlayerPedNative, {}, cells); !called) {
        return fail(called.error());
    }
    return cells;
}

}  // namespace

TickAnswersScope::TickAnswersScope() {
    tick_answers = TickAnswers{.open = true, .player_ped = {}, .player_blocked = {}};
}

// Scopes do not nest: the end of an inner one also closes the store for the outer one.
TickAnswersScope::~TickAnswersScope() {
    tick_answers = TickAnswers{};
}

Result<std::array<uint64_t, 2>> ask_player_ped_cells() {
    TickAnswers& answers = tick_answers;
    if (answers.player_ped) return *answers.player_ped;
    Result<std::array<uint64_t, 2>> cells = call_player_ped();
    // Failures are not stored, so the next question calls the native again.
    if (cells && answers.open) answers.player_ped = *cells;
    return cells;
}

Result<bool> ask_player_blocked() {
    TickAnswers& answers = tick_answers;
    if (answers.player_blocked) return *answers.player_blocked;
    Result<bool> blocked = call_native_bool(kPlayerBlockedNative, {});
    if (blocked && answers.open) answers.player_blocked = *blocked;
    return blocked;
}

}  // namespace marrowick
