#include "game/prop_code.hpp"

#include "game/call_timing.hpp"
#include "game/code_writer.hpp"
#include "game/game_build.hpp"

namespace sim {
namespace {

std::atomic<PropCode*> current_code{nullptr};

// What the texture routine's first step finds in its global: an address of the game's.
constexpr uint64_t kTextureNameGlobalValue = 0x00007FF6A1C00000;

using sign_props::kCode;

}  // namespace

PropCode::PropCode(GameImage& image) : image_(image) {
    current_code.store(this);
    using R = Reg;
    // 1. push rsi; sub rsp, 0x20; call (a routine that answers 1); test rax, rax; je +0x1E.
    CodeWriter address(image_, kCode[0].offset);
    address.pattern(kCode[0].pattern)
        .add_rsp(0x20)
        .pop(R::rsi)
        .jmp_abs(address_of(&PropCode::entity_address));
    CodeWriter(image_, sign_props::kAddressCallTarget).bytes({0xB8, 0x01, 0x00, 0x00, 0x00}).ret();
    CodeWriter(image_, kCode[0].offset + 45).add_rsp(0x20).pop(R::rsi).bytes({0x31, 0xC0}).ret();
    // 2. Eight pushes; sub rsp, 0x58.
    CodeWriter(image_, kCode[1].offset)
        .pattern(kCode[1].pattern)
        .add_rsp(0x58)
        .pop(R::rbx)
        .pop(R::rbp)
        .pop(R::rdi)
        .pop(R::rsi)
        .pop(R::r12)
        .pop(R::r13)
        .pop(R::r14)
        .pop(R::r15)
        .jmp_abs(address_of(&PropCode::create_buffer));
    // 3. mov eax, ecx; mov rcx, [rip + d] (the global); imul rax, rax, 0x58: the routine gets
    // the global's value, the name and the scaled kind.
    CodeWriter(image_, kCode[2].offset)
        .pattern(kCode[2].pattern)
        .mov(R::r8, R::rax)
        .jmp_abs(address_of(&PropCode::texture_name));
    image_.put<uint64_t>(sign_props::kTextureNameGlobal, kTextureNameGlobalValue);
    // 4. Six pushes; sub rsp, 0x28; vxorps xmm0, xmm0, xmm0.
    CodeWriter(image_, kCode[3].offset)
        .pattern(kCode[3].pattern)
        .add_rsp(0x28)
        .pop(R::rbx)
        .pop(R::rdi)
        .pop(R::rsi)
        .pop(R::r12)
        .pop(R::r14)
        .pop(R::r15)
        .jmp_abs(address_of(&PropCode::texture_file));
    // 5. Six pushes; sub rsp, 0x48; mov dword [rdx], -1.
    CodeWriter(image_, kCode[4].offset)
        .pattern(kCode[4].pattern)
        .add_rsp(0x48)
        .pop(R::rbx)
        .pop(R::rbp)
        .pop(R::rdi)
        .pop(R::rsi)
        .pop(R::r14)
        .pop(R::r15)
        .jmp_abs(address_of(&PropCode::texture_request));
    // 6 and 7. The two loads.
    image_.put_pattern(kCode[5].offset, kCode[5].pattern);
    image_.put_pattern(kCode[6].offset, kCode[6].pattern);
    // 8. push rsi, rdi, rbx; sub rsp, 0x20; mov ebx, r8d; mov esi, edx; mov rdi, rcx; call (a
    // return); then the arguments back from the registers that kept them.
    const uint64_t return_stub = image_.alloc_stub(1);
    CodeWriter(image_, return_stub).ret();
    CodeWriter(image_, kCode[7].offset)
        .pattern(kCode[7].pattern)
        .rel32_to(return_stub)
        .mov(R::rcx, R::rdi)
        .mov32(R::rdx, R::rsi)
        .mov32(R::r8, R::rbx)
        .add_rsp(0x20)
        .pop(R::rbx)
        .pop(R::rdi)
        .pop(R::rsi)
        .jmp_abs(address_of(&PropCode::find_parameter));
    // 9. Seven pushes; sub rsp, 0x30; movzx eax, dx.
    CodeWriter(image_, kCode[8].offset)
        .pattern(kCode[8].pattern)
        .bytes({0xC2})
        .add_rsp(0x30)
        .pop(R::rbx)
        .pop(R::rbp)
        .pop(R::rdi)
        .pop(R::rsi)
        .pop(R::r12)
        .pop(R::r14)
        .pop(R::r15)
        .jmp_abs(address_of(&PropCode::set_parameter));
    // 10. Seven pushes; mov r9d, [rip + d]; add rdx, 0.
    CodeWriter(image_, kCode[9].offset)
        .pattern(kCode[9].pattern)
        .bytes({0x00})
        .pop(R::rbx)
        .pop(R::rbp)
        .pop(R::rdi)
        .pop(R::rsi)
        .pop(R::r12)
        .pop(R::r14)
        .pop(R::r15)
        .jmp_abs(address_of(&PropCode::registry_object));
}

PropCode::~PropCode() {
    PropCode* self = this;
    current_code.compare_exchange_strong(self, nullptr);
}

PropCode* PropCode::current() {
    return current_code.load();
}

uint64_t PropCode::texture_name_global() const {
    return image_.get<uint64_t>(sign_props::kTextureNameGlobal);
}

PropRoutines* PropCode::routines() {
    PropCode* code = current();
    return code == nullptr ? nullptr : code->routines_.load();
}

uint64_t PropCode::entity_address(uint64_t handle) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->entity_address(handle);
}

uint64_t PropCode::create_buffer(uint64_t count, uint64_t element, uint64_t kind, uint64_t initial,
                                 uint32_t flags, uint8_t first, uint8_t second, uint8_t third,
                                 uint64_t last) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr
               ? 0
               : r->create_buffer(count, element, kind, initial, flags, first, second, third, last);
}

uint64_t PropCode::texture_name(uint64_t global, uint64_t name, uint64_t scaled_kind) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->texture_name(global, name, scaled_kind);
}

uint64_t PropCode::texture_file(uint64_t descriptor, uint64_t name, uint64_t format) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->texture_file(descriptor, name, format);
}

uint64_t PropCode::texture_request(uint64_t owner, uint64_t index, uint64_t named) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->texture_request(owner, index, named);
}

uint64_t PropCode::find_parameter(uint64_t variables, uint64_t hash, uint64_t third) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->find_parameter(variables, hash, third);
}

uint64_t PropCode::set_parameter(uint64_t shaders, uint64_t hash, uint64_t texture) {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->set_parameter(shaders, hash, texture);
}

uint64_t PropCode::registry_object() {
    const TimedRoutine timed;
    PropRoutines* r = routines();
    return r == nullptr ? 0 : r->registry_object();
}

}  // namespace sim
