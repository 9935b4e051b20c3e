// Whether the furniture editor is open: set when it opens and cleared when it closes, on the
// script thread; read without a lock by the features that hold back while it is open (the
// notices show no HUD tip then).
// Threads: written on the script thread only; read on any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace marrowick {

extern std::atomic<uint8_t> editor_open;

}  // namespace marrowick
