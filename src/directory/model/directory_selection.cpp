#include "directory/model/directory_selection.hpp"

#include "lib/clock.hpp"

namespace marrowick {

std::atomic<uint64_t> directory_selected_until{0};

void select_directory() {
    directory_selected_until.store(program_millis() + 4000, std::memory_order_relaxed);
}

}  // namespace marrowick
