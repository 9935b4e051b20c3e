// The library's one export: the host bridge's entry, which starts the start-up.
#include <cstdint>

#include "mod/start_up.hpp"
#include "wyndrel/entry.hpp"

extern "C" __attribute__((visibility("default"))) uint8_t wyndrel_mod_entry(
    const marrowick::HostTable* host, marrowick::HostCallbacks* callbacks) {
    return marrowick::mod_entry(host, callbacks, marrowick::run_start_thread);
}
