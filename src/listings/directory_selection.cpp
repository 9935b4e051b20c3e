/*
 * Keeps two one-shot words, the open request and the key to show first, beside the published
 * moment until which a choice counts as recent. Raising a word and taking it are single atomic
 * steps, so one raised request is taken once.
 */
#include "listings/directory_selection.hpp"

#include <atomic>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kChoiceMillis = 4000;

constinit std::atomic<bool> open_requested{false};
constinit std::atomic<PropertyKey> preselected_key{0};

}  // namespace

void select_directory() {
    if (is_directory_selected_recently()) return;
    log_line("directory: selected");
    publish_directory_selection(program_millis() + kChoiceMillis);
    // Raised after the moment is published, so a thread that takes this request also sees what was
    // written before it.
    open_requested.store(true, std::memory_order_release);
}

void renew_directory_selection() {
    publish_directory_selection(program_millis() + kChoiceMillis);
}

bool take_directory_open_request() {
    return open_requested.exchange(false, std::memory_order_acq_rel);
}

void preselect_directory_key(PropertyKey key) {
    preselected_key.store(key, std::memory_order_release);
}

PropertyKey take_directory_preselected_key() {
    return preselected_key.exchange(0, std::memory_order_acq_rel);
}

void clear_directory_selection() {
    publish_directory_selection(0);
    open_requested.store(false, std::memory_order_release);
    preselected_key.store(0, std::memory_order_release);
}

}  // namespace marrowick
