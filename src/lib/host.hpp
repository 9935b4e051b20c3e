// The global host slot and the host services that the rest of the program uses. Every service
// reads the slot anew at each use, so once the host unloads the mod they all find no host.
// Threads: each service says its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/host_table.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The host table, or null before the entry and after unload. Any thread.
const HostTable* current_host();

// Claims the slot for `table`; false when another entry already holds it. The entry only (a
// host callback).
bool claim_host(const HostTable* table);

// Empties the slot: the unload callback, or the entry when the start thread cannot start (host
// callbacks).
void release_host();

// The game image base as the host reports it now, 0 without a host or while none is mapped.
// Any thread.
uint64_t host_image_base();

// Whether the game is active, as the host says; false without a host or the service. Any
// thread.
bool host_game_active();

struct ScreenSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The screen's size in pixels from the host; none without a host or the service. Any thread.
std::optional<ScreenSize> host_screen_size();

// The thread block of the calling game thread as the host gives it; 0 without a host, the
// service or a block. Any thread (a game thread that runs a game script, in practice).
uint64_t host_thread_block();

// Hands a line to the host's log at level 2 when the host offers one. Any thread.
void host_log(std::string_view text);

// Copies the bytes into executable memory near the game image. The code patches: the start
// thread, and the script thread when the first creation task installs the creation hook.
Result<uint64_t> alloc_near_game(std::span<const uint8_t> bytes);

// Replaces game code through the host's live patch, which checks the old bytes first. The code
// patches: the start thread, and the script thread when the first creation task installs the
// creation hook.
Status patch_game_code(uint64_t address, std::span<const uint8_t> old_bytes,
                       std::span<const uint8_t> new_bytes);

// The save folder that the game's launcher names, created when missing; none without one. The
// start thread (start-up asks once).
std::optional<std::string> make_host_save_folder();

}  // namespace marrowick
