/*
 * Runs the script engine's frames as jobs on one thread while the caller waits, keeping the frame
 * count and the last result under a mutex for readers on other threads.
 */
#include "game/game_thread.hpp"

namespace sim {

GameThread::GameThread(ScriptEngine& scripts) : scripts_(scripts) {}

GameThread::~GameThread() = default;

void GameThread::run_on_thread(const std::function<void()>& work) {
    thread_.run(work);
}

void GameThread::run_frames(uint64_t count) {
    run_until([] { return false; }, count);
}

bool GameThread::run_until(const std::function<bool()>& done, uint64_t most) {
    bool reached = false;
    run_on_thread([&] {
        for (uint64_t i = 0; i < most && !reached; ++i) {
            const uint64_t result = scripts_.run_frame(0x2222 + i, 0x3333, 0x4444);
            {
                std::lock_guard lock(mutex_);
                ++frames_;
                last_result_ = result;
            }
            // The lock is released by now, so done may itself call frames() or last_result()
            // without deadlock.
            reached = done();
        }
    });
    return reached;
}

uint64_t GameThread::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

uint64_t GameThread::last_result() const {
    std::lock_guard lock(mutex_);
    return last_result_;
}

}  // namespace sim
