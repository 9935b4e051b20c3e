/*
 * Defines the shared editor flag, which starts at 0, meaning closed.
 */
#include "home/flags/editor_flag.hpp"

namespace marrowick {

std::atomic<uint8_t> editor_open{0};

}  // namespace marrowick
