// Writes x86-64 machine code into the game double's image, instruction by instruction: the
// patterns of the supported build from their text (with their wildcards filled by the calls
// that follow), and the double's own code by named instructions. Targets inside the image are
// image offsets; a jump to a C++ function takes its absolute address.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "game/game_image.hpp"

namespace sim {

// The general registers by their encoding number, and the vector registers.
enum class Reg : uint8_t {
    rax,
    rcx,
    rdx,
    rbx,
    rsp,
    rbp,
    rsi,
    rdi,
    r8,
    r9,
    r10,
    r11,
    r12,
    r13,
    r14,
    r15
};
enum class Xmm : uint8_t {
    xmm0,
    xmm1,
    xmm2,
    xmm3,
    xmm4,
    xmm5,
    xmm6,
    xmm7,
    xmm8,
    xmm9,
    xmm10,
    xmm11,
    xmm12,
    xmm13,
    xmm14,
    xmm15
};

const char* reg_name(Reg reg);
const char* xmm_name(Xmm xmm);

// The absolute address of a C++ function, for `jmp_abs` and `mov_imm64`.
template <class F>
uint64_t address_of(F function) {
    return reinterpret_cast<uint64_t>(function);
}

class CodeWriter {
public:
    CodeWriter(GameImage& image, uint64_t offset) : image_(image), offset_(offset) {}

    uint64_t offset() const { return offset_; }

    // ---- Raw bytes and the build's patterns
    CodeWriter& bytes(std::initializer_list<uint8_t> code);
    // A pattern's bytes, its wildcards written as 0 and remembered: the `fill_*` calls that
    // follow fill them in order.
    CodeWriter& pattern(std::string_view text);
    // Fills the next four wildcards with a 32-bit displacement to an image offset, counted from
    // the end of the instruction (`trailing` bytes of it follow the displacement).
    CodeWriter& fill_rel32(uint64_t target_offset, int trailing = 0);
    // Fills the next run of wildcards with the code that `write` writes, exactly as long.
    CodeWriter& fill_code(const std::function<void(CodeWriter&)>& write);
    // A 32-bit value and a 32-bit displacement to an image offset, from the end of the
    // instruction.
    CodeWriter& u32(uint32_t value);
    CodeWriter& rel32_to(uint64_t target_offset, int trailing = 0);
    // A 32-bit displacement written at `field` inside code already written.
    void patch_rel32(uint64_t field, uint64_t target_offset, int trailing = 0);

    // ---- Named instructions
    CodeWriter& push(Reg reg);
    CodeWriter& pop(Reg reg);
    CodeWriter& sub_rsp(uint32_t bytes);
    CodeWriter& add_rsp(uint32_t bytes);
    // mov dst, src with 64 and with 32 bits.
    CodeWriter& mov(Reg destination, Reg source);
    CodeWriter& mov32(Reg destination, Reg source);
    // mov dst32, [rip + target].
    CodeWriter& mov32_load_rip(Reg destination, uint64_t target_offset);
    // test a32, b32.
    CodeWriter& test32(Reg first, Reg second);
    // je with a 32-bit displacement to an image offset.
    CodeWriter& je_rel32(uint64_t target_offset);
    // mov dst, imm64.
    CodeWriter& mov_imm64(Reg destination, uint64_t value);
    // mov dst, [rip + target] and mov [rip + target], src, 64 bits.
    CodeWriter& mov_load_rip(Reg destination, uint64_t target_offset);
    CodeWriter& mov_store_rip(uint64_t target_offset, Reg source);
    // mov [rsp + displacement], src, 64 bits.
    CodeWriter& mov_store_rsp(int32_t displacement, Reg source);
    // mov dword [base], value.
    CodeWriter& mov_dword_at(Reg base, uint32_t value);
    CodeWriter& lea_rip(Reg destination, uint64_t target_offset);
    // movzx dst32, word [rip + target].
    CodeWriter& movzx_word_load_rip(Reg destination, uint64_t target_offset);
    // cmp byte [rip + target], cl and mov byte [rip + target], cl.
    CodeWriter& cmp_byte_rip_cl(uint64_t target_offset);
    CodeWriter& mov_byte_store_rip_cl(uint64_t target_offset);
    // je with an 8-bit displacement.
    CodeWriter& je_short(int8_t displacement);
    // movdqu between a vector register and [rip + target] or [rsp + displacement].
    CodeWriter& movdqu_load_rip(Xmm destination, uint64_t target_offset);
    CodeWriter& movdqu_store_rip(uint64_t target_offset, Xmm source);
    CodeWriter& movdqu_load_rsp(Xmm destination, int32_t displacement);
    CodeWriter& movdqu_store_rsp(int32_t displacement, Xmm source);
    CodeWriter& call_rel32(uint64_t target_offset);
    // call reg: an absolute address held in a register.
    CodeWriter& call_reg(Reg target);
    // jmp [rip + 0] over the 64-bit target that follows: 14 bytes.
    CodeWriter& jmp_abs(uint64_t address);
    CodeWriter& ret();
    CodeWriter& nop();
    CodeWriter& nops_to(uint64_t end_offset);

private:
    void byte(uint8_t value);
    void rex(bool wide, uint8_t reg, uint8_t rm, bool always = false);
    void rip_operand(uint8_t reg, uint64_t target_offset);
    void rsp_operand(uint8_t reg, int32_t displacement);
    CodeWriter& register_form(bool wide, uint8_t opcode, Reg rm, Reg reg);
    CodeWriter& rip_form(bool wide, uint8_t opcode, Reg reg, uint64_t target_offset);
    void movdqu_prefix(uint8_t opcode, Xmm xmm);

    struct Wildcards {
        uint64_t offset;
        uint64_t length;
    };

    GameImage& image_;
    uint64_t offset_;
    std::vector<Wildcards> wildcards_;
    size_t next_wildcards_ = 0;
};

}  // namespace sim
