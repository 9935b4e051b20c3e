#include "directory/model/directory_selection.hpp"

#include "lib/clock.hpp"
#include "lib/log.hpp"

namespace marrowick {

std::atomic<uint64_t> directory_selected_until{0};
std::atomic<bool> directory_open_requested{false};

void select_directory() {
    const uint64_t until = directory_selected_until.load();
    if (until != 0 && program_millis() < until) return;
    log_line("directory: selected");
    directory_selected_until.store(program_millis() + 4000);
    directory_open_requested.store(true, std::memory_order_release);
}

}  // namespace marrowick
