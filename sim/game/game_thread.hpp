// The game's script thread: it runs frames of the game on demand, so that tests and the demo
// drive the game like a clock. A frame is a call of the game's frame task on this thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "game/script_engine.hpp"
#include "job_thread.hpp"

namespace sim {

class GameThread {
public:
    explicit GameThread(ScriptEngine& scripts);
    ~GameThread();
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;

    // Runs frames one after another and waits for them.
    void run_frames(uint64_t count);
    // Runs frames until `done` is true after a frame (checked on the game thread), at most
    // `most` frames; true when it became true.
    bool run_until(const std::function<bool()>& done, uint64_t most);
    // Runs a piece of work on the game thread between frames and waits for it.
    void run_on_thread(const std::function<void()>& work);

    uint64_t frames() const;
    uint64_t last_result() const;

private:
    ScriptEngine& scripts_;
    mutable std::mutex mutex_;
    uint64_t frames_ = 0;
    uint64_t last_result_ = 0;
    JobThread thread_;
};

}  // namespace sim
