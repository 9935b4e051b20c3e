/*
 * Publishes the end of the 4-second mark before the release store, so a thread that acquires the
 * open request also sees the mark.
 */
#include "directory/model/directory_selection.hpp"

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"

namespace marrowick {

std::atomic<bool> directory_open_requested{false};

void select_directory() {
    if (is_directory_selected_recently()) return;
    log_line("directory: selected");
    publish_directory_selection(program_millis() + 4000);
    directory_open_requested.store(true, std::memory_order_release);
}

}  // namespace marrowick
