#include "game/script_engine.hpp"

#include <array>
#include <cstring>
#include <stdexcept>

#include "game/call_timing.hpp"
#include "game/code_writer.hpp"

namespace sim {
namespace {

std::atomic<ScriptEngine*> current_engine{nullptr};

using FrameTaskFn = uint64_t(__attribute__((ms_abi)) *)(uint64_t, uint64_t, uint64_t, uint64_t);

// The frame task's own start: room for its register work before the build's code at
// `kFrameTaskSite`.
constexpr uint64_t kFrameTaskStart = (kFrameTaskSite - 0x140) & ~uint64_t{0xF};
constexpr uint64_t kKnownRegisterWord = 0x5AFE0000C0DE0000;

// What lies around the values that the mod reads: the bytes after the 16-bit thread count, and
// the bytes of a script thread record around its id and state byte.
constexpr uint64_t kCountNeighbours = 0xA5A5A5A5A5A50000;
constexpr uint8_t kRecordNoise = 0xA5;

}  // namespace

ScriptEngine* ScriptEngine::current() {
    return current_engine.load();
}

ScriptEngine::ScriptEngine(GameImage& image)
    : image_(image), frame_registers_(image, kKnownRegisterWord) {
    ret_stub_ = image_.alloc_stub(16);
    CodeWriter(image_, ret_stub_).ret();
    zero_byte_ = image_.alloc_data(16);
    frame_bytes_ = image_.alloc_data(0x800);
    frame_result_cell_ = image_.alloc_data(8);
    thread_array_ = image_.alloc_data(8 * kThreadArrayCapacity);
    thread_array_global_ = image_.alloc_data(8);
    image_.put<uint64_t>(thread_array_global_, image_.address(thread_array_));
    thread_count_global_ = image_.alloc_data(8);
    // The game keeps other data beside its 16-bit count.
    image_.put<uint64_t>(thread_count_global_, kCountNeighbours);
    stale_thread_ = make_thread(1);
    unreadable_page_ = image_.alloc_data(4096, 4096);
    image_.make_unreadable(unreadable_page_, 4096);

    write_enter_leave_lookup();
    write_script_update();
    write_frame_task();
    set_threads({make_thread(7)});
    current_engine.store(this);
}

ScriptEngine::~ScriptEngine() {
    ScriptEngine* self = this;
    current_engine.compare_exchange_strong(self, nullptr);
}

// The frame task: it saves the caller's callee-saved registers, puts known values into them,
// calls the script update (the CALL that the mod redirects), stores the update's result and
// what the registers hold now, and gives the caller its registers back.
void ScriptEngine::write_frame_task() {
    CodeWriter code(image_, kFrameTaskStart);
    frame_registers_.write_enter(code);
    code.lea_rip(Reg::rax, frame_bytes_);  // the frame byte that the task's code reads
    code.nops_to(kFrameTaskSite);
    code.pattern(kFrameTaskPattern).rel32_to(kScriptUpdate);
    if (code.offset() != kFrameTaskCall + 5)
        throw std::logic_error("the frame task is misassembled");
    code.mov_store_rip(frame_result_cell_, Reg::rax);
    frame_registers_.write_leave(code);
}

void ScriptEngine::write_script_update() {
    // push r15, r14, rsi, rdi, rbx; sub rsp, 0xA0; mov ebx, ecx; call; call;
    // cmp byte [rip+d], 1; mov byte [rip+d], 0; jne to the tail; mov rcx, [rip+d]
    CodeWriter code(image_, kScriptUpdate);
    code.pattern(kScriptUpdatePattern);
    code.fill_rel32(ret_stub_).fill_rel32(ret_stub_);
    // Both byte operands are one byte that stays 0, so the jne is always taken.
    code.fill_rel32(zero_byte_, 1).fill_rel32(zero_byte_, 1);
    if (code.offset() != kThreadArrayLoad + 3) {
        throw std::logic_error("the script update is misassembled");
    }
    code.rel32_to(thread_array_global_);
    code.pattern(kThreadCountLoadPattern).rel32_to(thread_count_global_);
    if (code.offset() != kThreadCountLoadEnd) {
        throw std::logic_error("the script update is misassembled");
    }

    // Where the jne lands: undo the prologue and go to the C++ update.
    CodeWriter tail(image_, kScriptUpdateTail);
    tail.mov32(Reg::rcx, Reg::rbx).add_rsp(0xA0);
    tail.pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi).pop(Reg::r14).pop(Reg::r15);
    tail.jmp_abs(address_of(&ScriptEngine::script_update));

    // Read by the mod, never run.
    CodeWriter(image_, kThreadIdCompare).pattern(kThreadIdComparePattern);
    image_.put<uint32_t>(kThreadIdCompare + 2, kThreadIdPosition);
    CodeWriter(image_, kThreadStateLoad).pattern(kThreadStateLoadPattern).u32(kThreadStatePosition);
    CodeWriter(image_, kEnterCall).call_rel32(enter_ - image_.address());
    CodeWriter(image_, kLeaveCall).call_rel32(leave_ - image_.address());
}

void ScriptEngine::write_enter_leave_lookup() {
    // mov dword [rcx], 0; ret
    const uint64_t zero_stub = image_.alloc_stub(16);
    CodeWriter(image_, zero_stub).mov_dword_at(Reg::rcx, 0).ret();

    // push rsi; sub rsp, 0x20; test ecx, ecx; jne +8; id 0: answer 0; mov esi, ecx;
    // lea rcx, [rip+d]; then the double's own: give the id back to ecx, undo, go to C++.
    const uint64_t lookup = image_.alloc_stub(64);
    CodeWriter look(image_, lookup);
    look.pattern(kLookupPattern).rel32_to(zero_byte_);
    look.mov32(Reg::rcx, Reg::rsi).add_rsp(0x20).pop(Reg::rsi);
    look.jmp_abs(address_of(&ScriptEngine::lookup));

    // push r15, r14, r12, rsi, rdi, rbx; sub rsp, 0x28; lea r15, [rsp+0x24]; mov r14, rcx;
    // mov ebx, r9d; mov rdi, r8; mov rsi, rdx; mov rcx, r15; call (zeroes [r15]);
    // mov ecx, [r15]; call the lookup (of id 0, which answers at once); then the double's own:
    // the five arguments back where the caller put them, undo, go to C++.
    const uint64_t enter = image_.alloc_stub(96);
    CodeWriter in(image_, enter);
    in.pattern(kEnterPattern).fill_rel32(zero_stub).rel32_to(lookup);
    if (in.offset() != enter + kEnterLookupCall + 5) throw std::logic_error("enter misassembled");
    in.mov(Reg::rcx, Reg::r14).mov(Reg::rdx, Reg::rsi).mov(Reg::r8, Reg::rdi);
    in.mov32(Reg::r9, Reg::rbx).add_rsp(0x28);
    in.pop(Reg::rbx).pop(Reg::rdi).pop(Reg::rsi).pop(Reg::r12).pop(Reg::r14).pop(Reg::r15);
    in.jmp_abs(address_of(&ScriptEngine::enter));

    // push r14, rsi, rdi, rbp, rbx; sub rsp, 0x20; the wildcards: lea rax, [rip + cell] and
    // two nops (the cell points at readable scratch memory); mov rsi, [rcx+0x10];
    // mov rdi, rcx; mov r14, [rax]; mov rax, [r14 + 0x10]; then the double's own.
    const uint64_t scratch = image_.alloc_data(64);
    const uint64_t cell = image_.alloc_data(8);
    image_.put<uint64_t>(cell, image_.address(scratch));
    const uint64_t leave = image_.alloc_stub(96);
    CodeWriter out(image_, leave);
    out.pattern(kLeavePattern);
    out.fill_code([&](CodeWriter& fill) { fill.lea_rip(Reg::rax, cell).nop().nop(); });
    out.u32(0x10);
    out.mov(Reg::rcx, Reg::rdi).add_rsp(0x20);
    out.pop(Reg::rbx).pop(Reg::rbp).pop(Reg::rdi).pop(Reg::rsi).pop(Reg::r14);
    out.jmp_abs(address_of(&ScriptEngine::leave));

    enter_ = image_.address(enter);
    leave_ = image_.address(leave);
    lookup_ = image_.address(lookup);
}

uint64_t ScriptEngine::make_thread(uint32_t id, uint8_t state) {
    const uint64_t record = image_.alloc_data(kThreadRecordSize);
    // The game's record holds other fields all around the id and the state byte.
    std::vector<uint8_t> noise(kThreadRecordSize, kRecordNoise);
    image_.put_bytes(record, noise);
    image_.put<uint32_t>(record + kThreadIdPosition, id);
    image_.put<uint8_t>(record + kThreadStatePosition, state);
    return image_.address(record);
}

void ScriptEngine::set_thread_state(uint64_t thread, uint8_t state) {
    __atomic_store_n(reinterpret_cast<uint8_t*>(thread + kThreadStatePosition), state,
                     __ATOMIC_RELEASE);
}

void ScriptEngine::set_thread_id(uint64_t thread, uint32_t id) {
    __atomic_store_n(reinterpret_cast<uint32_t*>(thread + kThreadIdPosition), id, __ATOMIC_RELEASE);
}

void ScriptEngine::set_threads(const std::vector<uint64_t>& pointers) {
    if (pointers.size() > kThreadArrayCapacity) throw std::length_error("too many script threads");
    std::lock_guard lock(mutex_);
    threads_ = pointers;
    for (size_t i = 0; i < kThreadArrayCapacity; ++i) {
        image_.put<uint64_t>(thread_array_ + 8 * i, i < pointers.size() ? pointers[i] : 0);
    }
    // Past the count the array still holds a finished script's record, usable and of the
    // lowest id: a scan must stop at the count.
    if (pointers.size() < kThreadArrayCapacity) {
        image_.put<uint64_t>(thread_array_ + 8 * pointers.size(), stale_thread_);
    }
    image_.put<uint16_t>(thread_count_global_, static_cast<uint16_t>(pointers.size()));
}

void ScriptEngine::set_thread_count(uint16_t count) {
    image_.put<uint16_t>(thread_count_global_, count);
}

uint64_t ScriptEngine::unreadable_address() const {
    return image_.address(unreadable_page_);
}

void ScriptEngine::set_enter_fills_context(bool fills) {
    enter_fills_ = fills;
}

void ScriptEngine::set_enter_clears_leave_flag(bool clears) {
    enter_clears_leave_flag_ = clears;
}

void ScriptEngine::on_update(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_update_ = std::move(hook);
}

void ScriptEngine::set_game_scripts(std::function<void()> scripts) {
    std::lock_guard lock(mutex_);
    game_scripts_ = std::move(scripts);
}

namespace {
// The marks of the last frame that the thread ran, from its enter and leave routines.
thread_local std::optional<TimingMark> entered_mark;
// The id of the script thread whose context this thread entered last; 0 after its leave.
thread_local uint32_t entered_script = 0;
thread_local std::optional<TimingMark> leaving_mark;
}  // namespace

std::optional<ScriptEngine::ContextSpan> ScriptEngine::last_context_span() const {
    if (!entered_mark || !leaving_mark || leaving_mark->counter < entered_mark->counter) {
        return std::nullopt;
    }
    const TimingMark& from = *entered_mark;
    const TimingMark& to = *leaving_mark;
    return ContextSpan{call_timing::counter_nanoseconds(to.counter - from.counter),
                       to.counted_nanoseconds - from.counted_nanoseconds,
                       to.outermost_calls - from.outermost_calls,
                       to.outermost_natives - from.outermost_natives};
}

uint64_t ScriptEngine::run_frame(uint64_t second, uint64_t third, uint64_t fourth) {
    entered_mark.reset();
    leaving_mark.reset();
    auto frame_task = reinterpret_cast<FrameTaskFn>(image_.address(kFrameTaskStart));
    const uint64_t result = frame_task(0x1111, second, third, fourth);
    frame_task_end_ = std::chrono::steady_clock::now();
    check_registers();
    return result;
}

void ScriptEngine::check_registers() {
    std::lock_guard lock(mutex_);
    frame_registers_.check(register_faults_);
}

std::vector<std::string> ScriptEngine::register_faults() const {
    std::lock_guard lock(mutex_);
    return {register_faults_.begin(), register_faults_.end()};
}

std::vector<EnterCall> ScriptEngine::enter_calls() const {
    std::lock_guard lock(mutex_);
    return enter_calls_;
}

std::vector<UpdateCall> ScriptEngine::update_calls() const {
    std::lock_guard lock(mutex_);
    return update_calls_;
}

uint64_t ScriptEngine::frame_task_result() const {
    return image_.get<uint64_t>(frame_result_cell_);
}

uint64_t ScriptEngine::script_update(uint32_t first, uint64_t second, uint64_t third,
                                     uint64_t fourth) {
    ScriptEngine* self = current();
    const uint64_t call = ++self->updates_;
    const std::function<void()>* scripts = nullptr;
    std::function<void()> hook;
    {
        std::lock_guard lock(self->mutex_);
        if (self->update_calls_.size() < 4096) {
            self->update_calls_.push_back({first, second, third, fourth});
        }
        if (self->game_scripts_) scripts = &self->game_scripts_;
        hook = self->on_update_;
    }
    if (scripts != nullptr) (*scripts)();
    if (hook) hook();
    return update_result(call);
}

uint64_t ScriptEngine::enter(uint64_t thread, uint64_t second, uint8_t* context, uint64_t fourth,
                             uint64_t fifth) {
    const TimedRoutine timed;
    // The entered thread's id, from its record at the double's own position.
    if (thread != 0)
        std::memcpy(&entered_script, reinterpret_cast<const uint8_t*>(thread) + kThreadIdPosition,
                    4);
    ScriptEngine* self = current();
    {
        std::lock_guard lock(self->mutex_);
        if (self->enter_calls_.size() < 4096) {
            self->enter_calls_.push_back(
                {thread, second, reinterpret_cast<uint64_t>(context), fourth, fifth});
        }
    }
    if (self->enter_fills_) std::memcpy(context + script_context::kEntered, &thread, sizeof thread);
    if (self->enter_clears_leave_flag_) context[script_context::kLeavePending] = 0;
    if (self->enter_fills_) entered_mark = mark_inside(timed);
    return 1;
}

uint32_t ScriptEngine::entered_script_id() {
    return entered_script;
}

uint64_t ScriptEngine::leave(uint8_t*) {
    const TimedRoutine timed;
    entered_script = 0;
    leaving_mark = mark_inside(timed);
    ++current()->leaves_;
    return 0;
}

uint64_t ScriptEngine::lookup(uint32_t id) {
    const TimedRoutine timed;
    ScriptEngine* self = current();
    ++self->lookups_;
    std::lock_guard lock(self->mutex_);
    for (uint64_t thread : self->threads_) {
        if (thread != 0 && thread != self->unreadable_address() &&
            *reinterpret_cast<const uint32_t*>(thread + kThreadIdPosition) == id) {
            return thread;
        }
    }
    return 0;
}

}  // namespace sim
