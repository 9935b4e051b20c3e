// Named, detached threads of the program ("Marrowick start", the panel workers, ...).
// Threads: any thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

// Starts a detached thread with the default stack size; the failure is the system's error
// text. The operating system keeps at most 15 bytes of a thread's name, so it gets the name
// cut there (never inside a UTF-8 character); the thread itself keeps the full name.
Status start_named_thread(std::string name, std::function<void()> body);

// The full name of the calling thread when the program started it, else empty.
const std::string& current_thread_name();

// The name cut to at most 15 bytes at a character boundary.
std::string os_thread_name(const std::string& name);

// A worker's hold of a mutex that it shares with the script thread, whose tick only ever tries
// it and passes over a held one: tried until it is free, with a short sleep between tries. So no
// thread ever waits in the kernel on the mutex, and the script thread's unlock has no one to
// wake: no system call on the game's frame.
std::unique_lock<std::mutex> hold_by_trying(std::mutex& mutex);

}  // namespace marrowick
