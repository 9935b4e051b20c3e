// The library's one export.
#include <cstdint>

#include "wyndrel/entry.hpp"

// Hands both pointers on to `mod_entry` under an unmangled C name that is visible outside the
// library.
extern "C" __attribute__((visibility("default"))) uint8_t wyndrel_mod_entry(
    const marrowick::HostTable* host, marrowick::HostCallbacks* callbacks) {
    return marrowick::mod_entry(host, callbacks);
}
