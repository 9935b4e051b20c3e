/*
 * Emits machine code that brackets a CALL and then compares two register snapshots in the image.
 * The constructor fills the known area once; the entry code loads registers from it, and the exit
 * code stores them into the seen area, which each run overwrites. Both halves must be written
 * around the same CALL, since they share one stack frame, and the check means something only after
 * that code has run.
 */
#include "game/register_guard.hpp"

#include <array>
#include <cstring>

namespace sim {
namespace {

constexpr std::array<Reg, 8> kSavedRegs{Reg::rbx, Reg::rbp, Reg::rsi, Reg::rdi,
                                        Reg::r12, Reg::r13, Reg::r14, Reg::r15};
constexpr std::array<Xmm, 10> kSavedXmms{Xmm::xmm6,  Xmm::xmm7,  Xmm::xmm8,  Xmm::xmm9,
                                         Xmm::xmm10, Xmm::xmm11, Xmm::xmm12, Xmm::xmm13,
                                         Xmm::xmm14, Xmm::xmm15};
constexpr uint32_t kShadowSpace = 0x20;
// Eight pushes after the return address: 0xC8 more bytes keep the CALL 16-byte aligned and hold
// the shadow space and the ten vector registers.
constexpr uint32_t kStack = kShadowSpace + 16 * 10 + 8;
// The eight general registers take bytes 0 to 63, so xmm6 starts at 64 and xmm7 at 80.
constexpr uint64_t kXmmArea = 8 * kSavedRegs.size();
constexpr size_t kRegisterArea = kXmmArea + 16 * kSavedXmms.size();

}  // namespace

RegisterGuard::RegisterGuard(GameImage& image, uint64_t seed) : image_(image) {
    known_ = image_.alloc_data(kRegisterArea);
    seen_ = image_.alloc_data(kRegisterArea);
    // Each 8-byte word gets its own value, so swapped registers, or swapped halves of a vector
    // register, also show up as changes.
    for (size_t i = 0; i < kRegisterArea / 8; ++i)
        image_.put<uint64_t>(known_ + 8 * i, seed + 0x0101010101ull * i);
}

void RegisterGuard::write_enter(CodeWriter& code) const {
    for (Reg reg : kSavedRegs)
        code.push(reg);
    code.sub_rsp(kStack);
    for (size_t i = 0; i < kSavedXmms.size(); ++i)
        code.movdqu_store_rsp(static_cast<int32_t>(kShadowSpace + 16 * i), kSavedXmms[i]);
    // Loading has to follow the pushes and stores above, or the caller's values would be lost.
    for (size_t i = 0; i < kSavedRegs.size(); ++i)
        code.mov_load_rip(kSavedRegs[i], known_ + 8 * i);
    for (size_t i = 0; i < kSavedXmms.size(); ++i)
        code.movdqu_load_rip(kSavedXmms[i], known_ + kXmmArea + 16 * i);
}

void RegisterGuard::write_leave(CodeWriter& code) const {
    // Recording comes before any restore, which would overwrite the evidence. RAX is not touched,
    // so the CALL's result survives.
    for (size_t i = 0; i < kSavedRegs.size(); ++i)
        code.mov_store_rip(seen_ + 8 * i, kSavedRegs[i]);
    for (size_t i = 0; i < kSavedXmms.size(); ++i)
        code.movdqu_store_rip(seen_ + kXmmArea + 16 * i, kSavedXmms[i]);
    for (size_t i = 0; i < kSavedXmms.size(); ++i)
        code.movdqu_load_rsp(kSavedXmms[i], static_cast<int32_t>(kShadowSpace + 16 * i));
    code.add_rsp(kStack);
    // Pops run in reverse push order, r15 first and rbx last.
    for (auto reg = kSavedRegs.rbegin(); reg != kSavedRegs.rend(); ++reg)
        code.pop(*reg);
    code.ret();
}

void RegisterGuard::check(std::set<std::string>& faults) const {
    for (size_t i = 0; i < kSavedRegs.size(); ++i) {
        if (image_.get<uint64_t>(seen_ + 8 * i) != image_.get<uint64_t>(known_ + 8 * i))
            faults.insert(reg_name(kSavedRegs[i]));
    }
    for (size_t i = 0; i < kSavedXmms.size(); ++i) {
        const uint64_t at = kXmmArea + 16 * i;
        if (std::memcmp(image_.at(seen_ + at), image_.at(known_ + at), 16) != 0)
            faults.insert(xmm_name(kSavedXmms[i]));
    }
}

}  // namespace sim
