// Sections:
//   1. The code: the handler, its routine, the scripts' call, the strong handle routines
//   2. Programs, thread blocks and the scripts
//   3. Creation tasks and the pool
//   4. The routines behind the code
#include "game/game_creation.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include "game/call_timing.hpp"
#include "game/code_writer.hpp"
#include "game/game_build.hpp"
#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

// The routines that the written code jumps to are static and get no object pointer, so they find
// their GameCreation here. The last one constructed is the one they reach.
std::atomic<GameCreation*> current_creation{nullptr};

// Non-zero only while run_script is inside a script's call on this thread; calling_thread_block
// gives it precedence.
thread_local uint64_t calling_block = 0;
// Set by frame() on the thread that calls it and not cleared afterwards, so that thread still
// counts as the game's between frames.
thread_local bool runs_frames = false;
thread_local uint64_t calling_script_program = 0;
// Null outside run_script, which tells finish_player_ped that it has no known call context to
// compare with.
thread_local const uint8_t* expected_call = nullptr;
// This and the answer below carry what player_ped_routine did over to finish_player_ped, which
// runs later in the same handler call on the same thread.
thread_local const uint8_t* routine_record = nullptr;
thread_local uint64_t routine_answer = 0;

constexpr uint8_t kNoise = 0xC7;
constexpr uint64_t kKnownScriptWord = 0x5C21000000D00000;
// Or'ed with the running count of calls, so the first answer is 0xA115E00000000001 and the next
// ends in 2. A stale answer from an earlier call therefore differs from the current one.
constexpr uint64_t kRoutineAnswers = 0xA115E00000000000;
constexpr uint64_t kPedRecordWord = 0x9ED0000000000001;
constexpr uint32_t kPoolCapacity = 512;
constexpr uint32_t kPoolElement = 0x30;  // the double's choice of the pool's element size
// Set on each pool entry that holds an object, so the entry's full 64 bits are not the object's
// address until this byte is taken off.
constexpr uint64_t kEntryHighByte = 0xC500000000000000;
// The status a task holds from begin_task until advance_tasks writes creation_task::kDone.
constexpr uint8_t kTaskBusy = 3;
// Below the index field of a handle of an odd pool index; an even one's are 0, so that its word
// has a zero low byte, as a true answer may.
constexpr uint32_t kHandleLowBits = 0xA;
// Bits above the handle's index field: the game keeps other state there.
constexpr uint32_t kHandleHighBits = 0xB0000000;
// A handle word is put together with OR, so an overlap of these bits with the index field would
// change which pool entry the handle names. The next assertion keeps the low bits out of it too.
static_assert((kHandleHighBits & (object_pool::kIndexMask << object_pool::kIndexShift)) == 0);
static_assert((kHandleLowBits >> object_pool::kIndexShift) == 0);
// The first index of range i, unless the program says otherwise.
constexpr uint32_t kFirstIndexStep = 1000;
// Added to the step, so that the first range begins at 1007, the second at 2007.
constexpr uint32_t kFirstIndexStart = 7;

using ScriptCall = void(__attribute__((ms_abi)) *)(uint8_t* call);

}  // namespace

GameCreation* GameCreation::current() {
    return current_creation.load();
}

// A script's call in progress decides first. Without one, the thread that runs frames gets the
// block from set_game_thread_block, and other threads get 0.
uint64_t GameCreation::calling_thread_block() {
    if (calling_block != 0) return calling_block;
    GameCreation* self = current();
    return runs_frames && self != nullptr ? self->game_thread_block_.load() : 0;
}

uint64_t GameCreation::calling_program() {
    return calling_script_program;
}

GameCreation::GameCreation(GameImage& image, NativeRegistry& natives)
    : image_(image), natives_(natives), script_registers_(image, kKnownScriptWord) {
    // The stubs and globals come before write_code, which puts their addresses into the handler.
    ret_stub_ = image_.alloc_stub(16);
    CodeWriter(image_, ret_stub_).ret();
    handler_global_ = noise_data(16);
    task_word_ = noise_data(16);
    // Memory protection works on whole pages, so this area takes 4096 bytes of its own.
    // make_program points a range's records here when the range asks for unreadable ones.
    unreadable_ = image_.alloc_data(4096, 4096);
    image_.make_unreadable(unreadable_, 4096);
    pool_owner_ = noise_data(object_pool::kOwnerSize);
    // Entries start as noise, not as 0: an index that no task has taken yet reads as 0xC7 bytes,
    // and only free_task makes an entry 0.
    pool_ = noise_data(kPoolCapacity * kPoolElement);
    image_.put<uint64_t>(pool_owner_ + object_pool::kBase, image_.address(pool_));
    image_.put<uint32_t>(pool_owner_ + object_pool::kElementSize, kPoolElement);
    write_code();
    // The mod calls PLAYER_PED_ID through its real handler, as the game's scripts do.
    natives_.place_handler(native::kPlayerPed.hash,
                           static_cast<uint32_t>(creation::kPlayerPedHandler));
    // Published last, once the image holds the code and data that the static routines rely on.
    current_creation.store(this);
}

GameCreation::~GameCreation() {
    GameCreation* self = this;
    // Clears the pointer only if it still names this object, so that destroying an older one does
    // not take away a newer one's place.
    current_creation.compare_exchange_strong(self, nullptr);
}

// Returns an offset into the image, not an address. The noise makes a field that nobody set read
// as a non-zero value. A size of 0 still takes 16 bytes, so an empty table gets a place of its
// own, but those bytes are not filled.
uint64_t GameCreation::noise_data(size_t size) {
    const uint64_t offset = image_.alloc_data(size == 0 ? 16 : size);
    std::memset(image_.at(offset), kNoise, size);
    return offset;
}

// Takes mutex_ itself, so a caller has to let go of that lock first, as the strong handle routines
// do with lock.unlock().
void GameCreation::add_fault(std::string fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

std::vector<std::string> GameCreation::faults() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> all;
    for (const std::string& reg : register_faults_)
        all.push_back(fmt::format("a game script's call of PLAYER_PED_ID did not keep {}", reg));
    all.insert(all.end(), faults_.begin(), faults_.end());
    return all;
}

// ---- 1. The code: the handler, its routine, the scripts' call, the strong handle routines ------

void GameCreation::write_code() {
    // The handler: its pattern (the lea's global, the first CALL to a ret, the inner CALL to
    // the routine), then the double's own: the call context, the record, the global and the
    // routine's answer to C++, which answers the call as the native's handler; then the exit
    // where the pattern's js lands.
    CodeWriter handler(image_, creation::kPlayerPedHandler);
    // The fills go into the pattern's gaps in the order in which they occur, and rel32_to on the
    // next line completes the last one, the inner CALL.
    handler.pattern(creation::kPlayerPedPattern).fill_rel32(handler_global_).fill_rel32(ret_stub_);
    handler.rel32_to(creation::kPlayerPedRoutine);
    // A CALL with a 32-bit displacement is 5 bytes long, so after it the writer must stand exactly
    // 5 past the inner CALL. A pattern or offset changed without the other stops construction
    // here.
    if (handler.offset() != creation::kPlayerPedInnerCall + 5)
        throw std::logic_error("PLAYER_PED_ID's handler is misassembled");
    // rcx, rdx, r8 and r9 are the first four arguments of the Microsoft x64 convention: call,
    // record, global and answer of finish_player_ped. The answer has to leave rax before the
    // address of that function is loaded into it.
    handler.mov(Reg::rcx, Reg::rsi).mov(Reg::rdx, Reg::rbx).mov(Reg::r8, Reg::rdi);
    handler.mov(Reg::r9, Reg::rax);
    handler.mov_imm64(Reg::rax, address_of(&GameCreation::finish_player_ped)).call_reg(Reg::rax);
    // The filler makes the normal path run on into the same exit that the js jumps to, so both
    // undo the frame with the same instructions.
    handler.nops_to(creation::kPlayerPedHandler + creation::kPlayerPedExit);
    handler.add_rsp(0x30).pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi).ret();

    // A jump leaves the inner CALL's return address on top of the stack, so the C++ routine
    // returns straight into the handler.
    CodeWriter(image_, creation::kPlayerPedRoutine)
        .jmp_abs(address_of(&GameCreation::player_ped_routine));

    // Both strong handle routines: their prologue, undone, then C++ (the fill's second
    // argument back from rdi).
    CodeWriter fill(image_, creation::kStrongHandleFill);
    // rdx must be reloaded before the pops, since they give rdi its caller's value back. The 0x38
    // bytes and six pops of 8 take off 104 bytes in all, which leaves the stack as on entry, with
    // the return address on top for the C++ routine.
    fill.pattern(creation::kStrongHandleFillPattern).mov(Reg::rdx, Reg::rdi).add_rsp(0x38);
    fill.pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi).pop(Reg::r12).pop(Reg::r14).pop(Reg::r15);
    fill.jmp_abs(address_of(&GameCreation::fill_strong_handle));
    CodeWriter release(image_, creation::kStrongHandleRelease);
    // The same unwinding with a frame of 0x28. The C++ routine takes one argument, the buffer, so
    // no register is reloaded here.
    release.pattern(creation::kStrongHandleReleasePattern).add_rsp(0x28);
    release.pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi).pop(Reg::r12).pop(Reg::r14).pop(Reg::r15);
    release.jmp_abs(address_of(&GameCreation::release_strong_handle));

    // Entered through the function table that make_thread_block gives each script context.
    program_routine_ = image_.alloc_stub(16);
    CodeWriter(image_, program_routine_).jmp_abs(address_of(&GameCreation::program_of));

    // A script's call of the handler, with known values in every callee-saved register.
    constexpr size_t kScriptCallRoom = 1024;
    script_call_ = image_.alloc_stub(kScriptCallRoom);
    CodeWriter call(image_, script_call_);
    script_registers_.write_enter(call);
    // The call sits between the code that loads the known values and the code that stores what
    // came back; run_script compares them afterwards through script_registers_.check.
    call.call_rel32(creation::kPlayerPedHandler);
    script_registers_.write_leave(call);
    // The room is taken before the length of the code is known, so the length is checked once
    // everything is written.
    if (call.offset() > script_call_ + kScriptCallRoom)
        throw std::logic_error("a script's call runs past its room");
}

// ---- 2. Programs, thread blocks and the scripts -----------------------------------------------

uint64_t GameCreation::make_program(const std::vector<TypeRange>& ranges) {
    // Each program exists twice: as bytes in the image for code that walks its tables, and as the
    // kept list in programs_, from which token_of and names_type answer without reading the image.
    const uint64_t program = noise_data(script_program::kSize);
    const uint64_t table = noise_data(ranges.size() * type_range::kEntrySize);
    image_.put<uint32_t>(program + script_program::kRangeCount,
                         static_cast<uint32_t>(ranges.size()));
    image_.put<uint64_t>(program + script_program::kRangeTable, image_.address(table));
    std::vector<Range> kept;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const TypeRange& spec = ranges[i];
        const uint32_t first =
            spec.first.value_or(kFirstIndexStep * static_cast<uint32_t>(i + 1) + kFirstIndexStart);
        // The end is exclusive: a second range with three types and no indices of its own runs
        // from 2007 to 2010. A given end may cut the types short or reach past them, so the
        // lookups check both limits.
        const uint32_t end = spec.end.value_or(first + static_cast<uint32_t>(spec.types.size()));
        const uint64_t entry = table + type_range::kEntrySize * i;
        const uint64_t range = noise_data(type_range::kRangeSize);
        image_.put<uint64_t>(entry + type_range::kRange, image_.address(range));
        image_.put<uint32_t>(entry + type_range::kFirst, first);
        image_.put<uint32_t>(entry + type_range::kEnd, end);
        // Stays 0 for a range without records. If a range asks for both, unreadable records win
        // over none.
        uint64_t records = 0;
        if (spec.unreadable_records) {
            records = image_.address(unreadable_);
        } else if (!spec.no_records) {
            const uint64_t at = noise_data(spec.types.size() * type_range::kRecordSize);
            for (size_t j = 0; j < spec.types.size(); ++j) {
                const uint64_t record = at + type_range::kRecordSize * j;
                image_.put<uint64_t>(record + type_range::kRecordType, spec.types[j]);
                // The neighbours of the type hold the types of the records next to it.
                if (j + 1 < spec.types.size())
                    image_.put<uint64_t>(record + type_range::kRecordType - 8, spec.types[j + 1]);
                // For types A, B, C the middle record is given C, B, A in that order, so a read 8
                // bytes off the type field yields a real type of the wrong record instead of
                // noise.
                if (j > 0)
                    image_.put<uint64_t>(record + type_range::kRecordType + 8, spec.types[j - 1]);
            }
            records = image_.address(at);
        }
        image_.put<uint64_t>(range + type_range::kRecords, records);
        // has_records is false for a null as well as an unreadable table, so token_of gives no
        // token from either.
        kept.push_back({first, end, spec.types, records != 0 && !spec.unreadable_records});
    }
    // The lock is needed only for the map: nobody else knows the address of the new program until
    // it is returned.
    std::lock_guard lock(mutex_);
    programs_[image_.address(program)] = std::move(kept);
    return image_.address(program);
}

uint64_t GameCreation::make_thread_block(uint64_t program) {
    const uint64_t block = noise_data(thread_block::kSize);
    const uint64_t context = noise_data(64);
    // The context's function table: its fifth entry answers the program, the others lead to a
    // routine of the game that does nothing.
    const uint64_t functions = noise_data(6 * 8);
    // All six entries get the harmless stub first, then the program's entry is overwritten. The
    // reverse order would lose it. kProgramEntry is added as a byte offset, not as an index.
    for (uint64_t i = 0; i < 6; ++i)
        image_.put<uint64_t>(functions + 8 * i, image_.address(ret_stub_));
    image_.put<uint64_t>(functions + script_context_object::kProgramEntry,
                         image_.address(program_routine_));
    image_.put<uint64_t>(context + script_context_object::kFunctionTable,
                         image_.address(functions));
    image_.put<uint64_t>(block + thread_block::kPoolOwner, image_.address(pool_owner_));
    image_.put<uint64_t>(block + thread_block::kScriptContext, image_.address(context));
    std::lock_guard lock(mutex_);
    // The same program is kept under two keys: by context for program_of, and by block for
    // run_script.
    contexts_[image_.address(context)] = program;
    blocks_[image_.address(block)] = program;
    return image_.address(block);
}

// Takes the address that make_thread_block returned and turns it back into an image offset for the
// read.
uint64_t GameCreation::context_of(uint64_t block) const {
    return image_.get<uint64_t>(offset_of(block) + thread_block::kScriptContext);
}

// Answers the first token whose record has this type. With types A and B in a range from 1007, B
// gives 1008; if that range ends at 1008, B is not found there.
std::optional<uint32_t> GameCreation::token_of(uint64_t program, uint64_t type) const {
    std::lock_guard lock(mutex_);
    auto found = programs_.find(program);
    if (found == programs_.end()) return std::nullopt;
    for (const Range& range : found->second) {
        // The test for an empty or reversed range comes first, because the unsigned subtraction
        // after it would wrap round to a huge count.
        if (!range.has_records || range.end <= range.first ||
            range.end - range.first > type_range::kMostRecords) {
            continue;
        }
        for (uint32_t j = 0; j < range.types.size() && j < range.end - range.first; ++j) {
            if (range.types[j] == type) return range.first + j;
        }
    }
    return std::nullopt;
}

// Looser than token_of: it ignores whether the records can be read and how long the range is, so
// it can confirm a token that token_of would not give.
bool GameCreation::names_type(uint64_t program, uint32_t token, uint64_t type) const {
    std::lock_guard lock(mutex_);
    auto found = programs_.find(program);
    if (found == programs_.end()) return false;
    for (const Range& range : found->second) {
        // The lower bound is tested before the subtraction, which keeps the index from wrapping,
        // and the size test covers a range whose end lies past its types.
        if (token >= range.first && token < range.end && token - range.first < range.types.size() &&
            range.types[token - range.first] == type) {
            return true;
        }
    }
    return false;
}

void GameCreation::set_scripts(std::vector<uint64_t> blocks) {
    std::lock_guard lock(mutex_);
    scripts_ = std::move(blocks);
}

void GameCreation::set_object_script() {
    set_scripts({make_thread_block(make_program({TypeRange{{creation::kObjectTaskType}}}))});
}

void GameCreation::set_game_thread_block(uint64_t block) {
    game_thread_block_ = block;
}

// With no scripts and no unfinished task, the frame ends without using the worker. A freed task
// counts as done and does not keep frames busy.
void GameCreation::frame() {
    runs_frames = true;
    {
        std::lock_guard lock(mutex_);
        bool pending = false;
        for (const Task& task : tasks_)
            pending = pending || !task.done;
        if (scripts_.empty() && !pending) return;
    }
    worker_.run([this] {
        // Tasks advance before the scripts run, so a script's call in this frame comes after the
        // tasks that finish in it.
        advance_tasks();
        std::vector<uint64_t> blocks;
        {
            std::lock_guard lock(mutex_);
            // Copied so that the lock is free while the scripts run: run_script and the routines
            // it reaches take mutex_ themselves.
            blocks = scripts_;
        }
        for (uint64_t block : blocks)
            run_script(block);
    });
}

// A script's call of PLAYER_PED_ID: the call context as the game lays it out, no argument
// cells, the result area for the ped.
void GameCreation::run_script(uint64_t block) {
    std::array<uint64_t, call_context::kArgumentCells> arguments{};
    std::array<uint64_t, call_context::kResultCells> results{};
    std::array<uint8_t, call_context::kSize> call{};
    const uint64_t argument_address = reinterpret_cast<uint64_t>(arguments.data());
    const uint64_t result_address = reinterpret_cast<uint64_t>(results.data());
    const uint32_t count = 0;
    const uint32_t capacity = call_context::kResultCells;
    std::memcpy(call.data() + call_context::kArguments, &argument_address, 8);
    std::memcpy(call.data() + call_context::kResults, &result_address, 8);
    std::memcpy(call.data() + call_context::kArgumentCount, &count, 4);
    std::memcpy(call.data() + call_context::kResultCapacity, &capacity, 4);
    {
        std::lock_guard lock(mutex_);
        auto found = blocks_.find(block);
        // A block that make_thread_block did not make runs with program 0.
        calling_script_program = found != blocks_.end() ? found->second : 0;
    }
    // These thread-local values must be set before the call and cleared after it, since the
    // routines below the handler use them to tell a script's call from any other.
    calling_block = block;
    expected_call = call.data();
    reinterpret_cast<ScriptCall>(image_.address(script_call_))(call.data());
    expected_call = nullptr;
    calling_block = 0;
    calling_script_program = 0;
    std::lock_guard lock(mutex_);
    // Registers that did not come back with their known value are added to register_faults_, which
    // faults() turns into messages.
    script_registers_.check(register_faults_);
}

// ---- 3. Creation tasks and the pool -----------------------------------------------------------

void GameCreation::put_pool_entry(uint32_t index, uint64_t object) {
    image_.put<uint64_t>(pool_ + kPoolElement * index,
                         object == 0 ? 0 : kEntryHighByte | image_.address(object));
}

// The new task's pool index is the number of tasks so far. free_task leaves its task in the list,
// so a freed index is not used again and still counts towards the 512.
uint64_t GameCreation::begin_task(MakeEntity make) {
    std::lock_guard lock(mutex_);
    if (tasks_.size() == kPoolCapacity) throw std::length_error("the object pool is full");
    const uint64_t object = noise_data(creation_task::kSize);
    image_.put<uint64_t>(object, image_.address(task_word_));
    // The entity is zeroed along with the status, but the error field keeps its noise until the
    // task finishes.
    image_.put<uint8_t>(object + creation_task::kStatus, kTaskBusy);
    image_.put<uint64_t>(object + creation_task::kEntity, 0);
    image_.put<uint64_t>(object + creation_task::kEntity + 8, 0);
    const auto index = static_cast<uint32_t>(tasks_.size());
    put_pool_entry(index, object);
    tasks_.push_back({index, object, frames_to_finish_, std::move(make)});
    // Callers get the address, while the Task keeps the offset; move_task and free_task convert
    // before they compare.
    return image_.address(object);
}

// Works in two steps: it picks the due tasks under the lock, then finishes them one by one.
// Indices are kept rather than references, because begin_task may grow tasks_ in between and move
// its elements.
void GameCreation::advance_tasks() {
    std::vector<size_t> finishing;
    {
        std::lock_guard lock(mutex_);
        // Leaves the countdown alone too, so tasks resume with the frames they had left.
        if (!tasks_finish_) return;
        for (size_t i = 0; i < tasks_.size(); ++i) {
            Task& task = tasks_[i];
            if (task.done) continue;
            // With 3 frames to go, the next two calls leave 2 and 1 and the third finishes the
            // task. A count of 0 finishes at the first call, just as 1 does.
            if (task.frames_left > 0) --task.frames_left;
            if (task.frames_left == 0) finishing.push_back(i);
        }
    }
    for (size_t i : finishing) {
        MakeEntity make;
        {
            std::lock_guard lock(mutex_);
            make = tasks_[i].make;
        }
        // Called without the lock, so that the maker may use methods of this object that take it.
        // A task with no maker finishes with a default EntityHandle.
        const EntityHandle entity = make ? make() : EntityHandle{};
        std::lock_guard lock(mutex_);
        // Looked up again after the maker ran, so that the result goes to the object's current
        // place if move_task changed it meanwhile.
        Task& task = tasks_[i];
        image_.put<uint64_t>(task.object + creation_task::kEntity, entity.index);
        image_.put<uint64_t>(task.object + creation_task::kEntity + 8, entity.tag);
        image_.put<uint32_t>(task.object + creation_task::kError, task_error_);
        // The status is written after the entity and the error, so that kDone is set only once the
        // result is in place.
        image_.put<uint8_t>(task.object + creation_task::kStatus, creation_task::kDone);
        task.done = true;
    }
}

// Moves the object but keeps its pool index, so a strong handle made earlier still leads to it
// through the updated entry, while a plain address kept from before does not.
void GameCreation::move_task(uint64_t object) {
    std::lock_guard lock(mutex_);
    for (Task& task : tasks_) {
        if (image_.address(task.object) != object) continue;
        const uint64_t moved = image_.alloc_data(creation_task::kSize);
        std::memcpy(image_.at(moved), image_.at(task.object), creation_task::kSize);
        // Only the first word of the old place is cleared, the one begin_task set to the address
        // of task_word_. The other old bytes remain.
        image_.put<uint64_t>(task.object, 0);
        task.object = moved;
        put_pool_entry(task.pool_index, moved);
        return;
    }
    throw std::out_of_range("no such task object");
}

void GameCreation::free_task(uint64_t object) {
    std::lock_guard lock(mutex_);
    for (Task& task : tasks_) {
        if (image_.address(task.object) != object) continue;
        image_.put<uint64_t>(task.object, 0);
        put_pool_entry(task.pool_index, 0);
        // Keeps advance_tasks from calling the maker for a task that was freed before it finished.
        task.done = true;
        return;
    }
    throw std::out_of_range("no such task object");
}

// Counts the buffers filled with a handle and not yet released; a refused handle is not among
// them.
size_t GameCreation::strong_handles_held() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

// ---- 4. The routines behind the code ----------------------------------------------------------

// Behind the inner CALL: writes the player's ped record and answers a value of its own.
uint64_t GameCreation::player_ped_routine(uint8_t* record) {
    const TimedRoutine timed;
    GameCreation* self = current();
    // The count goes up before it is used, so an answer is never the bare constant.
    const uint64_t answer = kRoutineAnswers | ++self->routine_calls_;
    // The answer is also the record's second word, which ties the 16 bytes written to this
    // particular call.
    const std::array<uint64_t, 2> words{kPedRecordWord, answer};
    std::memcpy(record, words.data(), sizeof words);
    routine_record = record;
    routine_answer = answer;
    return answer;
}

// After the inner CALL: what the handler holds must be what it had, and what the routine gave.
void GameCreation::finish_player_ped(uint8_t* call, uint8_t* record, uint64_t global,
                                     uint64_t answer) {
    const TimedRoutine timed;
    GameCreation* self = current();
    // Each check compares a register's value after the inner CALL with what it must have been, so
    // code put in the way of that CALL shows up here if it loses the result or a callee-saved
    // register.
    if (answer != routine_answer) {
        self->add_fault(
            fmt::format("the handler got {:#x} from its inner CALL, not the "
                        "routine's answer {:#x}",
                        answer, routine_answer));
    }
    if (record != routine_record) {
        // The record's contents are compared only when the pointer is the expected one; otherwise
        // the read would go through an unknown address.
        self->add_fault("the handler's rbx did not keep its record across the inner CALL");
    } else if (std::memcmp(record, &kPedRecordWord, 8) != 0) {
        self->add_fault("the player's ped record changed after the routine wrote it");
    }
    if (global != self->image_.address(self->handler_global_))
        self->add_fault("the handler's rdi did not keep its value across the inner CALL");
    // Cleared so that a later pass through the handler that skips the routine cannot match the
    // values of this call.
    routine_record = nullptr;
    routine_answer = 0;
    if (expected_call != nullptr && call != expected_call) {
        self->add_fault("the handler's rsi did not keep the call context across the inner CALL");
        // Returns before the dispatch, which would otherwise work on a call context that is not
        // the script's. A call from elsewhere has no expected context and goes on.
        return;
    }
    NativeRegistry::dispatch(call, native::kPlayerPed.hash);
}

uint64_t GameCreation::program_of(uint64_t context) {
    const TimedRoutine timed;
    GameCreation* self = current();
    ++self->program_asks_;
    {
        // The lock ends with this block, because add_fault below takes it again.
        std::lock_guard lock(self->mutex_);
        auto found = self->contexts_.find(context);
        if (found != self->contexts_.end()) return found->second;
    }
    self->add_fault(fmt::format("the program of {:#x} was asked for, no script context", context));
    return 0;
}

uint64_t GameCreation::fill_strong_handle(uint8_t* buffer, uint64_t object) {
    const TimedRoutine timed;
    GameCreation* self = current();
    const uint64_t at = reinterpret_cast<uint64_t>(buffer);
    std::array<uint8_t, creation::kStrongHandleSize> bytes{};
    // A buffer that cannot be read becomes a recorded fault and an answer of 0. One that is
    // readable but not zeroed is recorded as well, yet still gets filled.
    if (!read_mod_memory(at, bytes.data(), bytes.size())) {
        self->add_fault("a strong handle's buffer cannot be read");
        return 0;
    }
    if (!all_bytes(bytes, 0, bytes.size(), 0))
        self->add_fault("a strong handle's buffer not zeroed");
    // The routine answers its buffer whether it made a handle or not, and fills the bytes after
    // the handle's first word either way: only that word says whether there is a handle (0:
    // none).
    std::unique_lock lock(self->mutex_);
    for (const Task& task : self->tasks_) {
        if (self->image_.address(task.object) != object) continue;
        const bool refused = self->refuse_strong_handles_;
        const uint32_t low = task.pool_index % 2 == 0 ? 0 : kHandleLowBits;
        // The high bits keep a real handle apart from the 0 that means none: pool index 0 gives
        // 0xB0000000. Index 3 gives 0xB000000A with 3 in the index field.
        const uint32_t word =
            refused ? 0 : kHandleHighBits | (task.pool_index << object_pool::kIndexShift) | low;
        std::memset(bytes.data(), kNoise, bytes.size());
        std::memcpy(bytes.data(), &word, sizeof word);
        // A failed write leaves the loop and ends in the same fault and answer as an unknown
        // object.
        if (!write_mod_memory(at, bytes.data(), bytes.size())) break;
        // Keyed by the buffer's address, so filling the same buffer again replaces its entry
        // instead of adding a second.
        if (!refused) self->held_[at] = word;
        return at;
    }
    lock.unlock();
    self->add_fault(fmt::format("a strong handle of {:#x}, which is no creation task", object));
    return 0;
}

uint64_t GameCreation::release_strong_handle(uint8_t* buffer) {
    const TimedRoutine timed;
    GameCreation* self = current();
    const uint64_t at = reinterpret_cast<uint64_t>(buffer);
    uint32_t word = 0;
    const bool read = read_mod_memory(at, &word, sizeof word);
    std::unique_lock lock(self->mutex_);
    auto held = self->held_.find(at);
    // A release counts only from the buffer that was filled, with its word unchanged. A copy of
    // the handle elsewhere, an altered word or a second release of the same buffer ends in a fault
    // and 0.
    if (held == self->held_.end() || !read || held->second != word) {
        lock.unlock();
        self->add_fault("a strong handle released that is not held");
        return 0;
    }
    // Only the record of the handle goes; the buffer's own bytes are left as they are.
    self->held_.erase(held);
    return 1;
}

}  // namespace sim
