// The mod's entry: checks the host's tables, claims the host slot, fills the callbacks and
// starts the start thread.
// Threads: a host callback: the host calls the entry once, on a thread of its own.
#pragma once

#include <cstdint>
#include <string>

#include "lib/host_table.hpp"

namespace marrowick {

// The body of the start thread, given the mod folder; it owns everything the thread does.
using StartThreadBody = void (*)(const std::string& mod_folder);

// 1 when the start thread runs `start` with the mod folder, 0 otherwise. Never throws.
uint8_t mod_entry(const HostTable* host, HostCallbacks* callbacks, StartThreadBody start) noexcept;

}  // namespace marrowick
