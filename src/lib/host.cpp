/*
 * One atomic pointer to the host's table is the only state here; claiming sets it, releasing
 * clears it, and the services go through it. Each service loads the pointer once and uses that
 * copy for its checks and its call, so a release in between cannot turn it null halfway. A missing
 * host or function gives a neutral value, or a failure with its reason where memory or a patch was
 * asked for.
 */
#include "lib/host.hpp"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "lib/text.hpp"

namespace marrowick {
namespace {

// Points at the host's own table, not a copy. The release and acquire orders let a thread that
// sees the pointer also see what was written to the table before the claim.
std::atomic<const HostTable*> host_slot{nullptr};

}  // namespace

const HostTable* current_host() {
    return host_slot.load(std::memory_order_acquire);
}

bool claim_host(const HostTable* table) {
    const HostTable* expected = nullptr;
    // Succeeds only from null, in one atomic step, so of two competing claims one wins. Claiming
    // the same table twice also returns false.
    return host_slot.compare_exchange_strong(expected, table, std::memory_order_acq_rel);
}

void release_host() {
    host_slot.store(nullptr, std::memory_order_release);
}

uint64_t host_image_base() {
    const HostTable* host = current_host();
    if (host == nullptr) return 0;
    // The host may map the image while we look, so the field is read as one atomic load.
    return __atomic_load_n(&host->image_base, __ATOMIC_ACQUIRE);
}

bool host_game_active() {
    const HostTable* host = current_host();
    return host != nullptr && host->game_active != nullptr && host->game_active();
}

std::optional<ScreenSize> host_screen_size() {
    const HostTable* host = current_host();
    if (host == nullptr || host->screen_size == nullptr) return std::nullopt;
    // Starts at 0 by 0, which is what the caller gets if the host writes nothing.
    ScreenSize size;
    host->screen_size(host->patch_user, &size.width, &size.height);
    return size;
}

uint64_t host_thread_block() {
    const HostTable* host = current_host();
    if (host == nullptr || host->thread_block == nullptr) return 0;
    return reinterpret_cast<uint64_t>(host->thread_block());
}

void host_log(std::string_view text) {
    const HostTable* host = current_host();
    if (host == nullptr || host->log == nullptr) return;
    // The length goes along because a string view need not end in a null character.
    host->log(host->log_user, 2, text.data(), text.size());
}

Result<uint64_t> alloc_near_game(std::span<const uint8_t> bytes) {
    const HostTable* host = current_host();
    if (host == nullptr) return fail("no Wyndrel host");
    if (host->alloc_near == nullptr) return fail("Wyndrel gives no memory near the game");
    void* placed = host->alloc_near(bytes.data(), bytes.size());
    if (placed == nullptr) return fail("Wyndrel gave no memory near the game");
    return reinterpret_cast<uint64_t>(placed);
}

Status patch_game_code(uint64_t address, std::span<const uint8_t> old_bytes,
                       std::span<const uint8_t> new_bytes) {
    const HostTable* host = current_host();
    if (host == nullptr) return fail("no Wyndrel host");
    if (host->live_patch == nullptr) return fail("Wyndrel has no live patch");
    // A single length must cover both: a longer patch would overwrite the code that follows, and a
    // shorter one would leave a tail of old bytes. The host is not called on a mismatch.
    if (old_bytes.size() != new_bytes.size()) {
        return fail("a patch of another length than the code it replaces");
    }
    if (!host->live_patch(host->patch_user, address, old_bytes.data(), new_bytes.data(),
                          old_bytes.size(), new_bytes.size())) {
        return failf("Wyndrel refused the patch at {:#x}", address);
    }
    return {};
}

std::optional<std::string> make_host_save_folder() {
    const HostTable* host = current_host();
    if (host == nullptr || host->save_folder == nullptr || host->save_folder_length == 0) {
        return std::nullopt;
    }
    // Built from pointer and length, so the host's text needs no terminator and the result does
    // not depend on its memory afterwards.
    std::string folder(host->save_folder, host->save_folder_length);
    // The text is checked before anything is created on disk.
    if (!is_valid_folder_text(folder)) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Only the error code decides, since create_directories also returns false when the folder
    // already exists.
    if (error) return std::nullopt;
    return folder;
}

}  // namespace marrowick
