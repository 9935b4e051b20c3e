/*
 * Hands a test's work to the script update hook through a single mutex-guarded slot and waits
 * until a tick has run it. The hook, the slot and the per-tick callback are shared by the whole
 * process, and the first install decides them.
 */
#include "support/unit/tick_runner.hpp"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "lib/host.hpp"
#include "natives/native_table.hpp"
#include "wyndrel/script_hook.hpp"

namespace testing_support {
namespace {

std::mutex work_mutex;
std::function<void()> pending;
std::atomic<bool> installed{false};
std::atomic<void (*)()> every{nullptr};

void test_tick() {
    std::function<void()> work;
    {
        std::lock_guard lock(work_mutex);
        // A moved-from std::function has an unspecified value, so the slot is cleared explicitly;
        // otherwise a later tick could find work there again.
        work = std::move(pending);
        pending = nullptr;
    }
    // Runs after the lock is released, and before the per-tick callback, which therefore sees what
    // the work changed.
    if (work) work();
    if (auto tick = every.load()) tick();
}

}  // namespace

void install_test_tick(GameFixture& game, void (*every_tick)()) {
    if (installed.exchange(true)) return;
    every = every_tick;
    if (marrowick::current_host() == nullptr) marrowick::claim_host(&game.host.table());
    game.write_natives();
    if (!marrowick::load_native_table(game.mod_folder, game.image->address())) {
        throw std::runtime_error("the test's native table did not load");
    }
    auto hooked = marrowick::hook_script_update(game.image->address(), test_tick);
    if (!hooked) throw std::runtime_error("the test tick was not installed: " + hooked.error());
}

bool run_in_tick(GameFixture& game, const std::function<void()>& work) {
    install_test_tick(game);
    std::atomic<bool> ran{false};
    {
        std::lock_guard lock(work_mutex);
        pending = [&] {
            work();
            // Set only after the work has returned, so a true result means that it ran to its end.
            ran = true;
        };
    }
    const bool done = game.game->thread.run_until([&] { return ran.load(); }, 5);
    if (!done) {
        std::lock_guard lock(work_mutex);
        pending = nullptr;
    }
    return done;
}

}  // namespace testing_support
