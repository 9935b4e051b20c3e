/*
 * Encodes x86-64 instructions straight into a game image, each emitter writing at a running offset
 * and moving it on, and most returning the writer so that calls chain. Register numbers are split
 * between ModRM or opcode bits and the REX prefix, and relative targets become displacements
 * through one range-checked routine. A pattern can also be laid down whole, its wildcard runs
 * being remembered and then filled strictly in order, as displacements or as code. Positions and
 * targets are image offsets, except for the values of mov_imm64 and jmp_abs, which go in
 * unchanged.
 */
#include "game/code_writer.hpp"

#include <stdexcept>
#include <vector>

namespace sim {
namespace {

// The enumerator's value is used directly as the hardware register number, so rsp must be 4 and r8
// must be 8; the encodings and the name tables below both depend on it.
uint8_t number(Reg reg) {
    return static_cast<uint8_t>(reg);
}

uint8_t number(Xmm xmm) {
    return static_cast<uint8_t>(xmm);
}

}  // namespace

const char* reg_name(Reg reg) {
    static const char* const names[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                        "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
    return names[number(reg)];
}

const char* xmm_name(Xmm xmm) {
    static const char* const names[] = {"xmm0",  "xmm1",  "xmm2",  "xmm3", "xmm4",  "xmm5",
                                        "xmm6",  "xmm7",  "xmm8",  "xmm9", "xmm10", "xmm11",
                                        "xmm12", "xmm13", "xmm14", "xmm15"};
    return names[number(xmm)];
}

void CodeWriter::byte(uint8_t value) {
    *image_.at(offset_++) = value;
}

// REX.W, REX.R from the ModRM reg field and REX.B from its rm field; left out when none is
// needed.
void CodeWriter::rex(bool wide, uint8_t reg, uint8_t rm, bool always) {
    // The prefix carries bit 3 of each register number, and the ModRM or opcode byte carries the
    // low three. A wide move with reg rax (0) and rm r8 (8) gives 0x40 + 8 + 1 = 0x49.
    const uint8_t prefix =
        static_cast<uint8_t>(0x40 | (wide ? 8 : 0) | ((reg & 8) ? 4 : 0) | ((rm & 8) ? 1 : 0));
    if (prefix != 0x40 || always) byte(prefix);
}

// Mod 00 with rm 101 means [rip + disp32]. The displacement is computed as if the instruction
// ended right after it, so an instruction with an immediate behind the operand can't use this.
void CodeWriter::rip_operand(uint8_t reg, uint64_t target_offset) {
    byte(static_cast<uint8_t>(((reg & 7) << 3) | 5));
    rel32_to(target_offset);
}

// An instruction of one opcode byte between two registers (ModRM rm, then reg).
CodeWriter& CodeWriter::register_form(bool wide, uint8_t opcode, Reg rm, Reg reg) {
    rex(wide, number(reg), number(rm));
    byte(opcode);
    byte(static_cast<uint8_t>(0xC0 | ((number(reg) & 7) << 3) | (number(rm) & 7)));
    return *this;
}

// An instruction of one opcode byte between a register and [rip + target].
CodeWriter& CodeWriter::rip_form(bool wide, uint8_t opcode, Reg reg, uint64_t target_offset) {
    rex(wide, number(reg), 0);
    byte(opcode);
    rip_operand(number(reg), target_offset);
    return *this;
}

CodeWriter& CodeWriter::bytes(std::initializer_list<uint8_t> code) {
    for (uint8_t value : code)
        byte(value);
    return *this;
}

CodeWriter& CodeWriter::pattern(std::string_view text) {
    const std::vector<uint8_t> code = pattern_bytes(text);
    const std::vector<bool> wild = pattern_wildcards(text);
    for (size_t i = 0; i < code.size(); ++i) {
        // A run starts at a wildcard that has no wildcard just before it in this pattern: wild
        // bytes 3 to 6 and 10 to 13 give two runs of length 4. Offsets are taken before offset_
        // moves past the pattern.
        if (wild[i] && (i == 0 || !wild[i - 1])) wildcards_.push_back({offset_ + i, 0});
        if (wild[i]) ++wildcards_.back().length;
    }
    image_.put_bytes(offset_, code);
    offset_ += code.size();
    return *this;
}

// Takes the next unfilled run, which must be exactly four bytes long. `trailing` is the number of
// instruction bytes after the displacement, such as 1 for an 8-bit immediate.
CodeWriter& CodeWriter::fill_rel32(uint64_t target_offset, int trailing) {
    if (next_wildcards_ == wildcards_.size() || wildcards_[next_wildcards_].length != 4) {
        throw std::logic_error("no four wildcards of a displacement to fill");
    }
    patch_rel32(wildcards_[next_wildcards_++].offset, target_offset, trailing);
    return *this;
}

CodeWriter& CodeWriter::fill_code(const std::function<void(CodeWriter&)>& write) {
    if (next_wildcards_ == wildcards_.size()) throw std::logic_error("no wildcards to fill");
    // The run is copied, so it stays valid even if `write` adds patterns to this writer and the
    // vector reallocates.
    const Wildcards run = wildcards_[next_wildcards_++];
    CodeWriter inner(image_, run.offset);
    write(inner);
    // Both a short and a long fill throw, but only after the bytes have been written, so the image
    // is already changed by then.
    if (inner.offset() != run.offset + run.length) {
        throw std::logic_error("the code does not fill the wildcards exactly");
    }
    return *this;
}

void CodeWriter::patch_rel32(uint64_t field, uint64_t target_offset, int trailing) {
    // The processor adds the displacement to the address of the next instruction. For a call at
    // 0x1000 the field is at 0x1001, and a target of 0x2000 gives 0x2000 - 0x1005 = 0xFFB.
    const int64_t displacement =
        static_cast<int64_t>(target_offset) - static_cast<int64_t>(field + 4 + trailing);
    if (displacement < INT32_MIN || displacement > INT32_MAX) {
        throw std::runtime_error("a displacement out of rel32 reach");
    }
    image_.put<int32_t>(field, static_cast<int32_t>(displacement));
}

CodeWriter& CodeWriter::rel32_to(uint64_t target_offset, int trailing) {
    patch_rel32(offset_, target_offset, trailing);
    offset_ += 4;
    return *this;
}

CodeWriter& CodeWriter::u32(uint32_t value) {
    image_.put<uint32_t>(offset_, value);
    offset_ += 4;
    return *this;
}

CodeWriter& CodeWriter::push(Reg reg) {
    rex(false, 0, number(reg));
    byte(static_cast<uint8_t>(0x50 + (number(reg) & 7)));
    return *this;
}

CodeWriter& CodeWriter::pop(Reg reg) {
    rex(false, 0, number(reg));
    byte(static_cast<uint8_t>(0x58 + (number(reg) & 7)));
    return *this;
}

CodeWriter& CodeWriter::sub_rsp(uint32_t size) {
    // The short form sign-extends its byte, so 0x7F is the largest size it can hold: 0x80 would be
    // read as -128 and move rsp the other way.
    if (size < 0x80) return bytes({0x48, 0x83, 0xEC, static_cast<uint8_t>(size)});
    bytes({0x48, 0x81, 0xEC});
    return u32(size);
}

CodeWriter& CodeWriter::add_rsp(uint32_t size) {
    if (size < 0x80) return bytes({0x48, 0x83, 0xC4, static_cast<uint8_t>(size)});
    bytes({0x48, 0x81, 0xC4});
    return u32(size);
}

CodeWriter& CodeWriter::mov(Reg destination, Reg source) {
    return register_form(true, 0x89, destination, source);
}

// Without REX.W the move is 32 bits wide, which also clears the upper half of the destination.
CodeWriter& CodeWriter::mov32(Reg destination, Reg source) {
    return register_form(false, 0x89, destination, source);
}

CodeWriter& CodeWriter::mov32_load_rip(Reg destination, uint64_t target_offset) {
    return rip_form(false, 0x8B, destination, target_offset);
}

CodeWriter& CodeWriter::test32(Reg first, Reg second) {
    return register_form(false, 0x85, first, second);
}

CodeWriter& CodeWriter::je_rel32(uint64_t target_offset) {
    bytes({0x0F, 0x84});
    return rel32_to(target_offset);
}

CodeWriter& CodeWriter::mov_imm64(Reg destination, uint64_t value) {
    rex(true, 0, number(destination));
    byte(static_cast<uint8_t>(0xB8 + (number(destination) & 7)));
    image_.put<uint64_t>(offset_, value);
    offset_ += 8;
    return *this;
}

CodeWriter& CodeWriter::mov_load_rip(Reg destination, uint64_t target_offset) {
    return rip_form(true, 0x8B, destination, target_offset);
}

CodeWriter& CodeWriter::mov_store_rip(uint64_t target_offset, Reg source) {
    return rip_form(true, 0x89, source, target_offset);
}

CodeWriter& CodeWriter::mov_dword_at(Reg base, uint32_t value) {
    // With mod 00, low bits 100 call for a SIB byte and 101 mean [rip + disp32]. REX.B doesn't
    // change that, so r12 and r13 are refused along with rsp and rbp.
    if ((number(base) & 7) == 4 || (number(base) & 7) == 5) {
        throw std::logic_error("mov_dword_at takes no rsp, rbp, r12 or r13 base");
    }
    rex(false, 0, number(base));
    byte(0xC7);
    byte(number(base) & 7);
    return u32(value);
}

CodeWriter& CodeWriter::lea_rip(Reg destination, uint64_t target_offset) {
    return rip_form(true, 0x8D, destination, target_offset);
}

// The opcode has two bytes, so rip_form doesn't fit. The 32-bit destination zeroes the rest of the
// register.
CodeWriter& CodeWriter::movzx_word_load_rip(Reg destination, uint64_t target_offset) {
    rex(false, number(destination), 0);
    bytes({0x0F, 0xB7});
    rip_operand(number(destination), target_offset);
    return *this;
}

CodeWriter& CodeWriter::cmp_byte_rip_cl(uint64_t target_offset) {
    return rip_form(false, 0x38, Reg::rcx, target_offset);
}

CodeWriter& CodeWriter::mov_byte_store_rip_cl(uint64_t target_offset) {
    return rip_form(false, 0x88, Reg::rcx, target_offset);
}

// The displacement counts from the end of these two bytes: 6 skips exactly one
// mov_byte_store_rip_cl, which is opcode, ModRM and four displacement bytes.
CodeWriter& CodeWriter::je_short(int8_t displacement) {
    byte(0x74);
    byte(static_cast<uint8_t>(displacement));
    return *this;
}

// F3 (REX) 0F 6F loads and F3 (REX) 0F 7F stores, the memory operand [rip + target] or
// [rsp + disp32].
void CodeWriter::movdqu_prefix(uint8_t opcode, Xmm xmm) {
    // F3 has to come before REX, because a REX prefix takes effect only immediately before the
    // opcode.
    byte(0xF3);
    rex(false, number(xmm), 0);
    bytes({0x0F, opcode});
}

void CodeWriter::rsp_operand(uint8_t reg, int32_t displacement) {
    // Mod 10 with rm 100 announces a SIB byte and a disp32; SIB 0x24 is base rsp with no index.
    // The displacement takes four bytes even when small, so the instruction's length doesn't
    // depend on it.
    byte(static_cast<uint8_t>(0x84 | ((reg & 7) << 3)));
    byte(0x24);
    u32(static_cast<uint32_t>(displacement));
}

CodeWriter& CodeWriter::mov_store_rsp(int32_t displacement, Reg source) {
    rex(true, number(source), number(Reg::rsp));
    byte(0x89);
    rsp_operand(number(source), displacement);
    return *this;
}

CodeWriter& CodeWriter::movdqu_load_rip(Xmm destination, uint64_t target_offset) {
    movdqu_prefix(0x6F, destination);
    rip_operand(number(destination), target_offset);
    return *this;
}

CodeWriter& CodeWriter::movdqu_store_rip(uint64_t target_offset, Xmm source) {
    movdqu_prefix(0x7F, source);
    rip_operand(number(source), target_offset);
    return *this;
}

CodeWriter& CodeWriter::movdqu_load_rsp(Xmm destination, int32_t displacement) {
    movdqu_prefix(0x6F, destination);
    rsp_operand(number(destination), displacement);
    return *this;
}

CodeWriter& CodeWriter::movdqu_store_rsp(int32_t displacement, Xmm source) {
    movdqu_prefix(0x7F, source);
    rsp_operand(number(source), displacement);
    return *this;
}

CodeWriter& CodeWriter::call_rel32(uint64_t target_offset) {
    byte(0xE8);
    return rel32_to(target_offset);
}

CodeWriter& CodeWriter::call_reg(Reg target) {
    rex(false, 0, number(target));
    byte(0xFF);
    byte(static_cast<uint8_t>(0xD0 | (number(target) & 7)));
    return *this;
}

CodeWriter& CodeWriter::jmp_abs(uint64_t address) {
    // Jumps through the eight bytes that directly follow the instruction, so it reaches any
    // address and changes no register. It takes 14 bytes in all, the last eight being data;
    // `address` is absolute, not an image offset.
    bytes({0xFF, 0x25, 0, 0, 0, 0});
    image_.put<uint64_t>(offset_, address);
    offset_ += 8;
    return *this;
}

CodeWriter& CodeWriter::ret() {
    byte(0xC3);
    return *this;
}

CodeWriter& CodeWriter::nop() {
    byte(0x90);
    return *this;
}

CodeWriter& CodeWriter::nops_to(uint64_t end_offset) {
    // Ending exactly at end_offset is fine and writes nothing; having passed it throws, since the
    // bytes beyond are already overwritten.
    if (offset_ > end_offset) throw std::logic_error("the code runs past where it must end");
    while (offset_ < end_offset)
        nop();
    return *this;
}

}  // namespace sim
