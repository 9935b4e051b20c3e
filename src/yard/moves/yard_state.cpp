/*
 * Publishes one heap-allocated yard record through an atomic pointer; `install_yard_state` fills
 * it before the release exchange, so whoever loads the pointer with acquire sees a complete state.
 */
#include "yard/moves/yard_state.hpp"

#include <atomic>

namespace marrowick {
namespace {

// Never destroyed: the game's script thread may still tick while the process exits.
std::atomic<YardRecord*> installed_record{nullptr};

}  // namespace

YardRecord* yard_record() {
    return installed_record.load(std::memory_order_acquire);
}

Status install_yard_state(YardState state) {
    auto* record = new YardRecord();
    record->state = std::move(state);
    YardRecord* expected = nullptr;
    // Only the exchange from null succeeds; a second caller frees its own record and leaves the
    // installed one untouched.
    if (!installed_record.compare_exchange_strong(expected, record, std::memory_order_acq_rel)) {
        delete record;
        return fail("already loaded");
    }
    return {};
}

std::optional<YardView> read_yard_view() {
    YardRecord* record = yard_record();
    if (record == nullptr) return std::nullopt;
    std::lock_guard lock(record->mutex);
    const YardState& state = record->state;
    return YardView{state.survey, state.edit.has_value() || state.saved_move.has_value(),
                    state.target_pose()};
}

}  // namespace marrowick
