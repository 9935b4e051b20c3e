// The mod's entry: checks the host's tables, claims the host slot, fills the callbacks and
// starts the start thread.
// Threads: a host callback: the host calls the entry once, on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lib/host_table.hpp"
#include "lib/result.hpp"
#include "lib/threads.hpp"

namespace marrowick {

// The body of the start thread, given the mod folder; it owns everything the thread does.
using StartThreadBody = void (*)(const std::string& mod_folder);

// What starts the start thread: the program's named-thread starter, or one that tests give.
using ThreadStarter = Status (*)(std::string name, std::function<void()> body);

// 1 when the start thread runs `start` with the mod folder, or, for an entry after an unload
// once it ran, when the library goes on with the host given now; 0 otherwise. The host slot is
// held only when the answer is 1. Never throws.
uint8_t mod_entry(const HostTable* host, HostCallbacks* callbacks, StartThreadBody start,
                  ThreadStarter start_thread = start_named_thread) noexcept;

}  // namespace marrowick
