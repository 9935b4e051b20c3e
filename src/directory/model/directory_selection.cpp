#include "directory/model/directory_selection.hpp"

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"

namespace marrowick {

void select_directory() {
    publish_directory_selection(program_millis() + 4000);
}

}  // namespace marrowick
