// The game's script machinery as the mod meets it: the frame task that calls the script
// update, the update itself, the script threads and the routines that look a thread up and
// enter and leave its context. Every routine the mod reads or calls is real machine code: its
// known prologue, then a few bytes of the double's own that undo it and jump into C++.
//
// What the mod reads lies among other bytes of the game's: the 16-bit thread count has other
// bytes after it, a script thread record holds other bytes all around its id and its state
// byte, and past the count the thread array still holds a finished script's record, usable
// and of the lowest id, which the game's lookup does not know.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/call_timing.hpp"
#include "game/game_build.hpp"
#include "game/game_image.hpp"
#include "game/register_guard.hpp"

namespace sim {

struct EnterCall {
    uint64_t thread;
    uint64_t second;
    uint64_t context;
    uint64_t fourth;
    uint64_t fifth;
};

struct UpdateCall {
    uint32_t first;
    uint64_t second;
    uint64_t third;
    uint64_t fourth;
};

class ScriptEngine {
public:
    static constexpr size_t kThreadArrayCapacity = 8192;

    explicit ScriptEngine(GameImage& image);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Script threads: records in the image, and the array of pointers the game keeps.
    uint64_t make_thread(uint32_t id, uint8_t state = 0);
    void set_thread_state(uint64_t thread, uint8_t state);
    void set_thread_id(uint64_t thread, uint32_t id);
    // The pointers (0 for an empty slot) and, unless given, their number as the count.
    void set_threads(const std::vector<uint64_t>& pointers);
    void set_thread_count(uint16_t count);
    // An address whose reads fail.
    uint64_t unreadable_address() const;

    // How the game's routines behave.
    void set_enter_fills_context(bool fills);
    void set_enter_clears_leave_flag(bool clears);
    // Runs inside the game's script update, before it returns (on the game's thread).
    void on_update(std::function<void()> hook);
    // The game's own scripts, run inside every script update before `on_update`'s hook; set
    // once, before the first frame.
    void set_game_scripts(std::function<void()> scripts);

    // One frame: the game's frame task, called on the calling thread; answers what the
    // frame task got back from the script update. The frame task keeps known values in the
    // registers that the Windows x64 convention makes callee-saved (RBX, RBP, RSI, RDI,
    // R12-R15, XMM6-XMM15) across its CALL of the script update and records them after it;
    // every register that came back changed is kept in `register_faults`.
    uint64_t run_frame(uint64_t second = 0x2222, uint64_t third = 0x3333, uint64_t fourth = 0x4444);
    // When the last frame's task returned, before the double's own check of the registers (a
    // benchmark's end of the frame): read on the thread that ran the frame.
    std::chrono::steady_clock::time_point last_frame_task_end() const { return frame_task_end_; }
    // The last frame's time inside a script's context, from where the enter routine had entered
    // it to where the leave routine started (the caller's run inside the context), and of the
    // timed calls on the thread in that span, their own time and their number (the leave routine
    // among them, counted as far as it had run): read on the thread that ran the frame. None when
    // the frame did not both enter and leave.
    struct ContextSpan {
        uint64_t nanoseconds = 0;
        uint64_t timed_nanoseconds = 0;
        uint64_t outermost_calls = 0;
        uint64_t outermost_natives = 0;
    };
    std::optional<ContextSpan> last_context_span() const;
    // The callee-saved registers that some frame's CALL did not preserve ("rbx", "xmm6", ...),
    // each once.
    std::vector<std::string> register_faults() const;

    uint64_t updates() const { return updates_.load(); }
    uint64_t lookups() const { return lookups_.load(); }
    uint64_t leaves() const { return leaves_.load(); }
    std::vector<EnterCall> enter_calls() const;
    std::vector<UpdateCall> update_calls() const;
    // The value the frame task stored after the update's call returned.
    uint64_t frame_task_result() const;
    // What the script update answers for its n-th call (1-based).
    static uint64_t update_result(uint64_t call) { return 0x5C0FFEE000000000ull + call; }

    // The C++ side of the game's script update, for a baseline call of the same work.
    using UpdateHandler = uint64_t(__attribute__((ms_abi)) *)(uint32_t, uint64_t, uint64_t,
                                                              uint64_t);
    static UpdateHandler update_handler() { return &ScriptEngine::script_update; }

    uint64_t enter_routine() const { return enter_; }
    uint64_t leave_routine() const { return leave_; }
    uint64_t lookup_routine() const { return lookup_; }

    static ScriptEngine* current();
    // The id of the script thread whose context the calling thread is in (the mod's tick), 0
    // outside one: what a script's claim of an entity makes its owner.
    static uint32_t entered_script_id();

private:
    static uint64_t __attribute__((ms_abi))
    script_update(uint32_t first, uint64_t second, uint64_t third, uint64_t fourth);
    static uint64_t __attribute__((ms_abi))
    enter(uint64_t thread, uint64_t second, uint8_t* context, uint64_t fourth, uint64_t fifth);
    static uint64_t __attribute__((ms_abi)) leave(uint8_t* context);
    static uint64_t __attribute__((ms_abi)) lookup(uint32_t id);

    void write_frame_task();
    void write_script_update();
    void write_enter_leave_lookup();
    void check_registers();

    GameImage& image_;
    uint64_t ret_stub_ = 0;
    uint64_t zero_byte_ = 0;
    uint64_t thread_array_ = 0;
    uint64_t thread_array_global_ = 0;
    uint64_t thread_count_global_ = 0;
    uint64_t frame_bytes_ = 0;
    uint64_t frame_result_cell_ = 0;
    RegisterGuard frame_registers_;
    std::chrono::steady_clock::time_point frame_task_end_;
    std::set<std::string> register_faults_;
    uint64_t enter_ = 0;
    uint64_t leave_ = 0;
    uint64_t lookup_ = 0;
    uint64_t unreadable_page_ = 0;
    uint64_t stale_thread_ = 0;

    mutable std::mutex mutex_;
    std::vector<uint64_t> threads_;
    std::vector<EnterCall> enter_calls_;
    std::vector<UpdateCall> update_calls_;
    std::function<void()> on_update_;
    std::function<void()> game_scripts_;
    std::atomic<bool> enter_fills_{true};
    std::atomic<bool> enter_clears_leave_flag_{false};
    std::atomic<uint64_t> updates_{0};
    std::atomic<uint64_t> lookups_{0};
    std::atomic<uint64_t> leaves_{0};
};

}  // namespace sim
