#include "wyndrel/entry.hpp"

#include <atomic>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "lib/code_patches.hpp"
#include "lib/host.hpp"
#include "lib/log.hpp"
#include "lib/text.hpp"
#include "lib/threads.hpp"
#include "wyndrel/callbacks.hpp"

namespace marrowick {
namespace {

// Before the slot is claimed only the given table's own log can be told.
void tell_host(const HostTable* host, std::string_view reason) {
    if (host->log == nullptr) return;
    std::string text = fmt::format("Marrowick stopped: {}", reason);
    host->log(host->log_user, 2, text.data(), text.size());
}

// Set once the start thread started: start-up runs once in the library's life, since what it
// fills (the one-time cells, the tables, the game's patches) stays for the rest of the process.
// Only the entry that holds the host slot changes it, so entries never race on it.
std::atomic<bool> start_thread_started{false};

// Gives the host slot back when it goes out of scope, unless told to keep it.
struct HostSlotClaim {
    bool keep = false;
    ~HostSlotClaim() {
        if (!keep) release_host();
    }
};

uint8_t enter(const HostTable* host, HostCallbacks* callbacks, StartThreadBody start,
              ThreadStarter start_thread) {
    if (host == nullptr || callbacks == nullptr) return 0;
    if (host->interface_version != kInterfaceVersion) {
        tell_host(host, fmt::format("Wyndrel's mod interface is version {}, Marrowick's is {}",
                                    host->interface_version, kInterfaceVersion));
        return 0;
    }
    if (host->table_size < kHostTableSize) {
        tell_host(host, fmt::format("Wyndrel's host table has {} bytes, Marrowick needs {} "
                                    "(interface 1.2)",
                                    host->table_size, kHostTableSize));
        return 0;
    }
    if (callbacks->size < kCallbacksTableSize) {
        tell_host(host, "Wyndrel's callbacks table is smaller than interface 1 gives");
        return 0;
    }
    if (host->mod_folder == nullptr || host->mod_folder_length == 0 ||
        !is_valid_folder_text(std::string_view(host->mod_folder, host->mod_folder_length))) {
        tell_host(host, "Wyndrel gave no folder for the mod");
        return 0;
    }
    std::string mod_folder(host->mod_folder, host->mod_folder_length);
    if (!claim_host(host)) return 0;
    // From here on every way out but a started thread gives the slot back, an exception too.
    HostSlotClaim claim;

    callbacks->empty_08 = 0;
    callbacks->on_frame_input = on_frame_input;
    callbacks->on_draw = on_draw;
    callbacks->on_key = on_key;
    callbacks->on_mouse = on_mouse;
    callbacks->empty_30 = 0;
    callbacks->on_unload = on_unload;

    // An entry after an unload gives the host back to the library that already runs: start-up
    // again would find its cells filled and stop, while the first run's tick goes on.
    if (start_thread_started.load(std::memory_order_acquire)) {
        claim.keep = true;
        log_line("wyndrel: entered again after an unload: Marrowick goes on as it started");
        return 1;
    }

    // The start thread runs in this library, and the host may close it right after an unload:
    // it stays mapped for the rest of the process, as it must once the game jumps into it.
    pin_library_in_memory();
    Status started =
        start_thread("Marrowick start", [start, folder = std::move(mod_folder)] { start(folder); });
    if (!started) {
        tell_host(host, fmt::format("no thread to start on ({})", started.error()));
        return 0;
    }
    start_thread_started.store(true, std::memory_order_release);
    claim.keep = true;
    return 1;
}

}  // namespace

uint8_t mod_entry(const HostTable* host, HostCallbacks* callbacks, StartThreadBody start,
                  ThreadStarter start_thread) noexcept {
    try {
        return enter(host, callbacks, start, start_thread);
    } catch (...) {
        return 0;
    }
}

}  // namespace marrowick
