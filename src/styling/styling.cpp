#include "styling/styling.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"

namespace marrowick {
namespace {

struct StylingState {
    std::mutex mutex;
    std::optional<std::string> target;  // the styled place's name
    // Whether `target` is set: written with it under the mutex, read without it by the tick.
    std::atomic<bool> has_target{false};
    PropertyKey place = 0;
    uint32_t interior = 0;  // whose entity sets the tick reads
    std::vector<PieceChange> queue;
    std::optional<Instant> next_check;
    bool said = false;  // the tick's one line was logged
};

StylingState& styling_state() {
    static auto* state = new StylingState();
    return *state;
}

}  // namespace

void push_styling_record(PropertyKey place, const std::optional<PieceChange>& previous,
                         const PieceChange& change) {
    StylingState& state = styling_state();
    std::lock_guard lock(state.mutex);
    if (!state.target || state.place != place) return;
    if (previous) {
        auto queued = std::find(state.queue.begin(), state.queue.end(), *previous);
        if (queued != state.queue.end()) {
            *queued = change;
            return;
        }
    }
    state.queue.push_back(change);
}

void styling_tick() {
    StylingState& state = styling_state();
    // The step publishes the target: without one, and with the board holding none already, the
    // locked step would store what the board holds.
    if (!state.has_target.load(std::memory_order_acquire) && !is_styling_pending()) return;
    std::lock_guard lock(state.mutex);
    // Without a target there is nothing to style, and nothing sets one yet.
    publish_styling(state.target ? std::optional<uint32_t>(state.place) : std::nullopt);
}

}  // namespace marrowick
