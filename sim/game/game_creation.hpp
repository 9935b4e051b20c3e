// The game's machinery of entity creation as the mod meets it: PLAYER_PED_ID's handler and the
// routine its inner CALL goes to, the game's scripts that call it (each on the game's script
// worker thread, as its own thread block, with no flag of the mod's), the blocks' script
// contexts, the programs with their type ranges, the object pool, the creation task objects
// that the creation natives hand out and that finish after some frames, and the routines that
// fill and release a task's strong handle. Every routine the mod reads, calls or patches is
// real machine code.
//
// The handler keeps the callee-saved registers it relies on (RBX, RSI, RDI) across its inner
// CALL and says so after it; the scripts' code around their call of the handler keeps known
// values in all the others (`RegisterGuard`). A hook in the inner CALL's way that changes
// one, or answers another result than the routine's, is a fault.
//
// What the mod reads lies among other bytes: noise all around a thread block's two words, a
// context, a program's count and range table, a range's first and end indexes, a record's type
// (whose neighbours hold the types of the records next to it), the pool's element size, an
// entry's high byte, a task's status byte and error word.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_image.hpp"
#include "game/native_registry.hpp"
#include "game/register_guard.hpp"
#include "game/world/cells.hpp"
#include "job_thread.hpp"

namespace sim {

// One type range of a script program.
struct TypeRange {
    explicit TypeRange(std::vector<uint64_t> record_types) : types(std::move(record_types)) {}
    std::vector<uint64_t> types;    // the records' task types, in order
    std::optional<uint32_t> first;  // the first index, else the double's own
    std::optional<uint32_t> end;    // another end index than after the last record
    bool no_records = false;        // the records' address is 0
    bool unreadable_records = false;
};

// Makes the entity of a finished creation.
using MakeEntity = std::function<EntityHandle()>;

class GameCreation {
public:
    GameCreation(GameImage& image, NativeRegistry& natives);
    ~GameCreation();
    GameCreation(const GameCreation&) = delete;
    GameCreation& operator=(const GameCreation&) = delete;

    // ---- The game's scripts
    // A program with these type ranges; answers its address.
    uint64_t make_program(const std::vector<TypeRange>& ranges);
    // A game thread block whose script context answers the program; answers its address.
    uint64_t make_thread_block(uint64_t program);
    // The address of a block's script context (the block's word at +0x1478).
    uint64_t context_of(uint64_t block) const;
    // The token that names the first record of the type in the program: the first index of the
    // first range with records that holds it, plus the record's place. None when none does.
    std::optional<uint32_t> token_of(uint64_t program, uint64_t type) const;
    // Whether the token names a record of the type in one of the program's ranges.
    bool names_type(uint64_t program, uint32_t token, uint64_t type) const;
    // The game scripts, by their thread blocks, that call PLAYER_PED_ID once in every frame's
    // update, in this order.
    void set_scripts(std::vector<uint64_t> blocks);
    // One such script, whose program holds the object-task type: the context in which the mod's
    // objects are made.
    void set_object_script();
    // The thread block of the game's thread that runs the frames, and with them our tick, inside
    // the context of the script it entered (0: none).
    void set_game_thread_block(uint64_t block);

    // ---- Creation tasks
    // The frames from a creation native's call to the task's end (the double's choice: 3).
    void set_frames_to_finish(uint32_t frames) { frames_to_finish_ = frames; }
    // false: tasks stay busy (status 3) for ever.
    void set_tasks_finish(bool finish) { tasks_finish_ = finish; }
    // The error word that tasks finish with.
    void set_task_error(uint32_t error) { task_error_ = error; }
    // true: the fill routine makes no handle (a first word of 0, the other bytes filled).
    void set_refuse_strong_handles(bool refuse) { refuse_strong_handles_ = refuse; }
    // A new task object in the pool; `make` makes its entity when it finishes, on the game's
    // script worker. Answers the object's address.
    uint64_t begin_task(MakeEntity make);
    // The game moves a task object (its pool entry follows, the old place is cleared), or
    // frees it.
    void move_task(uint64_t object);
    void free_task(uint64_t object);
    size_t strong_handles_held() const;

    // ---- What the double saw
    // A register that a script's call of PLAYER_PED_ID did not keep, a handler that did not
    // get the routine's answer or its own registers back from the inner CALL, a strong handle
    // misused.
    std::vector<std::string> faults() const;
    // The calls of the routine behind the inner CALL, and of the context's program routine.
    uint64_t routine_calls() const { return routine_calls_.load(); }
    uint64_t program_asks() const { return program_asks_.load(); }

    // The thread block of the game script that runs on the calling thread, or the game thread's
    // block on the thread that runs the frames, 0 elsewhere (the host's thread block service
    // answers it).
    static uint64_t calling_thread_block();
    // That script's program, or 0.
    static uint64_t calling_program();
    static GameCreation* current();

    // One frame's work inside the script update: the tasks move on, then the scripts run.
    void frame();

private:
    struct Range {
        uint32_t first;
        uint32_t end;
        std::vector<uint64_t> types;
        bool has_records;
    };
    struct Task {
        uint32_t pool_index;
        uint64_t object;  // image offset
        uint32_t frames_left;
        MakeEntity make;
        bool done = false;
    };

    static uint64_t __attribute__((ms_abi)) player_ped_routine(uint8_t* record);
    static void __attribute__((ms_abi))
    finish_player_ped(uint8_t* call, uint8_t* record, uint64_t global, uint64_t answer);
    static uint64_t __attribute__((ms_abi)) program_of(uint64_t context);
    static uint64_t __attribute__((ms_abi)) fill_strong_handle(uint8_t* buffer, uint64_t object);
    static uint64_t __attribute__((ms_abi)) release_strong_handle(uint8_t* buffer);

    void write_code();
    uint64_t offset_of(uint64_t address) const { return address - image_.address(); }
    uint64_t noise_data(size_t size);
    void put_pool_entry(uint32_t index, uint64_t object);
    void add_fault(std::string fault);
    void advance_tasks();
    void run_script(uint64_t block);

    GameImage& image_;
    NativeRegistry& natives_;
    RegisterGuard script_registers_;
    uint64_t ret_stub_ = 0;
    uint64_t handler_global_ = 0;
    uint64_t program_routine_ = 0;
    uint64_t script_call_ = 0;
    uint64_t pool_owner_ = 0;
    uint64_t pool_ = 0;
    uint64_t task_word_ = 0;
    uint64_t unreadable_ = 0;

    mutable std::mutex mutex_;
    std::map<uint64_t, std::vector<Range>> programs_;  // by address
    std::map<uint64_t, uint64_t> contexts_;            // context address to program
    std::map<uint64_t, uint64_t> blocks_;              // block address to program
    std::vector<uint64_t> scripts_;
    std::vector<Task> tasks_;
    std::map<uint64_t, uint32_t> held_;  // strong handle buffers and their first words
    std::set<std::string> register_faults_;
    std::vector<std::string> faults_;
    std::atomic<uint32_t> frames_to_finish_{3};
    std::atomic<bool> tasks_finish_{true};
    std::atomic<uint32_t> task_error_{0};
    std::atomic<bool> refuse_strong_handles_{false};
    std::atomic<uint64_t> routine_calls_{0};
    std::atomic<uint64_t> program_asks_{0};
    std::atomic<uint64_t> game_thread_block_{0};
    JobThread worker_;  // last: the game's script worker
};

}  // namespace sim
