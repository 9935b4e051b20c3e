// The mod's entry: checks the host's tables, claims the host slot, fills the callbacks and
// starts the start thread.
#pragma once

#include <cstdint>

#include "wyndrel/host_table.hpp"

namespace marrowick {

// 1 when the start thread runs, 0 otherwise. Never throws.
uint8_t mod_entry(const HostTable* host, HostCallbacks* callbacks) noexcept;

}  // namespace marrowick
