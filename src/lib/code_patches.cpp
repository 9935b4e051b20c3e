/*
 * Builds x86-64 jumps and writes them into the game's code, either over the operand of an existing
 * call or over the first bytes of a function. A near branch reaches only about 2 GiB, so both
 * patches place a stub close to the game and let its absolute jump cover the rest. Each checks the
 * bytes it finds, places the stub, pins the library and patches last, so the game's code is
 * untouched when an earlier step fails.
 */
#include "lib/code_patches.hpp"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "lib/game_memory.hpp"
#include "lib/host.hpp"

namespace marrowick {
namespace {

bool fits_rel32(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

std::array<uint8_t, 14> make_jump_stub(uint64_t target) {
    // FF 25 with a zero displacement jumps through the address stored right behind these six
    // bytes, so no register is changed.
    std::array<uint8_t, 14> stub{0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(stub.data() + 6, &target, sizeof target);
    return stub;
}

void pin_library_in_memory() {
    static std::once_flag pinned;
    std::call_once(pinned, [] {
        Dl_info info{};
        // Any address inside this library serves to look up the path it was loaded from.
        if (dladdr(reinterpret_cast<void*>(&pin_library_in_memory), &info) == 0 ||
            info.dli_fname == nullptr) {
            return;
        }
        // A second reference that is never closed, marked as never to be unloaded.
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    });
}

Status redirect_call(uint64_t call_site, uint64_t expected_target, uint64_t own_routine) {
    uint8_t opcode = 0;
    int32_t displacement = 0;
    if (!read_game_memory(call_site, &opcode, 1) || opcode != 0xE8 ||
        !read_game_memory(call_site + 1, &displacement, 4)) {
        return fail("no call instruction at the call site");
    }
    // The displacement counts from the end of the 5-byte call and is sign-extended for backward
    // calls: at 0x1003, 0x1FF8 leads to 0x3000 and -8 to 0x1000.
    const uint64_t current =
        call_site + 5 + static_cast<uint64_t>(static_cast<int64_t>(displacement));
    if (current != expected_target) {
        return failf("the call goes to {:#x}, not {:#x}: something else hooked it", current,
                     expected_target);
    }
    if ((call_site + 1) % 4 != 0)
        return fail("the call's operand is not aligned for an atomic store");
    std::array<uint8_t, 4> old_bytes{};
    if (!read_game_memory(call_site + 1, old_bytes.data(), old_bytes.size())) {
        return fail("the call's operand cannot be read");
    }
    auto stub = alloc_near_game(make_jump_stub(own_routine));
    if (!stub) return fail(stub.error());
    const int64_t new_displacement = static_cast<int64_t>(*stub - (call_site + 5));
    if (!fits_rel32(new_displacement)) return fail("the jump was placed out of the call's reach");
    std::array<uint8_t, 4> new_bytes{};
    const auto narrow = static_cast<int32_t>(new_displacement);
    std::memcpy(new_bytes.data(), &narrow, 4);
    pin_library_in_memory();
    return patch_game_code(call_site + 1, old_bytes, new_bytes);
}

Status detour_entry(uint64_t entry, uint32_t displaced_length, uint64_t own_routine,
                    uint64_t* way_back) {
    std::array<uint8_t, 32> original{};
    // The jump needs 5 bytes, and the buffer holds 32.
    if (entry % 8 != 0 || displaced_length < 5 || displaced_length > 32 ||
        !read_game_memory(entry, original.data(), original.size())) {
        return fail("unavailable entry");
    }
    std::vector<uint8_t> stub;
    auto to_routine = make_jump_stub(own_routine);
    stub.insert(stub.end(), to_routine.begin(), to_routine.end());
    // Two filler bytes bring the 14-byte jump to 16, the offset that the way back starts at.
    stub.push_back(0xCC);
    stub.push_back(0xCC);
    // Copied unchanged, so these bytes must be whole instructions that do not depend on their own
    // address.
    stub.insert(stub.end(), original.begin(), original.begin() + displaced_length);
    auto back = make_jump_stub(entry + displaced_length);
    stub.insert(stub.end(), back.begin(), back.end());
    auto placed = alloc_near_game(stub);
    if (!placed) return fail(placed.error());
    const int64_t displacement = static_cast<int64_t>(*placed - (entry + 5));
    if (!fits_rel32(displacement)) return fail("branch out of range");
    *way_back = *placed + 16;
    std::array<uint8_t, 8> old_bytes{};
    std::memcpy(old_bytes.data(), original.data(), 8);
    // Bytes 5 to 7 keep their old values, since with a displaced length of 5 the way back still
    // runs them in place.
    std::array<uint8_t, 8> new_bytes = old_bytes;
    new_bytes[0] = 0xE9;
    const auto narrow = static_cast<int32_t>(displacement);
    std::memcpy(new_bytes.data() + 1, &narrow, 4);
    pin_library_in_memory();
    if (Status patched = patch_game_code(entry, old_bytes, new_bytes); !patched) {
        return failf("entry changed: {}", patched.error());
    }
    return {};
}

}  // namespace marrowick
