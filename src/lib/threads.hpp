// Named, detached threads of the program ("Marrowick start", the panel workers, ...).
// Threads: any thread.
#pragma once

#include <functional>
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

}  // namespace marrowick
