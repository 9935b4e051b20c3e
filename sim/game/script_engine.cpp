#include "game/script_engine.hpp"

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"

namespace sim {
namespace {

std::atomic<ScriptEngine*> current_engine{nullptr};

using FrameTaskFn = uint64_t(__attribute__((ms_abi)) *)(uint64_t, uint64_t, uint64_t, uint64_t);

template <class F>
uint64_t address_of(F function) {
    return reinterpret_cast<uint64_t>(function);
}

}  // namespace

ScriptEngine* ScriptEngine::current() {
    return current_engine.load();
}

ScriptEngine::ScriptEngine(GameImage& image) : image_(image) {
    ret_stub_ = image_.alloc_stub(16);
    CodeWriter(image_, ret_stub_).bytes({0xC3});
    zero_byte_ = image_.alloc_data(16);
    frame_bytes_ = image_.alloc_data(0x800);
    frame_result_cell_ = image_.alloc_data(8);
    thread_array_ = image_.alloc_data(8 * kThreadArrayCapacity);
    thread_array_global_ = image_.alloc_data(8);
    image_.put<uint64_t>(thread_array_global_, image_.address(thread_array_));
    thread_count_global_ = image_.alloc_data(8);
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

void ScriptEngine::write_frame_task() {
    CodeWriter code(image_, kFrameTask);
    code.bytes({0x53});                                     // push rbx
    code.bytes({0x48, 0x83, 0xEC, 0x20});                   // sub rsp, 0x20
    code.bytes({0x48, 0x8D, 0x05}).rel32_to(frame_bytes_);  // lea rax, [rip + frame bytes]
    code.nops_to(0x29ED091);
    code.bytes({0x8A, 0x88, 0xF6, 0x06, 0x00, 0x00});             // mov cl, [rax + 0x6F6]
    code.bytes({0xE8}).rel32_to(kScriptUpdate);                   // call the script update
    code.bytes({0x48, 0x89, 0x05}).rel32_to(frame_result_cell_);  // mov [rip + cell], rax
    code.bytes({0x48, 0x83, 0xC4, 0x20, 0x5B, 0xC3});             // add rsp, 0x20; pop rbx; ret
}

void ScriptEngine::write_script_update() {
    CodeWriter code(image_, kScriptUpdate);
    code.bytes({0x41, 0x57, 0x41, 0x56, 0x56, 0x57, 0x53});          // push r15, r14, rsi, rdi, rbx
    code.bytes({0x48, 0x81, 0xEC, 0xA0, 0x00, 0x00, 0x00});          // sub rsp, 0xA0
    code.bytes({0x89, 0xCB});                                        // mov ebx, ecx
    code.bytes({0xE8}).rel32_to(ret_stub_);                          // call
    code.bytes({0xE8}).rel32_to(ret_stub_);                          // call
    code.bytes({0x80, 0x3D}).rel32_to(zero_byte_, 1).bytes({0x01});  // cmp byte [rip+d], 1
    code.bytes({0xC6, 0x05}).rel32_to(zero_byte_, 1).bytes({0x00});  // mov byte [rip+d], 0
    code.bytes({0x75, 0x1F});                                        // jne 0x3DEC159
    code.bytes({0x48, 0x8B, 0x0D}).rel32_to(thread_array_global_);   // mov rcx, [rip+d]
    code.bytes({0x44, 0x0F, 0xB7, 0x05}).rel32_to(thread_count_global_);  // movzx r8d, [rip+d]
    if (code.offset() != 0x3DEC149) throw std::logic_error("the script update is misassembled");

    // Where the jne lands: undo the prologue and go to the C++ update.
    CodeWriter tail(image_, 0x3DEC159);
    tail.bytes({0x89, 0xD9});                                // mov ecx, ebx
    tail.bytes({0x48, 0x81, 0xC4, 0xA0, 0x00, 0x00, 0x00});  // add rsp, 0xA0
    tail.bytes({0x5B, 0x5F, 0x5E, 0x41, 0x5E, 0x41, 0x5F});  // pop rbx, rdi, rsi, r14, r15
    tail.jump_to(address_of(&ScriptEngine::script_update));

    // Read by the mod, never run.
    CodeWriter(image_, 0x3DEC17F).bytes({0x83, 0xBF}).u32(kThreadIdPosition).bytes({0x00});
    CodeWriter(image_, 0x3DEC188).bytes({0x8A, 0x87}).u32(kThreadStatePosition);
    CodeWriter(image_, 0x3DEC223).bytes({0xE8}).rel32_to(enter_ - image_.address());
    CodeWriter(image_, 0x3DEC24A).bytes({0xE8}).rel32_to(leave_ - image_.address());
}

void ScriptEngine::write_enter_leave_lookup() {
    const uint64_t zero_stub = image_.alloc_stub(16);
    CodeWriter(image_, zero_stub).bytes({0xC7, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC3});

    const uint64_t lookup = image_.alloc_stub(64);
    CodeWriter look(image_, lookup);
    look.bytes({0x56, 0x48, 0x83, 0xEC, 0x20});                    // push rsi; sub rsp, 0x20
    look.bytes({0x85, 0xC9, 0x75, 0x08});                          // test ecx, ecx; jne +8
    look.bytes({0x31, 0xC0, 0x48, 0x83, 0xC4, 0x20, 0x5E, 0xC3});  // id 0: answer 0
    look.bytes({0x89, 0xCE});                                      // mov esi, ecx
    look.bytes({0x48, 0x8D, 0x0D}).rel32_to(zero_byte_);           // lea rcx, [rip+d]
    look.bytes({0x89, 0xF1});                                      // mov ecx, esi
    look.bytes({0x48, 0x83, 0xC4, 0x20, 0x5E});                    // add rsp, 0x20; pop rsi
    look.jump_to(address_of(&ScriptEngine::lookup));

    const uint64_t enter = image_.alloc_stub(96);
    CodeWriter in(image_, enter);
    in.bytes({0x41, 0x57, 0x41, 0x56, 0x41, 0x54, 0x56, 0x57, 0x53});  // push r15 .. rbx
    in.bytes({0x48, 0x83, 0xEC, 0x28});                                // sub rsp, 0x28
    in.bytes({0x4C, 0x8D, 0x7C, 0x24, 0x24});                          // lea r15, [rsp+0x24]
    in.bytes({0x49, 0x89, 0xCE, 0x44, 0x89, 0xCB});                    // mov r14, rcx; mov ebx, r9d
    in.bytes({0x4C, 0x89, 0xC7, 0x48, 0x89, 0xD6});                    // mov rdi, r8; mov rsi, rdx
    in.bytes({0x4C, 0x89, 0xF9});                                      // mov rcx, r15
    in.bytes({0xE8}).rel32_to(zero_stub);                              // call: [r15] = 0
    in.bytes({0x41, 0x8B, 0x0F});                                      // mov ecx, [r15]
    in.bytes({0xE8}).rel32_to(lookup);                                 // call the lookup of id 0
    in.bytes({0x4C, 0x89, 0xF1, 0x48, 0x89, 0xF2});                    // mov rcx, r14; mov rdx, rsi
    in.bytes({0x49, 0x89, 0xF8, 0x41, 0x89, 0xD9});                    // mov r8, rdi; mov r9d, ebx
    in.bytes({0x48, 0x83, 0xC4, 0x28});                                // add rsp, 0x28
    in.bytes({0x5B, 0x5F, 0x5E, 0x41, 0x5C, 0x41, 0x5E, 0x41, 0x5F});  // pop rbx .. r15
    in.jump_to(address_of(&ScriptEngine::enter));

    const uint64_t scratch = image_.alloc_data(64);
    const uint64_t cell = image_.alloc_data(8);
    image_.put<uint64_t>(cell, image_.address(scratch));
    const uint64_t leave = image_.alloc_stub(96);
    CodeWriter out(image_, leave);
    out.bytes({0x41, 0x56, 0x56, 0x57, 0x55, 0x53});  // push r14, rsi, rdi, rbp, rbx
    out.bytes({0x48, 0x83, 0xEC, 0x20});              // sub rsp, 0x20
    out.bytes({0x48, 0x8D, 0x05}).rel32_to(cell);     // lea rax, [rip + cell]
    out.bytes({0x90, 0x90});
    out.bytes({0x48, 0x8B, 0x71, 0x10});              // mov rsi, [rcx+0x10]
    out.bytes({0x48, 0x89, 0xCF});                    // mov rdi, rcx
    out.bytes({0x4C, 0x8B, 0x30});                    // mov r14, [rax]
    out.bytes({0x49, 0x8B, 0x86}).u32(0x10);          // mov rax, [r14+0x10]
    out.bytes({0x48, 0x89, 0xF9});                    // mov rcx, rdi
    out.bytes({0x48, 0x83, 0xC4, 0x20});              // add rsp, 0x20
    out.bytes({0x5B, 0x5D, 0x5F, 0x5E, 0x41, 0x5E});  // pop rbx, rbp, rdi, rsi, r14
    out.jump_to(address_of(&ScriptEngine::leave));

    enter_ = image_.address(enter);
    leave_ = image_.address(leave);
    lookup_ = image_.address(lookup);
}

uint64_t ScriptEngine::make_thread(uint32_t id, uint8_t state) {
    const uint64_t record = image_.alloc_data(kThreadRecordSize);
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

uint64_t ScriptEngine::run_frame(uint64_t second, uint64_t third, uint64_t fourth) {
    auto frame_task = reinterpret_cast<FrameTaskFn>(image_.address(kFrameTask));
    return frame_task(0x1111, second, third, fourth);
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
    std::function<void()> hook;
    {
        std::lock_guard lock(self->mutex_);
        if (self->update_calls_.size() < 4096) {
            self->update_calls_.push_back({first, second, third, fourth});
        }
        hook = self->on_update_;
    }
    if (hook) hook();
    return update_result(call);
}

uint64_t ScriptEngine::enter(uint64_t thread, uint64_t second, uint8_t* context, uint64_t fourth,
                             uint64_t fifth) {
    ScriptEngine* self = current();
    {
        std::lock_guard lock(self->mutex_);
        if (self->enter_calls_.size() < 4096) {
            self->enter_calls_.push_back(
                {thread, second, reinterpret_cast<uint64_t>(context), fourth, fifth});
        }
    }
    if (self->enter_fills_) std::memcpy(context + 24, &thread, sizeof thread);
    if (self->enter_clears_leave_flag_) context[96] = 0;
    return 1;
}

uint64_t ScriptEngine::leave(uint8_t*) {
    ++current()->leaves_;
    return 0;
}

uint64_t ScriptEngine::lookup(uint32_t id) {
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
